#pragma once

#include "file/GroomFile.h"

#include <nlohmann/json.hpp>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

struct EvaluationResult;
class ScalpMesh;
class GuideHierarchy;
class PartLines;
class FlowField;

namespace sessiontest {

// Registers, once per process, the node types the session tests build graphs of:
// "SessionTestStrands" (no input; "count" strands of 2 points along z at x = 0, 1, ...; "nan"
// puts a NaN in the first one; "fail" "std" throws std::runtime_error "strands failed",
// "other" throws an int), "SessionTestOffset" (input "strands", moved by "dx" along x; "fail"
// as above), "SessionTestCards" (input "strands" passed on with a card along each strand),
// "SessionTestField" (a Field output), "Scalp" (the named scalp input, with the "input" and
// "subdivision" texts the session reads) and "StrandMesh" (its strands passed on, with "density"
// and "maxStrands"), "SessionTestGuides" ("count" guides of 2 points), "Sculpt" (inputs "guides"
// and "scalp", its guides passed on, "strength"), "Clump" (its strands passed on) and
// "SessionTestSized" (one strand of length "size"; "size" and the integer "steps" carry the length
// unit) and "Jiggle" (its strands passed on, with the "history" frame count the session reads),
// "Simulate" (inputs "guides", "collider" and "water"; the session's "sim:" frame when published,
// else its guides; "fail" throws), "ColliderMesh" (a square at "z" with its "friction"),
// "SessionTestConstant" (a constant field of "value") and "SessionTestFitted" (one strand from the
// first point of the scalp, or of its piece "piece", up by 1 + that point's height, with an
// instance fitted to it; each run notes the "hierarchy", "parts" and "flow" inputs it saw).
void registerOperators();

// The "hierarchy", "parts" and "flow" inputs a run of SessionTestFitted saw.
struct SeenRestInputs {
    std::shared_ptr<const GuideHierarchy> hierarchy;
    std::shared_ptr<const PartLines> parts;
    std::shared_ptr<const FlowField> flow;
};
// What the last run of SessionTestFitted at that time (seconds) saw; empty when none ran then.
SeenRestInputs fittedInputsAt(double time);

// Runs of SessionTestStrands since the process started.
extern std::atomic<int> strandRuns;
// When set, the next run of SessionTestStrands sets the flag it points at (a job's cancel, as a
// newer edit would while that node runs) and clears it.
extern std::atomic<std::atomic<bool>*> cancelAtStrandsRun;

// A graph text of these node objects and connections, its output named.
std::string graphText(const std::string& nodes, const std::string& connections,
                      const std::string& output);

// "a" (SessionTestStrands with these params) feeding "b" (SessionTestOffset), the output.
std::string chainText(const std::string& sourceParams = "{}", double dx = 0.0);

// "g" (SessionTestGuides of `count` guides) feeding the Simulate nodes named in a chain, each
// with that cache mode, the first with `first`'s params as well; the last is the output.
std::string simulationChain(const std::vector<std::string>& names, int count = 2,
                            const std::string& cacheMode = "live",
                            const nlohmann::json& first = {});

// A groom of that graph text alone, the test node types registered.
GroomData groomOf(std::string graph);

// A unit square of two triangles at height z, with its render subdivision level.
std::shared_ptr<ScalpMesh> squareScalp(float z = 0.0f);

// Whether the result holds an error message of exactly that text.
bool hasError(const EvaluationResult& result, const std::string& text);

} // namespace sessiontest
} // namespace velloran
