// The cover art of the song playing, handed from the player thread to the
// screen as plain memory.

#include <utility>

#include "app/lirava.h"

void LiravaApp::set_album_art(CascadePixels picture) {
    auto shared = std::make_shared<const CascadePixels>(std::move(picture));
    {
        CascadeLock guard(d_album_art_mutex);
        d_album_art.swap(shared);
        ++d_album_art_serial;
    }
    // The picture replaced goes here, outside the lock.
    shared.reset();
    request_redraw();
}

std::shared_ptr<const CascadePixels> LiravaApp::album_art(unsigned long* serial) const {
    CascadeLock guard(d_album_art_mutex);
    if (serial) *serial = d_album_art_serial;
    return d_album_art;
}
