#include "gif/gif_export.h"

#include <algorithm>
#include <bitset>

#include "gif/gif_stream.h"
#include "gif/player_frames.h"
#include "gif/replaced_file.h"
#include "platform/gdi/device_surface.h"

namespace {

// Larger pictures are refused: the export keeps two RGB copies of the frame.
constexpr long kMaxPixels = 16L * 1024 * 1024;
constexpr int kMaxDelayCs = 0xFFFF;

// The hundredth of a second nearest to a time in ms: frame starts are rounded, never delays,
// so the rounding does not add up over the pass.
std::uint64_t Centiseconds(std::uint64_t ms) { return (ms + 5) / 10; }

std::uint32_t Rgb(const Colours& colours, BYTE index) {
    const BYTE* c = &colours[3 * index];
    return static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

}  // namespace

struct GifExport::State {
    std::string flicPath;  // the player keeps a pointer to it
    FlicPlayer player;
    gdi::DeviceSurface surface;
    HDC dc = 0;
    HGLOBAL block = 0;
    ReplacedFile file;
    std::unique_ptr<GifStream> stream;
    GifExportError error = GifExportError::None;

    int frames = 0;
    int done = 0;
    DWORD period = 0;
    int width = 0, height = 0;
    Colours global{};
    std::vector<std::uint32_t> canvas;  // the picture a decoder shows after the images so far
    std::vector<std::uint32_t> picture;  // the frame being added

    bool pending = false;  // an image waits for its delay: the start of the next different frame
    GifImage image;
    Colours imageColours{};
    std::uint64_t imageStartMs = 0;

    ~State() {
        stream.reset();
        file.Discard();
        player.Close();
        if (block != 0) {
            GlobalUnlock(block);
            GlobalFree(block);
        }
        gdi::DeleteSurfaceDC(dc);
    }

    bool Fail(GifExportError e) {
        error = e;
        stream.reset();
        file.Discard();
        return false;
    }

    Rect Changed() const {
        if (done == 0) return {0, 0, width, height};
        Rect r{width, height, 0, 0};
        for (int y = 0; y < height; ++y) {
            const std::uint32_t* now = &picture[static_cast<std::size_t>(y) * width];
            const std::uint32_t* was = &canvas[static_cast<std::size_t>(y) * width];
            int x = 0;
            while (x < width && now[x] == was[x]) ++x;
            if (x == width) continue;
            int last = width - 1;
            while (now[last] == was[last]) --last;
            r.left = std::min(r.left, x);
            r.right = std::max(r.right, last + 1);
            r.top = std::min(r.top, y);
            r.bottom = y + 1;
        }
        return r;
    }

    // The changed rectangle as an image of frame buffer indices. Pixels that stay as they were
    // take an index no changed pixel uses, made transparent, which packs far better; the global
    // table serves when it holds the same colour for every index the image uses.
    void MakeImage(const Rect& r) {
        image = GifImage{};
        image.left = r.left;
        image.top = r.top;
        image.width = r.right - r.left;
        image.height = r.bottom - r.top;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        std::bitset<256> changedUses, allUses;
        for (int y = r.top; y < r.bottom; ++y) {
            const BYTE* row = DisplayRow(player, y);
            for (int x = r.left; x < r.right; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * width + x;
                allUses.set(row[x]);
                if (done == 0 || picture[at] != canvas[at]) changedUses.set(row[x]);
            }
        }
        int transparent = -1;
        if (done > 0 && changedUses != allUses) {
            for (int i = 0; i < 256 && transparent < 0; ++i)
                if (!changedUses.test(static_cast<std::size_t>(i))) transparent = i;
        }
        const std::bitset<256>& uses = transparent >= 0 ? changedUses : allUses;
        imageColours = ColoursInEffect(player);
        bool sameAsGlobal = true;
        for (int i = 0; i < 256 && sameAsGlobal; ++i) {
            if (uses.test(static_cast<std::size_t>(i)) && Rgb(imageColours, static_cast<BYTE>(i)) != Rgb(global, static_cast<BYTE>(i)))
                sameAsGlobal = false;
        }
        image.localColours = sameAsGlobal ? nullptr : &imageColours;
        image.transparent = transparent;
        std::uint8_t* out = image.pixels.data();
        for (int y = r.top; y < r.bottom; ++y) {
            const BYTE* row = DisplayRow(player, y);
            for (int x = r.left; x < r.right; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * width + x;
                bool same = done > 0 && picture[at] == canvas[at];
                *out++ = same && transparent >= 0 ? static_cast<std::uint8_t>(transparent) : row[x];
            }
        }
    }

    // Writes the waiting image, shown until endMs.
    bool PutImage(std::uint64_t endMs) {
        if (!pending) return true;
        std::uint64_t delay = Centiseconds(endMs) - Centiseconds(imageStartMs);
        image.delayCs = static_cast<int>(std::min<std::uint64_t>(delay, kMaxDelayCs));
        pending = false;
        return stream->Put(image) || Fail(GifExportError::CannotWrite);
    }

    bool AddFrame() {
        Colours colours = ColoursInEffect(player);
        std::uint32_t rgb[256];
        for (int i = 0; i < 256; ++i) rgb[i] = Rgb(colours, static_cast<BYTE>(i));
        for (int y = 0; y < height; ++y) {
            const BYTE* row = DisplayRow(player, y);
            std::uint32_t* out = &picture[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x) out[x] = rgb[row[x]];
        }
        Rect r = Changed();
        if (r.Empty()) return true;  // the frame before it is shown for longer
        std::uint64_t startMs = static_cast<std::uint64_t>(done) * period;
        if (!PutImage(startMs)) return false;
        MakeImage(r);
        imageStartMs = startMs;
        pending = true;
        canvas.swap(picture);  // outside the rectangle the two are equal
        return true;
    }
};

const char* GifExportErrorText(GifExportError error) {
    switch (error) {
        case GifExportError::None: return "no error";
        case GifExportError::NotFlic: return "not a FLIC file or unreadable";
        case GifExportError::NoMemory: return "not enough memory for the picture at this width";
        case GifExportError::CannotCreate: return "cannot create a file in that folder";
        case GifExportError::CannotWrite: return "cannot write the file (disk full?)";
    }
    return "unknown error";
}

GifExport::GifExport() = default;
GifExport::~GifExport() = default;

int GifExport::Begin(const char* flicPath, const char* gifPath, const GifExportOptions& options) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.flicPath = flicPath != nullptr ? flicPath : "";
    FlicPlayer& player = s.player;
    if (player.Open(s.flicPath.c_str()) == 0) return s.Fail(GifExportError::NotFlic);
    int width = options.width >= 0 ? options.width : player.flicWidth;
    // The surface is only drawn on, never read: one row keeps drawing cheap.
    s.surface.Resize(std::max(width, 1), 1);
    s.surface.paletteDevice = options.paletteDevice;
    s.dc = gdi::CreateSurfaceDC(&s.surface);
    long rows = player.flicWidth > 0 ? static_cast<long>(width) * player.flicHeight / player.flicWidth : 0;
    RECT client{0, 0, static_cast<std::int16_t>(width), static_cast<std::int16_t>(std::clamp(rows, 1L, 0x7FFFL))};
    s.block = player.Attach(0, &client, s.dc);
    if (s.block == 0) return s.Fail(GifExportError::NoMemory);
    s.width = player.bufWidth;
    s.height = player.bufHeight;
    if (s.width <= 0 || s.height <= 0 || static_cast<long>(s.width) * s.height > kMaxPixels)
        return s.Fail(GifExportError::NoMemory);
    s.canvas.assign(static_cast<std::size_t>(s.width) * s.height, 0);
    s.picture.assign(s.canvas.size(), 0);
    s.frames = std::max<int>(player.header.frames, 1);
    if (options.maxFrames > 0) s.frames = std::min(s.frames, options.maxFrames);
    s.period = player.header.speed;
    s.global = ColoursInEffect(player);

    std::FILE* out = s.file.Create(gifPath != nullptr ? gifPath : "");
    if (out == nullptr) return s.Fail(GifExportError::CannotCreate);
    s.stream = std::make_unique<GifStream>(out);
    if (!s.stream->Start(s.width, s.height, s.global)) return s.Fail(GifExportError::CannotWrite);
    return 1;
}

int GifExport::Step() {
    if (!state_ || !state_->stream || state_->done >= state_->frames) return 0;
    State& s = *state_;
    if (s.done > 0) {
        if (!FrameLeft(s.player.hFile)) {
            s.frames = s.done;
            return 0;
        }
        s.player.NextFrame();
    }
    if (!s.AddFrame()) return 0;
    ++s.done;
    return s.done < s.frames ? 1 : 0;
}

int GifExport::Finish() {
    if (!state_ || !state_->stream) return 0;
    State& s = *state_;
    while (Step() != 0) {
    }
    if (!s.stream) return 0;
    if (!s.PutImage(static_cast<std::uint64_t>(s.done) * s.period)) return 0;
    bool ended = s.stream->End();
    s.stream.reset();
    if (!ended) return s.Fail(GifExportError::CannotWrite);
    if (!s.file.Commit()) return s.Fail(GifExportError::CannotWrite);
    return 1;
}

void GifExport::Abandon() {
    if (!state_) return;
    state_->stream.reset();
    state_->file.Discard();
}

int GifExport::FramesDone() const { return state_ ? state_->done : 0; }
int GifExport::FrameCount() const { return state_ ? state_->frames : 0; }
int GifExport::Width() const { return state_ ? state_->width : 0; }
int GifExport::Height() const { return state_ ? state_->height : 0; }
GifExportError GifExport::Error() const { return state_ ? state_->error : GifExportError::None; }
