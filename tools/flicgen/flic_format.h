// Numbers of the FLIC file format that the writer emits. Written out here rather than taken
// from the player's flic/flic_format.h on purpose: the round trip through the player then checks
// the two against each other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace flicgen {

enum class FlicVariant { Fli, Flc };

inline constexpr std::uint16_t kMagicFli = 0xAF11;
inline constexpr std::uint16_t kMagicFlc = 0xAF12;
inline constexpr std::uint16_t kFrameType = 0xF1FA;
inline constexpr std::uint16_t kPrefixType = 0xF100;
inline constexpr std::uint16_t kAudioType = 0xAAAA;  // size counts the samples only
inline constexpr std::size_t kAudioBlockSize = 10;  // five u16 after the chunk header; the second is the rate

inline constexpr std::size_t kFileHeaderSize = 128;
inline constexpr std::size_t kFrameHeaderSize = 16;
inline constexpr std::size_t kChunkHeaderSize = 6;

enum class ChunkType : std::uint16_t {
    Color256 = 4,
    DeltaFlc = 7,
    Color64 = 11,
    DeltaFli = 12,
    Black = 13,
    ByteRun = 15,
    FliCopy = 16,
};

}  // namespace flicgen
