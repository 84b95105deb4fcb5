// What exporting needs of the frames a player decodes: their colours, and whether the file
// holds another frame.
#pragma once

#include <array>
#include <vector>

#include "player/flic_player.h"

using Colours = std::array<BYTE, 768>;  // 256 RGB triples

// The 256 RGB colours in effect: the logical palette (black past its entries) on a palette
// device, the frame buffer's colour table otherwise.
Colours ColoursInEffect(const FlicPlayer& player);

// The frame buffer in the colours it shows on an RGB device (through ColoursInEffect for
// indexed pixels): bufHeight rows of bufWidth RGB triples, top row first.
std::vector<BYTE> RgbPixels(const FlicPlayer& player);

// Whether another frame header is left in the file: a file that ends before its ring frame
// stops an export instead of repeating the last picture.
bool FrameLeft(HFILE file);
