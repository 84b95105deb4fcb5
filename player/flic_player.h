// The player record: everything about the animation being played. One instance, g_player,
// lives for the whole run of the program (constructed before WinMain, destroyed after it).
//
// Ownership: the player owns hFile, hPalette, the four scale tables and frame.hData. The frame
// buffer block (hDib) is made by Attach and owned by the caller from then on; the player keeps
// it locked while attached. hdc and hOldPalette are borrowed for one playback. The frame buffer
// part of the record (render/frame_buffer.h) is all that the chunk decoders are given.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "flic/flic_format.h"
#include "platform/win16.h"
#include "render/frame_buffer.h"

class FlicPlayer;

// How an animation pixel is shown: num / den times as tall as it is wide (1 / 1: square).
struct PixelAspect {
    int num = 1;
    int den = 1;
    bool Square() const { return num == den; }
};

class FlicFrame {
public:
    FlicFrame();
    ~FlicFrame();
    FlicFrame(const FlicFrame&) = delete;
    FlicFrame& operator=(const FlicFrame&) = delete;

    // Reads the next frame of player.hFile and decodes it. 1 when its data was read and walked
    // (or the data read fell short), 0 when nothing was decoded. Quiet, a frame of the wrong
    // type is refused without its box: frames read a second time to rebuild a picture were
    // reported when they were first read.
    int Read(FlicPlayer& player, bool quiet = false);
    // Steps over one frame; 0 at end of file or on a wrong frame type (reported unless quiet).
    // `delay`, when given, receives the frame header's delay word.
    int Skip(HFILE file, WORD* delay = nullptr, bool quiet = false);
    // Walks hdr.chunks chunks of `data` (the frame's chunk data as read), handing each to
    // DecodeChunk. Always 1.
    int DecodeChunks(FlicPlayer& player, ByteView data);

    HGLOBAL hData{};  // one frame's chunk data; grows, never shrinks
    FrameHeader hdr{};  // header of the frame last read
    WORD otherType = kFrameType;  // a frame type accepted besides kFrameType (set by Open)
};

class FlicPlayer : public FrameBuffer {
public:
    FlicPlayer();
    ~FlicPlayer();
    FlicPlayer(const FlicPlayer&) = delete;
    FlicPlayer& operator=(const FlicPlayer&) = delete;

    // File access.
    int Open(const char* path);  // 1 when the header was accepted; keeps the pointer, not a copy
    int Close();  // closes hFile, then Reset; always 1
    void Reset();  // curFrame, hFile and hdc to 0 and detached (Detach); frees nothing

    // Frames: 0 is the frame at header.oframe1, header.frames the ring frame.
    int NextFrame();  // reads and shows the frame after curFrame; always 1
    LONG FrameOffset(std::int16_t n);  // file offset of the header of frame n
    int SeekFrame(std::int16_t n);  // positions at frame n, reads and shows it; always 1

    // Frame buffer. Attach returns the new frame buffer block (now the caller's), or 0.
    HGLOBAL Attach(std::int16_t firstFrame, const RECT* rect, HDC dc);

    HFILE hFile{};
    FlicHeader header{};  // as read; speed in ms and oframe1 normalised by Open
    FlicFrame frame{};
    std::int16_t curFrame{};  // index of the frame last read
    const char* path{};
    LONG curOffset{};  // file offset of the header of frame curFrame (or of its audio chunks)
    FileVariant variant{FileVariant::Flc};  // set by Open
    WORD frameDelay{};  // the period in ms that frame curFrame carries itself; 0: the header's
    // The vertical stretch Attach applies: yScale = xScale x num / den. Square by default.
    PixelAspect aspect{};
    AudioTrack audio{};  // the file's own sound, read by Open; empty for most files
};

extern FlicPlayer g_player;

// Flags the window procedure sets and the playback loop reads.
extern std::int16_t g_playing;  // 1 while Run is inside PlayFlic; not read by the loop
extern std::int16_t g_paused;  // holds every wait open
extern std::int16_t g_stopRequest;  // ends playback at the next point that looks
// The frame buffer block of the last playback, kept for repainting and peers; 0 before any.
extern HGLOBAL g_hFrameDib;
// The keyboard shortcuts the program's message loops translate, the playback waits too; 0: none.
extern HACCEL g_hAccel;
// Called after every look of the playback loop at the queue, once the picture is up to date,
// for a window that shows what is on screen (File > Properties); null: none.
extern void (*g_followShown)();

// The vertical scale Attach uses at a width of `width`: width / flicWidth stretched by the
// aspect, formed so that a square aspect gives exactly the horizontal scale.
double VerticalScale(int width, int flicWidth, PixelAspect aspect);
// The frame buffer's height at a width of `width`, as Attach works it out (the animation's
// height times the vertical scale, truncated); 0 for an animation without width.
int PictureHeight(int width, int flicWidth, int flicHeight, PixelAspect aspect = {});
// Where the picture goes in a client area: the largest scale of the animation (its height
// following from its width and the aspect) that fits it, centred. In a client of the
// animation's shape that is the whole width from the top. The client itself when nothing fits
// (an empty client or animation).
RECT FitPicture(const RECT& client, int flicWidth, int flicHeight, PixelAspect aspect = {});

// The view modes (the shell's View menu): all off, the picture is FitPicture's.
extern std::int16_t g_correctAspect;  // 1: pixels shown at the file's aspect (FileAspect)
extern std::int16_t g_integerFit;  // 1: the largest whole multiple that fits, else as FitPicture
// In full screen, the picture at this many halves of its size (1: 0.5x, 2: 1x ...); 0: fitted.
extern std::int16_t g_pictureHalves;
// The window size in effect, in halves of the picture (2: 1x); 0: none. Each new file's window
// is sized to it; a resize by the user ends it (WindowScaleFollows).
extern std::int16_t g_windowHalves;
// The pixel aspect a file was drawn for: an FLC header's aspect_dx : aspect_dy when both are
// set (a ratio beyond 1:4 ... 4:1 is taken as square), else 6:5 for 320 x 200 and 640 x 400
// (4:3 screens), else square.
PixelAspect FileAspect(const FlicHeader& header);
// The aspect the view shows a file at: FileAspect with Correct Aspect on, else square.
PixelAspect ShownAspect(const FlicHeader& header);
// Where the view puts the picture of a flicWidth x flicHeight animation shown at `aspect` in a
// client: FitPicture, or a whole multiple with Integer Fit, or g_pictureHalves in full screen
// (`fullScreen`) when that fits.
RECT PlacePicture(const RECT& client, int flicWidth, int flicHeight, PixelAspect aspect, bool fullScreen);
struct PictureExtent {
    int width = 0;
    int height = 0;
};
// The picture at `halves` halves of its size (a width of at least 1).
PictureExtent PictureSize(int flicWidth, int flicHeight, PixelAspect aspect, int halves);
// Sizes the window's client area to `halves` halves of the picture, as far as the work area
// allows (the largest picture it can hold, the window moved onto it); not in full screen or
// maximised. The size set is what WindowScaleFollows compares with.
void SizeWindowToPicture(HWND hwnd, int flicWidth, int flicHeight, PixelAspect aspect, int halves);
// Puts a window size in effect (0: none) that no window was sized to yet.
void SetWindowScale(int halves);
// A client size other than the one SizeWindowToPicture set (the user resized) ends the window
// size in effect; full screen and a minimised window do not.
void WindowScaleFollows(HWND hwnd);

// Finding one's way in the animation. The stops are frames 0 ... header.frames - 1 (frame 0
// at least); the ring frame shows frame 0's picture again and is no stop of its own.
extern std::int16_t g_seekTo;  // the stop playback goes to at its next look at the queue; -1: none
extern std::int16_t g_playOnce;  // 1: playback ends after the last frame, which stays on screen
extern std::int16_t g_rateShift;  // frames come 2^g_rateShift times as fast as the file says; -3 ... 3

inline constexpr int kMinRateShift = -3;
inline constexpr int kMaxRateShift = 3;

std::int16_t FrameStops(const FlicPlayer& player);  // header.frames, at least 1
std::int16_t ShownFrame(const FlicPlayer& player);  // the stop on screen: curFrame, 0 for the ring
// The period in ms between frames at a rate of 2^rateShift (the file's own speed for 0), at most
// kMaxFramePeriod: a deadline that far ahead still compares right on the wrapping clock.
inline constexpr DWORD kMaxFramePeriod = 0x7FFFFFFF;
DWORD FramePeriod(DWORD speed, int rateShift);
// The period in ms of the frame shown: its own delay where it carries one, else the header's.
DWORD FrameSpeed(const FlicPlayer& player);
// When frames 0 ... N - 1 of the open file start within a pass, in ms, and the pass's length
// last (N + 1 entries), from the frame headers alone; null when no frame carries its own delay
// (frame k then starts at k x header.speed). The file position is left as it was.
std::shared_ptr<const std::vector<long>> FrameStartTimes(FlicPlayer& player);
// Those of the file PlayFlic opened last.
extern std::shared_ptr<const std::vector<long>> g_frameStartsMs;

// Frames 0 ... N of the open file read in order through the player's frame reading, from
// SeekFrame(0); a detached player decodes none of them.
void WalkFrames(FlicPlayer& player);
long OpenFileSize(HFILE file);  // in bytes; the file position is left as it was
// What one such walk finds, as `zoetrix-tool info` prints it.
struct FileSummary {
    long fileSize = 0;
    long ownDelays = 0;  // frames that carry a period of their own
    long long durationMs = 0;  // one pass: frames 0 ... N - 1 a period each
    std::vector<std::pair<WORD, long>> chunkCounts;  // chunks of frames 0 ... N by type, in type order
};
// Walks the open file (WalkFrames), watching it through the chunk and frame taps, and puts back
// the watchers that were set. The player is left after its ring frame.
FileSummary SummariseFile(FlicPlayer& player);

// The seeking a playback does, also for tools that drive the player as playback does:
// BeginSeeking after Open and before Attach; SeekingAttached after every Attach (exact when it
// showed frame 0 from the file's start, not over an older picture); FrameAdvanced after every
// NextFrame and SeekFrame, or AdvanceFrame in place of NextFrame, which also weighs the frame's
// decoding for placing the copies; EndSeeking when playback ends.
void BeginSeeking(FlicPlayer& player);
// `attachUs`: what the Attach took (GetWorkMicroseconds), when weighed.
void SeekingAttached(FlicPlayer& player, bool exact, DWORD attachUs = 0xFFFFFFFF);
void FrameAdvanced(FlicPlayer& player);
void AdvanceFrame(FlicPlayer& player);
void EndSeeking();
// Shows stop n (clamped to the stops) as playing from the start shows it, palette included, and
// draws the whole frame buffer; curFrame becomes n and the file is left after frame n. It
// decodes from the picture shown or from the nearest kept copy before n, so it costs a few
// frames' decoding at most once the frames before n have been decoded once.
void ShowFrame(FlicPlayer& player, std::int16_t n);
std::size_t SeekMemory();  // bytes the kept copies hold

// The sound of a file that carries its own (AudioTrack), and the clock it is for the frames:
// at 1x a frame is shown when its sound starts. Without a sound device the same clock counts in
// silence. At other rates the sound is silent and the frames follow the rate.
extern std::int16_t g_muted;  // 1: nothing heard; the sound keeps the pace all the same
extern std::int16_t g_volume;  // 0 ... 100 percent; not saved
void SoundBegin(FlicPlayer& player);  // after Attach showed frame 0: sound from its sample on
void SoundEnd();  // silent, the device closed
bool SoundPaced();  // whether the sound is the clock now: a file with sound, at 1x
// At every look at the queue: follows pause, stop, rate, mute and volume, and keeps the device fed.
void SoundFollow();
// Milliseconds until the sound of `frame` starts (of the next pass with nextPass), at most a
// few tens of ms so that the device is fed meanwhile; 0 when it has started.
DWORD SoundTimeTo(std::int16_t frame, bool nextPass);
void SoundNextPass();  // the loop went round from the ring frame to frame 1
void SoundShown(std::int16_t frame);  // a step or seek showed `frame`: its sample is next

// Plays `path` in the client area of hwnd, looping, until g_stopRequest is set. Dispatches
// window messages while it waits. The picture is fitted to the client area (FitPicture) and
// follows it: after each message looked at, a new fitted width (of at least 1) gets a new frame
// buffer showing the current frame, and playback goes on from there; if that buffer cannot be
// had, it says "Not Enough Memory" and stops. A new place of the same width only moves the
// picture. A normal window (captioned, not maximised) is first made as tall as the picture at
// its client width, or, where the work area cannot hold that, smaller until it can. Afterwards the player is idle and g_hFrameDib holds the last frame shown
// (unlocked) at the size it was drawn; a file that cannot be opened is refused silently.
void PlayFlic(HWND hwnd, const char* path);

// The main window's caption: `base` alone without a file, "base - NAME" while playing (frame
// < 0), "base - NAME - K/N" with stop K - 1 on screen (paused or stopped). NAME is the file's
// name without its folder.
void SetPlayerCaption(HWND hwnd, const char* base, const char* path, int frame, int stops);
// The part of `path` after its last slash.
const char* FileNameOf(const char* path);
// Cuts a caption back to its base: the text before the first " - ".
void CaptionBase(char* caption);

// After playback the retained frame follows the client area: FrameRetained notes which
// animation it shows (the end of playback does), FitRetainedFrame brings it to the client's
// fitted place and width (a new block in g_hFrameDib when the width is new; left as it is when
// that block cannot be had). Nothing during playback.
void FrameRetained(const FlicPlayer& player);
void FitRetainedFrame(HWND hwnd);
// The stop the retained frame shows; -1 when there is none.
std::int16_t RetainedFrame();
// While nothing plays: opens `path` and keeps its first frame as the retained frame, fitted to
// the client area, and repaints. FALSE (the old frame kept) when it cannot be opened or shown.
BOOL ShowStill(HWND hwnd, const char* path);
// The stop last retained, kept when its block has gone (RetainedFrame then says -1).
std::int16_t RetainedStop();

// What playback shows over the picture, drawn by the window system and never into the frame
// buffer (SetWindowOverlay): the on-screen display, a line of where playback is, and the seek
// bar along the picture's bottom. The window procedure asks; FollowOverlay, which the playback
// loop calls after every message, draws.
extern std::int16_t g_osdKept;  // 1: the display stays shown (`o`)
extern std::int16_t g_seekBarShown;  // 1: the pointer is near the picture's bottom
inline constexpr DWORD kOsdShowMs = 1500;  // how long a step, seek or change shows it
void ShowOsdAWhile();  // from now, for kOsdShowMs
// "K/N  m:ss.cc / m:ss.cc  R×", with "  paused" and "  once" when they apply; K counts from 1
// and the times are those of frame K's start and of the whole pass at the file's own speed.
void OsdText(const FlicPlayer& player, bool paused, bool once, int rateShift, char (&text)[96]);
// The seek bar of a picture at `picture`: its whole width, the bottom kSeekBarHeight rows.
inline constexpr int kSeekBarHeight = 8;
inline constexpr int kSeekBarReach = 40;  // how near the bottom the pointer shows it
RECT SeekBarRect(const RECT& picture);
// The stop under x along `bar`: floor(f x stops) at fraction f of its width, clamped to the stops.
std::int16_t SeekBarStop(const RECT& bar, int x, int stops);
// The window's overlay brought up to date; none once playback ends (after EndOverlay).
void FollowOverlay(HWND hwnd);
void EndOverlay(HWND hwnd);
// How long a wait may last so that the display goes away on time.
DWORD OverlayWait(DWORD waitMs);
