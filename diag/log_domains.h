#pragma once
// The log's domains, one per subsystem. Lines of the tag processor's
// container readers (MP4, APE, ASF) go to standard error, all others to
// standard output.

#include <span>

#include "diag/log_domain.h"

extern LogDomain app_domain;       // start-up, shutdown, the application object
extern LogDomain settings_domain;  // the settings and the command line
extern LogDomain control_domain;   // the control channel and its commands
extern LogDomain library_domain;   // string tables, hashes, the file-type table
extern LogDomain queue_domain;     // song trees and queues
extern LogDomain scan_domain;      // the scanner, the directory walk, naming
extern LogDomain database_domain;  // the song database
extern LogDomain playlist_domain;  // playlists and radio addresses
extern LogDomain tags_domain;      // the tag readers and cover art
extern LogDomain tagproc_domain;   // the tag processor's container readers (standard error)
extern LogDomain player_domain;    // the player thread
extern LogDomain audio_domain;     // the audio player: decoder, device
extern LogDomain net_domain;       // HTTP streams
extern LogDomain core_domain;      // threads, files, the settings store
extern LogDomain image_domain;     // picture decoding
extern LogDomain screen_domain;    // the screen, fonts, the desktop window
extern LogDomain ui_domain;        // the windows

// Every domain above, for looking one up by name.
std::span<LogDomain* const> all_log_domains();
