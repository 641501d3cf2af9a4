#pragma once
// The song information window: the tags of one song record (artist, album,
// title, track, genre, year), how often it has been played, and its cover
// art, over the whole screen. Any key, the arrows too, closes it and hands the
// focus back to the window that opened it, which then deletes it. Every
// handler runs on the framework thread; the cover art is decoded on the
// application's slow-work thread and shown when it arrives.

#include <memory>

#include "library/song.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"
#include "platform/image/cascade_pixels.h"

class LiravaApp;

class LiravaSongInfo : public CascadeWindow {
  public:
    // A window of `display` showing `song` of `app`'s queues; all three
    // outlive the window (a record stays owned by its queue). The opener then
    // sets d_parent, gives the window the screen rectangle and materialises
    // it on plane 2.
    LiravaSongInfo(CascadeDisplay& display, LiravaApp& app, _obj_info* song);
    // A decode still running finds the window gone and drops its picture.
    ~LiravaSongInfo() override;

    // The decoded cover art (or the default picture) has arrived.
    bool cover_shown() const { return d_cover_shown; }

    // The window that gets the focus back when this one vanishes; null for
    // none. Set by the opener.
    CascadeWindow* d_parent = nullptr;

  protected:
    // The background, the heading, the seven label and value lines and the
    // cover art.
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the background and, the first time only, asks for the song's
    // cover art (so a repaint never decodes a picture); takes the focus
    // without waiting for the picture.
    void OnMaterialize() override;
    // Gives the focus back to d_parent when it is set.
    void OnVanish() override;
    // Every key vanishes the window; every key is taken.
    bool OnKeyDown(unsigned long key) override;
    // The arrows too: the window has nothing to move through, and its
    // picture says any key returns.
    bool OnNavKey(unsigned long key, CascadeWindow*& next) override;

  private:
    // A copy of the record, read under the locks of the queues that write
    // it (the library's and the one playing).
    _obj_info song_copy() const;
    // Decodes the cover art of a copy of the record on the slow-work thread
    // into plain memory, and posts it to the run loop for show_cover.
    void request_cover();
    // Makes the bitmap of the decoded picture and repaints.
    void show_cover(const CascadePixels& picture);

    LiravaApp& d_app;
    CascadeBitmap d_background_image;
    // The song's cover art (or the default picture), asked for once.
    CascadeBitmap d_cover_image;
    bool d_cover_requested = false;
    bool d_cover_shown = false;
    // Lives as long as the window: a decode that ends after the window has
    // gone finds it expired on the run loop, where both happen.
    std::shared_ptr<char> d_alive = std::make_shared<char>();
    _obj_info* d_song;
    CascadeFont d_font{"system", 0, 26};
};
