// The commands of zoetrix-peer. Each prints `key: value` lines and returns the exit status;
// a failure is one line on stderr and status 1.
#pragma once

#include <string>

#include "tools/zoetrix-peer/player_client.h"

namespace zpeer {

int Identify(PlayerClient& player);
int Size(PlayerClient& player);
int Palette(PlayerClient& player);
int Snapshot(PlayerClient& player, const std::string& path);

int Fail(const std::string& message);

}  // namespace zpeer
