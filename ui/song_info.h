#pragma once
// The song information window: the tags of one song record (artist, album,
// title, track, genre, year), how often it has been played, and its cover
// art, over the whole screen. Any key but the arrows closes it and hands the
// focus back to the window that opened it, which then deletes it. Every
// handler runs on the framework thread.

#include "library/song.h"
#include "platform/gfx/cascade_bitmap.h"
#include "platform/gfx/cascade_font.h"
#include "platform/gfx/cascade_window.h"

class LiravaSongInfo : public CascadeWindow {
  public:
    // A window showing `song`, which stays owned by its queue and must
    // outlive the window. The opener then sets d_parent, gives the window the
    // screen rectangle and materialises it on plane 2.
    explicit LiravaSongInfo(_obj_info* song);
    ~LiravaSongInfo() override;

    // The window that gets the focus back when this one vanishes; null for
    // none. Set by the opener.
    CascadeWindow* d_parent = nullptr;

  protected:
    // The background, the heading, the seven label and value lines and the
    // cover art.
    void OnPaint(CascadeBitmap& bitmap) override;
    // Loads the background and, the first time only, the song's cover art
    // (so a repaint never decodes a picture); takes the focus.
    void OnMaterialize() override;
    // Gives the focus back to d_parent when it is set.
    void OnVanish() override;
    // Every key vanishes the window; every key is taken.
    bool OnKeyDown(unsigned long key) override;

  private:
    // A copy of the record, read under the locks of the queues that write
    // it (the library's and the one playing).
    _obj_info song_copy() const;

    CascadeBitmap d_background_image;
    // The song's cover art (or the default picture), loaded once.
    CascadeBitmap d_cover_image;
    bool d_cover_loaded = false;
    _obj_info* d_song;
    CascadeFont d_font{"system", 0, 26};
};
