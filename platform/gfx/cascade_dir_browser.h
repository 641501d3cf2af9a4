#pragma once
// A window for choosing a directory with the remote: the subdirectories of
// the directory shown, one per row, under a row that chooses the directory
// shown itself. Up and down move the highlight (page up and down a page),
// select or right opens the highlighted directory (or, on the first row,
// chooses the one shown), left goes to the parent, never above the root, and
// exit cancels. Hidden directories are not listed. Every handler runs on the
// framework thread.

#include <string>
#include <vector>

#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"

class CascadeDirBrowser : public CascadeWindow {
  public:
    // Why the callback is called.
    static constexpr int REASON_CHOSEN = 0;
    static constexpr int REASON_CANCELLED = 1;
    // At most this many subdirectories are listed; the rest are counted.
    static constexpr size_t MAX_ENTRIES = 4096;
    // Told the chosen directory (REASON_CHOSEN) or the one shown when the
    // user cancelled. It is called last in the key handler, so it may vanish
    // and delete the browser.
    using Callback = void (*)(const char* path, int reason, void* user);

    CascadeDirBrowser();

    // Shows `start` (or `root`, when `start` is not a directory inside
    // `root`), with `title` along the top and `label` before the path shown.
    // `root` is "/" when empty. Then Materialize and give the focus.
    void Setup(const char* title, const char* start, const char* root, const char* label,
               Callback callback, void* user);

    // The directory shown, without a trailing "/" (but "/" itself).
    const std::string& GetPath() const { return d_path; }
    // Its subdirectories, sorted; the highlighted row (0 is "choose this one",
    // row i + 1 is entry i).
    const std::vector<std::string>& GetEntries() const { return d_entries; }
    size_t GetSelection() const { return d_selection; }
    // Subdirectories beyond MAX_ENTRIES, not listed.
    size_t GetHiddenCount() const { return d_not_listed; }

  protected:
    void OnPaint(CascadeBitmap& bitmap) override;
    // Select, page up and down, and exit; every key is taken.
    bool OnKeyDown(unsigned long key) override;
    // The four arrows; every one is taken.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    // Shows `path` (normalised), with the highlight on the row of `select`
    // when it is listed, else on row 0. A directory that cannot be read shows
    // no entries and says so.
    void Show(const std::string& path, const std::string& select = "");
    // Moves the rows drawn so that the highlighted one is among them; repaints.
    void ScrollToSelection();
    // Rows that fit the window.
    size_t VisibleRows() const;
    // Calls the callback with `path` and `reason`; the last thing a handler does.
    void Finish(const std::string& path, int reason);

    std::string d_title;
    std::string d_label;
    std::string d_root;
    std::string d_path;
    std::vector<std::string> d_entries;
    size_t d_not_listed = 0;
    bool d_unreadable = false;
    size_t d_selection = 0;
    size_t d_first_row = 0;  // the row drawn at the top
    Callback d_callback = nullptr;
    void* d_user = nullptr;
    CascadeFont d_title_font;
    CascadeFont d_row_font;
};
