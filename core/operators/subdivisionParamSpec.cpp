/*
 * Declares the subdivision choice for mesh-importing nodes, with the caller's noun set into the
 * help text. Even the numeric levels are strings, so code that reads the value must compare it
 * with these exact spellings.
 */
#include "operators/subdivisionParamSpec.h"

#include "graph/detail/specFields.h"

namespace velloran {

ParamSpec subdivisionParamSpec(const std::string& noun) {
    return detail::withChoices(
        ParamSpec("subdivision", std::string("matchRender"),
                  "Catmull-Clark levels the " + noun +
                      " is refined by, so hair sits on the surface the render draws: "
                      "matchRender takes the mesh's render subdivision (Maya: its Arnold "
                      "subdivision, else its smooth mesh preview; a groom file: the level saved "
                      "with it), off the mesh as it is")
            .notAnimatable(),
        {"matchRender", "off", "1", "2", "3"});
}

} // namespace velloran
