// Programs built with this object start on the headless backend. It is made current ahead of
// the program's other statics, so that none of them can find no backend.
#include "platform/headless/headless_backend.h"

namespace {

struct StartHeadless {
    StartHeadless() { platform::SetStartingBackend(&headless::DefaultBackend()); }
};

__attribute__((init_priority(101))) StartHeadless g_start;

}  // namespace
