/*
 * Decides whether a row is shown by walking from its condition to the row of the parameter it
 * names, and on from there, until a condition fails or the chain ends.
 */
#include "app/panels/showChainPasses.h"

#include "app/panels/conditionHolds.h"
#include "app/panels/detail/jsonFields.h"

namespace velloran::app {

bool showChainPasses(const std::vector<ShowLink>& links, std::size_t start,
                     const std::function<nlohmann::json(const std::string&)>& valueOf) {
    std::size_t current = start;
    // Bounds the walk: two rows that name each other get three conditions examined, then pass.
    for (std::size_t examined = 0; examined <= links.size(); ++examined) {
        const nlohmann::json& condition = links[current].showWhen;
        const std::string param = detail::textField(condition, "param");
        if (param.empty())
            return true;
        if (!conditionHolds(condition, valueOf(param)))
            return false;
        std::size_t next = links.size();
        // With duplicate names the first row is the one followed.
        for (std::size_t i = 0; i < links.size(); ++i)
            if (links[i].name == param) {
                next = i;
                break;
            }
        if (next == links.size())
            return true;
        current = next;
    }
    return true;
}

} // namespace velloran::app
