/*
 * Translates the export settings into the groom writer's options in one pass, with the engine
 * number deciding whether scale and point counts are passed on or replaced by 1 and 0.
 */
#include "app/document/alembicGroomOptions.h"

#include <algorithm>

namespace velloran::app {

AlembicGroomOptions alembicGroomOptions(const ExportOptions& options, int32_t engine) {
    const bool unity = engine == 1;
    AlembicGroomOptions groom;
    groom.engine = engine;
    groom.groupChannel = options.groomGroups ? "groupId" : "";
    // An unset choice and an explicit false both leave keepShafts false; only shaftsChosen tells
    // them apart.
    groom.shaftsChosen = options.shafts.has_value();
    groom.keepShafts = options.shafts.value_or(false);
    groom.featherGuides = options.featherGuides;
    groom.iridescenceAsAO = options.iridescenceAsAo;
    groom.barbDensity = options.barbDensity;
    groom.barbWidthScale = options.barbWidth;
    groom.scale = unity ? options.scale : 1.0f;
    // Clamped before the cast, because -1 turned into uint64_t would be 18446744073709551615
    // points.
    groom.pointsPerStrand = unity ? static_cast<uint64_t>(std::max(options.pointsPerStrand, 0)) : 0;
    groom.barbPoints = unity ? static_cast<uint64_t>(std::max(options.barbPoints, 0)) : 0;
    groom.maxGroupStrands = 64000;
    return groom;
}

} // namespace velloran::app
