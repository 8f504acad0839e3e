/*
 * Writes the groom to Alembic, USD and the two engine formats, frame by frame. Each exporter opens
 * its writer inside runExport, which looks after the output folders and the type of error, and
 * passes a callback to exportFrames. That loop evaluates a frame through evaluateForExport, gives
 * it to the callback and then reports progress, which may stop it. The writer is closed after the
 * loop, also when the export was stopped, and the result then names the file. Failures leave as
 * exceptions, not as messages.
 */
#include "app/document/GroomDocument.h"

#include "app/document/OutputFolders.h"
#include "app/document/alembicGroomOptions.h"
#include "app/document/guidesAsStrands.h"
#include "app/document/reportProgress.h"
#include "exchange/AlembicCurvesWriter.h"
#include "exchange/AlembicGroomWriter.h"
#include "exchange/UsdWriter.h"
#include "exchange/gltf/exportBaseName.h"
#include "exchange/metersPerUnit.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "mesh/buildScaleMesh.h"
#include "session/EvaluationRequest.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/frameRate.h"
#include "strands/utf8Path.h"

#include <cmath>
#include <optional>
#include <stdexcept>

namespace velloran::app {
namespace {

// One evaluated frame of an export: its frame number, strands and scalp.
struct ExportFrame {
    double frame = 0.0;
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const ScalpMesh> scalp;
};

// Frame i of the range. The first is the start itself, so that a step that is no number
// cannot spoil a one-frame export.
double exportFrameNumber(const ExportOptions& options, uint64_t i) {
    // Computed from the index and not by adding up steps, so rounding errors do not pile up.
    // Starting at 10 with step 0.5, frame i = 3 is 11.5.
    return i == 0 ? options.frameStart
                  : options.frameStart + static_cast<double>(i) * options.frameStep;
}

// The Alembic writers' time per sample. A step not above 0 exports one frame, which the
// writers still need a positive sample time for: one frame's.
double exportStepSeconds(const ExportOptions& options, double fps) {
    // NaN fails the comparison and infinity the second test, so both also fall back to one frame.
    const double step =
        options.frameStep > 0.0 && std::isfinite(options.frameStep) ? options.frameStep : 1.0;
    return framesToSeconds(step, fps);
}

// Evaluates and writes every frame of the range, reporting after each; `frames`, `count` and
// `stopped` filled, `files` left to the caller.
ExportResult exportFrames(GroomDocument& document, const ExportOptions& options,
                          const ExportProgress& progress,
                          const std::function<void(const ExportFrame&)>& write) {
    ExportResult result;
    const double fps = document.frameRate();
    const uint64_t total = options.frameCount();
    for (uint64_t i = 0; i < total; ++i) {
        ExportFrame frame;
        frame.frame = exportFrameNumber(options, i);
        // An evaluation error throws from here and ends the export; frames already handed to the
        // writer are not taken back.
        frame.strands = document.evaluateForExport(framesToSeconds(frame.frame, fps),
                                                   options.density, &frame.scalp);
        write(frame);
        // Overwritten at every frame: the count is that of the last frame written, not a sum over
        // the range.
        result.count = frame.strands->strandCount();
        result.frames = i + 1;
        // Asked after the frame is written, so a stopped export counts that frame: stopping at the
        // third of ten gives frames = 3. Stopping is no error, and the caller still closes its
        // writer.
        if (!reportProgress(progress, i + 1, total)) {
            result.stopped = true;
            break;
        }
    }
    return result;
}

// Runs an export to the path, whose missing folders it makes, with the writer inside `run`, so
// that a failure destroys the writer while unwinding (and then the folders it left empty);
// whatever it throws leaves as std::runtime_error of the same text.
template <typename Run>
ExportResult runExport(const std::string& path, const Run& run) {
    try {
        OutputFolders folders(path);
        ExportResult result = run();
        // Reached only if the run did not throw. A stopped export returns normally, so its folders
        // are kept too.
        folders.keep();
        return result;
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
}

// The Unreal (0) and Unity (1) exports through the Alembic groom writer.
ExportResult exportForEngine(GroomDocument& document, const std::string& path,
                             const ExportOptions& options, int32_t engine,
                             const ExportProgress& progress) {
    const AlembicGroomOptions groom = alembicGroomOptions(options, engine);
    // The record takes negative counts as 0: refused here before it is used.
    if (options.pointsPerStrand < 0)
        throw std::runtime_error("points per strand must be 0 or 2 to 4096");
    if (options.barbPoints < 0)
        throw std::runtime_error("barb points must be 0 or 2 to 4096");
    // These checks stand before runExport, so refused options make neither folders nor a file.
    if (const std::string problem = groom.check(); !problem.empty())
        throw std::runtime_error(problem);
    // Guides go only into the export for engine 0; for engine 1 the option has no effect.
    const bool withGuides = engine == 0 && options.guides;
    return runExport(path, [&] {
        const double fps = document.frameRate();
        AlembicGroomWriter writer(path, GroomDocument::exportBaseName(path),
                                  framesToSeconds(options.frameStart, fps),
                                  exportStepSeconds(options, fps), groom);
        ExportResult result =
            exportFrames(document, options, progress, [&](const ExportFrame& frame) {
                // Lives until the frame is written, because the writer is given a plain pointer to
                // it. It stays empty, and the writer gets null, when guides are off or there is no
                // active hierarchy. The hierarchy is asked for after the frame's evaluation and
                // anew for every frame.
                std::optional<StrandSet> guides;
                if (withGuides)
                    if (std::shared_ptr<const GuideHierarchy> hierarchy =
                            document.session().activeHierarchy())
                        guides = guidesAsStrands(hierarchy->levelGuides(0));
                writer.writeFrame(*frame.strands, guides ? &*guides : nullptr, frame.scalp.get());
            });
        // Closed explicitly, before success is reported, so that an error in closing can still
        // reach the caller as an exception.
        writer.close();
        result.files = {path};
        return result;
    });
}

} // namespace

std::shared_ptr<const StrandSet>
GroomDocument::evaluateForExport(double time, float density,
                                 std::shared_ptr<const ScalpMesh>* scalp) {
    // Exports ask for a full evaluation at their own time and density, not at the document's
    // current time, and leave cards out.
    EvaluationRequest request;
    request.time = time;
    request.density = density;
    request.interactive = false;
    request.buildCards = false;
    const EvaluationResult& result = scene->evaluate(request);
    // The first message marked as an error fails the export, even if strands were made as well.
    for (const SessionMessage& message : result.messages)
        if (message.error)
            throw std::runtime_error(message.text);
    if (!result.strands)
        throw std::runtime_error("the groom gave no strands");
    // Takes a share in the strands before the scene is asked for anything more, since `result` is
    // only a reference.
    std::shared_ptr<const StrandSet> strands = result.strands;
    // When the evaluation carries no scalp, the scene's scalp at the same time stands in. A caller
    // that passes null skips this.
    if (scalp)
        *scalp = result.scalp ? result.scalp : scene->scalpAt(time);
    return strands;
}

std::string GroomDocument::exportBaseName(const std::string& path) {
    // The namespace is spelled out because the plain name would find this member and call itself
    // without end.
    return velloran::exportBaseName(path);
}

std::string GroomDocument::defaultExportName() const {
    // Only the last extension is dropped: "grooms/fox.v2.json" gives "fox.v2". A document without
    // a path is called "groom".
    return filePath.empty() ? "groom" : utf8FromPath(pathFromUtf8(filePath).stem());
}

ExportResult GroomDocument::exportAlembic(const std::string& path, const ExportOptions& options,
                                          const ExportProgress& progress) {
    return runExport(path, [&] {
        const double fps = frameRate();
        AlembicCurvesWriter writer(path, exportBaseName(path),
                                   framesToSeconds(options.frameStart, fps),
                                   exportStepSeconds(options, fps));
        ExportResult result = exportFrames(*this, options, progress, [&](const ExportFrame& frame) {
            writer.writeStrands(*frame.strands, frame.scalp.get(), nullptr);
        });
        writer.close();
        result.files = {path};
        return result;
    });
}

ExportResult GroomDocument::exportUsd(const std::string& path, const ExportOptions& options,
                                      const ExportProgress& progress) {
    return runExport(path, [&] {
        const std::map<std::string, InstancePrototype>& prototypes = scene->file().prototypes;
        // An unknown name and a prototype that is not valid both resolve to null. The map is held
        // by reference, so the resolver must not outlive this call.
        const PrototypeResolver resolver =
            [&prototypes](const std::string& name) -> const InstancePrototype* {
            const auto found = prototypes.find(name);
            return found != prototypes.end() && found->second.valid ? &found->second : nullptr;
        };
        UsdWriterOptions usd;
        // USD frames are written by frame number, so the writer needs the rate; the Alembic
        // writers get a start time and a step in seconds instead.
        usd.framesPerSecond = frameRate();
        usd.metersPerUnit = metersPerUnit(scene->file().units);
        usd.upAxis = "Y";
        usd.source = filePath.empty() ? "Velloran" : filePath;
        usd.scalesMode = 0;
        usd.prototypeResolver = resolver;
        // Kept outside the callback so that one cache serves all frames of the export.
        ScaleMeshCache scaleCache;
        UsdWriter writer(path, exportBaseName(path), usd);
        ExportResult result = exportFrames(*this, options, progress, [&](const ExportFrame& frame) {
            std::shared_ptr<const ScaleMesh> scales;
            // Scale meshes are built only for frames whose instances have scales; for the others
            // the writer gets null.
            if (frame.strands->instances && frame.strands->instances->hasScales())
                scales = buildScaleMesh(scaleCache, *frame.strands, frame.scalp, resolver,
                                        ScaleBudget{});
            writer.writeFrame(frame.frame, *frame.strands, frame.scalp.get(), scales.get());
        });
        writer.close();
        result.files = {path};
        return result;
    });
}

ExportResult GroomDocument::exportUnreal(const std::string& path, const ExportOptions& options,
                                         const ExportProgress& progress) {
    return exportForEngine(*this, path, options, 0, progress);
}

ExportResult GroomDocument::exportUnity(const std::string& path, const ExportOptions& options,
                                        const ExportProgress& progress) {
    return exportForEngine(*this, path, options, 1, progress);
}

} // namespace velloran::app
