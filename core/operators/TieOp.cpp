/*
 * Gathers strands into a ring and lets them run on as a tail. evaluate fills one TieBundle with
 * what the strands share: who takes part and from which point, the axes of tie and tail, a profile
 * of how the strands lie around the axis, and the scalp collider. tieStrand then works strand by
 * strand from that bundle into a copy of the input. The order matters: the start points give the
 * mean, the mean or the scalp's box gives the axis, the axis gives the angles, and these give the
 * profile. If no strand takes part, the input is returned as it is.
 */
#include "operators/TieOp.h"

#include "graph/Affect.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"
#include "operators/requireStrands.h"
#include "operators/tie/TieBundle.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>

namespace velloran {

namespace {

// Meant for results of normalized: a proper direction has a length of about 1, so 0.5 divides it
// clearly from a zero one. The negated comparison also makes NaN count as zero.
bool isZero(const Vec3f& v) { return !(length(v) >= 0.5f); }

// Two unit vectors perpendicular to the axis.
void tieBasis(const Vec3f& axis, Vec3f& u, Vec3f& v) {
    // The helper must not be nearly parallel to the axis, or the cross product would shrink to
    // nothing. Y serves until the axis comes within about 26 degrees of it, then X does. For the
    // axis (0, 0, -1) this gives u = (1, 0, 0) and v = (0, -1, 0).
    const Vec3f aux = std::fabs(axis.y) >= 0.9f ? Vec3f{1.0f, 0.0f, 0.0f} : Vec3f{0.0f, 1.0f, 0.0f};
    u = normalized(cross(axis, aux));
    v = cross(axis, u);
}

// v turned by the rotation that takes the axis onto the tail direction.
Vec3f rotateOnto(const Vec3f& v, const Vec3f& axis, const Vec3f& tail, const Vec3f& axisU) {
    const Vec3f c = cross(axis, tail);
    const float s = length(c);
    const float d = std::clamp(dot(axis, tail), -1.0f, 1.0f);
    // Parallel directions give no axis to turn about, and c / s would divide by almost zero. If
    // they agree, v stays; if they are opposite, a half turn about any perpendicular will do, and
    // axisU is one.
    if (s < 1e-7f)
        return d > 0.0f ? v : rotateAboutAxis(v, axisU, kPi);
    // For unit vectors s and d are the sine and cosine of the angle between them, so atan2 gives
    // the whole range from 0 to pi; at a right angle it is atan2(1, 0), a quarter turn.
    return rotateAboutAxis(v, c / s, std::atan2(s, d));
}

// Which strands take part: all with at least two points past their start, less those an
// affect below 0 or 0 leaves out.
void chooseStrands(const Operator& op, const StrandSet& strands, const ScalpMesh* scalp,
                   const std::vector<float>* previousTail, TieBundle& bundle) {
    const uint64_t count = strands.strandCount();
    bundle.active.assign(count, 1);
    bundle.startIndex.assign(count, 0);
    // Only whether the affect is above 0 counts here, not its size: a strand at 0.1 is tied just
    // as one at 1 is.
    if (affectLevel(op) == AffectLevel::partial) {
        ScalarField affect(op.params(), "affect", scalp, nullptr);
        affect.validate(strands);
        for (uint64_t s = 0; s < count; ++s)
            bundle.active[s] = affect.atStrand(strands, s) > 0.0f ? 1 : 0;
    }
    const std::vector<uint64_t>& offsets = strands.offsets.get();
    for (uint64_t s = 0; s < count; ++s) {
        const uint64_t n = offsets[s + 1] - offsets[s];
        if (n < 2) {
            bundle.active[s] = 0;
            continue;
        }
        // The start is the first point after the root whose earlier tail value reaches 0.5. With
        // values 0, 0.2, 0.7 and 1 it is 2. The root is not tested, so a start of 0 means that the
        // strand continues no tail.
        uint64_t start = 0;
        if (previousTail) {
            for (uint64_t j = 1; j < n; ++j) {
                if ((*previousTail)[offsets[s] + j] >= 0.5f) {
                    start = j;
                    break;
                }
            }
        }
        bundle.startIndex[s] = start;
        // At least one point has to follow the start. Of four points, a start of 2 still leaves a
        // segment, while a start of 3 takes the strand out.
        if (start + 1 >= n)
            bundle.active[s] = 0;
    }
}

// The active strands whose preview value is at least 0.5, else every active strand.
std::vector<uint64_t> statisticsStrands(const StrandSet& strands, const TieBundle& bundle) {
    // The mean and the profile come from these strands alone, although every active strand is tied
    // by them.
    std::vector<uint64_t> chosen;
    const std::vector<float>* preview = strands.strandChannel("_preview");
    if (preview && preview->size() == strands.strandCount())
        for (uint64_t s = 0; s < strands.strandCount(); ++s)
            if (bundle.active[s] && (*preview)[s] >= 0.5f)
                chosen.push_back(s);
    // Reached for a missing or wrongly sized preview channel and also when it marks no active
    // strand. The result is therefore empty only if no strand is active at all.
    if (chosen.empty())
        for (uint64_t s = 0; s < strands.strandCount(); ++s)
            if (bundle.active[s])
                chosen.push_back(s);
    return chosen;
}

} // namespace

std::string TieOp::typeName() const { return "Tie"; }

std::vector<Port> TieOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

PortValue TieOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Tie");
    if (input->strandCount() == 0)
        return strandsValue(input);
    TieBundle bundle;
    bundle.scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    const ScalpMesh* scalp = bundle.scalp.get();
    // A scalp without triangles is treated like none: its box is not used, and there is no lift,
    // band or collider.
    bundle.withScalp = scalp && !scalp->triangles().empty();

    bundle.center = params().getVec3("center", Vec3f{0.0f, 1.0f, -11.0f});
    const Vec3f direction = params().getVec3("direction", Vec3f{});
    bundle.radius = std::max(static_cast<float>(params().getNumber("radius", 1.2)), 0.0f);
    const float tightness =
        std::clamp(static_cast<float>(params().getNumber("tightness", 1.0)), 0.0f, 1.0f);
    // Converted from degrees to radians. The limit of 80 keeps the tangent taken from it below
    // finite, at about 5.67.
    const float spread =
        std::clamp(static_cast<float>(params().getNumber("spread", 10.0)), 0.0f, 80.0f) * kPi /
        180.0f;
    bundle.twist = static_cast<float>(params().getNumber("twist", 0.0));
    bundle.ease = std::max(static_cast<float>(params().getNumber("ease", 0.5)), 0.0f);
    const std::string tailChannel = params().getString("tailChannel", "tail");

    const std::vector<float>* previousTail =
        tailChannel.empty() ? nullptr : input->pointChannel(tailChannel);
    // The channel is indexed with the point offsets, so one of another size would be read out of
    // bounds; it is ignored instead.
    if (previousTail && previousTail->size() != input->pointCount())
        previousTail = nullptr;
    chooseStrands(*this, *input, scalp, previousTail, bundle);
    const std::vector<uint64_t> statistics = statisticsStrands(*input, bundle);
    if (statistics.empty())
        return strandsValue(input);

    // A tie further down an earlier tail when most strands continue one.
    const auto continuing =
        static_cast<uint64_t>(std::count_if(statistics.begin(), statistics.end(),
                                            [&](uint64_t s) { return bundle.startIndex[s] != 0; }));
    // Needs strictly more than half. Of 10 strands, 5 continuing ones give 10 < 10 and do not
    // count as chained, while 6 give 10 < 12 and do.
    const bool chained = statistics.size() < 2 * continuing;

    // Serial sums in double, so the mean does not depend on the thread count.
    double sum[3] = {0.0, 0.0, 0.0};
    for (const uint64_t s : statistics) {
        const Vec3f& p = input->strandPoints(s)[bundle.startIndex[s]];
        sum[0] += p.x;
        sum[1] += p.y;
        sum[2] += p.z;
    }
    const double statisticsCount = static_cast<double>(statistics.size());
    const Vec3f mean{static_cast<float>(sum[0] / statisticsCount),
                     static_cast<float>(sum[1] / statisticsCount),
                     static_cast<float>(sum[2] / statisticsCount)};
    float extent = 0.0f;
    // Stands in for the scalp's centre when there is no usable scalp.
    bundle.scalpCentre = mean;
    if (bundle.withScalp && !scalp->points().empty()) {
        Vec3f lo = scalp->points()[0];
        Vec3f hi = lo;
        for (const Vec3f& q : scalp->points()) {
            lo = Vec3f{std::min(lo.x, q.x), std::min(lo.y, q.y), std::min(lo.z, q.z)};
            hi = Vec3f{std::max(hi.x, q.x), std::max(hi.y, q.y), std::max(hi.z, q.z)};
        }
        // The middle of the bounding box, not the mean of the vertices, so a densely meshed area
        // does not draw it to itself.
        bundle.scalpCentre = (lo + hi) * 0.5f;
        extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    }
    // A first tie is measured from the scalp's centre. One further down a tail, or one without a
    // scalp, is measured from the mean start point.
    const Vec3f reference = bundle.withScalp && !chained ? bundle.scalpCentre : mean;

    Vec3f axis = normalized(bundle.center - reference);
    Vec3f tail = normalized(direction);
    // The tie may sit exactly on the reference, which leaves no axis. The tail direction then
    // takes its place, or straight down if that is zero too. A zero tail in turn takes over the
    // axis, so both are usable from here on.
    if (isZero(axis))
        axis = isZero(tail) ? Vec3f{0.0f, -1.0f, 0.0f} : tail;
    if (isZero(tail))
        tail = axis;
    bundle.tailDirection = tail;
    tieBasis(axis, bundle.axisU, bundle.axisV);
    // Both ring vectors go through the same rotation, so a place in the ring's cross-section has
    // its counterpart in the tail's.
    bundle.tailU = rotateOnto(bundle.axisU, axis, tail, bundle.axisU);
    bundle.tailV = rotateOnto(bundle.axisV, axis, tail, bundle.axisU);

    const uint64_t count = input->strandCount();
    // Inactive strands keep these zeros, as the loop skips them.
    bundle.azimuth.assign(count, 0.0f);
    bundle.radialMeasure.assign(count, 0.0f);
    parallelFor(
        0, count,
        [&](std::size_t s) {
            if (!bundle.active[s])
                return;
            const Vec3f d = input->strandPoints(s)[bundle.startIndex[s]] - reference;
            const float x = dot(d, bundle.axisU);
            const float y = dot(d, bundle.axisV);
            bundle.azimuth[s] = std::atan2(y, x);
            // Down a tail, plain distance from the axis is enough. Around a scalp it is the chord
            // between the root's direction and the axis: 0 on the axis, about 1.41 at a right
            // angle and 2 on the opposite side. Plain distance would shrink again on the far side
            // and mix those roots with the near ones. A root exactly at the reference has no
            // direction and counts as 0.
            if (chained)
                bundle.radialMeasure[s] = std::sqrt(x * x + y * y);
            else
                bundle.radialMeasure[s] = d == Vec3f{} ? 0.0f : length(normalized(d) - axis);
        },
        256);
    bundle.profile = bundleProfile(bundle.azimuth, bundle.radialMeasure, statistics);

    // Tightness 1 gives 0.75 of the radius and 0 gives 1.5 of it: for a radius of 1.2 that is 0.9
    // and 1.8.
    bundle.bundleRadius = (2.0f - tightness) * 0.75f * bundle.radius;
    bundle.spreadFactor = std::tan(spread);
    // Lift and band scale with the longest side of the scalp's box, so they suit a scene of any
    // unit. An extent of 20 gives 0.05 and 2.5. The reach is the larger of them plus a small
    // margin, about 2.5025 here.
    bundle.lift = bundle.withScalp ? 0.0025f * extent : 0.0f;
    bundle.band = bundle.withScalp ? 0.125f * extent : 0.0f;
    bundle.reach = std::max(bundle.lift, bundle.band) * 1.001f + 1e-6f;
    if (bundle.withScalp && bundle.lift > 0.0f)
        bundle.collider.emplace(bundle.scalp, bundle.lift, bundle.band, bundle.reach,
                                DistanceFieldOptions{0.0f, 4});

    auto out = std::make_shared<StrandSet>(*input);
    out->invalidateCaches();
    // Plain pointers are enough, since input and out both stay owned by this function until the
    // parallel loop has ended.
    bundle.input = input.get();
    bundle.outputPoints = out->mutablePoints().data();
    // A channel left by an earlier tie is kept with its values; a missing or wrongly sized one
    // starts at 0. The data pointer is taken only after the channel is in place.
    if (!tailChannel.empty()) {
        std::vector<float>* values = out->mutablePointChannel(tailChannel);
        if (!values || values->size() != out->pointCount())
            values = &out->addPointChannel(tailChannel, 0.0f);
        bundle.tailValues = values->data();
    }
    parallelFor(
        0, count, [&](std::size_t s) { tieStrand(bundle, s); }, 256);
    return strandsValue(std::move(out));
}

std::vector<ParamSpec> TieOp::paramSpecs() const {
    using detail::withUnit;
    // The limits of radius, tightness, spread and ease are applied again in evaluate, so a change
    // to one belongs in both places.
    return {
        withUnit(ParamSpec("center", Vec3f{0.0f, 1.0f, -11.0f},
                           "Where the tie is (world space): put it a little off the head, where "
                           "the ponytail is gathered (Maya: Pick sets it from a selected vertex, "
                           "locator or transform)")
                     .worldDirection(),
                 "length"),
        withUnit(ParamSpec("radius", 1.2, "The tie's radius: the bundle passes within it")
                     .min(0.0)
                     .softRange(0.0, 5.0),
                 "length"),
        ParamSpec("direction", Vec3f{},
                  "The way the tail leaves the tie (world space). (0, 0, 0): from the scalp's "
                  "center through the center (a second Tie down a tail: from the first tie "
                  "through this one)")
            .worldDirection(),
        withUnit(ParamSpec("tightness", 1.0,
                           "How tightly the tie gathers the strands, 0-1: 1 all within its "
                           "radius, lower a looser, wider bundle (up to twice as wide)")
                     .range(0.0, 1.0),
                 "fraction"),
        withUnit(ParamSpec("spread", 10.0,
                           "How much the tail fans out past the tie: the outermost strands' angle "
                           "off the tail's direction (inner ones less), degrees")
                     .range(0.0, 80.0)
                     .softRange(0.0, 45.0),
                 "angle"),
        withUnit(ParamSpec("twist", 0.0,
                           "Turns of the whole tail about its axis per unit length past the tie "
                           "(negative the other way)")
                     .softRange(-0.5, 0.5),
                 "perLength"),
        withUnit(ParamSpec("ease", 0.5,
                           "Length over which each strand leaves its root its own way before it "
                           "lies along the scalp toward the tie, so roots do not kink (0: "
                           "straight onto the route)")
                     .min(0.0)
                     .softRange(0.0, 3.0),
                 "length"),
        ParamSpec("tailChannel", std::string("tail"),
                  "Per-point attribute receiving 0 before the tie and 1 past it (a smooth step "
                  "over a radius either side), for nodes after it to work on the tail alone (map "
                  "their affect to it). A second Tie writing the same attribute starts where the "
                  "first one's tail does (a tie further down the tail). Empty: none")
            .notAnimatable()
            .advanced()
            .writesChannel(),
    };
}

// evaluate asks the context for this input by the same name; no port carries it.
std::vector<std::string> TieOp::graphInputsRead() const { return {"scalp"}; }

std::string TieOp::role() const { return "shape"; }

void registerTieOperator(OperatorRegistry& registry) {
    registry.add("Tie",
                 OperatorInfo{"deform",
                              "Ponytails and hair ties: strands run along the scalp to a ring, "
                              "pass through it in order and fan into a tail.",
                              "ponytail ring hair tie bun",
                              {}},
                 [] { return std::make_unique<TieOp>(); });
}

} // namespace velloran
