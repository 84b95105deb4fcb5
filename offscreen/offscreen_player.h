// An animation file opened and attached on an offscreen device, as exporting uses one beside the
// window's g_player, and as tests, benchmarks, fuzz targets and the tools do: Open, then Attach
// on a surface that stands for a window's client area. When it goes it undoes them in order:
// closes the file, unlocks and frees the frame buffer block, deletes the device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gdi/device_surface.h"
#include "player/flic_player.h"

struct OffscreenClient {
    int width = -1;  // the client area's width; -1: the animation's own
    int height = 1;  // its height: the display rectangle's, and the surface's
    int left = 0, top = 0;  // the rectangle's corner on the surface
    bool paletteDevice = false;
    // False: the surface stays empty, so that drawing converts nothing (decoders timed alone).
    bool drawn = true;
};

class OffscreenPlayer {
public:
    OffscreenPlayer();  // with a player of its own
    explicit OffscreenPlayer(FlicPlayer& player);  // with the caller's (the tools: g_player)
    ~OffscreenPlayer();
    OffscreenPlayer(const OffscreenPlayer&) = delete;
    OffscreenPlayer& operator=(const OffscreenPlayer&) = delete;

    // Opens `path` (the name is kept here, since the player keeps only the pointer).
    bool Open(const std::string& path);
    // The device for `client`, made on the first call (for a caller that watches it before
    // Attach draws on it).
    HDC Device(const OffscreenClient& client);
    // Attaches the opened player to the device for `client`; the frame buffer block, or 0.
    HGLOBAL Attach(const OffscreenClient& client = {});
    // The display rectangle for `client`.
    RECT Rectangle(const OffscreenClient& client) const;
    bool attached() const { return block != 0; }

private:
    std::unique_ptr<FlicPlayer> own_;
    std::string path_;

public:
    FlicPlayer& player;
    gdi::DeviceSurface surface;
    HDC dc = 0;
    HGLOBAL block = 0;
};

// Top-down display rows of RowBytes() bytes (bufWidth pixels), without the row padding.
std::vector<BYTE> TopDownPixels(const FrameBuffer& fb);
