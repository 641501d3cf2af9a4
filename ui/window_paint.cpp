// The main window's painting: images, the song area, the cover art and the
// status bar.

#include <memory>
#include <string>

#include "app/lirava.h"
#include "ui/cover_art_frame.h"
#include "ui/progress_bar.h"
#include "ui/window.h"

namespace {

constexpr CascadeColor WHITE{255, 255, 255, 255};
constexpr CascadeColor GREY{190, 190, 190, 255};
constexpr CascadeColor LIGHT{225, 225, 215, 255};
constexpr CascadeColor ORANGE{195, 140, 50, 255};

// Box-text formats (CascadeBitmap): one line, centred vertically, at the
// left; one line at the top left ending in "..." when too wide.
constexpr unsigned long LINE_FORMAT = 260;
constexpr unsigned long GENRE_FORMAT = 288;
constexpr unsigned long NOTICE_FORMAT = CascadeBitmap::TEXT_SINGLE_LINE |
                                        CascadeBitmap::TEXT_VCENTER |
                                        CascadeBitmap::TEXT_END_ELLIPSIS;
// A notice takes the status bar's left part, up to the shuffle icon.
constexpr int NOTICE_X = 20;
constexpr int NOTICE_WIDTH = 470;

// The song area's first text box, which the rest of the layout is measured from. At 29 high with a
// step of 30, successive lines never overlap: artist at y 132, title at 162, album at 192, track
// at 222.
constexpr CascadeRect FIRST_LINE{55, 132, 560, 29};
constexpr int LINE_STEP = 30;
constexpr CascadePoint ART_AT{659, 76};

// Turns a null field of a song record into an empty string, so a missing tag still takes up its
// line.
const char* text_or_empty(const char* text) {
    return text ? text : "";
}

// A null title comes out as a bare pair of quotes.
CascadeString quoted(const char* text) {
    return CascadeString("\"") + text_or_empty(text) + "\"";
}

}  // namespace

// Both forms put ten characters before "Track:" when the year has four digits: "(1999)    Track:
// 5" against ten spaces. A null year and an empty one are treated alike.
CascadeString LiravaWindow::track_line(const char* year, unsigned long track) {
    // Only the bits under the mask are the track number; any others set in the field must not
    // reach the text.
    unsigned long number = track & TRACK_NUMBER_MASK;
    if (year && *year) {
        return CascadeString("(") + year + ")    Track: " + std::to_string(number);
    }
    return CascadeString("          Track: ") + std::to_string(number);
}

// Later calls draw over earlier ones, so the background must come first and the text last. The
// title image is placed from the window's right edge, the other images from the left.
void LiravaWindow::OnPaint(CascadeBitmap& bitmap) {
    int width = GetRectAbsolute().width;
    bitmap.Blit({0, 0}, d_background_image, d_background_image.GetRect());
    bitmap.Blit({0, 0}, d_frames_image, d_frames_image.GetRect());
    bitmap.Blit({45, 252}, d_divider_image, d_divider_image.GetRect());
    bitmap.Blit({width - 350, 10}, d_title_image, d_title_image.GetRect());
    // The modes may change from the control channel as well as the buttons.
    d_shuffle_button->set_lamp(d_app.d_shuffle != 0);
    d_repeat_button->set_lamp(d_app.d_repeat != 0);
    bitmap.TextOut({41, 78}, "Now Playing", d_title_font, WHITE, 0);
    paint_song_area(bitmap);
    status_bar(bitmap);
}

// With no song playing this returns after a hint, so the progress bar, the next song and the cover
// art are not drawn.
void LiravaWindow::paint_song_area(CascadeBitmap& bitmap) {
    CascadeRect box = FIRST_LINE;
    // Captures box by reference: each call moves it down one step, so the order of the calls is
    // the order on screen.
    auto line = [&](const CascadeString& text, CascadeColor colour) {
        bitmap.DrawText(d_text_font, box, text, colour, LINE_FORMAT);
        box.y += LINE_STEP;
    };
    // One copy serves the whole method, so the text and the progress bar describe the same song.
    const std::optional<NowPlayingSong> playing = d_app.d_now_playing.song();
    if (!playing) {
        // An empty or absent queue gets advice about the scan; otherwise the user is told how to
        // start playing.
        if (!d_app.d_root_q || d_app.d_root_q->get_num_nodes() < 1) {
            line("No songs have been found at this time. If scan has", WHITE);
            line("finished, verify scan path is correct.", WHITE);
        } else {
            line("Press \"Play\" on the remote to start", WHITE);
            line("playing songs or use the \"Browse\" button", WHITE);
            line("to select specific songs.", WHITE);
        }
        return;
    }
    const _obj_info song = playing->as_record();
    line(text_or_empty(song.artist), WHITE);
    line(quoted(song.title), WHITE);
    line(text_or_empty(song.album), WHITE);
    // Narrowed so that the genre fits on the same line: it starts at x 410 and ends at 610, inside
    // the full line's right edge of 615.
    box.width = 360;
    bitmap.DrawText(d_text_font, box, track_line(song.year, song.track), WHITE, LINE_FORMAT);
    CascadeRect genre_box{box.x + 355, box.y, 200, box.height};
    bitmap.DrawText(d_text_font, genre_box, text_or_empty(song.genre), WHITE, GENRE_FORMAT);
    draw_progress_bar(bitmap, PROGRESS_BAR, playing->elapsed_ms, playing->duration_ms);

    _object* next = d_app.d_player ? d_app.d_player->get_next_song_in_queue() : nullptr;
    _obj_info* next_record = next ? next->info : nullptr;
    if (next_record) {
        _obj_info coming = d_app.copy_song_record(*next_record);
        // Restores the full width cut down above. The box is still on the track line at y 222, so
        // two steps put the heading at 282 with one blank line between.
        box = {FIRST_LINE.x, box.y + 2 * LINE_STEP, FIRST_LINE.width, FIRST_LINE.height};
        line("Up next:", WHITE);
        line(text_or_empty(coming.artist), GREY);
        line(quoted(coming.title), GREY);
        line(text_or_empty(coming.album), GREY);
    }
    paint_cover_art(bitmap);
}

void LiravaWindow::paint_cover_art(CascadeBitmap& bitmap) {
    unsigned long serial = 0;
    std::shared_ptr<const CascadePixels> picture = d_app.album_art(&serial);
    // The bitmap is rebuilt only when the serial differs from the last one drawn, not on every
    // paint. A new serial with no picture drops the old cover, so it can't linger under another
    // song.
    if (serial != d_cover_art_serial) {
        d_cover_art_serial = serial;
        if (picture) {
            d_cover_art.CreateFromPixels(*picture);
        } else {
            d_cover_art.Destroy();
        }
    }
    bitmap.Blit(ART_AT, d_cover_art, COVER_ART_FRAME);
}

// Later assignments win. Paused during a scan gives "Paused (scanning)", but a playback result
// listed below replaces the whole text, scan note included.
CascadeString LiravaWindow::status_text() {
    CascadeString text;
    if (d_app.is_state(STATE_PLAY)) {
        text = "Playing";
    } else {
        if (d_app.is_state(STATE_STOP)) text = "Stopped";
        if (d_app.is_state(STATE_PAUSE)) text = "Paused";
        if (d_app.is_state(STATE_NEXT)) text = "Next song";
        if (d_app.is_state(STATE_PREVIOUS)) text = "Previous song";
    }
    if (d_app.is_state(STATE_SCANNING)) text += " (scanning)";
    switch (d_app.d_playback_result.load()) {
        case 2: text = "Unknown playback error"; break;
        case 4: text = "Unsupported sample rate"; break;
        case 10: text = "Unknown audio format"; break;
        case 12: text = "Error reading stream"; break;
        case 14: text = "Audio device failure"; break;
        case 15: text = "Audio device unavailable"; break;
        default: break;
    }
    return text;
}

// Positions are taken from the bitmap's height, so the bar stays at the bottom. While starting or
// exiting, only the wait message is drawn, with no notice, time or icons.
void LiravaWindow::status_bar(CascadeBitmap& bitmap) {
    int height = bitmap.GetRect().height;
    CascadePoint text_at{20, height - 35};
    if (d_app.is_state(STATE_STARTING)) {
        bitmap.TextOut(text_at, "Please Wait, Initializing...", d_text_font, LIGHT, 0);
        return;
    }
    if (d_app.is_state(STATE_EXIT)) {
        bitmap.TextOut(text_at, "Please Wait, Exiting...     ", d_text_font, LIGHT, 0);
        return;
    }
    // Asked once, so that the song details and the status text below act on the same answer.
    bool notice = notice_showing();
    // Paused, the song is still there: its type and time stay in view.
    if (d_app.is_state(STATE_PLAY) || d_app.is_state(STATE_PAUSE)) {
        const std::optional<NowPlayingSong> playing = d_app.d_now_playing.song();
        // The format and bitrate, at x 325 and 385, fall inside the notice's span of 20 to 490, so
        // they give way to it. The time lies further right and is drawn either way.
        if (playing && !notice) {
            bitmap.TextOut({325, height - 33}, playing->format, d_small_font, ORANGE, 0);
            // Only MP3 headers give a bitrate: "0 kbps" would be wrong, not unknown.
            if (playing->bitrate > 0) {
                // Whole-number division drops the remainder: 128000 shows as "128 kbps".
                std::string rate = std::to_string(playing->bitrate / 1000) + " kbps";
                bitmap.TextOut({385, height - 33}, rate, d_small_font, ORANGE, 0);
            }
        }
        CascadeString time = d_app.track_time();
        // A time of eight or more characters starts 60 pixels further left to make room for its
        // extra width.
        int time_x = time.GetLength() < 8 ? 830 : 770;
        bitmap.TextOut({time_x, height - 33}, time, d_text_font, LIGHT, 0);
    }
    if (notice) {
        bitmap.DrawText(d_small_font, {NOTICE_X, height - 40, NOTICE_WIDTH, 40}, d_notice,
                        d_notice_is_error ? ORANGE : LIGHT, NOTICE_FORMAT);
    } else {
        bitmap.TextOut(text_at, status_text(), d_text_font, LIGHT, 0);
    }
    // Both modes have an icon for off as well as on, so one is drawn in either case.
    const CascadeBitmap& shuffle = d_app.d_shuffle ? d_shuffle_icon : d_no_shuffle_icon;
    bitmap.Blit({500, height - 35}, shuffle, shuffle.GetRect());
    const CascadeBitmap& repeat = d_app.d_repeat ? d_repeat_icon : d_no_repeat_icon;
    bitmap.Blit({550, height - 35}, repeat, repeat.GetRect());
}
