/*
 * Builds a strand set from a guide set. evaluate collects the channel names, keeps the guides that
 * have enough points and counts their output points, then sizes the strand set once and takes raw
 * pointers into its arrays. A parallel loop fills the strands through those pointers, each strand
 * writing only its own slots and point range. The order matters: the pointers are taken after the
 * sizing, and nothing may resize the set or add a channel while they are in use.
 */
#include "operators/ToStrandsOp.h"

#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "strands/Polyline.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <set>

namespace velloran {

namespace {

constexpr uint64_t strandIdSalt = 0x7057a2d5;

// A name's position here is also its position in evaluate's pointer lists, so both must be walked
// in the same order.
struct ChannelNames {
    std::vector<std::string> strand;
    std::vector<std::string> point;
};

// Each name once, in the order the guides first give it.
ChannelNames channelNamesOf(const GuideSet& guides) {
    // Guides too short to become strands are read as well, so a channel can exist because of a
    // guide that yields no strand.
    ChannelNames names;
    std::set<std::string> seenStrand;
    std::set<std::string> seenPoint;
    for (const Guide& guide : guides.guides) {
        for (const auto& entry : guide.attributes)
            if (seenStrand.insert(entry.first).second)
                names.strand.push_back(entry.first);
        // The empty test comes before the insert: an empty list must not mark its name as seen, or
        // a later guide with values could no longer add the channel.
        for (const auto& [name, values] : guide.pointAttributes)
            if (!values.empty() && seenPoint.insert(name).second)
                names.point.push_back(name);
    }
    return names;
}

float attributeOr0(const Guide& guide, const std::string& name) {
    const auto found = guide.attributes.find(name);
    return found == guide.attributes.end() ? 0.0f : found->second;
}

// The guide's values of one point channel over the strand's points: its own list, resampled
// along the guide when the strand was, else held at its last value; else its attribute.
void fillPointChannel(const Guide& guide, const std::string& name, bool resampled, float* out,
                      std::size_t count) {
    const auto found = guide.pointAttributes.find(name);
    // An empty list is treated like a missing one, which also keeps values.size() - 1 below from
    // wrapping around.
    if (found == guide.pointAttributes.end() || found->second.empty()) {
        std::fill(out, out + count, attributeOr0(guide, name));
        return;
    }
    const std::vector<float>& values = found->second;
    if (resampled) {
        resampleValuesAlong(guide.points.data(), guide.points.size(), values.data(), values.size(),
                            out, count);
        return;
    }
    // With values 1, 2 and a count of 4 this writes 1, 2, 2, 2; a list longer than count loses its
    // surplus.
    for (std::size_t j = 0; j < count; ++j)
        out[j] = values[std::min(j, values.size() - 1)];
}

} // namespace

std::string ToStrandsOp::typeName() const { return "ToStrands"; }

std::vector<Port> ToStrandsOp::inputs() const { return {Port{"guides", PortType::Guides}}; }

PortValue ToStrandsOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const GuideSet> guides =
        inputs.empty() ? nullptr : sharedInput<GuideSet>(inputs[0]);
    if (!guides)
        throw GraphError("ToStrands: guides input not connected");
    // Negative settings become 0 before the cast, which would otherwise turn -1 into a huge count.
    const auto segments = static_cast<uint64_t>(std::max(0LL, params().getInt("segments", 0)));
    const auto width = static_cast<float>(params().getNumber("width", 0.0));
    auto strands = std::make_shared<StrandSet>();
    // Stays empty while "channels" is off, and then every channel loop below does nothing.
    ChannelNames names;
    if (params().getBool("channels", false))
        names = channelNamesOf(*guides);
    for (const std::string& name : names.strand)
        strands->addStrandChannel(name, 0.0f);
    for (const std::string& name : names.point)
        strands->addPointChannel(name, 0.0f);
    // These point into the guide set, which the shared pointer above keeps alive. Dropped guides
    // leave no gap: guides of 4, 1 and 3 points with segments 0 give counts 4, 3, and strand 1
    // comes from the third guide.
    std::vector<const Guide*> kept;
    std::vector<uint64_t> counts;
    for (const Guide& guide : guides->guides)
        if (guide.points.size() >= 2) {
            kept.push_back(&guide);
            counts.push_back(segments > 0 ? segments + 1 : guide.points.size());
        }
    // Sized once, then every strand fills its own ranges.
    strands->resetTopology(counts,
                           StrandSet::keepPointsUninitialised | StrandSet::keepWidthsUninitialised);
    // Points and widths were left uninitialised by the flags above, so the loop must write every
    // element of both. The pointers are fetched before the loop so that its body needs no lock.
    uint64_t* ids = strands->ids.mutate(strands->arrayMutex).data();
    StrandRoot* roots = strands->roots.mutate(strands->arrayMutex).data();
    Vec3f* points = strands->points.mutate(strands->arrayMutex).data();
    float* widths = strands->widths.mutate(strands->arrayMutex).data();
    const uint64_t* offsets = strands->offsets.get().data();
    std::vector<float*> strandValues;
    for (const std::string& name : names.strand)
        strandValues.push_back(strands->mutableStrandChannel(name)->data());
    std::vector<float*> pointValues;
    for (const std::string& name : names.point)
        pointValues.push_back(strands->mutablePointChannel(name)->data());
    parallelFor(
        0, kept.size(),
        [&](std::size_t s) {
            const Guide& guide = *kept[s];
            // Offsets hold one entry more than there are strands: counts 3, 5 give 0, 3, 8, so
            // strand 1 starts at 3 and has 5 points.
            const uint64_t first = offsets[s];
            const uint64_t count = offsets[s + 1] - first;
            // Depends on the guide's id alone, not on its position, so a strand keeps its id when
            // other guides are added or dropped. Guides that share an id give strands that share
            // one.
            ids[s] = hashCombine(guide.id, strandIdSalt);
            roots[s] = guide.root;
            // The plain copy fits exactly because count was taken from this guide's own point
            // count when segments is 0.
            if (segments > 0)
                resamplePolylineInto(guide.points.data(), guide.points.size(), points + first,
                                     count, 1.0f);
            else
                std::copy(guide.points.begin(), guide.points.end(), points + first);
            std::fill(widths + first, widths + first + count, width);
            for (std::size_t c = 0; c < strandValues.size(); ++c)
                strandValues[c][s] = attributeOr0(guide, names.strand[c]);
            for (std::size_t c = 0; c < pointValues.size(); ++c)
                fillPointChannel(guide, names.point[c], segments > 0, pointValues[c] + first,
                                 count);
        },
        256);
    return PortValue{std::shared_ptr<const StrandSet>(std::move(strands))};
}

std::vector<ParamSpec> ToStrandsOp::paramSpecs() const {
    using detail::withUnit;
    // evaluate looks the values up by these names, so a rename has to be made in both places.
    return {
        ParamSpec("segments", 0LL, "Segments per strand (0: each guide's own points)")
            .notAnimatable()
            .range(0.0, 256.0)
            .softRange(0.0, 32.0),
        withUnit(ParamSpec("width", 0.005, "Strand width until a Width node sets it")
                     .min(0.0)
                     .softRange(0.0, 0.02),
                 "width"),
        ParamSpec("channels", true, "Carry the guides' painted maps over as strand channels"),
    };
}

bool ToStrandsOp::inputRequired(std::size_t input) const {
    return input == 0 && params().getBool("channels", false);
}

std::string ToStrandsOp::role() const { return "grow"; }

void registerToStrandsOperator(OperatorRegistry& registry) {
    registry.add("ToStrands",
                 OperatorInfo{"convert",
                              "Guides become strands: render them, or merge them in.",
                              "guides to strands",
                              {}},
                 [] { return std::make_unique<ToStrandsOp>(); });
}

} // namespace velloran
