// Painting the browse window: the title, a page of rows with their check
// boxes, and the markers at the right edge.

#include <mutex>
#include <vector>

#include "diag/log.h"
#include "library/node_flags.h"
#include "ui/browse.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor BLACK{0, 0, 0, 255};
constexpr CascadeColor YELLOW{255, 255, 20, 255};
constexpr CascadeColor GREY{205, 205, 205, 255};
// One line, centred both ways.
constexpr unsigned long ROW_FORMAT = 261;
constexpr int ROW_STEP = 38;
constexpr CascadePoint TITLE_AT{72, 25};
constexpr CascadePoint CHECK_AT{73, 80};
constexpr CascadePoint ROW_AT{107, 77};
constexpr int MARKER_X = 910;

}  // namespace

void LiravaBrowse::OnPaint(CascadeBitmap& bitmap) {
    CascadeFont font("system", 0, 26);
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.Blit({0, 0}, d_frame_image, d_frame_image.GetRect());
    bitmap.TextOut(TITLE_AT, d_title, font, WHITE, 0);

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
                rows.push_back({CascadeString(entry->title ? entry->title : ""),
                                (node_flags_load(entry) & d_check_mask) != 0, entry == d_current,
                                entry->child != nullptr});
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
        if (row.current) {
            bitmap.Blit({box.x, box.y}, d_highlight, d_highlight.GetRect());
            bitmap.DrawText(font, box, row.title, BLACK, ROW_FORMAT);
            if (row.has_child) {
                bitmap.Blit({MARKER_X, box.y}, d_right_arrow, d_right_arrow.GetRect());
            }
        } else {
            bitmap.DrawText(font, box, row.title, row.checked ? YELLOW : GREY, ROW_FORMAT);
        }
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
