#pragma once

#include <optional>

class QElapsedTimer;

namespace velloran::app {

class RunOutput;
class RunWindow;
struct RunClass;
struct RunOptions;

// What the scripted steps left: the exit code when a step ended the run, and the creation time
// in ms (building the window, opening the file, the graph and the edits).
struct ScriptedStepsResult {
    std::optional<int> exitCode;
    double creationMs = 0.0;
};

// The steps the options ask for, in their fixed order (a list keeps its command-line order):
// mode, file, graph, edits, then the creation time read from `creation`, scalp following,
// simulation, time, cards, scalp material, props, eyes, camera, tool, brushes and strokes,
// drags, orbit benchmark, save, displays, card bake and exports. A step's false result ends the
// run with 1 where its rule makes it fatal for the run's class; a malformed stroke, a world
// point behind the camera or a malformed drag ends every run with 2. A batch run, or a run with
// a card bake or exports, whose groom failed to evaluate ends with 1 after the displays, saying
// what it leaves unwritten.
ScriptedStepsResult runScriptedSteps(RunWindow& window, const RunOptions& options,
                                     const RunClass& run, const QElapsedTimer& creation,
                                     const RunOutput& output);

} // namespace velloran::app
