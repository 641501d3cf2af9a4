/*
 * Defines the log domains and the table walked when a level is set by name or reset.
 */
#include "diag/log_domains.h"

#include <array>

LogDomain app_domain("app");
LogDomain settings_domain("settings");
LogDomain control_domain("control");
LogDomain library_domain("library");
LogDomain queue_domain("queue");
LogDomain scan_domain("scan");
LogDomain database_domain("database");
LogDomain playlist_domain("playlist");
LogDomain tags_domain("tags");
LogDomain tagproc_domain("tagproc", LogStream::STANDARD_ERROR);
LogDomain player_domain("player");
LogDomain audio_domain("audio");
LogDomain net_domain("net");
LogDomain core_domain("core");
LogDomain image_domain("image");
LogDomain screen_domain("screen");
LogDomain ui_domain("ui");

namespace {

// A domain left out here still logs, but LIRAVA_DEBUG cannot find it by name. The count must match
// the entries: a larger one would leave null pointers at the end, which the loops over this table
// dereference.
const std::array<LogDomain*, 17> ALL_DOMAINS = {
    &app_domain,    &settings_domain, &control_domain,  &library_domain, &queue_domain,
    &scan_domain,   &database_domain, &playlist_domain, &tags_domain,    &tagproc_domain,
    &player_domain, &audio_domain,    &net_domain,      &core_domain,    &image_domain,
    &screen_domain, &ui_domain,
};

}  // namespace

std::span<LogDomain* const> all_log_domains() {
    return ALL_DOMAINS;
}
