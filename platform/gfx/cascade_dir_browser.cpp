/*
 * Lets the user walk through directories below a root and reports the one chosen, or a cancel,
 * through a callback. Setup has to come first: it fixes the root and calls Show, which reads a
 * directory into a sorted list and places the selection. Row 0 is the line that chooses the
 * current directory, so entry i sits on row i + 1 and the selection runs from 0 to the number of
 * entries. Keys either move the selection, which ends in ScrollToSelection, or call Show or
 * Finish.
 */
#include "platform/gfx/cascade_dir_browser.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "platform/core/directory_listing.h"
#include "platform/gfx/cascade_keys.h"

namespace {

constexpr CascadeColor BACKGROUND{22, 30, 44, 255};
constexpr CascadeColor FRAME{120, 140, 170, 255};
constexpr CascadeColor HIGHLIGHT{195, 120, 40, 255};
constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor GREY{190, 190, 190, 255};

constexpr int MARGIN = 40;
constexpr int TITLE_Y = 30;
constexpr int PATH_Y = 84;
constexpr int LIST_Y = 130;
// The painted box is 4 less than this, which leaves a gap between rows.
constexpr int ROW_HEIGHT = 40;
constexpr int FOOTER_HEIGHT = 60;

constexpr unsigned long ROW_FORMAT = CascadeBitmap::TEXT_SINGLE_LINE | CascadeBitmap::TEXT_VCENTER |
                                     CascadeBitmap::TEXT_END_ELLIPSIS;

// `path` made absolute-looking and tidy: no "." or ".." parts, no doubled or
// trailing "/" (but "/" itself).
std::string tidy(const std::string& path) {
    // Works on the text alone and does not ask the disk, so links are not resolved: "/a/./b/../c/"
    // becomes "/a/c". An empty path counts as "/".
    return without_final_slash(
        std::filesystem::path(path.empty() ? "/" : path).lexically_normal().string());
}

// `path` is `root` or lies below it.
bool inside(const std::string& path, const std::string& root) {
    if (root == "/") return !path.empty() && path[0] == '/';
    // The character after the root must be "/": for the root "/media", "/media/usb" is inside but
    // "/media2" is not.
    return path == root || (path.size() > root.size() && path.compare(0, root.size(), root) == 0 &&
                            path[root.size()] == '/');
}

}  // namespace

CascadeDirBrowser::CascadeDirBrowser() {
    d_title_font.SetAttributes("system", 0, 26);
    d_row_font.SetAttributes("system", 0, 22);
}

void CascadeDirBrowser::Setup(const char* title, const char* start, const char* root,
                              const char* label, Callback callback, void* user) {
    d_title = title ? title : "";
    d_label = label ? label : "";
    // Set before the start is tested against it. Null and empty both mean the whole tree.
    d_root = tidy(root && *root ? root : "/");
    d_callback = callback;
    d_user = user;
    std::string first = tidy(start ? start : "");
    struct stat info {};
    // A start that is outside the root, missing or not a directory falls back to the root: with
    // root "/media", a start of "/etc" opens "/media".
    if (!inside(first, d_root) || stat(first.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        first = d_root;
    Show(first);
}

// Reads `path` afresh and selects the entry named `select`, or row 0 when it is empty or not
// listed. `select` must not refer into d_entries, which is cleared before it is looked up.
void CascadeDirBrowser::Show(const std::string& path, const std::string& select) {
    d_path = path;
    d_entries.clear();
    d_not_listed = 0;
    d_unreadable = false;
    DIR* dir = opendir(path.c_str());
    if (!dir) {
        d_unreadable = true;
    } else {
        while (dirent* entry = readdir(dir)) {
            // Skips "." and ".." along with hidden directories.
            if (entry->d_name[0] == '.') continue;
            struct stat info {};
            std::string full = join_directory_path(path, entry->d_name);
            // stat follows links, so a link to a directory is listed, while a dangling one fails
            // and is left out.
            if (stat(full.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) continue;
            // The limit applies in the order readdir gives, before sorting; directories past it
            // are just counted for the footer.
            if (d_entries.size() >= MAX_ENTRIES) {
                ++d_not_listed;
                continue;
            }
            d_entries.emplace_back(entry->d_name);
        }
        closedir(dir);
    }
    std::sort(d_entries.begin(), d_entries.end());
    d_selection = 0;
    auto found = std::find(d_entries.begin(), d_entries.end(), select);
    // One is added for the choosing row: the entry at index 3 is selected as 4.
    if (!select.empty() && found != d_entries.end())
        d_selection = static_cast<size_t>(found - d_entries.begin()) + 1;
    d_first_row = 0;
    ScrollToSelection();
}

// Moves the first row as little as needed to show the selection. With 10 rows from row 0,
// selecting 12 gives 12 - 10 + 1 = 3, so rows 3 to 12 show.
void CascadeDirBrowser::ScrollToSelection() {
    size_t rows = VisibleRows();
    if (d_selection < d_first_row) d_first_row = d_selection;
    if (d_selection >= d_first_row + rows) d_first_row = d_selection - rows + 1;
    Redraw();
}

size_t CascadeDirBrowser::VisibleRows() const {
    int height = GetRectAbsolute().height - LIST_Y - FOOTER_HEIGHT;
    // A window 720 high leaves 720 - 130 - 60 = 530, which is 13 whole rows. At least 1 is
    // returned, since with 0 ScrollToSelection would put the first row past the selected one.
    return height >= ROW_HEIGHT ? static_cast<size_t>(height / ROW_HEIGHT) : 1;
}

void CascadeDirBrowser::OnPaint(CascadeBitmap& bitmap) {
    CascadeRect all = bitmap.GetRect();
    // The frame is what remains of this fill once the background covers all but 2 units at each
    // side.
    bitmap.FillRect(all, FRAME);
    bitmap.FillRect({2, 2, all.width - 4, all.height - 4}, BACKGROUND);
    int width = all.width - 2 * MARGIN;
    bitmap.DrawText(d_title_font, {MARGIN, TITLE_Y, width, 40}, d_title, WHITE, ROW_FORMAT);
    std::string where = d_label.empty() ? d_path : d_label + ": " + d_path;
    bitmap.DrawText(d_row_font, {MARGIN, PATH_Y, width, 32}, where, GREY, ROW_FORMAT);

    size_t rows = VisibleRows();
    size_t total = d_entries.size() + 1;
    for (size_t row = d_first_row; row < total && row < d_first_row + rows; ++row) {
        CascadeRect box{MARGIN, LIST_Y + static_cast<int>(row - d_first_row) * ROW_HEIGHT, width,
                        ROW_HEIGHT - 4};
        if (row == d_selection) bitmap.FillRect(box, HIGHLIGHT);
        std::string text = row == 0 ? "[ Choose this directory ]" : d_entries[row - 1] + "/";
        bitmap.DrawText(d_row_font, {box.x + 12, box.y, box.width - 24, box.height}, text, WHITE,
                        ROW_FORMAT);
    }
    std::string footer = "Select: open or choose    Left: up    Exit: cancel";
    // This notice and the next cannot appear together: Show counts unlisted directories only after
    // opening the directory.
    if (d_unreadable) footer = "This directory cannot be read.    " + footer;
    if (d_not_listed) footer = std::to_string(d_not_listed) + " more not listed.    " + footer;
    bitmap.DrawText(d_row_font, {MARGIN, all.height - FOOTER_HEIGHT + 10, width, 36}, footer, GREY,
                    ROW_FORMAT);
}

// Takes every key, known or not, so none is reported as unhandled while the browser has the focus.
bool CascadeDirBrowser::OnKeyDown(unsigned long key) {
    size_t last = d_entries.size();
    size_t rows = VisibleRows();
    switch (key) {
        case KEY_SELECT:
            if (d_selection == 0) {
                // Return at once after Finish, as the callback may have deleted the window;
                // falling through to ScrollToSelection would touch it.
                Finish(d_path, REASON_CHOSEN);
                return true;
            }
            Show(join_directory_path(d_path, d_entries[d_selection - 1]));
            return true;
        case KEY_EXIT: Finish(d_path, REASON_CANCELLED); return true;
        // Moves up a page. The comparison comes first because the values are unsigned: from row 5
        // with 13 rows visible, 5 - 13 would wrap to a huge number.
        case KEY_ZOOM_IN: d_selection = d_selection > rows ? d_selection - rows : 0; break;
        // `last` is the entry count itself, not one less, because of the extra row at the top.
        case KEY_ZOOM_OUT: d_selection = std::min(last, d_selection + rows); break;
        default: return true;
    }
    ScrollToSelection();
    return true;
}

// Uses the arrows inside the list and leaves `next` alone, so they do not pick another window for
// the focus.
bool CascadeDirBrowser::OnNavKey(unsigned long key, CascadeWindow*& next) {
    switch (key) {
        case KEY_NORTH:
            if (d_selection > 0) --d_selection;
            break;
        case KEY_SOUTH:
            if (d_selection < d_entries.size()) ++d_selection;
            break;
        case KEY_EAST:
            // Row 0 has no directory behind it, so the key does nothing there.
            if (d_selection > 0) Show(join_directory_path(d_path, d_entries[d_selection - 1]));
            return true;
        case KEY_WEST:
            // Stops at the root, which keeps the user from climbing out of it. From "/media/usb"
            // the parent "/media" is shown with "usb" selected, so going back leads to the same
            // place.
            if (d_path != d_root) {
                std::filesystem::path path(d_path);
                Show(tidy(path.parent_path().string()), path.filename().string());
            }
            return true;
        default: return true;
    }
    ScrollToSelection();
    return true;
}

void CascadeDirBrowser::Finish(const std::string& path, int reason) {
    // Without a callback nothing happens and the browser stays as it is.
    if (!d_callback) return;
    // The callback may delete this window: it gets a copy and nothing of the
    // window is touched afterwards.
    std::string chosen = path;
    d_callback(chosen.c_str(), reason, d_user);
}
