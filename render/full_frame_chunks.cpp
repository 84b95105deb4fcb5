#include "player/flic_player.h"

// Not decoded yet.
void FlicFrame::DoBlack(ByteView, FlicPlayer&, BYTE*) {}
void FlicFrame::DoCopy(ByteView, FlicPlayer&, BYTE*) {}
void FlicFrame::DoByteRun(ByteView, FlicPlayer&, BYTE*) {}
