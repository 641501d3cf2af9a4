// Listing the music folders. stat follows symbolic links, so a folder is
// recognised by its (device, inode) and listed only once: a link back to a
// parent cannot make the walk go round for ever.

#include "scan/folder_survey.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cstring>

#include "diag/log.h"
#include "platform/core/directory_listing.h"

namespace {

// A joined path, its NUL included, must fit this many bytes.
constexpr size_t SURVEY_PATH_LIMIT = 8192;

}  // namespace

std::string SurveyedFolder::path_of(const Item& item) const {
    return join_directory_path(path, name_of(item));
}

FolderSurvey::FolderSurvey(const LiravaFileTypes& types, LiravaScanHost* host,
                           WalkedFolders* walked)
    : d_types(types), d_host(host), d_walked(walked) {}

SurveyedRoot FolderSurvey::survey(const char* root, int max_depth,
                                  const std::function<void(SurveyedFolder&&)>& take) {
    d_root = SurveyedRoot{};
    d_max_depth = max_depth;
    d_take = &take;
    struct stat info;
    if (!root || stat(root, &info) != 0 || !S_ISDIR(info.st_mode)) {
        LIRAVA_LOG(scan_domain, LOG_ALWAYS, "Can't open directory %s\n", root ? root : "(null)");
        return d_root;
    }
    if (!d_walked->insert({info.st_dev, info.st_ino}).second) {
        LIRAVA_LOG(scan_domain, 4, "Skipping %s - already walked.\n", root);
        return d_root;
    }
    survey_folder(root, 0);
    return d_root;
}

void FolderSurvey::survey_folder(const std::string& dir, int depth) {
    // The whole listing first: the cover-art files are looked for among its
    // names rather than by a stat of each candidate.
    OpenDirectory folder(dir.c_str());
    std::vector<DirectoryEntry> listing;
    if (!folder.list(&listing)) {
        LIRAVA_LOG(scan_domain, LOG_ALWAYS, "Can't open directory %s\n", dir.c_str());
        return;
    }
    if (depth == 0) d_root.opened = true;
    bool art_probed = false;
    LiravaCoverArt::Probe art;
    SurveyedFolder run;
    run.path = dir;
    auto hand_out = [&] {
        if (run.items.empty()) return;
        run.art = art;
        (*d_take)(std::move(run));
        run = SurveyedFolder{};
        run.path = dir;
    };

    for (const DirectoryEntry& entry : listing) {
        if (d_host->scan_aborted()) return;
        const std::string path = join_directory_path(dir, entry.name);
        if (path.size() >= SURVEY_PATH_LIMIT) continue;
        // Notes the entry's name in the run's names; where it begins.
        auto note_name = [&run, &entry] {
            const auto at = static_cast<uint32_t>(run.names.size());
            run.names += entry.name;
            return at;
        };
        const auto name_length = static_cast<uint16_t>(entry.name.size());

        // A regular file as readdir names it is asked only when it is a song,
        // for its stamp. Anything else (a folder, whose identity the walk
        // keeps, a link, an unknown type) is asked what it is.
        struct stat info {};
        bool asked = false;
        if (entry.type != DT_REG) {
            if (!folder.stat_entry(entry.name.c_str(), &info)) continue;  // vanished, dangling
            asked = true;
        }
        const char* name = entry.name.c_str();
        if (!asked || S_ISREG(info.st_mode)) {
            const char* dot = strrchr(name, '.');
            if (!dot) {
                LIRAVA_LOG(scan_domain, 4, "Skipping file %s - unknown type.\n", name);
                continue;
            }
            const char* extension = dot + 1;
            const bool m3u = strcasecmp(extension, "m3u") == 0;
            if (m3u || strcasecmp(extension, "pls") == 0) {
                run.items.push_back({note_name(), name_length,
                                     m3u ? SurveyedFolder::Kind::M3U : SurveyedFolder::Kind::PLS,
                                     SurveyedFolder::Since::UNKNOWN, nullptr});
                continue;
            }
            _file_types* type = d_types.get_extension_info(extension);
            if (!type) continue;
            if (!asked && !folder.stat_entry(name, &info)) continue;  // vanished meanwhile
            if (!art_probed) {
                art = LiravaCoverArt::probe(dir.c_str(), listing);
                art_probed = true;
            }
            const FileStamp stamp = file_stamp_of(info);
            const uint64_t key = file_stamp_key(path);
            d_found.push_back({key, stamp});
            ++d_root.songs;
            auto since = SurveyedFolder::Since::UNKNOWN;
            if (d_known) {
                const FileStamp* kept = d_known->find(key);
                if (kept && *kept == stamp) {
                    ++d_unchanged;
                    continue;
                }
                since = SurveyedFolder::Since::CHANGED;
            }
            run.items.push_back(
                {note_name(), name_length, SurveyedFolder::Kind::SONG, since, type});
        } else if (S_ISDIR(info.st_mode) && name[0] != '.') {
            if (depth + 1 > d_max_depth) {
                LIRAVA_LOG(scan_domain, LOG_ALWAYS,
                           "Skipping directory %s - nested deeper than %d levels.\n", path.c_str(),
                           d_max_depth);
                continue;
            }
            if (!d_walked->insert({info.st_dev, info.st_ino}).second) {
                LIRAVA_LOG(scan_domain, 4, "Skipping %s - already walked.\n", path.c_str());
                continue;
            }
            // What came before the folder is filed before what is in it.
            hand_out();
            survey_folder(path, depth + 1);
        }
    }
    hand_out();
}
