#include "app/ui/detail/themeMember.h"

#include <string>

namespace velloran::app::theme::detail {
namespace {

// A key that orders against the object's own keys without a library call.
struct InlineKey {
    std::string_view text;

    friend bool operator<(const std::string& a, InlineKey b) { return compareKeys(a, b.text) < 0; }
    friend bool operator<(InlineKey a, const std::string& b) { return compareKeys(a.text, b) < 0; }
};

} // namespace

const nlohmann::json* themeMember(const nlohmann::json& object, std::string_view key) {
    const auto* members = object.get_ptr<const nlohmann::json::object_t*>();
    if (!members)
        return nullptr;
    const auto found = members->find(InlineKey{key});
    return found == members->end() ? nullptr : &found->second;
}

} // namespace velloran::app::theme::detail
