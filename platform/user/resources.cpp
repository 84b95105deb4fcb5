/*
 * Keeps resource texts in a map keyed by type and number, which RegisterResources fills and
 * FindResource reads. Only views are stored, never copies of the text.
 */
#include "platform/user/resources.h"

#include <map>
#include <utility>

namespace platform {
namespace {

std::map<std::pair<ResourceType, WORD>, std::string_view>& Registry() {
    static auto* registry = new std::map<std::pair<ResourceType, WORD>, std::string_view>;
    return *registry;
}

}  // namespace

void RegisterResources(const ResourceData* first, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) Registry()[{first[i].type, first[i].id}] = first[i].text;
}

std::optional<std::string_view> FindResource(ResourceType type, WORD id) {
    auto it = Registry().find({type, id});
    if (it == Registry().end()) return std::nullopt;
    return it->second;
}

// The number is held in the pointer value itself, so the name is never read as text.
WORD ResourceNumber(LPCSTR name) {
    return name != nullptr && IS_INTRESOURCE(name) ? static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name)) : 0;
}

}  // namespace platform
