/*
 * Builds the status text for a subdivided mesh. subdivisionNote reads the level and counts off the
 * refined mesh, or passes zeros when there is none, and refinementNote turns them into the
 * sentence, adding a match-render tag when there is a source mesh to describe.
 */
#include "operators/subdivisionNote.h"

#include "mesh/ScalpMesh.h"

namespace velloran {

std::string refinementNote(const std::string& subdivision, int levels, uint64_t triangles,
                           uint64_t faces, const ScalpMesh* source) {
    std::string tag;
    if (subdivision == "matchRender" && source)
        tag = source->subdivisionSource().empty() ? std::string("match render")
                                                  : "match render: " + source->subdivisionSource();
    // Without a tag the result is empty, so an explicit "off" or a null source gives no note at
    // all.
    if (levels <= 0)
        return tag.empty() ? std::string() : "Subdivision off (" + tag + ")";
    std::string note = "Catmull-Clark x" + std::to_string(levels) + ": " +
                       std::to_string(triangles) + " triangles from " + std::to_string(faces) +
                       " faces";
    if (!tag.empty())
        note += " (" + tag + ")";
    return note;
}

std::string subdivisionNote(const std::string& subdivision, const ScalpMesh* refined,
                            const ScalpMesh* source) {
    if (!refined)
        return refinementNote(subdivision, 0, 0, 0, source);
    return refinementNote(subdivision, refined->refinedLevel(), refined->triangles().size(),
                          refined->planFaceCount(), source);
}

} // namespace velloran
