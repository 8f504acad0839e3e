/*
 * Finds one backdrop inside the graph's JSON without copying it; the const overload does all the
 * checks and the mutable one borrows its answer.
 */
#include "app/document/backdropAt.h"

#include "app/document/detail/jsonMembers.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace velloran::app {

const nlohmann::json* backdropAt(const nlohmann::json& graph, int index) {
    const nlohmann::json* backdrops = detail::findMember(graph, "backdrops");
    // The sign is tested before the cast, which would turn -1 into a huge index.
    if (!backdrops || !backdrops->is_array() || index < 0 ||
        static_cast<std::size_t>(index) >= backdrops->size())
        return nullptr;
    const nlohmann::json& backdrop = (*backdrops)[static_cast<std::size_t>(index)];
    return backdrop.is_object() ? &backdrop : nullptr;
}

nlohmann::json* backdropAt(nlohmann::json& graph, int index) {
    // as_const selects the const overload; without it this function would call itself forever.
    // Casting const away is sound because the caller's graph is mutable.
    return const_cast<nlohmann::json*>(backdropAt(std::as_const(graph), index));
}

} // namespace velloran::app
