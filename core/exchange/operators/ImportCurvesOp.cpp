/*
 * Turns the curves of an Alembic file into guides for the operator graph. evaluate resolves the
 * path, reads the strands at the context's time, copies or resamples them into guides and, given a
 * scalp, plants their roots on it. stateHash brings the file into the cache key and contextHash
 * the time, as neither shows in the parameter values alone.
 */
#include "exchange/operators/ImportCurvesOp.h"

#include "exchange/AlembicCurvesReader.h"
#include "exchange/AlembicError.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/PathResolver.h"
#include "guides/GuideSet.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <memory>
#include <string>
#include <vector>

namespace velloran {

namespace {

constexpr uint64_t timeSeed = 0xaea0b05615e97b6cull;

// evaluate and stateHash both take the path from here, so the file that is hashed is the file that
// is read.
std::string resolvedPath(const ParamSet& params) {
    return resolvePath(params.getString("path", ""));
}

} // namespace

ImportCurvesOp::~ImportCurvesOp() = default;

std::string ImportCurvesOp::typeName() const { return "ImportCurves"; }

std::vector<Port> ImportCurvesOp::inputs() const { return {Port{"scalp", PortType::Mesh, true}}; }

Port ImportCurvesOp::output() const { return Port{"guides", PortType::Guides}; }

PortValue ImportCurvesOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::string path = resolvedPath(params());
    // No path is a normal state, not an error: the result is a Guides value that holds a null
    // pointer.
    if (path.empty())
        return PortValue{std::shared_ptr<const GuideSet>()};
    StrandSet strands;
    std::vector<std::string> warnings;
    try {
        strands = readCurvesFile(path, context.time, params().getString("object", ""), &warnings);
    } catch (const AlembicError& failure) {
        // Reader errors become graph errors that name the operator; exceptions of other types pass
        // through unchanged.
        throw GraphError(std::string("ImportCurves: ") + failure.what());
    }
    for (const std::string& warning : warnings)
        context.warn(warning);
    const auto samples = static_cast<uint64_t>(params().getInt("samples", 0));
    auto guides = std::make_shared<GuideSet>();
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        const uint64_t count = strands.strandPointCount(s);
        // A single point has no direction to grow in, so it gives no guide. The others keep their
        // strand ids, which may therefore have gaps.
        if (count < 2)
            continue;
        const Vec3f* points = strands.strandPoints(s);
        // One sample could not make a curve, so 1 acts like 0 and keeps the points as read.
        std::vector<Vec3f> guidePoints = samples < 2
                                             ? std::vector<Vec3f>(points, points + count)
                                             : resamplePolyline(points, count, samples, 1.0f);
        guides->addGuide(strands.ids.get()[s], std::move(guidePoints));
    }
    // The scalp is optional: an empty input list and a null mesh both skip the planting below.
    const std::shared_ptr<const ScalpMesh> scalp =
        inputs.empty() ? nullptr : sharedInput<ScalpMesh>(inputs[0]);
    if (scalp) {
        // Orientation must come first, as it finds the root's face in the numbering of this mesh;
        // the loop then converts it to that of the whole mesh, so face 3 of a piece that starts at
        // 500 becomes 503.
        guides->orientRootsToScalp(*scalp);
        for (Guide& guide : guides->guides)
            guide.root = fromPieceLocation(*scalp, guide.root);
    }
    return PortValue{std::shared_ptr<const GuideSet>(std::move(guides))};
}

std::vector<ParamSpec> ImportCurvesOp::paramSpecs() const {
    return {
        ParamSpec("path", std::string(), "Alembic file with guide curves"),
        ParamSpec("object", std::string(), "Only curves under this object name (empty: all)"),
        ParamSpec("samples", 24LL, "Points per guide after resampling (0: keep as read)")
            .range(0.0, 1024.0)
            .softRange(0.0, 64.0)
            .notAnimatable(),
    };
}

uint64_t ImportCurvesOp::stateHash() const {
    const std::string path = resolvedPath(params());
    // The file is hashed anew on each call, so rewriting it changes the key while the parameters
    // stay the same.
    return path.empty() ? 0 : textureHash(path);
}

uint64_t ImportCurvesOp::contextHash(const EvalContext& context) const {
    // The time enters the key even for a file with a single frame, as nothing here looks into the
    // file.
    return hashCombine(timeSeed, static_cast<float>(context.time));
}

std::string ImportCurvesOp::role() const { return "source"; }

void registerAlembicOperators(OperatorRegistry& registry) {
    registry.add("ImportCurves",
                 OperatorInfo{"source",
                              "Curves from an Alembic file, as strands or guides.",
                              "alembic abc curves file",
                              {}},
                 [] { return std::make_unique<ImportCurvesOp>(); });
}

} // namespace velloran
