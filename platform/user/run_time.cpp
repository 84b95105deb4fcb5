// The tick count, from the backend's clock.
#include "platform/backend.h"

DWORD GetTickCount() { return platform::CurrentBackend().TickCount(); }
