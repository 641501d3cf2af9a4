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
    std::vector<DirectoryEntry> listing;
    if (!read_directory_listing(dir.c_str(), &listing)) {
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

        // A regular file as readdir names it is asked only when it is a song,
        // for its stamp. Anything else (a folder, whose identity the walk
        // keeps, a link, an unknown type) is asked what it is.
        struct stat info {};
        bool asked = false;
        if (entry.type != DT_REG) {
            if (stat(path.c_str(), &info) != 0) continue;  // vanished, or a dangling link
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
            if (strcasecmp(extension, "m3u") == 0 || strcasecmp(extension, "pls") == 0) {
                const bool m3u = strcasecmp(extension, "m3u") == 0;
                run.items.push_back({entry.name,
                                     m3u ? SurveyedFolder::Kind::M3U : SurveyedFolder::Kind::PLS,
                                     nullptr, FileStamp{}});
                continue;
            }
            _file_types* type = d_types.get_extension_info(extension);
            if (!type) continue;
            if (!asked && stat(path.c_str(), &info) != 0) continue;  // vanished meanwhile
            if (!art_probed) {
                art = LiravaCoverArt::probe(dir.c_str(), listing);
                art_probed = true;
            }
            run.items.push_back(
                {entry.name, SurveyedFolder::Kind::SONG, type, file_stamp_of(info)});
            ++d_root.songs;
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
