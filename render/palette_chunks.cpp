#include "player/flic_player.h"

// Not decoded yet.
void FlicFrame::DoColor256(ByteView, FlicPlayer&, BYTE*) {}
void FlicFrame::DoColor64(ByteView, FlicPlayer&, BYTE*) {}
