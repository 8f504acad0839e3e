/*
 * Bends strands so that they trail the scalp's earlier motion, using past scalp frames weighted by
 * a spring response instead of a stored simulation. Each run picks the history frames, gives up
 * early when nothing moved, turns the frames into lags per scalp vertex and triangle, and then
 * tilts each strand about its root by the lag found at its tip. A full run computes the lags of
 * all root triangles beforehand, while an incremental one computes them strand by strand. The
 * finished result is remembered weakly with its inputs under a mutex, so a later lookup can tell
 * whether given strands came from it.
 */
#include "simulation/JiggleOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/previewStrands.h"
#include "operators/ProfileTable.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/frameRate.h"
#include "strands/parallelFor.h"

#include <cmath>

namespace velloran {

namespace {

// The lags of the scalp vertices and triangles that hold roots, computed once per evaluation.
struct ScalpLags {
    std::vector<Vec3f> vertex;
    std::vector<Matrix3d> triangle;
    // Bytes rather than vector<bool>, because the parallel fill writes neighbouring entries from
    // different threads and packed bits would share storage. An entry of 0 makes tipLag leave out
    // the triangle's matrix and use the corner lags alone.
    std::vector<uint8_t> triangleValid;
};

// What one evaluation jiggles strands with, shared read-only by the strand tasks. Without
// precomputed lags each strand computes its root triangle's on the spot.
struct JigglePass {
    // Read and rewritten in place. A task touches the points of its own strand alone, so the tasks
    // need no lock.
    StrandSet& output;
    const ScalpMesh& scalp;
    const HistoryList& history;
    const std::vector<double>& weights;
    const ScalarField& strength;
    const ProfileTable& profile;
    // Null in an incremental run. When set, it is indexed by the scalp's own vertex and triangle
    // numbers, not by strand.
    const ScalpLags* lags;

    // The lag of the scalp point at the strand's root and of the point the scalp carries at
    // its tip.
    Vec3f tipLag(const ScalpMesh::Triangle& corners, int32_t t, const StrandRoot& root,
                 const Vec3f& chord) const {
        const std::vector<Vec3f>& points = scalp.points();
        // Both branches below must give the same corner lags and matrix, or a strand would change
        // shape depending on whether it was reached by a full or an incremental run.
        Vec3f cornerLags[3];
        Matrix3d rotation{};
        bool rotates = false;
        if (lags) {
            for (int c = 0; c < 3; ++c)
                cornerLags[c] = lags->vertex[static_cast<std::size_t>(corners[c])];
            rotates = lags->triangleValid[static_cast<std::size_t>(t)] != 0;
            if (rotates)
                rotation = lags->triangle[static_cast<std::size_t>(t)];
        } else {
            for (int c = 0; c < 3; ++c)
                cornerLags[c] = vertexLag(history, points, weights, corners[c]);
            rotates = triangleLag(history, points, weights, corners, rotation);
        }
        // Barycentric blend of the corner lags at the root: with u = 0.2 and v = 0.3 the corners
        // weigh 0.5, 0.2 and 0.3.
        Vec3f lag = (1.0f - root.u - root.v) * cornerLags[0] + root.u * cornerLags[1] +
                    root.v * cornerLags[2];
        // The triangle's matrix, stored row by row, maps the root-to-tip chord to the extra lag
        // the tip has over the root. A long strand therefore reacts more to a turning scalp than a
        // short one, and without a valid matrix the tip lags just as the root does.
        if (rotates) {
            const double d[3] = {chord.x, chord.y, chord.z};
            double turned[3];
            for (int r = 0; r < 3; ++r)
                turned[r] = rotation[r * 3] * d[0] + rotation[r * 3 + 1] * d[1] +
                            rotation[r * 3 + 2] * d[2];
            lag += Vec3f{static_cast<float>(turned[0]), static_cast<float>(turned[1]),
                         static_cast<float>(turned[2])};
        }
        return lag;
    }

    // Tilts the strand about its root toward its tip's lag, each segment by its share of the
    // profile, keeping every segment's length.
    void jiggleStrand(uint64_t i) const {
        // A single point has no segment to turn, and a strand whose root face is negative or past
        // the scalp's triangles has no lag to read. Both keep their points.
        const uint64_t n = output.strandPointCount(i);
        const StrandRoot root = output.roots.get()[i];
        if (n < 2 || root.face < 0 ||
            static_cast<std::size_t>(root.face) >= scalp.triangles().size())
            return;
        const Vec3f* points = output.strandPoints(i);
        const Vec3f chord = points[n - 1] - points[0];
        Vec3f lag =
            tipLag(scalp.triangles()[static_cast<std::size_t>(root.face)], root.face, root, chord);
        // An exactly zero lag leaves the points bit for bit as they were, without a pass through
        // the trigonometry below.
        if (lag == Vec3f{})
            return;
        lag = strength.atStrand(output, i) * lag;
        // The chord's squared length is a divisor below. The negated test turns away a strand
        // whose tip meets its root and also a NaN length.
        const float chordSquared = lengthSquared(chord);
        if (!(std::sqrt(chordSquared) > 1e-8f))
            return;
        // The part of the lag along the chord would need stretching, so it is removed. What
        // remains is square to the chord and can be met by turning alone.
        const Vec3f across = lag - chord * (dot(lag, chord) / chordSquared);
        const float acrossLength = length(across);
        if (!(acrossLength > 0.0f))
            return;
        // Normalising a vanishing cross product gives no usable unit axis, and a length under 0.5
        // tells that case from a proper one.
        const Vec3f axis = normalized(cross(chord, across));
        if (length(axis) < 0.5f)
            return;
        // The angle that carries the chord's tip toward the lagged position: a chord of length 4
        // with a sideways lag of 4 gives 45 degrees. However large the lag, it stays below a
        // quarter turn before the profile scales it.
        const float angle = std::atan2(acrossLength, std::sqrt(chordSquared));
        Vec3f* p = output.mutableStrandPoints(i);
        // Holds the unturned position of the previous point. The loop overwrites p[k - 1] before
        // segment k is measured, so reading the segment from the array would mix old and new
        // points.
        Vec3f before = p[0];
        for (uint64_t k = 1; k < n; ++k) {
            const float theta = profile.at(k, n) * angle;
            const Vec3f s = p[k] - before;
            before = p[k];
            const float c = std::cos(theta), sn = std::sin(theta);
            // Rodrigues' rotation of the original segment about the shared axis, attached to the
            // already moved previous point. A rotation keeps the segment's length, and since the
            // loop starts at 1 the root stays on the scalp. With a profile of 0.5 and an angle of
            // 45 degrees the segment turns by 22.5.
            p[k] = p[k - 1] + s * c + cross(axis, s) * sn + axis * (dot(axis, s) * (1.0f - c));
        }
    }
};

// The lags of the triangles holding a root and of their vertices; zero elsewhere.
ScalpLags rootLags(const StrandSet& strands, const ScalpMesh& scalp, const HistoryList& history,
                   const std::vector<double>& weights) {
    const std::vector<ScalpMesh::Triangle>& triangles = scalp.triangles();
    const std::vector<Vec3f>& points = scalp.points();
    // Marking comes first so that a triangle shared by many roots, or a vertex shared by several
    // triangles, is computed once.
    std::vector<uint8_t> triangleMarked(triangles.size(), 0);
    for (const StrandRoot& root : strands.roots.get())
        if (root.face >= 0 && static_cast<std::size_t>(root.face) < triangles.size())
            triangleMarked[static_cast<std::size_t>(root.face)] = 1;
    std::vector<uint8_t> vertexMarked(points.size(), 0);
    std::vector<uint32_t> markedTriangles;
    for (std::size_t t = 0; t < triangles.size(); ++t) {
        if (!triangleMarked[t])
            continue;
        markedTriangles.push_back(static_cast<uint32_t>(t));
        for (const int32_t v : triangles[t])
            vertexMarked[static_cast<std::size_t>(v)] = 1;
    }
    std::vector<uint32_t> markedVertices;
    for (std::size_t v = 0; v < points.size(); ++v)
        if (vertexMarked[v])
            markedVertices.push_back(static_cast<uint32_t>(v));

    // The arrays get their full size before the parallel loops. Each task then writes the entries
    // of one marked index, and nothing is reallocated while others write.
    ScalpLags lags;
    lags.vertex.assign(points.size(), Vec3f{});
    lags.triangle.assign(triangles.size(), Matrix3d{});
    lags.triangleValid.assign(triangles.size(), 0);
    parallelFor(
        0, markedVertices.size(),
        [&](std::size_t k) {
            const uint32_t v = markedVertices[k];
            lags.vertex[v] = vertexLag(history, points, weights, static_cast<int32_t>(v));
        },
        256);
    parallelFor(
        0, markedTriangles.size(),
        [&](std::size_t k) {
            const uint32_t t = markedTriangles[k];
            lags.triangleValid[t] =
                triangleLag(history, points, weights, triangles[t], lags.triangle[t]) ? 1 : 0;
        },
        256);
    return lags;
}

// The comparison is exact, so one vertex that differs in one frame counts as motion. An empty
// history counts as none.
bool anyMotion(const HistoryList& history, const std::vector<Vec3f>& current) {
    for (const std::vector<Vec3f>* frame : history)
        if (*frame != current)
            return true;
    return false;
}

} // namespace

std::string JiggleOp::typeName() const { return "Jiggle"; }

std::vector<Port> JiggleOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

Port JiggleOp::output() const { return Port{"out", PortType::Curves}; }

bool JiggleOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                   const IncrementalInput* record, PortValue& output,
                   StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Jiggle");
    const auto history = sharedInput<ScalpHistory>(context.input("scalpHistory"));
    const auto scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    // Hands on the input pointer itself without a copy. An incremental request gets false instead
    // and its output is left unset, because passing everything through is not a rewrite of
    // selected strands.
    const auto passThrough = [&] {
        if (record)
            return false;
        output = strandsValue(input);
        return true;
    };
    // Written as a negation so that a NaN step is turned away along with zero and negative ones.
    if (!history || !scalp || !(history->step > 0.0) || input->strandCount() == 0)
        return passThrough();
    const double frame = secondsToFrames(context.time, context.framesPerSecond);
    const HistoryList list =
        jiggleHistoryFrames(params(), *history, scalp->points(), frame, context.framesPerSecond);
    // If all the frames equal the current pose there is nothing to lag behind, so the spring
    // weights, the lags and the output copy are skipped.
    if (!anyMotion(list, scalp->points()))
        return passThrough();
    ScalarField strength(params(), "strength", scalp.get(), nullptr);
    strength.validate(*input);

    // A strength that is not local to its strand matters here, since a change elsewhere could then
    // alter strands the record does not list. This is why the field is built before the start is
    // decided.
    const RewriteStart start =
        beginIncrementalRewrite(record, *input, strength.isStrandLocal(), output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    const std::vector<double> weights = springResponseWeights(
        static_cast<int>(list.size()), history->step, params().getNumber("frequency", 0.0),
        params().getNumber("damping", 0.0));
    // rootLags walks all roots, triangles and vertices, which pays off when all strands are
    // evaluated. A rewrite leaves this empty and the pass works out each strand's triangle as it
    // comes.
    std::optional<ScalpLags> lags;
    if (!rewrite)
        lags = rootLags(*input, *scalp, list, weights);

    auto out = start.writableOutput(*input, PointWrites::some);
    const ProfileTable profile(params().getRamp("profile", Ramp(1.0f)), *out);
    // The pass holds references to locals of this function, so it must not outlive the
    // reshapeStrands call that uses it.
    const JigglePass pass{*out, *scalp, list, weights, strength, profile, lags ? &*lags : nullptr};
    reshapeStrands(rewrite, *out, *input, outputChanges,
                   [&](std::size_t i) { pass.jiggleStrand(i); });
    {
        // Result and state change under one lock, so a concurrent cachedState cannot pair one
        // run's strands with another run's scalp. This has to come before out is moved away below.
        const std::lock_guard lock(mutex_);
        lastResult_ = out;
        lastState_ = JiggleState{scalp, history, frame, context.framesPerSecond};
    }
    output = strandsValue(std::move(out));
    return true;
}

void JiggleOp::afterAffect(std::shared_ptr<const StrandSet> own,
                           std::shared_ptr<const StrandSet> blended) {
    const std::lock_guard lock(mutex_);
    // The null check matters: an expired weak pointer locks to null and would otherwise equal a
    // null own. When another run has replaced the result in the meantime, blended is ignored.
    if (own && lastResult_.lock() == own)
        lastResult_ = blended;
}

bool JiggleOp::cachedState(const std::shared_ptr<const StrandSet>& strands,
                           JiggleState& out) const {
    const std::lock_guard lock(mutex_);
    // The remembered scalp is null until a run has finished with jiggled strands, so this also
    // covers an operator that has only passed strands through.
    if (!strands || !lastState_.scalp)
        return false;
    // The lock keeps the remembered strands alive during the comparison. If nobody holds them any
    // more it yields null and there is no cached state.
    const std::shared_ptr<const StrandSet> remembered = lastResult_.lock();
    if (!remembered || !lostPreviewChannel(remembered, strands))
        return false;
    out = lastState_;
    return true;
}

bool jiggleCachedState(const Operator& op, const std::shared_ptr<const StrandSet>& strands,
                       JiggleState& out) {
    const auto* jiggle = dynamic_cast<const JiggleOp*>(&op);
    return jiggle && jiggle->cachedState(strands, out);
}

std::vector<ParamSpec> JiggleOp::paramSpecs() const {
    Ramp rootToTip;
    // Rising from 0 at the root to 1 at the tip, the profile makes later segments turn further, so
    // the strand curves instead of swinging like a stiff rod.
    rootToTip.keys = {{0.0f, 0.0f}, {1.0f, 1.0f}};
    return {
        ParamSpec("strength", 1.0,
                  "How much of the lag and overshoot the strands take (mappable); 0: none")
            .softRange(0.0, 2.0),
        ParamSpec("frequency", 2.0,
                  "How fast the hair springs back: its swing's frequency in cycles per second "
                  "(Hz)")
            .min(0.001)
            .softRange(0.1, 10.0),
        ParamSpec("damping", 0.3,
                  "How quickly the swinging dies out: 0 swings on, 1 settles without overshoot")
            .min(0.0)
            .softRange(0.0, 1.0),
        ParamSpec("history", 12LL,
                  "Earlier frames of the scalp's motion it reacts to (more: a longer memory)")
            .range(1.0, 48.0)
            .softRange(1.0, 24.0),
        ParamSpec("profile", rootToTip, "How much each part lags, root to tip (tips lag more)"),
        ParamSpec("loop", false,
                  "Read the frames before loopStart from the end of the range, so a scalp "
                  "animation that loops from loopStart to loopEnd jiggles seamlessly: a looping "
                  "animation")
            .notAnimatable(),
        ParamSpec("loopStart", 1LL, "The frame the scalp's loop starts at")
            .notAnimatable()
            .showWhen("loop", {"true"}),
        ParamSpec("loopEnd", 49LL,
                  "The frame the scalp's loop ends at (its pose there loopStart's; after "
                  "loopStart, else no loop)")
            .notAnimatable()
            .showWhen("loop", {"true"}),
    };
}

// These must stay the names that run looks up through context.input.
std::vector<std::string> JiggleOp::graphInputsRead() const { return {"scalp", "scalpHistory"}; }

std::string JiggleOp::statusNote(const EvalContext& context) const {
    if (sharedInput<ScalpHistory>(context.input("scalpHistory")))
        return {};
    // Reports the absent history and nothing else. A scalp that stands still also lets the strands
    // through, but gives no note.
    return "no scalp motion history here: the strands pass through (Maya samples the scalp's "
           "earlier frames; a groom file needs an animated scalp cache)";
}

std::string JiggleOp::role() const { return "motion"; }

void registerJiggleOperator(OperatorRegistry& registry) {
    // The key is the same text typeName returns. Each created operator has its own mutex and
    // remembered result.
    registry.add("Jiggle",
                 OperatorInfo{"motion",
                              "Strands lag behind the scalp's motion, overshoot and settle: no "
                              "simulation cache.",
                              "secondary lag overshoot follow",
                              {}},
                 [] { return std::make_unique<JiggleOp>(); });
}

} // namespace velloran
