/*
 * Applies the parsed options to the window one step after another: loading and edits, time and
 * simulation, props and eyes, camera, strokes, benchmarks, and last the save, bake and exports.
 * Steps build on the state that earlier ones left in the window, so their order matters. Most
 * report success as a bool, which one lambda weighs against a rule for the kind of run. The first
 * failure that counts returns its exit code at once, and the steps after it do not run.
 */
#include "app/main/runScriptedSteps.h"

#include "app/main/RunOptions.h"
#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"
#include "app/main/classifyRun.h"
#include "app/main/exitCodes.h"
#include "app/main/failedEvaluationMessage.h"
#include "app/main/readBenchmarkDrag.h"
#include "app/main/saveMakingFolders.h"
#include "brush/readScriptedStroke.h"

#include <QElapsedTimer>
#include <QList>
#include <QPointF>

#include <string>
#include <variant>

namespace velloran::app {
namespace {

// In which runs a step's false result ends the run.
enum class FatalIn { batchRuns, unattendedRuns, everyRun };

// A stroke's world points placed in the view of that size through the window.
StrokeProjection projectionThrough(RunWindow& window, QSize viewSize) {
    // Holds the window by reference, so the projection must not outlive it. When a point cannot be
    // projected, `pixel` is left untouched.
    return [&window, viewSize](const Vec3f& point, StrokePixel& pixel) {
        QPointF projected;
        if (!window.projectToScreen(point, viewSize, projected))
            return false;
        pixel = {projected.x(), projected.y()};
        return true;
    };
}

QList<QPointF> viewPoints(const ScriptedStrokePixels& stroke) {
    QList<QPointF> points;
    for (const StrokePixel& pixel : stroke.points)
        points.append(QPointF(pixel.x, pixel.y));
    return points;
}

} // namespace

ScriptedStepsResult runScriptedSteps(RunWindow& window, const RunOptions& options,
                                     const RunClass& run, const QElapsedTimer& creation,
                                     const RunOutput& output) {
    ScriptedStepsResult result;
    // False once the step's failure ends the run.
    const auto survives = [&run](bool done, FatalIn rule) {
        // Under batchRuns, a file that fails to open ends the run when `run.batch` is set;
        // otherwise the next step follows.
        return done || !(rule == FatalIn::everyRun || (rule == FatalIn::batchRuns && run.batch) ||
                         (rule == FatalIn::unattendedRuns && run.unattended()));
    };
    // Returns a copy of the result, so a creation time measured before the failure goes out with
    // the code.
    const auto endWith = [&result](int code) {
        result.exitCode = code;
        return result;
    };
    // One size serves strokes, drags and the orbit, so that their pixels refer to the same view.
    const QSize viewSize = options.viewSize();

    if (!options.uiMode.isEmpty() &&
        !survives(window.showMode(options.uiMode), FatalIn::unattendedRuns))
        return endWith(exitFailed);
    if (!options.file.isEmpty() && !survives(window.openPath(options.file), FatalIn::batchRuns))
        return endWith(exitFailed);
    if (!options.graph.isEmpty() && !survives(window.loadGraph(options.graph), FatalIn::batchRuns))
        return endWith(exitFailed);
    const QString bypassPrefix = QStringLiteral("bypass:");
    for (const QString& edit : options.edits) {
        // "bypass:noise" calls setBypass with "noise"; any other text goes to setParam whole.
        const bool done = edit.startsWith(bypassPrefix)
                              ? window.setBypass(edit.mid(bypassPrefix.size()))
                              : window.setParam(edit);
        if (!survives(done, FatalIn::batchRuns))
            return endWith(exitFailed);
    }
    // Taken after loading and edits but before any simulation, so it leaves simulation time out.
    // The division turns nanoseconds into milliseconds.
    result.creationMs = double(creation.nsecsElapsed()) / 1e6;

    // An unset option leaves the window's own state alone, while an explicit off is still passed
    // on.
    if (options.followScalp &&
        !survives(window.setFollowScalp(*options.followScalp), FatalIn::batchRuns))
        return endWith(exitFailed);
    // A negative time means the step was not asked for; 0 is a time like any other.
    if (options.simulate >= 0.0 &&
        !survives(window.simulateTo(options.simulate), FatalIn::batchRuns))
        return endWith(exitFailed);
    if (options.bakeSimulation >= 0.0 &&
        !survives(window.bakeSimulation(options.bakeSimulation), FatalIn::batchRuns))
        return endWith(exitFailed);
    if (options.time && !survives(window.setTime(*options.time), FatalIn::batchRuns))
        return endWith(exitFailed);
    if (options.showCards)
        window.showCards(true);
    if (!options.scalpMaterial.isEmpty())
        window.setScalpMaterial(options.scalpMaterial);

    // A setting's text is passed without saying which prop or eye it belongs to, so this has to
    // run right after that one is added and before the next.
    const auto applySettings = [&](const QStringList& settings) {
        for (const QString& setting : settings)
            if (!survives(window.setPropSetting(setting), FatalIn::batchRuns))
                return false;
        return true;
    };
    for (const PropEntry& prop : options.props)
        if (!survives(window.addProp(prop.meshPath, prop.preset, options.occlusionRays),
                      FatalIn::batchRuns) ||
            !applySettings(prop.settings))
            return endWith(exitFailed);
    for (const EyeEntry& eye : options.eyes)
        if (!survives(window.addEye(eye.centre, eye.forward, eye.radius, eye.preset,
                                    options.occlusionRays),
                      FatalIn::batchRuns) ||
            !applySettings(eye.settings))
            return endWith(exitFailed);

    // With a target, the distance is passed on whatever its value; without one, only a distance
    // above 0 moves the camera.
    if (options.lookAt)
        window.lookAt(*options.lookAt, options.distance);
    else if (options.distance > 0.0f)
        window.lookAt(Vec3f{}, options.distance);
    // The camera has to be final before the strokes below, because their world points are
    // projected through it.
    if (options.orbitYaw != 0.0f || options.orbitPitch != 0.0f || options.dolly > 0.0f)
        window.adjustCamera(options.orbitYaw, options.orbitPitch, options.dolly);
    if (!options.tool.isEmpty() && !survives(window.setToolMode(options.tool), FatalIn::batchRuns))
        return endWith(exitFailed);

    for (const BrushOrStroke& entry : options.brushAndStrokes) {
        if (!entry.stroke) {
            if (!survives(window.setBrushSetting(entry.text), FatalIn::batchRuns))
                return endWith(exitFailed);
            continue;
        }
        // Projected when the stroke's turn comes, not while the command line is read, since it
        // needs the camera set above.
        const std::variant<ScriptedStrokePixels, std::string> stroke =
            readScriptedStroke(entry.text.toStdString(), projectionThrough(window, viewSize));
        // Text that cannot be read ends every kind of run with 2, whereas a stroke that fails to
        // apply goes through the batch rule.
        if (const std::string* message = std::get_if<std::string>(&stroke)) {
            output.message(QString::fromStdString(*message));
            return endWith(exitBadCommandLine);
        }
        const ScriptedStrokePixels& points = std::get<ScriptedStrokePixels>(stroke);
        if (!survives(window.applyStroke(viewPoints(points), viewSize, points.ctrl, points.shift,
                                         options.drawDabs),
                      FatalIn::batchRuns))
            return endWith(exitFailed);
    }

    for (const QString& entry : options.drags) {
        const std::optional<BenchmarkDrag> drag = readBenchmarkDrag(entry);
        // The entry is checked only here, so the steps before it have already run when a malformed
        // one ends the run.
        if (!drag) {
            output.message(
                QStringLiteral("--benchmark-drag takes node.param=from,to[,steps], got %1")
                    .arg(entry));
            return endWith(exitBadCommandLine);
        }
        if (!survives(window.benchmarkDrag(drag->node, drag->param, drag->from, drag->to,
                                           drag->steps, viewSize),
                      FatalIn::everyRun))
            return endWith(exitFailed);
    }
    if (options.benchmarkOrbit > 0)
        window.benchmarkOrbit(viewSize, options.benchmarkOrbit);

    // Stands before the evaluation check, so the edited file is written even when the groom fails
    // to evaluate.
    if (!options.save.isEmpty() &&
        !survives(saveMakingFolders(window, options.save, output), FatalIn::batchRuns))
        return endWith(exitFailed);
    for (const QString& display : options.displays)
        if (!survives(window.setDisplay(display), FatalIn::unattendedRuns))
            return endWith(exitFailed);
    // A failed evaluation keeps the last good strands on show: a bake, an export or a batch
    // run's picture made now would pass them off as this groom. A window's picture shows the
    // failure, and a save is the user's edited file.
    const bool rendersTheGroom =
        run.batch || options.bakeCards.has_value() || !options.exports.empty();
    if (rendersTheGroom) {
        // Asked once, after the last step that changes the groom and before the first output made
        // from it.
        const QString failure = window.evaluationFailure();
        if (!failure.isEmpty()) {
            output.message(failedEvaluationMessage(options, failure));
            return endWith(exitFailed);
        }
    }
    if (options.bakeCards && !survives(window.bakeCardsTo(*options.bakeCards, options.bakeName,
                                                          options.bakeResolution, 1.0f),
                                       FatalIn::unattendedRuns))
        return endWith(exitFailed);
    for (const ExportEntry& entry : options.exports) {
        // A copy for each export, because the frame range may be changed below and the parsed
        // options are const.
        ExportOptions exportOptions = options.exportOptions;
        // Without a range an export writes the frame the groom is on.
        const std::optional<double> frame = window.currentFrame();
        // With the groom on frame 12 the range becomes 12 to 12. A given range is kept, and so are
        // the parsed fields when there is no current frame.
        if (!options.exportFramesGiven && frame) {
            exportOptions.frameStart = *frame;
            exportOptions.frameEnd = *frame;
        }
        if (!survives(window.exportTo(entry.kind, entry.path, exportOptions),
                      FatalIn::unattendedRuns))
            return endWith(exitFailed);
    }
    return result;
}

} // namespace velloran::app
