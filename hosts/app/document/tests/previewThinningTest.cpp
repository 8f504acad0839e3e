/*
 * Evaluates a scattered groom at different densities and point budgets and checks what
 * previewThinning says about the strands left out. Each check goes through evaluated(), which runs
 * the session and then hands the live graph and the shown count to previewThinning. An unthinned
 * run supplies the full count that the thinned runs must report. A second groom, with a Cull
 * before the output, covers the case where that count can't be told.
 */
#include "app/document/previewThinning.h"

#include "exportGroom.h"
#include "foxGroom.h"

#include "graph/defaultGraphText.h"
#include "session/EvaluationRequest.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

namespace velloran::app::documenttest {
namespace {

using nlohmann::json;

// The default graph on a grid scalp with guides: one Scatter, nothing after it that drops
// strands; a Cull before the output when asked.
std::unique_ptr<GroomDocument> scatteredGroom(bool culled) {
    GroomFile file;
    file.scalp = gridScalp(4);
    file.hierarchy = exportGuidesText(false);
    json graph = json::parse(defaultGraphText());
    if (culled) {
        graph["nodes"].push_back({{"name", "cull"}, {"type", "Cull"}, {"params", {{"keep", 0.5}}}});
        for (json& connection : graph["connections"])
            if (connection["to"] == "output" && connection["input"] == "strands") {
                graph["connections"].push_back(
                    {{"from", connection["from"]}, {"to", "cull"}, {"input", "strands"}});
                connection["from"] = "cull";
                break;
            }
    }
    file.graph = graph.dump();
    return documentOf(std::move(file));
}

// The strands the evaluation shows and what previewThinning makes of them.
struct Counted {
    // Strand count of the evaluated result, 0 if it gave no strands.
    uint64_t shown = 0;
    PreviewThinning thinning;
};

Counted evaluated(GroomDocument& document, float density, double pointBudget) {
    EvaluationRequest request;
    request.interactive = true;
    request.density = density;
    request.pointBudget = pointBudget;
    // The evaluation has to come first: previewThinning is given the session's live graph together
    // with the count this run produced.
    const EvaluationResult& result = document.session().evaluateFrame(request);
    EXPECT_NE(result.strands, nullptr);
    // The expectation above doesn't stop the test, so a missing result is counted as 0 rather than
    // dereferenced.
    const uint64_t shown = result.strands ? result.strands->strandCount() : 0;
    return {shown, previewThinning(document.session().liveGraph()->graph, shown)};
}

TEST(PreviewThinning, AThinnedPreviewCountsEveryRootTheExportsWrite) {
    std::unique_ptr<GroomDocument> document = scatteredGroom(false);
    // Density 1 with a budget of 0 is the unthinned baseline, so 0 here means no budget rather
    // than no points. The thinned cases below are measured against this count.
    const Counted every = evaluated(*document, 1.0f, 0.0);
    ASSERT_GT(every.shown, 50u);
    EXPECT_EQ(every.thinning.fullStrands, 0u) << "nothing thinned: nothing more to say";
    const struct {
        float density;
        double budget;
        bool byBudget;
    } cases[] = {{0.5f, 0.0, false}, {1.0f, 500.0, true}, {0.5f, 500.0, true}};
    // The cases thin by density alone, by budget alone and by both. With both, byBudget is still
    // expected to be true.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.density << " " << c.budget);
        const Counted thinned = evaluated(*document, c.density, c.budget);
        EXPECT_LT(thinned.shown, every.shown);
        EXPECT_EQ(thinned.thinning.fullStrands, every.shown);
        EXPECT_EQ(thinned.thinning.byBudget, c.byBudget);
        // The shown count must match what a Scatter made: one strand more than was shown and the
        // answer falls back to 0, meaning unknown.
        EXPECT_EQ(
            previewThinning(document->session().liveGraph()->graph, thinned.shown + 1).fullStrands,
            0u)
            << "another count is no Scatter's";
    }
}

TEST(PreviewThinning, ANodeThatDropsStrandsLeavesTheWholeUnknown) {
    std::unique_ptr<GroomDocument> document = scatteredGroom(true);
    const Counted thinned = evaluated(*document, 0.5f, 0.0);
    ASSERT_GT(thinned.shown, 0u);
    // The Cull makes the shown count differ from the Scatter's own, so no full count is given
    // although the preview is thinned and not empty.
    EXPECT_EQ(thinned.thinning.fullStrands, 0u);
}

} // namespace
} // namespace velloran::app::documenttest
