// Media controls and desktop widgets reach the player over MPRIS on the session bus. The
// first player owns org.mpris.MediaPlayer2.zoetrix, later ones
// org.mpris.MediaPlayer2.zoetrix.instance<PID>; object /org/mpris/MediaPlayer2.
//
// Play, Pause, PlayPause, Stop, Next and Previous post the menu commands to the main window;
// Seek, SetPosition and writing Rate or LoopStatus ask the player for a frame, a rate or Play
// Once (Seeked follows a seek, and a step while paused); OpenUri hands a file:// URI's file to
// the player (other schemes: NotSupported); the others do nothing. PlaybackStatus, Metadata, CanGoNext and CanGoPrevious follow the player, looked at each time the program is
// about to sleep, and changes are announced with PropertiesChanged.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/qt/mpris_model.h"
#include "platform/win16.h"

namespace qtbackend {

struct MprisLink {
    std::function<mpris::PlayerView()> view;  // read at each call and each poll
    std::function<void(mpris::Command)>
        post;  // posts the menu command; called from the message loop
    std::function<void(const mpris::Order&)> order;  // likewise, a frame, a rate or Play Once
    std::function<void(const std::string&)> open;  // likewise, a local file to play (OpenUri)
};

class MprisBridge {
  public:
    // Make after the QtSession and before WinMain. Without a session bus the bridge stays idle.
    MprisBridge(HINSTANCE instance, MprisLink link);
    ~MprisBridge();
    MprisBridge(const MprisBridge&) = delete;
    MprisBridge& operator=(const MprisBridge&) = delete;

    bool Connected() const;
    const std::string& ServiceName() const;  // the name owned; empty when not connected
    const std::string& Problem() const;      // why it is not connected

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace qtbackend
