// The X connection the program draws through, when it runs on X itself.
#pragma once

namespace qtbackend {

// An xcb_connection_t; null on other platforms, which may answer as X11 with no connection
// behind them.
void* XConnection();

}  // namespace qtbackend
