// The directory walk's second half: filing what the survey of the music
// folders found. At a start with the song database, songs the database
// already holds are compared with the stamps the last walk saw instead of
// being read again.

#include <string>
#include <vector>

#include "diag/log.h"
#include "platform/core/directory_listing.h"
#include "scan/scan.h"

void LiravaScan::start_scan(char* dir) {
    FolderSurvey survey(d_host->file_types(), d_host, &d_walked);
    std::vector<SurveyedFolder> folders;
    survey.survey(dir, SCAN_MAX_DEPTH,
                  [&folders](SurveyedFolder&& folder) { folders.push_back(std::move(folder)); });
    for (const SurveyedFolder& folder : folders) {
        if (d_host->scan_aborted()) return;
        file_folder(folder, nullptr);
    }
    for (const FileStamps::Entry& entry : survey.found()) d_stamps.set(entry.key, entry.stamp);
}

void LiravaScan::file_folder(const SurveyedFolder& folder, WalkTally* tally) {
    LiravaQueue* library = d_host->library_queue();
    std::string dir = folder.path;
    for (const SurveyedFolder::Item& item : folder.items) {
        if (d_host->scan_aborted()) return;
        std::string path = folder.path_of(item);
        std::string name = folder.name_of(item);
        switch (item.kind) {
            case SurveyedFolder::Kind::M3U: add_m3u(dir.data(), name.data(), path.data()); break;
            case SurveyedFolder::Kind::PLS: add_pls(dir.data(), name.data(), path.data()); break;
            case SurveyedFolder::Kind::SONG: {
                if (tally && tally->compare) {
                    // A song the database holds is read again only when its
                    // file changed since the last walk saw it (the survey
                    // left out those it saw unchanged).
                    _obj_info* record = library->find_record(path.c_str());
                    if (record && (record->flags & SONG_IN_LIBRARY)) {
                        ++tally->held_found;
                        if (item.since == SurveyedFolder::Since::CHANGED)
                            tally->changed.push_back(path);
                        break;
                    }
                }
                add_file(path.data(), item.type, folder.art);
                break;
            }
        }
    }
}
