#include "platform/backend.h"

#include <cstdio>
#include <cstdlib>

namespace platform {
namespace {

Backend* g_installed = nullptr;
Backend* g_starting = nullptr;

}  // namespace

Backend& CurrentBackend() {
    if (g_installed != nullptr) return *g_installed;
    if (g_starting != nullptr) return *g_starting;
    // A program that calls the platform before it installs a backend is built wrongly.
    std::fputs("zoetrix: no window system backend installed\n", stderr);
    std::abort();
}

Backend* InstallBackend(Backend* backend) {
    Backend* previous = g_installed;
    g_installed = backend;
    return previous;
}

void SetStartingBackend(Backend* backend) { g_starting = backend; }

}  // namespace platform
