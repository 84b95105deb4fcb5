/*
 * Creates the shared headless backend on first use and never destroys it.
 */
#include "platform/headless/headless_backend.h"

namespace headless {

HeadlessBackend& DefaultBackend() {
    static auto* backend = new HeadlessBackend;
    return *backend;
}

}  // namespace headless
