/*
 * Copies a choice of strands into a new guide set. evaluate walks the strands in order, skips
 * those the preview leaves out, lets a hash of id and seed decide on the rest and has addGuideOf
 * copy each chosen one. The draw depends on nothing but id, seed and fraction, so a strand keeps
 * its verdict when others are added, removed or reordered.
 */
#include "operators/ToGuidesOp.h"

#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "operators/requireStrands.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>

namespace velloran {

namespace {

// Mixed into the seed so that this draw differs from one made with the same id and the bare seed.
constexpr uint64_t choiceSalt = 0x70c0;

bool previewKeeps(const std::vector<float>* preview, uint64_t s) {
    // A strand without a preview value is kept, whether the channel is missing or too short.
    return !preview || s >= preview->size() || (*preview)[s] >= 0.5f;
}

bool chosen(uint64_t id, float fraction, uint64_t seed) {
    // A fraction of 1 or more takes every strand without a draw, and so does NaN. Below that, each
    // id has a fixed number for a given seed: one that draws 0.25 is in at 0.3 and at every larger
    // fraction, so raising the fraction only adds guides.
    return !(fraction < 1.0f) || unitFloat(hashCombine(id, seed ^ choiceSalt)) < fraction;
}

void addGuideOf(const StrandSet& strands, uint64_t s, const std::vector<std::string>& strandNames,
                const std::vector<std::string>& pointNames, GuideSet& guides) {
    const Vec3f* points = strands.strandPoints(s);
    const uint64_t n = strands.strandPointCount(s);
    // The guide gets its own copy of the points. The reference is used only until this function
    // returns, before another guide is added.
    Guide& guide = guides.addGuide(strands.ids.get()[s], std::vector<Vec3f>(points, points + n));
    guide.root = strands.roots.get()[s];
    // The names must come from this same strand set, since the lookups are dereferenced without a
    // null test.
    for (const std::string& name : strandNames)
        guide.attributes[name] = (*strands.strandChannel(name))[s];
    // Point channels run on through all strands. With offsets 0, 4 and 9, strand 1 has n = 5 and
    // takes the values 4 to 8.
    const uint64_t first = strands.offsets.get()[s];
    for (const std::string& name : pointNames) {
        const std::vector<float>& values = *strands.pointChannel(name);
        guide.pointAttributes[name].assign(values.begin() + static_cast<std::ptrdiff_t>(first),
                                           values.begin() + static_cast<std::ptrdiff_t>(first + n));
    }
}

} // namespace

std::string ToGuidesOp::typeName() const { return "ToGuides"; }

std::vector<Port> ToGuidesOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

Port ToGuidesOp::output() const { return Port{"guides", PortType::Guides}; }

PortValue ToGuidesOp::evaluate(EvalContext&, const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const StrandSet> strands = requireStrands(inputs, 0, "ToGuides");
    auto guides = std::make_shared<GuideSet>();
    guides->color = params().getVec3("color", Vec3f{0.0f, 0.0f, 0.0f});
    guides->hasColor = true;
    const auto fraction = static_cast<float>(params().getNumber("fraction", 0.0));
    const auto seed = static_cast<uint64_t>(params().getInt("seed", 0));
    // Both lists stay empty when channels are off, and addGuideOf then copies only id, points and
    // root.
    std::vector<std::string> strandNames;
    std::vector<std::string> pointNames;
    if (params().getBool("channels", false)) {
        strandNames = strands->strandChannelNames();
        // The preview mark is used below to pick strands and is not passed on as a guide
        // attribute.
        std::erase(strandNames, "_preview");
        pointNames = strands->pointChannelNames();
    }
    const std::vector<float>* preview = strands->strandChannel("_preview");
    const std::vector<uint64_t>& ids = strands->ids.get();
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        if (previewKeeps(preview, s) && chosen(ids[s], fraction, seed))
            addGuideOf(*strands, s, strandNames, pointNames, *guides);
    // If no strand is chosen, this is an empty guide set that still has its colour, not a null
    // one.
    return PortValue{std::shared_ptr<const GuideSet>(std::move(guides))};
}

std::vector<ParamSpec> ToGuidesOp::paramSpecs() const {
    using detail::withUnit;
    return {
        withUnit(ParamSpec("fraction", 1.0,
                           "Fraction of the strands that become guides, chosen by ID (stable), of "
                           "those every preview holds (all of a small or unthinned set)")
                     .range(0.0, 1.0)
                     .notAnimatable(),
                 "fraction"),
        ParamSpec("seed", 0LL, "Random seed for the choice").notAnimatable().advanced(),
        ParamSpec("channels", true,
                  "Carry strand channels over as guide attributes (point channels as per-point "
                  "layers)"),
        withUnit(ParamSpec("color", Vec3f{0.25f, 0.85f, 0.55f},
                           "The color these guides draw in when they are shown as guides (a "
                           "Sculpt node after this one), linear RGB"),
                 "color"),
    };
}

std::string ToGuidesOp::role() const { return "grow"; }

void registerToGuidesOperator(OperatorRegistry& registry) {
    registry.add("ToGuides",
                 OperatorInfo{"convert",
                              "Strands become guides, for nodes that follow guides.",
                              "strands to guides",
                              {}},
                 [] { return std::make_unique<ToGuidesOp>(); });
}

} // namespace velloran
