// One pass of a FLIC animation as an animated GIF, shared by zoetrix-tool and the player's
// File > Export as GIF, so both write the same bytes for the same file and width.
//
// Frames 0 ... N-1 as the player draws them at a client width (the ring frame only closes
// the loop), each starting within 5 ms of k x the period (delays in hundredths of a second,
// the rounding carried from frame to frame), looping forever. The global colour table is frame
// 0's palette; a frame gets a local table only where its pixels need colours the global one
// does not hold. Each frame stores only the rectangle that changed, unchanged pixels inside it
// transparent where a free index allows; identical consecutive frames become one longer frame.
//
// The GIF is written to a temporary file beside the output and renamed over it by Finish, so a
// failed, cancelled or abandoned export leaves no file behind.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class GifExportError { None, NotFlic, NoMemory, CannotCreate, CannotWrite };

// A short sentence for the error, for message boxes and tool messages.
const char* GifExportErrorText(GifExportError error);

struct GifExportOptions {
    int width = -1;  // client width; -1: the animation's own
    bool paletteDevice = false;  // decode as on a 256-colour palette display
    int maxFrames = -1;  // stop after frames 0 ... maxFrames - 1; -1: the whole pass
    // A colour index shown fully transparent in every frame (-1: none). Each image is then the
    // whole frame, cleared to transparent before the next one, so the index shows through.
    int transparent = -1;
};

class GifExport {
public:
    GifExport();
    ~GifExport();  // abandons an unfinished export
    GifExport(const GifExport&) = delete;
    GifExport& operator=(const GifExport&) = delete;

    // Opens the animation, shows frame 0 into a frame buffer of its own (the player's g_player
    // is not touched) and creates the temporary file. 1 on success; 0 with Error() set.
    int Begin(const char* flicPath, const char* gifPath, const GifExportOptions& options);
    // Encodes the next frame. 1 while frames are left; 0 when the pass is done or on an error.
    int Step();
    // Writes the end of the GIF and renames it into place. 1 on success; 0 with Error() set
    // (the temporary file is removed).
    int Finish();
    // Removes the temporary file; nothing is left behind. Safe to call at any time.
    void Abandon();

    int FramesDone() const;  // frames decoded so far
    int FrameCount() const;  // frames of the pass (the header's count, or maxFrames)
    int Width() const;  // the picture: the frame buffer's size
    int Height() const;
    GifExportError Error() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};
