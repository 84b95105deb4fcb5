#include "gif/gif_export.h"

#include <algorithm>
#include <bitset>

#include "gif/gif_stream.h"
#include "gif/indexed_picture.h"
#include "gif/player_frames.h"
#include "offscreen/offscreen_player.h"

namespace {

// Larger pictures are refused: the export keeps two RGB copies of the frame.
constexpr long kMaxPixels = 16L * 1024 * 1024;
constexpr int kMaxDelayCs = 0xFFFF;
// In the pictures compared, the transparent index: no RGB colour has this value.
constexpr std::uint32_t kTransparentPixel = 0x01000000;

using Uses = std::bitset<256>;  // the colour indices a set of pixels uses
using RgbOfIndex = std::array<std::uint32_t, 256>;

// The hundredth of a second nearest to a time in ms: frame starts are rounded, never delays,
// so the rounding does not add up over the pass.
std::uint64_t Centiseconds(std::uint64_t ms) { return (ms + 5) / 10; }

RgbOfIndex RgbOf(const Colours& colours) {
    RgbOfIndex rgb{};
    for (int i = 0; i < 256; ++i) {
        const BYTE* c = &colours[3 * i];
        rgb[i] = static_cast<std::uint32_t>(c[0]) << 16 | static_cast<std::uint32_t>(c[1]) << 8 | c[2];
    }
    return rgb;
}

// A GIF table holds 2, 4, ... 256 entries: the fewer, the shorter the codes of its pixels.
std::size_t TableSize(std::size_t colours) {
    std::size_t size = 2;
    while (size < colours) size *= 2;
    return size;
}

int SlotOf(const ColourTable& table, std::size_t used, std::uint32_t colour) {
    auto end = table.begin() + static_cast<long>(used);
    auto at = std::find(table.begin(), end, colour);
    return at == end ? -1 : static_cast<int>(at - table.begin());
}

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // right and bottom exclusive
    bool Empty() const { return right <= left || bottom <= top; }
};

// A player of the export's own, attached at the client width on a device in memory.
struct Decoder {
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    IndexedPicture picture;  // the frame shown, as indices and colours

    GifExportError Open(const char* flicPath, const GifExportOptions& options) {
        if (!offscreen.Open(flicPath != nullptr ? flicPath : "")) return GifExportError::NotFlic;
        OffscreenClient client;
        client.width = options.width;
        client.paletteDevice = options.paletteDevice;
        client.drawn = false;  // only the frame buffer is read
        if (offscreen.Attach(client) == 0 || player.bufWidth <= 0 || player.bufHeight <= 0 ||
            static_cast<long>(player.bufWidth) * player.bufHeight > kMaxPixels)
            return GifExportError::NoMemory;
        TakePicture(player, picture);
        return GifExportError::None;
    }

    int Frames(const GifExportOptions& options) const {
        int frames = std::max<int>(player.header.frames, 1);
        return options.maxFrames > 0 ? std::min(frames, options.maxFrames) : frames;
    }

    // Frame n, after frame n - 1; false when the file holds no more frames.
    bool Next(int n) {
        if (n == 0) return true;
        if (!FrameLeft(player.hFile)) return false;
        player.NextFrame();
        TakePicture(player, picture);
        return true;
    }

    Uses Used() const {
        std::array<bool, 256> seen{};  // plain stores: far cheaper per pixel than bitset::set
        for (int y = 0; y < player.bufHeight; ++y) {
            const BYTE* row = picture.Row(y);
            for (int x = 0; x < player.bufWidth; ++x) seen[row[x]] = true;
        }
        Uses uses;
        for (int i = 0; i < 256; ++i) uses[static_cast<std::size_t>(i)] = seen[i];
        return uses;
    }
};

// The global table: every colour that the frames with frame 0's palette show, found by a
// first walk over the pass. Frames with other palettes need local tables only for colours it
// lacks.
GifExportError GlobalTable(const char* flicPath, const GifExportOptions& options, ColourTable& table,
                           std::size_t& used) {
    Decoder decoder;
    if (GifExportError e = decoder.Open(flicPath, options); e != GifExportError::None) return e;
    Colours first = decoder.picture.colours;
    Uses uses;
    for (int n = 0; n < decoder.Frames(options) && decoder.Next(n); ++n) {
        if (decoder.picture.colours == first) uses |= decoder.Used();
    }
    RgbOfIndex rgb = RgbOf(first);
    table.clear();
    for (int i = 0; i < 256; ++i) {
        if (uses.test(static_cast<std::size_t>(i)) && SlotOf(table, table.size(), rgb[i]) < 0) table.push_back(rgb[i]);
    }
    used = table.size();
    table.resize(TableSize(used), 0);
    return GifExportError::None;
}

}  // namespace

struct GifExport::State {
    Decoder decoder;
    ReplacedFile file;
    std::unique_ptr<GifStream> stream;
    GifExportError error = GifExportError::None;

    int frames = 0;
    int done = 0;
    std::uint64_t elapsedMs = 0;  // where the frame being added starts: the periods before it
    int width = 0, height = 0;
    ColourTable global;
    std::size_t globalUsed = 0;  // entries of global that hold colours, not padding
    RgbOfIndex rgb{};  // of the frame being added
    std::vector<std::uint32_t> canvas;  // the picture a decoder shows after the images so far
    std::vector<std::uint32_t> picture;  // the frame being added

    bool pending = false;  // an image waits for its delay: the start of the next different frame
    GifImage image;
    std::uint64_t imageStartMs = 0;
    int key = -1;  // the colour index shown transparent; -1: none

    ~State() {
        stream.reset();
        file.Discard();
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

    // Where each index of `uses` goes in `table` (its first `used` entries); false when a
    // colour is missing.
    bool Place(const ColourTable& table, std::size_t used, const Uses& uses, std::array<int, 256>& slot) const {
        for (int i = 0; i < 256; ++i) {
            if (!uses.test(static_cast<std::size_t>(i))) continue;
            slot[i] = SlotOf(table, used, rgb[i]);
            if (slot[i] < 0) return false;
        }
        return true;
    }

    // A slot of the table that none of `uses` takes, for the transparent pixels; -1: none.
    static int FreeSlot(std::size_t size, const Uses& uses, const std::array<int, 256>& slot) {
        std::vector<bool> taken(size, false);
        for (int i = 0; i < 256; ++i)
            if (uses.test(static_cast<std::size_t>(i))) taken[static_cast<std::size_t>(slot[i])] = true;
        auto at = std::find(taken.begin(), taken.end(), false);
        return at == taken.end() ? -1 : static_cast<int>(at - taken.begin());
    }

    // The table for an image whose changed pixels use `changed` and all of whose pixels use
    // `all`: the global one where it has the colours, else a local one of just those colours.
    // Unchanged pixels become transparent where a slot is free, which packs far better; pixels
    // of the transparent index (with one, someUnchanged is always set) must become it.
    void ChooseTable(const Uses& changed, const Uses& all, bool someUnchanged, std::array<int, 256>& slot) {
        if (someUnchanged && Place(global, globalUsed, changed, slot)) {
            image.transparent = FreeSlot(global.size(), changed, slot);
            if (image.transparent >= 0) return;
        }
        image.transparent = -1;
        bool mustBeTransparent = key >= 0 && someUnchanged;
        if (!mustBeTransparent && Place(global, globalUsed, all, slot)) return;
        const Uses& uses = someUnchanged ? changed : all;
        ColourTable& local = image.local;
        for (int i = 0; i < 256; ++i) {
            if (uses.test(static_cast<std::size_t>(i)) && SlotOf(local, local.size(), rgb[i]) < 0) local.push_back(rgb[i]);
        }
        if (someUnchanged && local.size() < 256) image.transparent = static_cast<int>(local.size());
        std::size_t used = local.size();
        local.resize(TableSize(used + (image.transparent >= 0 ? 1 : 0)), 0);
        Place(local, used, uses, slot);
    }

    void MakeImage(const Rect& r) {
        image = GifImage{};
        image.left = r.left;
        image.top = r.top;
        image.width = r.right - r.left;
        image.height = r.bottom - r.top;
        image.pixels.resize(static_cast<std::size_t>(image.width) * image.height);
        image.clearAfter = key >= 0;
        // With a transparent index every image is whole, and the "same" pixels are its.
        auto same = [&](std::size_t at, BYTE index) {
            return key >= 0 ? index == key : done > 0 && picture[at] == canvas[at];
        };
        Uses changed, all;
        for (int y = r.top; y < r.bottom; ++y) {
            const BYTE* row = decoder.picture.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * width + x;
                bool unchanged = same(at, row[x]);
                if (key < 0 || !unchanged) all.set(row[x]);
                if (!unchanged) changed.set(row[x]);
            }
        }
        std::array<int, 256> slot{};
        // With a transparent index every image gets a transparent slot, used or not: decoders
        // such as Pillow's stop showing transparency after an image that declares none.
        ChooseTable(changed, all, key >= 0 || (done > 0 && changed != all), slot);
        std::uint8_t* out = image.pixels.data();
        for (int y = r.top; y < r.bottom; ++y) {
            const BYTE* row = decoder.picture.Row(y);
            for (int x = r.left; x < r.right; ++x) {
                std::size_t at = static_cast<std::size_t>(y) * width + x;
                bool unchanged = same(at, row[x]);
                *out++ = static_cast<std::uint8_t>(unchanged && image.transparent >= 0 ? image.transparent : slot[row[x]]);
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
        rgb = RgbOf(decoder.picture.colours);
        for (int y = 0; y < height; ++y) {
            const BYTE* row = decoder.picture.Row(y);
            std::uint32_t* out = &picture[static_cast<std::size_t>(y) * width];
            for (int x = 0; x < width; ++x) out[x] = row[x] == key ? kTransparentPixel : rgb[row[x]];
        }
        Rect r = Changed();
        if (r.Empty()) return true;  // the frame before it is shown for longer
        if (key >= 0) r = {0, 0, width, height};
        std::uint64_t startMs = elapsedMs;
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
    GifExportError e = GlobalTable(flicPath, options, s.global, s.globalUsed);
    if (e == GifExportError::None) e = s.decoder.Open(flicPath, options);
    if (e != GifExportError::None) return s.Fail(e);
    const FlicPlayer& player = s.decoder.player;
    s.width = player.bufWidth;
    s.height = player.bufHeight;
    s.canvas.assign(static_cast<std::size_t>(s.width) * s.height, 0);
    s.picture.assign(s.canvas.size(), 0);
    s.frames = s.decoder.Frames(options);
    // A transparent index names a colour of the file's own palette: hi-colour files have none.
    bool indexed = !s.decoder.player.HiColour();
    s.key = indexed && options.transparent >= 0 && options.transparent <= 255 ? options.transparent : -1;

    if (!s.file.Begin(gifPath != nullptr ? gifPath : "")) return s.Fail(GifExportError::CannotCreate);
    s.stream = std::make_unique<GifStream>(s.file);
    if (!s.stream->Start(s.width, s.height, s.global)) return s.Fail(GifExportError::CannotWrite);
    return 1;
}

int GifExport::Step() {
    if (!state_ || !state_->stream || state_->done >= state_->frames) return 0;
    State& s = *state_;
    if (!s.decoder.Next(s.done)) {
        s.frames = s.done;
        return 0;
    }
    if (!s.AddFrame()) return 0;
    s.elapsedMs += FrameSpeed(s.decoder.player);  // its own period, or the header's
    ++s.done;
    return s.done < s.frames ? 1 : 0;
}

int GifExport::Finish() {
    if (!state_ || !state_->stream) return 0;
    State& s = *state_;
    while (Step() != 0) {
    }
    if (!s.stream) return 0;
    if (!s.PutImage(s.elapsedMs)) return 0;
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
