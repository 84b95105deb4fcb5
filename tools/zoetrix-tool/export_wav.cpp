// zoetrix-tool export --format wav: the sound track of a file that carries its own, one pass,
// as the player reads it: unsigned 8-bit mono PCM in a RIFF WAVE file.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "player/flic_player.h"
#include "tools/zoetrix-tool/commands.h"
#include "tools/zoetrix-tool/tool_support.h"

namespace {

void Put16(std::vector<BYTE>& out, unsigned v) {
    out.push_back(static_cast<BYTE>(v));
    out.push_back(static_cast<BYTE>(v >> 8));
}
void Put32(std::vector<BYTE>& out, DWORD v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void PutTag(std::vector<BYTE>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

std::vector<BYTE> WavHeader(DWORD rate, DWORD samples) {
    std::vector<BYTE> h;
    PutTag(h, "RIFF");
    Put32(h, 36 + samples + (samples & 1));
    PutTag(h, "WAVE");
    PutTag(h, "fmt ");
    Put32(h, 16);
    Put16(h, 1);  // PCM
    Put16(h, 1);  // mono
    Put32(h, rate);
    Put32(h, rate);  // bytes per second
    Put16(h, 1);  // block align
    Put16(h, 8);  // bits
    PutTag(h, "data");
    Put32(h, samples);
    return h;
}

constexpr DWORD kBlock = 1u << 20;

}  // namespace

int ExportWav(const std::string& file, const std::string& out) {
    FlicPlayer player;
    if (std::string why; !OpenFlic(player, "export", file, why)) return Fail(why);
    const AudioTrack& track = player.audio;
    if (!track.Present()) {
        player.Close();
        return Fail("export: '" + file + "' has no sound of its own");
    }
    // RIFF sizes are 32 bits: a longer track would not fit.
    if (track.samples > 0xFFFFFFFFu - 44) {
        player.Close();
        return Fail("export: the sound of '" + file + "' is too long for a WAV file");
    }
    std::FILE* wav = std::fopen(out.c_str(), "wb");
    if (wav == nullptr) {
        player.Close();
        return Fail("cannot write '" + out + "'");
    }
    std::vector<BYTE> bytes = WavHeader(track.rate, track.samples);
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), wav) == bytes.size();
    bytes.resize(kBlock);
    DWORD done = 0;
    while (ok && done < track.samples) {
        DWORD n = std::min(kBlock, track.samples - done);
        DWORD got = ReadAudioSamples(player, done, bytes.data(), n);
        ok = got == n && std::fwrite(bytes.data(), 1, n, wav) == n;
        done += n;
    }
    if (ok && (track.samples & 1) != 0) ok = std::fputc(0, wav) != EOF;  // RIFF pads to even
    ok = std::fclose(wav) == 0 && ok;
    DWORD rate = track.rate;
    player.Close();
    if (!ok) {
        std::error_code ignored;
        std::filesystem::remove(out, ignored);
        return Fail("cannot write '" + out + "'");
    }
    std::printf("samples: %u\nrate: %u\naudio_ms: %llu\n", done, rate, static_cast<unsigned long long>(std::uint64_t{done} * 1000 / rate));
    return 0;
}
