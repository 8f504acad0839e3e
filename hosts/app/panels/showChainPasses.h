#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace velloran::app {

// A row as its "showWhen" chain sees it.
struct ShowLink {
    std::string name;
    // The parameter's "showWhen"; null when it has none.
    nlohmann::json showWhen;
};

// Whether the row at `start` is shown by its conditions: its condition must hold on the value
// of the parameter it names, and so must that parameter's row's own, and so on up the chain.
// A condition naming no parameter, or a parameter without a row, ends the chain as passing; a
// chain that loops passes after one condition more than there are rows.
bool showChainPasses(const std::vector<ShowLink>& links, std::size_t start,
                     const std::function<nlohmann::json(const std::string&)>& valueOf);

} // namespace velloran::app
