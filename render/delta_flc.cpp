#include "player/flic_player.h"

// Not decoded yet.
void FlicFrame::DoDeltaFlc(ByteView, FlicPlayer&) {}
