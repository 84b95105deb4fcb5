/*
 * Makes the headless backend current whenever no other is installed, creating it on first use and
 * keeping it until the process ends.
 */
#include "platform/headless/headless_backend.h"

namespace headless {

HeadlessBackend& DefaultBackend() {
    static auto* backend = new HeadlessBackend;
    return *backend;
}

}  // namespace headless

namespace platform {
namespace {
Backend* g_installed = nullptr;
}

Backend& CurrentBackend() { return g_installed != nullptr ? *g_installed : headless::DefaultBackend(); }

Backend* InstallBackend(Backend* backend) {
    Backend* previous = g_installed;
    g_installed = backend;
    return previous;
}

}  // namespace platform
