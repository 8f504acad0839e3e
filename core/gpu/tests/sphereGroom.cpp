/*
 * Makes a groom twice from one graph: its strands as the CPU evaluates them, and the plan that
 * would make them on the GPU. The guides are computed from formulas, written out as guide data
 * text and handed to the session together with the scalp and the graph text. The session must have
 * evaluated a frame before the cached strands, the graph document or the last result can be read,
 * and planning starts from that same document. A failure to plan does not throw here; it is left
 * in `planned` and `reason` for the caller to check.
 */
#include "sphereGroom.h"

#include "../../brush/tests/brushFixtures.h"
#include "gpu/lowerChain.h"
#include "gpu/planChainNodes.h"
#include "gpu/plannerQueries.h"
#include "gpuFixtures.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "strands/StrandSet.h"

#include <cmath>
#include <numbers>

namespace velloran::gpu::test {

namespace {

// Guide g rises from the sphere along its normal, curls about it and leans over sideways; the
// odd ones lean down far enough to dip into the skin.
std::vector<Vec3f> curlingGuide(int g) {
    // The golden angle, about 2.4 radians: turning by it from one guide to the next spreads them
    // without lining them up.
    const float golden = std::numbers::pi_v<float> * (3.0f - std::sqrt(5.0f));
    // y runs from about 0.986 for guide 0 to about 0.114 for guide 31, so no guide sits on the
    // pole and `ring` stays above 0.
    const float y = 1.0f - 0.9f * (float(g) + 0.5f) / 32.0f;
    const float ring = std::sqrt(1.0f - y * y);
    const Vec3f up{ring * std::cos(golden * float(g)), y, ring * std::sin(golden * float(g))};
    // The helper axis changes when `up` is close to x, since the cross product of nearly parallel
    // vectors is too short to normalize well.
    const Vec3f side =
        normalized(cross(up, std::fabs(up.x) < 0.9f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0}));
    const Vec3f other = cross(up, side);
    // At the tip (t = 1) the height along the normal is 0.35 - lean / 2: 0.2 for even guides, -0.2
    // for odd ones.
    const float lean = g % 2 == 0 ? 0.3f : 1.1f;
    std::vector<Vec3f> points;
    for (int k = 0; k < 9; ++k) {
        const float t = float(k) / 8.0f;
        const float curl = 5.0f * t + 0.4f * float(g);
        const Vec3f offset = up * (0.35f * t - lean * 0.5f * t * t) +
                             side * (0.12f * t * std::cos(curl) + 0.5f * t * t) +
                             other * (0.12f * t * std::sin(curl));
        points.push_back(up + offset);
    }
    return points;
}

} // namespace

std::shared_ptr<ScalpMesh> sphereGroomScalp() {
    return std::make_shared<ScalpMesh>(*brushtest::sphereScalp(1.0f, 12, 16));
}

std::string sphereGuideData(const ScalpMesh& scalp, int moved, Vec3f by) {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("primary", 0);
    for (int g = 0; g < 32; ++g) {
        std::vector<Vec3f> points = curlingGuide(g);
        // The default of -1 matches no guide.
        if (g == moved)
            for (Vec3f& point : points)
                point = point + by;
        guides.addGuide(group, std::move(points), TubeSpec{});
    }
    // Has to come after the last guide is added and before the text is written, which then carries
    // the roots.
    guides.refresh(&scalp);
    return writeGuideHierarchy(guides);
}

SphereGroom::SphereGroom(const nlohmann::json& interpolate, int points) {
    auto sphere = sphereGroomScalp();
    scalp = sphere;
    session.setScalp(sphere);
    session.setGuideData(sphereGuideData(*sphere));
    // A density of 20.4 over the sphere's area of 4 pi gives about 256 strands; 16 points a strand
    // take 15 segments.
    session.setGraphText(gputest::graphText({{"scalp", "Scalp"},
                                             {"scatter", "Scatter", {{"density", 20.4}}},
                                             {"resample", "Resample", {{"segments", points - 1}}},
                                             {"guides", "Guides"},
                                             {"interpolate", "Interpolate", interpolate},
                                             {"output", "Output"}},
                                            {{"scalp", "scatter", "scalp"},
                                             {"scatter", "resample"},
                                             {"resample", "interpolate"},
                                             {"guides", "interpolate", "guides"},
                                             {"scalp", "interpolate", "scalp"},
                                             {"interpolate", "output"}},
                                            "output"));
    session.evaluateFrame({});
    const GraphDocument& doc = *session.lastUsedGraph();
    input = cachedStrands(doc, doc.nodeIds.at("resample"));
    output = cachedStrands(doc, doc.nodeIds.at("interpolate"));

    LookChain chain;
    LoweringInputs lowering;
    lowering.partLines = session.lastResult().partLines;
    lowering.groomScalp = session.lastResult().scalp;
    // Stops at the first step that fails. The order matters: the chain found first is what the
    // other two read, and lowering works on the nodes already planned.
    planned = outputChain(doc, chain, reason) &&
              planChainNodes(doc, chain, {}, plan.nodes, reason) &&
              lowerChain(cache, doc, chain, plan, lowering, reason);
}

} // namespace velloran::gpu::test
