// Lets other programs query a running player over the D-Bus session bus. The first player
// owns the name org.zoetrix.Zoetrix, later ones org.zoetrix.Zoetrix.pid<PID>; object
// /org/zoetrix/Zoetrix, interface org.zoetrix.Zoetrix:
//
//   Identify(s asker_path) -> (s text)   WMU_IDENTIFY for the caller; the player's call back
//                                        reaches the caller once, asynchronously, as
//                                        org.zoetrix.Peer.Identify(q player_window, s text)
//                                        at asker_path. The text is also returned.
//   GetPalette() -> (q handle)           WMU_GETPALETTE (0: no palette, as on RGB displays)
//   GetFrameDib() -> (q handle)          WMU_GETFRAMEDIB (0 before any playback)
//   GetFrameSize() -> (n width, n height) WMU_GETFRAMESIZE: the animation's own size
//   GetPaletteEntries(q handle) -> (ay rgb)  red, green, blue of each entry (3 x its count)
//   ReadGlobal(q handle) -> (ay bytes)   a copy of the whole frame buffer block
//
// The last two accept only the handle that GetPalette or GetFrameDib gives at that moment;
// anything else is the error org.zoetrix.Zoetrix.Error.BadHandle. No request writes into the
// player's memory. Requests are answered from the message loop (between frames during
// playback), never while Qt delivers events.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/win16.h"

namespace qtbackend {

class PeerBridge {
public:
    // Make after the QtSession and before WinMain; `mainWindow` gives the window requests go
    // to, 0 while there is none. Without a session bus the bridge stays idle.
    PeerBridge(HINSTANCE instance, std::function<HWND()> mainWindow);
    ~PeerBridge();
    PeerBridge(const PeerBridge&) = delete;
    PeerBridge& operator=(const PeerBridge&) = delete;

    bool Connected() const;
    const std::string& ServiceName() const;  // the name owned; empty when not connected
    const std::string& Problem() const;  // why it is not connected

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtbackend
