/*
 * Builds an index of the sound embedded between a file's frames and reads samples back through it.
 * The scan looks at 16 bytes per chunk and steps over the bodies, recording where each run of
 * samples lies and at which sample each frame's sound begins. Reading later treats those runs as
 * one continuous track. Both move the shared file handle and put its position back, so frame
 * reading is not disturbed.
 */
#include <algorithm>

#include "player/flic_player.h"

namespace {

WORD U16(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }

// Walks the top-level chunks from frame 0 to the ring frame with headers only.
class TrackScan {
public:
    TrackScan(FlicPlayer& player, AudioTrack& track) : player_(player), track_(track) {}

    void Run() {
        LONG kept = _llseek(player_.hFile, 0, 1);
        end_ = _llseek(player_.hFile, 0, 2);
        pos_ = static_cast<std::int64_t>(player_.header.oframe1);
        int frames = std::max<int>(player_.header.frames, 0);
        BYTE raw[kAudioHeaderSize];
        bool first = true;
        // The ring frame counts too: with header.frames at 3 the walk ends after four frame
        // headers.
        while (static_cast<int>(track_.frameStart.size()) <= frames && ReadAt(raw)) {
            WORD type = U16(raw + 4);
            if (type == kAudioChunkType) {
                if (!Audio(ParseAudioChunkHeader(raw), first)) break;
            } else if (first || type != kFrameType) {
                break;  // no sound, or a chunk frame reading refuses
            } else {
                Frame(ParseFrameHeader(raw));
            }
            first = false;
        }
        // Also drops a track that has a rate but no samples, so its frame starts do not linger.
        if (!track_.Present()) track_.Clear();
        _llseek(player_.hFile, kept, 0);
    }

private:
    bool ReadAt(BYTE (&raw)[kAudioHeaderSize]) {
        if (pos_ + kAudioHeaderSize > end_) return false;
        _llseek(player_.hFile, static_cast<LONG>(pos_), 0);
        return _lread(player_.hFile, raw, kAudioHeaderSize) == kAudioHeaderSize;
    }

    // False ends the walk; pieces found before that stay in the track.
    bool Audio(const AudioChunkHeader& chunk, bool first) {
        if (first) {
            if (chunk.rate == 0) return false;
            track_.rate = chunk.rate;
            track_.firstSamples = chunk.samples;
        }
        // Several audio chunks in a row belong to the next frame, which starts at the first one's
        // first sample.
        if (!inGroup_) groupStart_ = track_.samples;
        inGroup_ = true;
        ++track_.chunks;
        std::int64_t at = pos_ + kAudioHeaderSize;
        // Never more samples than the file holds, nor a track longer than 32 bits count.
        std::int64_t have = std::min<std::int64_t>({chunk.samples, end_ - at, 0xFFFFFFFFll - track_.samples});
        if (have > 0) {
            if (track_.pieces.size() >= kMaxAudioChunks) return false;
            track_.pieces.push_back({static_cast<LONG>(at), static_cast<DWORD>(have)});
            track_.samples += static_cast<DWORD>(have);
        }
        // Steps by the declared size even when the samples were cut short; the next ReadAt then
        // finds itself past the end and stops the walk.
        pos_ = at + chunk.samples;
        return true;
    }

    void Frame(const FrameHeader& frame) {
        track_.frameStart.push_back(inGroup_ ? groupStart_ : track_.samples);
        inGroup_ = false;
        // Read as signed, and never less than the header: a size of 0 or 0xFFFFFFF0 (-16) still
        // advances 16 bytes, so the walk cannot stall or turn back.
        std::int64_t size = static_cast<LONG>(frame.size);
        pos_ += std::max<std::int64_t>(size, kFrameHeaderSize);
    }

    FlicPlayer& player_;
    AudioTrack& track_;
    std::int64_t pos_ = 0;
    std::int64_t end_ = 0;
    bool inGroup_ = false;
    DWORD groupStart_ = 0;
};

}  // namespace

AudioChunkHeader ParseAudioChunkHeader(const BYTE* b) {
    // The rate is at offset 8: six bytes of chunk header, then the block's first u16.
    return AudioChunkHeader{static_cast<DWORD>(U16(b)) | (static_cast<DWORD>(U16(b + 2)) << 16), U16(b + 8)};
}

void ScanAudioTrack(FlicPlayer& player) {
    player.audio.Clear();
    TrackScan(player, player.audio).Run();
}

DWORD ReadAudioSamples(FlicPlayer& player, DWORD first, BYTE* out, DWORD count) {
    const AudioTrack& track = player.audio;
    LONG kept = _llseek(player.hFile, 0, 1);
    DWORD copied = 0;
    DWORD pieceStart = 0;
    // Pieces are few enough per second of sound that a walk from the start costs nothing to
    // speak of; the sound is read in large blocks.
    for (const AudioTrack::Piece& piece : track.pieces) {
        if (copied == count) break;
        DWORD pieceEnd = pieceStart + piece.samples;
        DWORD want = first + copied;
        if (want < pieceEnd) {
            // With two pieces of 100 samples, first 150 and count 30, the first piece is passed
            // over, then skip is 50 and n is 30.
            DWORD skip = want - pieceStart;
            DWORD n = std::min(piece.samples - skip, count - copied);
            _llseek(player.hFile, piece.offset + static_cast<LONG>(skip), 0);
            LONG got = _hread(player.hFile, out + copied, static_cast<LONG>(n));
            if (got <= 0) break;
            copied += static_cast<DWORD>(got);
            // A short read ends the copy, since going on would join samples that are not
            // neighbours.
            if (static_cast<DWORD>(got) < n) break;
        }
        pieceStart = pieceEnd;
    }
    _llseek(player.hFile, kept, 0);
    return copied;
}
