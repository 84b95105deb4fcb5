// The program's resources (menus, dialog templates, icons, accelerator tables) as embedded text, found by type and
// number. The build embeds shell/res/ and registers it at start-up.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/win16.h"

namespace platform {

enum class ResourceType { Menu, Dialog, Icon, Accelerators };

struct ResourceData {
    ResourceType type;
    WORD id;
    std::string_view text;  // must stay valid for the whole run
};

// A later registration of the same type and id replaces the earlier one.
void RegisterResources(const ResourceData* first, std::size_t count);
std::optional<std::string_view> FindResource(ResourceType type, WORD id);
// The number a resource name carries, or 0 for a name given as text.
WORD ResourceNumber(LPCSTR name);

}  // namespace platform
