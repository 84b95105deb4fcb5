// What the frame reader tells tools and tests that watch it: the chunks it hands out and the
// frames it reads. One watcher of each kind at a time; null stops the watching.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win16.h"

// Called for every chunk that the frame reader hands to a decoder (known types) or steps over
// (other types), before the decoder runs.
using ChunkTap = void (*)(void* context, WORD type, std::size_t bodySize);
void SetChunkTap(ChunkTap tap, void* context);

// Called after every frame that NextFrame read (or tried to read), with the frame's number.
using FrameTap = void (*)(void* context, std::int16_t frame);
void SetFrameTap(FrameTap tap, void* context);

// The watchers set now (null: none) and their contexts, so that a walk that watches for a
// while can put them back afterwards.
ChunkTap CurrentChunkTap(void** context);
FrameTap CurrentFrameTap(void** context);
