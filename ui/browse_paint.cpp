// Painting the browse window: the title, a page of rows with their check
// boxes, and the markers at the right edge.

#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/lirava.h"
#include "diag/log.h"
#include "library/node_flags.h"
#include "library/node_title.h"
#include "ui/browse.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor BLACK{0, 0, 0, 255};
constexpr CascadeColor YELLOW{255, 255, 20, 255};
constexpr CascadeColor GREY{205, 205, 205, 255};
constexpr CascadeColor ORANGE{245, 166, 60, 255};
// One line, centred both ways.
constexpr unsigned long ROW_FORMAT = 261;
constexpr int ROW_STEP = 38;
// A row's text keeps this far from either end of the row, which leaves the
// play mark room at the left and keeps short titles centred on the row.
constexpr int ROW_TEXT_INSET = 30;
constexpr int PLAY_MARK_INSET = 10;
constexpr int PLAY_MARK_HEIGHT = 16;
constexpr CascadePoint TITLE_AT{72, 25};
constexpr int TITLE_RIGHT = 1000;  // the list frame's right edge
constexpr CascadePoint CHECK_AT{73, 80};
constexpr CascadePoint ROW_AT{107, 77};
constexpr int MARKER_X = 910;

// Whether `entry` is the song playing: the player marks the node it plays,
// and the library's node and the play queue's copy share the song's path.
// Needs the lock of the entry's queue.
bool is_playing(const _object* entry, const std::optional<std::string>& playing_path) {
    if (node_has(entry, NODE_PLAYING)) return true;
    return playing_path && entry->info && entry->info->path.equals(playing_path->c_str());
}

// A play triangle pointing right, vertically centred in `row`, inside its
// left inset.
void draw_play_mark(CascadeBitmap& bitmap, const CascadeRect& row, CascadeColor colour) {
    const int top = row.y + (row.height - PLAY_MARK_HEIGHT) / 2;
    for (int line = 0; line < PLAY_MARK_HEIGHT; ++line) {
        const int from_middle = line < PLAY_MARK_HEIGHT / 2 ? line : PLAY_MARK_HEIGHT - 1 - line;
        bitmap.FillRect({row.x + PLAY_MARK_INSET, top + line, from_middle + 1, 1}, colour);
    }
}

}  // namespace

void LiravaBrowse::OnPaint(CascadeBitmap& bitmap) {
    CascadeFont font("system", 0, 26);
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.Blit({0, 0}, d_frame_image, d_frame_image.GetRect());
    const CascadeRect title_box{TITLE_AT.x, TITLE_AT.y, TITLE_RIGHT - TITLE_AT.x,
                                CascadeBitmap::MeasureText(font, d_title).height};
    bitmap.DrawText(font, title_box, d_title, WHITE, 0);
    // Stopped, the record keeps the last song, which no longer plays.
    std::optional<std::string> playing_path;
    const std::optional<NowPlayingSong> playing = d_app.d_now_playing.song();
    if (playing && (d_app.is_state(STATE_PLAY) || d_app.is_state(STATE_PAUSE))) {
        playing_path = playing->path;
    }

    // The rows are read under the queue's lock and drawn after it.
    std::vector<Row> rows;
    bool at_top = true;
    bool more_below = false;
    if (d_queue) {
        CascadeLock guard(d_queue->d_mutex);
        sync_with_tree();
        if (d_node && d_page_head) {
            _object* entry = d_page_head;
            for (long row = 0; entry && row <= d_rows; ++row) {
                rows.push_back({CascadeString(node_title_text(entry)),
                                (node_flags_load(entry) & d_check_mask) != 0, entry == d_current,
                                entry->child != nullptr, is_playing(entry, playing_path)});
                d_page_tail = entry;
                entry = entry->next;
            }
            at_top = d_page_head == d_top;
            more_below = entry != nullptr;
        }
    }
    if (rows.empty()) {
        LIRAVA_LOG(ui_domain, 4, "  OnPaint has no data, return\n");
        return;
    }

    CascadeRect box = d_highlight.GetRect();
    box.x = ROW_AT.x;
    box.y = ROW_AT.y;
    CascadePoint check = CHECK_AT;
    for (const Row& row : rows) {
        const CascadeBitmap& box_image = row.checked ? d_check_on : d_check_off;
        bitmap.Blit(check, box_image, box_image.GetRect());
        const CascadeRect text_box{box.x + ROW_TEXT_INSET, box.y, box.width - 2 * ROW_TEXT_INSET,
                                   box.height};
        if (row.current) {
            bitmap.Blit({box.x, box.y}, d_highlight, d_highlight.GetRect());
            bitmap.DrawText(font, text_box, row.title, BLACK, ROW_FORMAT);
            if (row.has_child) {
                bitmap.Blit({MARKER_X, box.y}, d_right_arrow, d_right_arrow.GetRect());
            }
        } else {
            bitmap.DrawText(font, text_box, row.title, row.checked ? YELLOW : GREY, ROW_FORMAT);
        }
        if (row.playing && playing_path) draw_play_mark(bitmap, box, row.current ? BLACK : ORANGE);
        check.y += ROW_STEP;
        box.y += ROW_STEP;
    }

    long count = static_cast<long>(rows.size());
    if (!at_top) {
        bitmap.Blit({MARKER_X, 68}, d_up_arrow, d_up_arrow.GetRect());
    } else if (count >= d_rows) {
        bitmap.Blit({MARKER_X, 64}, d_bottom_image, d_bottom_image.GetRect());
    }
    if (count > d_rows && more_below) {
        bitmap.Blit({MARKER_X, 530}, d_down_arrow, d_down_arrow.GetRect());
    } else if (!at_top) {
        bitmap.Blit({MARKER_X, 534}, d_top_image, d_top_image.GetRect());
    }
}
