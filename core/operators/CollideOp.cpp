/*
 * Moves strand points out of up to two meshes, redoing as little as it can. The meshes that have
 * triangles become surfaces; with none, or when only channels changed, the run ends early without
 * colliding anything. Otherwise the surfaces are measured and given their margins, and then the
 * strands to redo, all or just the changed ones, are copied from the input into the output and
 * pushed there, in parallel when there are many. The surfaces are complete before the first chunk
 * starts and are only read from then on.
 */
#include "operators/CollideOp.h"

#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/RestPoseCollision.h"
#include "mesh/ScalpMesh.h"
#include "mesh/sharedDistanceField.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/collide/collideStrand.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <atomic>
#include <optional>

namespace velloran {

namespace {

// The meshes of the scalp and collider ports that have triangles, in port order.
std::vector<CollideSurface> collideSurfaces(const std::vector<PortValue>& inputs) {
    // Ports 1 and 2 may be unconnected, so a short input list and a null mesh are both passed
    // over. The flag i == 2 marks the collider, which softness and smoothing apply to. Field, rest
    // pose and margin start empty and are filled in later by run().
    std::vector<CollideSurface> surfaces;
    for (std::size_t i = 1; i <= 2 && i < inputs.size(); ++i) {
        std::shared_ptr<const ScalpMesh> mesh = sharedInput<ScalpMesh>(inputs[i]);
        if (mesh && !mesh->triangles().empty())
            surfaces.push_back(CollideSurface{std::move(mesh), i == 2, nullptr, nullptr, 0.0f});
    }
    return surfaces;
}

// Each surface's distance field, else its rest-pose collision; both from the shared caches.
void measureSurfaces(std::vector<CollideSurface>& surfaces, const CollideSettings& settings) {
    const DistanceFieldOptions options{0.0f, 4};
    for (CollideSurface& surface : surfaces) {
        // The rest pose is made only where no field came back, so a surface measured here never
        // gets both. With the method "exact" this function is not called and both pointers stay
        // null.
        surface.field = meshDistanceField(surface.mesh, settings.offset, settings.reach, options);
        if (!surface.field)
            surface.restPose = makeRestPoseCollision(surface.mesh, settings.offset,
                                                     settings.maxDepth, settings.reach, options);
    }
}

// Only channels changed upstream and neither mesh did: the previous points still hold.
bool onlyChannelsChanged(const IncrementalInput& record) {
    // The conditional yields a temporary shared pointer, whose life this reference extends to the
    // end of the function. An empty change list or a null entry for the strands port counts as
    // "not only channels".
    const std::shared_ptr<const StrandChanges>& strands =
        record.inputChanges.empty() ? nullptr : record.inputChanges[0];
    return strands && strands->attributesOnly && inputUnchanged(record, 1) &&
           inputUnchanged(record, 2);
}

// Collides the listed strands (all when `changed` is null) after copying their input points,
// adding the early skips to the counter once per chunk.
void collideStrands(StrandSet& out, const StrandSet& input, const std::vector<uint32_t>* changed,
                    const std::vector<CollideSurface>& surfaces, const CollideSettings& settings) {
    // Carries the arguments through the void pointer that the captureless chunk function receives.
    // It holds references and lives on this stack frame, so it is valid only while this call runs.
    struct Job {
        StrandSet& out;
        const StrandSet& input;
        const std::vector<uint32_t>* changed;
        const std::vector<CollideSurface>& surfaces;
        const CollideSettings& settings;
    };
    const Job job{out, input, changed, surfaces, settings};
    const std::size_t count = changed ? changed->size() : input.strandCount();
    // At or below the grain the work runs as one chunk on the calling thread. 200 strands of a
    // full run stay there (200 <= 256), while 200 changed strands go to parallelRange (200 > 128).
    const std::size_t grain = changed ? 128 : 256;
    const auto chunk = [](const void* context, std::size_t begin, std::size_t end) {
        const Job& work = *static_cast<const Job*>(context);
        uint64_t skips = 0;
        for (std::size_t k = begin; k < end; ++k) {
            // k counts through the work and s is the strand: with changed = {4, 9}, k = 1 gives
            // strand 9, while in a full run both are the same.
            const uint64_t s = work.changed ? (*work.changed)[k] : k;
            // collideStrand gets only the output, so the input points must be there first;
            // otherwise it would push whatever points the output already held.
            copyStrandPoints(work.out, work.input, s);
            skips += collideStrand(work.out, s, work.surfaces, work.settings);
        }
        addCollideFieldSkips(skips);
    };
    if (count <= grain)
        chunk(&job, 0, count);
    else
        detail::parallelRange(0, count, grain, chunk, &job);
}

} // namespace

std::string CollideOp::typeName() const { return "Collide"; }

// The order is part of the contract: run() and its helpers read the strands at index 0, the scalp
// at 1 and the collider at 2.
std::vector<Port> CollideOp::inputs() const {
    return {Port{"strands", PortType::Curves}, Port{"scalp", PortType::Mesh, true},
            Port{"collider", PortType::Mesh, true}};
}

Port CollideOp::output() const { return Port{"out", PortType::Curves}; }

bool CollideOp::run(EvalContext&, const std::vector<PortValue>& inputs,
                    const IncrementalInput* record, PortValue& output,
                    StrandChanges* outputChanges) {
    // A null record means a full run. With a record, false is returned without setting the output
    // when no surface is left.
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Collide");
    std::vector<CollideSurface> surfaces = collideSurfaces(inputs);
    if (surfaces.empty()) {
        if (record)
            return false;
        // Nothing to collide with: the output is the input object itself, not a copy.
        output = strandsValue(input);
        return true;
    }
    if (record && onlyChannelsChanged(*record)) {
        if (const auto previous = matchingStrands(record->previous, *input)) {
            // The copy of the input brings the changed channels, and the points, already collided,
            // come from the previous output. If the previous output does not match this input, the
            // normal path below does the work.
            auto out = std::make_shared<StrandSet>(*input);
            out->sharePointsFrom(*previous);
            output = strandsValue(std::move(out));
            *outputChanges = *record->inputChanges[0];
            return true;
        }
    }
    // The fallbacks repeat the defaults in paramSpecs(), so a default changed in one place has to
    // be changed in the other.
    const CollideSettings settings =
        collideSettings(static_cast<float>(params().getNumber("offset", 0.05)),
                        static_cast<float>(params().getNumber("maxDepth", 3.0)),
                        static_cast<float>(params().getNumber("softness", 0.0)),
                        static_cast<float>(params().getNumber("smoothing", 0.0)),
                        static_cast<int32_t>(params().getInt("iterations", 2)));
    // Any text but "exact" measures the surfaces, an unknown one included.
    if (params().getString("method", "field") != "exact")
        measureSurfaces(surfaces, settings);

    // False without a record. A changed mesh can move strands that did not change themselves, so
    // the rewrite has to know whether both meshes are the same.
    const bool surfacesKept = record && inputUnchanged(*record, 1) && inputUnchanged(*record, 2);
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, surfacesKept, output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    auto out = start.writableOutput(*input, PointWrites::everyInFull);
    // collideMargin works from the surface as measured, so this follows measureSurfaces and comes
    // before any strand is collided.
    for (CollideSurface& surface : surfaces)
        surface.margin = collideMargin(surface);
    // Without a rewrite the list is null, which makes collideStrands do every strand.
    collideStrands(*out, *input, rewrite ? &rewrite->strands->strands : nullptr, surfaces,
                   settings);
    if (rewrite)
        *outputChanges = *rewrite->changes;
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> CollideOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    return {
        withUnit(ParamSpec("offset", 0.05, "Distance kept between strands and the surfaces")
                     .softRange(0.0, 0.5),
                 "length"),
        withUnit(
            ParamSpec("maxDepth", 3.0, "Points deeper under a surface than this are not pushed")
                .softRange(0.0, 10.0),
            "length"),
        withUnit(ParamSpec("softness", 0.0,
                           "Height above the offset where the collider's push starts to ease "
                           "in: strands curve away before they touch instead of kinking there "
                           "(0: a hard push; the scalp's always is)")
                     .min(0.0)
                     .softRange(0.0, 1.0),
                 "length"),
        withUnit(ParamSpec("smoothing", 0.0,
                           "Length along the strand, toward the root, over which the collider's "
                           "push fades out: the strand curves onto it and slides along it, its "
                           "segments' lengths kept (0: none)")
                     .min(0.0)
                     .softRange(0.0, 5.0),
                 "length"),
        ParamSpec("iterations", 2LL, "Root-to-tip passes")
            .range(1.0, 16.0)
            .softRange(1.0, 8.0)
            .advanced(),
        withChoices(ParamSpec("method", std::string("field"),
                              "field: each surface's signed distance field alone, made once and "
                              "kept (fast, within a small fraction of the offset of exact; what "
                              "the GPU preview runs); exact: the closest point on the mesh at "
                              "every point (the CPU's alone)")
                        .advanced(),
                    {"field", "exact"}),
    };
}

std::string CollideOp::role() const { return "shape"; }

void registerCollideOperator(OperatorRegistry& registry) {
    registry.add("Collide",
                 OperatorInfo{"collide",
                              "Pushes strands out of the scalp and any collider. Best last.",
                              "collision penetration body scalp",
                              {}},
                 [] { return std::make_unique<CollideOp>(); });
}

} // namespace velloran
