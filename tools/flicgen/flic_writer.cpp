/*
 * Turns a set of options into a complete FLIC file, in memory or on disk. Both entry points check
 * the options first and then run the same template, Produce, over an output object that takes the
 * bytes. Produce asks one AnimationEncoder for frame after frame until it is done, adding up the
 * file size as it goes. The header goes out first as zeros and is overwritten at the end, when the
 * total size and the offsets of the first two frames are known.
 */
#include "tools/flicgen/flic_writer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tools/flicgen/animation_encoder.h"
#include "tools/flicgen/byte_writer.h"

namespace flicgen {
namespace {

constexpr std::uint64_t kMaxFileSize = 0xFFFFFFFFull;  // the header's size field

// The size field covers just the 16 header bytes, as nothing follows them. Eight bytes are written
// and resize() zeroes the other eight.
Bytes PrefixChunk() {
    Bytes prefix;
    Put32(prefix, kFrameHeaderSize);
    Put16(prefix, kPrefixType);
    Put16(prefix, 0);  // no sub-chunks
    prefix.resize(kFrameHeaderSize, 0);
    return prefix;
}

// Samples in one frame period: FLC speed in ms, FLI in 1/70 s.
std::uint64_t SamplesPerFrame(const FlicOptions& options) {
    std::uint64_t units = FliFamily(options.variant) ? 70 : 1000;
    // Multiplied before dividing, and in 64 bits, since rate times a 32-bit speed can pass 32
    // bits. The fraction is dropped: 22050 Hz at 70 ms gives 1543500 / 1000 = 1543 samples.
    return std::uint64_t{options.audioRate} * options.speed / units;
}

Bytes AudioChunk(const FlicOptions& options, int index) {
    std::vector<std::uint8_t> samples = FrameTone(options, index);
    Bytes chunk;
    // The chunk is 16 bytes longer than this field says (6 of chunk header, 10 of audio block):
    // 1543 samples make 1559 bytes. Code that adds up offsets must use the chunk's real size, as
    // Produce does.
    Put32(chunk, static_cast<std::uint32_t>(samples.size()));
    Put16(chunk, kAudioType);
    Put16(chunk, 0);
    // CheckOptions keeps the rate within 16 bits, so the cast loses nothing.
    Put16(chunk, static_cast<std::uint16_t>(options.audioRate));
    Put16(chunk, 0);
    Put16(chunk, 0);
    Put16(chunk, 0);
    PutBytes(chunk, samples);
    return chunk;
}

std::size_t HeaderSize(const FlicOptions& options) {
    return options.variant == FlicVariant::Fli12 ? kShortHeaderSize : kFileHeaderSize;
}

// Two pairs share a magic: Fli12 differs from Fli by its short header, Flx from Flc by the depth
// field that StoredDepth fills.
std::uint16_t MagicOf(FlicVariant variant) {
    switch (variant) {
        case FlicVariant::Fli:
        case FlicVariant::Fli12: return kMagicFli;
        case FlicVariant::Dta: return kMagicDta;
        case FlicVariant::Flc:
        case FlicVariant::Flx: break;
    }
    return kMagicFlc;
}

// For Flx options.depth is 8, as CheckOptions demands of every variant but Dta, so it cannot be
// stored as it stands.
std::uint16_t StoredDepth(const FlicOptions& options) {
    if (options.variant == FlicVariant::Flx) return 16;  // FLX: 15-bit pixels under depth 16
    return static_cast<std::uint16_t>(options.variant == FlicVariant::Dta ? options.depth : 8);
}

Bytes FileHeader(const FlicOptions& options, std::uint32_t fileSize, std::uint32_t oframe1, std::uint32_t oframe2) {
    const bool flc = !FliFamily(options.variant);
    Bytes header;
    Put32(header, fileSize);
    Put16(header, MagicOf(options.variant));
    Put16(header, static_cast<std::uint16_t>(options.frames));
    Put16(header, static_cast<std::uint16_t>(options.width));
    Put16(header, static_cast<std::uint16_t>(options.height));
    if (options.variant == FlicVariant::Fli12) return header;  // size, magic, frames, width, height
    Put16(header, StoredDepth(options));
    Put16(header, flc ? 3 : 0);    // FLC: finished, with a ring frame
    Put32(header, options.speed);  // FLI's field has 16 bits; readers may take 32, so the rest is 0
    // Must come before the patches: only 20 bytes are written so far, and the patched offsets lie
    // beyond them.
    header.resize(kFileHeaderSize, 0);
    if (flc) {
        Patch16(header, 38, 1);  // square pixels
        Patch16(header, 40, 1);
        Patch32(header, 80, oframe1);
        Patch32(header, 84, oframe2);
    }
    return header;
}

// Emits the header (as a placeholder first, since it holds sizes known only at the end), the
// prefix and the frames into out: Append(bytes) and PatchHeader(bytes) return false on failure.
template <class Output>
std::string Produce(const FlicOptions& options, Output& out) {
    const Bytes prefix = options.prefix ? PrefixChunk() : Bytes{};
    const std::size_t headerSize = HeaderSize(options);
    if (!out.Append(Bytes(headerSize, 0)) || !out.Append(prefix)) return out.Error();
    const auto oframe1 = static_cast<std::uint32_t>(headerSize + prefix.size());
    // Stays equal to oframe1 when the loop never reaches index 1: both are 128 without a prefix,
    // 144 with one.
    std::uint32_t oframe2 = oframe1;
    std::uint64_t size = oframe1;
    AnimationEncoder encoder(options);
    for (int index = 0; !encoder.Done(); ++index) {
        // Taken before frame 1's audio is added, so with audio chunks the offset points at that
        // chunk and not at the frame behind it. The cast is exact because the previous pass
        // checked size against the limit.
        if (index == 1) oframe2 = static_cast<std::uint32_t>(size);
        // The ring frame has index N and gets no sound, as it only leads back to frame 0.
        if (options.audioChunks && index < options.frames) {
            Bytes audio = AudioChunk(options, index);
            size += audio.size();
            // Checked before the append, so no byte past the limit is written; the 64-bit sum
            // cannot wrap where the header's 32-bit field would.
            if (size > kMaxFileSize) return "the animation would exceed 4 GiB, the most a FLIC file can hold";
            if (!out.Append(audio)) return out.Error();
            out.RecordAudio(audio);
        }
        const Bytes& frame = encoder.EncodeNext();
        size += frame.size();
        if (size > kMaxFileSize) return "the animation would exceed 4 GiB, the most a FLIC file can hold";
        if (!out.Append(frame)) return out.Error();
        out.Record(encoder);
    }
    if (!out.PatchHeader(FileHeader(options, static_cast<std::uint32_t>(size), oframe1, oframe2))) return out.Error();
    return {};
}

// Output for GenerateFlic: keeps the file bytes and, next to them, what each frame should show and
// sound like. None of its methods reports a failure, so the size limit is the one problem Produce
// can return here.
class MemoryOutput {
public:
    explicit MemoryOutput(GeneratedFlic& result) : result_(result) {}
    bool Append(const Bytes& bytes) {
        PutBytes(result_.file, bytes);
        return true;
    }
    bool PatchHeader(const Bytes& header) {
        // Overwrites in place, which relies on the placeholder of the same length that Produce
        // appended first.
        std::copy(header.begin(), header.end(), result_.file.begin());
        return true;
    }
    void Record(const AnimationEncoder& encoder) {
        result_.frames.push_back(encoder.Picture());
        result_.palettes.push_back(encoder.PlayerPalette());
    }
    void RecordAudio(const Bytes& chunk) {
        // Skips the 16 bytes before the samples, so the chunks' sounds join without gaps.
        result_.audio.insert(result_.audio.end(), chunk.begin() + kChunkHeaderSize + kAudioBlockSize, chunk.end());
    }
    std::string Error() const { return {}; }

private:
    GeneratedFlic& result_;
};

// Output for WriteFlicFile. It neither opens nor closes the file, and it keeps a reference to the
// path, so both must outlive it.
class FileOutput {
public:
    FileOutput(std::FILE* file, const std::string& path) : file_(file), path_(path) {}
    bool Append(const Bytes& bytes) {
        // An absent prefix arrives as an empty vector, whose data() may be null; it counts as
        // written.
        return bytes.empty() || Check(std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size());
    }
    bool PatchHeader(const Bytes& header) {
        // Leaves the position just behind the header, so this has to be the last write: a later
        // Append would run over the first frames. The flush brings out errors of buffered writes
        // while errno still names their cause.
        return Check(std::fseek(file_, 0, SEEK_SET) == 0) && Append(header) && Check(std::fflush(file_) == 0);
    }
    void Record(const AnimationEncoder&) {}
    void RecordAudio(const Bytes&) {}
    std::string Error() const { return "cannot write " + path_ + ": " + std::strerror(errno_); }

private:
    // Saves errno at once, because later library calls may change it before Error() builds the
    // message.
    bool Check(bool ok) {
        if (!ok) errno_ = errno;
        return ok;
    }

    std::FILE* file_;
    const std::string& path_;
    int errno_ = 0;
};

}  // namespace

std::vector<std::uint8_t> FrameTone(const FlicOptions& options, int index) {
    if (!options.audioChunks) return {};
    std::vector<std::uint8_t> samples(SamplesPerFrame(options));
    // A pitch of its own for each of 16 frames in turn, so that each frame's sound is told apart.
    const double hz = 220.0 + 55.0 * (index % 16);
    // The phase advance per sample in radians. At 220 Hz and a rate of 22050 it is about 0.063, or
    // some 100 samples to a cycle. The phase starts at 0 in each frame, so a frame's sound depends
    // on its index and the options alone.
    const double step = 2 * M_PI * hz / options.audioRate;
    // Values swing between 32 and 224 around the unsigned midpoint 128, so the cast to a byte
    // never wraps.
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<std::uint8_t>(std::lround(128 + 96 * std::sin(step * static_cast<double>(i))));
    return samples;
}

// Reports the first problem found. The header's 16-bit casts rely on these bounds, and the audio
// rate is looked at only when audio is asked for.
std::string CheckOptions(const FlicOptions& options) {
    if (options.width < 1 || options.width > kMaxWidth) return "width must be 1 ... " + std::to_string(kMaxWidth);
    if (options.height < 1 || options.height > kMaxHeight) return "height must be 1 ... " + std::to_string(kMaxHeight);
    if (options.frames < 0 || options.frames > kMaxFrames) return "frames must be 0 ... " + std::to_string(kMaxFrames);
    if (options.blackEvery < 0) return "black-every must be 0 (never) or more";
    const bool fli = FliFamily(options.variant);
    if (fli && options.speed > kMaxFliSpeed) return "FLI speed must be 0 ... 65535 (1/70 s units)";
    if (fli && options.prefix) return "a prefix chunk is FLC only: FLI readers start at offset 128";
    if (fli && !options.frameDelays.empty()) return "frame delays are for FLC, DTA and FLX files only";
    const bool dta = options.variant == FlicVariant::Dta;
    if (dta && options.depth != 15 && options.depth != 16 && options.depth != 24) return "depth must be 15, 16 or 24 for DTA";
    if (!dta && options.depth != 8) return "depth 15, 16 or 24 is for --variant dta (FLX is always 15-bit)";
    if (options.variant == FlicVariant::Fli12 && options.audioChunks) return "audio chunks are not for 12-byte-header files";
    if (options.audioChunks) {
        if (options.audioRate < 1 || options.audioRate > 65535) return "audio-rate must be 1 ... 65535";
        std::uint64_t samples = SamplesPerFrame(options);
        // The division can round down to nothing: an FLC at 500 Hz and 1 ms gives 500 / 1000 = 0
        // samples.
        if (samples < 1) return "audio chunks need a speed of at least one sample per frame";
        // Bounds the memory one frame's sound takes. At 22050 Hz an FLC speed of 760871 ms still
        // passes and 760872 does not.
        if (samples > (1u << 24)) return "audio chunks of more than 16777216 samples";
    }
    return {};
}

GeneratedFlic GenerateFlic(const FlicOptions& options) {
    if (std::string problem = CheckOptions(options); !problem.empty()) throw std::invalid_argument(problem);
    GeneratedFlic result;
    MemoryOutput out(result);
    // MemoryOutput does not fail, so a problem here means the size limit, hence length_error.
    if (std::string problem = Produce(options, out); !problem.empty()) throw std::length_error(problem);
    return result;
}

std::string WriteFlicFile(const FlicOptions& options, const std::string& path) {
    // Done before fopen, whose "wb" would empty an existing file even for options that are then
    // refused.
    if (std::string problem = CheckOptions(options); !problem.empty()) return problem;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return "cannot write " + path + ": " + std::strerror(errno);
    FileOutput out(file, path);
    std::string problem = Produce(options, out);
    // fclose may still fail on the last buffered bytes. An earlier problem is kept, as it is
    // nearer the cause.
    if (std::fclose(file) != 0 && problem.empty()) problem = "cannot write " + path + ": " + std::strerror(errno);
    // A short file would look like a damaged animation; leave none. Only a regular file, though:
    // OUT may be a device such as /dev/full.
    std::error_code ignored;
    // The error_code overloads do not throw for file system errors, so a failed removal cannot
    // hide the problem being returned.
    if (!problem.empty() && std::filesystem::is_regular_file(path, ignored)) std::filesystem::remove(path, ignored);
    return problem;
}

}  // namespace flicgen
