#include "player/flic_player.h"

// Not decoded yet.
std::int16_t FlicFrame::DoDeltaFli(ByteView, FlicPlayer&) { return 0; }
