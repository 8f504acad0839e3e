#pragma once

#include "operatorFixtures.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/Operator.h"
#include "guides/GuideSet.h"
#include "guides/PartLines.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <cstdint>
#include <memory>
#include <vector>

// The scalp, strands and runners the Clump and Twist tests share.
namespace velloran::optest {

// A flat scalp in z = 0 of n x n squares of edge `edge`, two triangles each.
std::shared_ptr<const ScalpMesh> flatSquaresScalp(int n, float edge);

// `perTriangle` strands rooted at spread spots of every triangle of the scalp, each rising
// along +z with a lean of its own in `points` points 0.1 apart; ids 100 + 7 i.
std::shared_ptr<StrandSet> scalpStrands(const ScalpMesh& scalp, int perTriangle, int points);

// A strand rising straight along +z from `root`, `points` points `step` apart.
std::vector<Vec3f> straightUp(Vec3f root, int points, float step);

// A Clump from the registry with its defaults and these settings.
std::unique_ptr<Operator>
clumpWith(const std::vector<std::pair<std::string, ParamValue>>& settings);

// The operator's full output on strands and, when given, centres.
std::shared_ptr<const StrandSet> run(Operator& op, EvalContext& context,
                                     std::shared_ptr<const StrandSet> strands,
                                     PortValue centers = {});

// The distinct values of a per-strand channel, -1 left out.
std::vector<float> distinctClumps(const StrandSet& strands, const std::string& channel);

} // namespace velloran::optest
