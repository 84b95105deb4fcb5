#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <climits>

#include "export/export.h"
#include "gif/player_frames.h"
#include "offscreen/offscreen_player.h"

namespace {

// Larger pictures are refused: the encoder keeps several RGBA canvases of the frame.
constexpr long kMaxPixels = 16L * 1024 * 1024;

// Lossless at a low effort: level 1 packs about as small as the higher ones on animations
// (later frames are mostly small changed rectangles) and takes about a third of the default's
// time; level 0 is hardly quicker and a sixth larger.
bool ConfigureLossless(WebPConfig& config) {
    if (WebPConfigInit(&config) == 0 || WebPConfigLosslessPreset(&config, 1) == 0) return false;
    config.exact = 1;  // the colour under a transparent pixel stays as it was, not smoothed
    return WebPValidateConfig(&config) != 0;
}

}  // namespace

struct WebpExport::State {
    OffscreenPlayer offscreen;
    FlicPlayer& player = offscreen.player;
    WebpExportOptions options;
    ReplacedFile file;
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config{};
    WebPPicture frame{};
    std::vector<std::uint8_t> previous;  // the last picture given to the encoder
    FrameClock clock;
    GifExportError error = GifExportError::None;
    int frames = 0;
    int done = 0;

    ~State() { Release(); }

    void Release() {
        if (encoder != nullptr) WebPAnimEncoderDelete(encoder);
        encoder = nullptr;
        WebPPictureFree(&frame);
        file.Discard();
    }

    bool Fail(GifExportError e) {
        error = e;
        Release();
        return false;
    }

    static int Timestamp(std::uint64_t ms) { return static_cast<int>(std::min<std::uint64_t>(ms, INT_MAX)); }

    bool Open(const char* flicPath) {
        if (!offscreen.Open(flicPath != nullptr ? flicPath : "")) return Fail(GifExportError::NotFlic);
        OffscreenClient client;
        client.width = options.width;
        client.paletteDevice = options.paletteDevice;
        client.drawn = false;
        if (offscreen.Attach(client) == 0 || player.bufWidth <= 0 || player.bufHeight <= 0 ||
            static_cast<long>(player.bufWidth) * player.bufHeight > kMaxPixels)
            return Fail(GifExportError::NoMemory);
        frames = std::max<int>(player.header.frames, 1);
        if (options.maxFrames > 0) frames = std::min(frames, options.maxFrames);
        return true;
    }

    bool Start() {
        WebPAnimEncoderOptions encoderOptions;
        if (WebPAnimEncoderOptionsInit(&encoderOptions) == 0 || !ConfigureLossless(config))
            return Fail(GifExportError::NoMemory);
        encoderOptions.anim_params.loop_count = 0;  // for ever
        encoderOptions.anim_params.bgcolor = 0x00000000;  // transparent: what a transparent index shows
        encoderOptions.allow_mixed = 0;
        encoderOptions.kmin = 0;  // no key frames beyond the first: every later one only its changes
        encoderOptions.kmax = 0;
        encoder = WebPAnimEncoderNew(player.bufWidth, player.bufHeight, &encoderOptions);
        if (encoder == nullptr || WebPPictureInit(&frame) == 0) return Fail(GifExportError::NoMemory);
        frame.use_argb = 1;
        frame.width = player.bufWidth;
        frame.height = player.bufHeight;
        if (WebPPictureAlloc(&frame) == 0) return Fail(GifExportError::NoMemory);
        return true;
    }

    // Frame `done` as the player shows it; an unchanged one only makes the one before longer.
    bool Add() {
        std::uint64_t start = clock.Start();
        clock.Shown(player);
        FramePicture picture = PictureOf(player, options.transparent);
        if (done > 0 && picture.rgba == previous) return true;
        for (int y = 0; y < frame.height; ++y) {
            const std::uint8_t* in = &picture.rgba[static_cast<std::size_t>(y) * frame.width * 4];
            std::uint32_t* out = frame.argb + static_cast<std::ptrdiff_t>(y) * frame.argb_stride;
            for (int x = 0; x < frame.width; ++x, in += 4)
                out[x] = static_cast<std::uint32_t>(in[3]) << 24 | static_cast<std::uint32_t>(in[0]) << 16 |
                         static_cast<std::uint32_t>(in[1]) << 8 | in[2];
        }
        if (WebPAnimEncoderAdd(encoder, &frame, Timestamp(start), &config) == 0)
            return Fail(GifExportError::NoMemory);
        previous.swap(picture.rgba);
        return true;
    }
};

WebpExport::WebpExport() = default;
WebpExport::~WebpExport() = default;

int WebpExport::Begin(const char* flicPath, const char* webpPath, const WebpExportOptions& options) {
    state_ = std::make_unique<State>();
    State& s = *state_;
    s.options = options;
    if (!s.Open(flicPath) || !s.Start()) return 0;
    if (!s.file.Begin(webpPath != nullptr ? webpPath : "")) return s.Fail(GifExportError::CannotCreate);
    return 1;
}

int WebpExport::Step() {
    if (!state_ || state_->encoder == nullptr || state_->done >= state_->frames) return 0;
    State& s = *state_;
    if (s.done > 0) {
        if (!FrameLeft(s.player.hFile)) {
            s.frames = s.done;  // a file that ends early: the pass it holds
            return 0;
        }
        s.player.NextFrame();
    }
    if (!s.Add()) return 0;
    ++s.done;
    return s.done < s.frames ? 1 : 0;
}

int WebpExport::Finish() {
    if (!state_ || state_->encoder == nullptr) return 0;
    State& s = *state_;
    while (Step() != 0) {
    }
    if (s.encoder == nullptr) return 0;
    // The end of the pass closes the last frame's duration.
    if (WebPAnimEncoderAdd(s.encoder, nullptr, State::Timestamp(s.clock.Start()), nullptr) == 0)
        return s.Fail(GifExportError::NoMemory);
    WebPData data;
    WebPDataInit(&data);
    bool assembled = WebPAnimEncoderAssemble(s.encoder, &data) != 0;
    bool written = assembled && s.file.Write(data.bytes, data.size);
    WebPDataClear(&data);
    if (!assembled) return s.Fail(GifExportError::NoMemory);
    if (!written || !s.file.Commit()) return s.Fail(GifExportError::CannotWrite);
    WebPAnimEncoderDelete(s.encoder);
    s.encoder = nullptr;
    return 1;
}

void WebpExport::Abandon() {
    if (state_) state_->Release();
}

int WebpExport::FramesDone() const { return state_ ? state_->done : 0; }
int WebpExport::FrameCount() const { return state_ ? state_->frames : 0; }
int WebpExport::Width() const { return state_ ? state_->player.bufWidth : 0; }
int WebpExport::Height() const { return state_ ? state_->player.bufHeight : 0; }
GifExportError WebpExport::Error() const { return state_ ? state_->error : GifExportError::None; }
