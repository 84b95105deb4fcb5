// The chunk header and padding that every chunk encoder ends with.
#include "tools/flicgen/chunk_encoders.h"

namespace flicgen {

Bytes MakeChunk(ChunkType type, std::span<const std::uint8_t> body) {
    const std::size_t padding = body.size() % 2;  // even sizes keep the chunks that follow word-aligned
    Bytes chunk;
    chunk.reserve(kChunkHeaderSize + body.size() + padding);
    Put32(chunk, static_cast<std::uint32_t>(kChunkHeaderSize + body.size() + padding));
    Put16(chunk, static_cast<std::uint16_t>(type));
    PutBytes(chunk, body);
    if (padding) Put8(chunk, 0);
    return chunk;
}

}  // namespace flicgen
