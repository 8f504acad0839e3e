/*
 * Weaves strands into braids along guide paths and marks each strand with its braid in two
 * channels. run takes the guides from the second input or picks them among the strands, builds a
 * path from each, and settles the braid numbers. It then bundles settings, paths, channels and
 * scalp press into one BraidPlacement for the strand routines. With feed on, braidFeed handles the
 * whole set in one call; otherwise braidRegionStrand runs in parallel over the listed strands of a
 * rewrite or over all strands. A false result, possible only with a record, asks the graph for a
 * full run.
 */
#include "operators/braid/BraidOp.h"

#include "graph/EvalContext.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/braid/BraidChannels.h"
#include "operators/braid/BraidPath.h"
#include "operators/braid/BraidPlacement.h"
#include "operators/braid/BraidSettings.h"
#include "operators/braid/ScalpPress.h"
#include "operators/braid/braidBaseId.h"
#include "operators/braid/braidFeed.h"
#include "operators/braid/braidRegionStrand.h"
#include "operators/clump/clumpCentersAt.h"
#include "operators/requireStrands.h"
#include "operators/stableStrandIds.h"
#include "strands/StrandSet.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <optional>

namespace velloran {

namespace {

// Nothing to braid: the strands pass through, unless an incremental run was asked for.
bool passThroughStrands(const IncrementalInput* record, std::shared_ptr<const StrandSet> strands,
                        PortValue& output) {
    // Passing the input on fills in no outputChanges, so a run with a record gives up here
    // instead.
    if (record)
        return false;
    output = strandsValue(std::move(strands));
    return true;
}

// Braid paths picked among the strands, about `spacing` apart: one guide per picked strand.
std::shared_ptr<const GuideSet> pickedGuides(const StrandSet& strands, const ScalpMesh* scalp,
                                             float spacing, int64_t seed) {
    auto guides = std::make_shared<GuideSet>();
    for (const uint64_t i : clumpCentersAt(strands, scalp, spacing, static_cast<uint64_t>(seed))) {
        const Vec3f* p = strands.strandPoints(i);
        // The guide keeps the id of the strand it was picked from; run later makes the braid
        // numbers of picked paths from such ids.
        Guide& guide = guides->addGuide(strands.ids.get()[i],
                                        std::vector<Vec3f>(p, p + strands.strandPointCount(i)));
        guide.root = strands.roots.get()[i];
    }
    return guides;
}

// Whether an incremental run can keep the previous output's braid channels: both there, one
// value per strand. Checked before the previous points are taken over.
bool hasBraidChannels(const StrandSet& previous) {
    for (const char* name : {"braidId", "braidFlat"}) {
        // run dereferences both channels without a test when it copies them for a rewrite, so a
        // missing one has to be caught here.
        const std::vector<float>* values = previous.strandChannel(name);
        if (!values || values->size() != previous.strandCount())
            return false;
    }
    return true;
}

// Gives an empty press when the option is off or there is no scalp surface. Otherwise the second
// value is a quarter of the braid's start width, with the profile held to at least 0.04: width
// 0.12 and profile 1 give 0.03, and a profile of 0 still gives 0.0012.
ScalpPress scalpPress(const BraidSettings& s, const ScalpMesh* scalp) {
    if (!s.alongScalp || !scalp || scalp->triangles().empty())
        return {};
    return {scalp, s.width * 0.25f * std::max(s.widthProfile.evaluate(0.0f), 0.04f)};
}

} // namespace

std::string BraidOp::typeName() const { return "Braid"; }

// The braids port may stay unconnected; run then picks the paths among the strands.
std::vector<Port> BraidOp::inputs() const {
    return {Port{"strands", PortType::Strands}, Port{"braids", PortType::Guides, true}};
}

bool BraidOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                  const IncrementalInput* record, PortValue& output, StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Braid");
    std::shared_ptr<const GuideSet> guides =
        inputs.size() > 1 ? sharedInput<GuideSet>(inputs[1]) : nullptr;
    const ScalpMesh* scalp = context.scalp();
    const bool picked = !guides;
    if (picked) {
        // Which strands are picked depends on the whole set, so one changed strand can alter the
        // paths of others, and redoing only the listed strands would not do.
        if (record)
            return false;
        const auto region = static_cast<float>(params().getNumber("region", 0.25));
        // The negated test also catches a NaN, so the picking below gets a positive spacing and at
        // least one strand.
        if (!(region > 0.0f) || input->strandCount() == 0)
            return passThroughStrands(record, input, output);
        guides = pickedGuides(*input, scalp, region, params().getInt("seed", 0));
    }
    // A connected guide set without guides braids nothing; it does not fall back to picking.
    if (guides->guides.empty())
        return passThroughStrands(record, input, output);
    const BraidSettings settings = readBraidSettings(params());
    std::vector<BraidPath> paths;
    // A guide that yields no path is dropped, so a braid's index counts the built paths, not the
    // guides: if the first of three guides fails, the second becomes braid 0.
    for (const Guide& guide : guides->guides)
        if (std::optional<BraidPath> path =
                buildBraidPath(guide, scalp, settings.weave.crossingsProfile))
            paths.push_back(std::move(*path));
    if (paths.empty())
        return passThroughStrands(record, input, output);

    // A changed guide can move the path under strands that did not change themselves, so a rewrite
    // needs the second input unchanged. The size is tested first, so that entry 1 exists when it
    // is asked about.
    const bool guidesKept =
        record && record->inputChanges.size() >= 2 && inputUnchanged(*record, 1);
    // Two more things rule out a rewrite. Feed works on the whole set at once, and an incoming
    // braidId has to be carried over to loose strands, which only the full-run branch below does.
    const RewriteStart start = beginIncrementalRewrite(
        record, *input, !settings.feed && guidesKept && !input->strandChannel("braidId"), output,
        outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    if (rewrite && !hasBraidChannels(*rewrite->previous))
        return false;

    BraidChannels channels;
    if (picked) {
        std::vector<uint64_t> ids;
        // The ids go in path order, one for each path, because assign looks a number up by the
        // braid's index.
        ids.reserve(paths.size());
        for (const BraidPath& path : paths)
            ids.push_back(path.id);
        channels.pathIds = stableStrandIds(ids);
    }
    // The largest number that will be added to the base id, which braidBaseId takes into account.
    // paths is not empty here, so the subtraction cannot wrap: three paths give 2.
    const double largestNumber =
        channels.pathIds.empty()
            ? static_cast<double>(paths.size() - 1)
            : *std::max_element(channels.pathIds.begin(), channels.pathIds.end());
    channels.baseId = braidBaseId(*input, largestNumber);

    // Private before the strand tasks, so that none of them copies the array under another.
    auto out = start.writableOutput(*input, PointWrites::some);
    if (rewrite) {
        // Strands that are not listed keep the marks of the previous output; the tasks write
        // through these pointers for the listed ones.
        channels.braidId = out->copyStrandChannelFrom("braidId", *rewrite->previous)->data();
        channels.braidFlat = out->copyStrandChannelFrom("braidFlat", *rewrite->previous)->data();
    } else {
        // What a strand outside any braid holds when the input brings no channels: -1 for no
        // braid, and 0 for not flat.
        std::vector<float>& ids = out->addStrandChannel("braidId", -1.0f);
        std::vector<float>& flat = out->addStrandChannel("braidFlat", 0.0f);
        // Strands this node leaves loose keep the braid they came with.
        if (const std::vector<float>* incoming = input->strandChannel("braidId")) {
            ids = *incoming;
            // The incoming flat marks are used only with an incoming braidId and when there is one
            // value per strand; otherwise the zeros stay.
            if (const std::vector<float>* incomingFlat = input->strandChannel("braidFlat");
                incomingFlat && incomingFlat->size() == flat.size())
                flat = *incomingFlat;
        }
        // Taken after the assignments above, since copying into a vector may move its storage and
        // leave an earlier pointer dangling.
        channels.braidId = ids.data();
        channels.braidFlat = flat.data();
    }
    const ScalpPress press = scalpPress(settings, scalp);
    // Put together last, once the channel pointers and the press are set, since the strand
    // routines get all they share through it.
    const BraidPlacement placement{settings, paths, channels, press};

    // Feed and a rewrite do not meet here: feed makes the start decline, and the run has then
    // already ended.
    if (settings.feed) {
        braidFeed(*out, placement);
    } else if (rewrite) {
        // k counts entries of the list, not strands: with strands 4 and 9 listed, task 1 redoes
        // strand 9. The rewrite's changes are passed on once the tasks are done.
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        parallelFor(
            0, changed.size(),
            [&](std::size_t k) { braidRegionStrand(*out, *input, true, placement, changed[k]); },
            128);
        *outputChanges = *rewrite->changes;
    } else {
        // out began with the input's points, so a strand that a task leaves alone keeps the shape
        // it came with.
        parallelFor(
            0, out->strandCount(),
            [&](std::size_t i) { braidRegionStrand(*out, *input, false, placement, i); }, 256);
    }
    output = strandsValue(std::move(out));
    return true;
}

namespace {

// Default width profile: at the default width of 0.12 the braid ends 0.066 wide.
Ramp narrowingToTip() {
    Ramp ramp;
    ramp.keys = {{0.0f, 1.0f}, {1.0f, 0.55f}};
    return ramp;
}

} // namespace

// These names are the keys the values are looked up by, so renaming one means changing its reader
// too. run itself reads region and seed when it picks the paths; the settings come through
// readBraidSettings.
std::vector<ParamSpec> BraidOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // showWhen compares against text, so the switch being on is written as a string.
    const std::vector<std::string> feedOn = {"true"};
    return {
        withChoices(ParamSpec("style", std::string("three"), "three, fishtail, rope or cornrow"),
                    {"three", "fishtail", "rope", "cornrow"}),
        ParamSpec("sections", 0LL,
                  "Sections woven, 2-8 (0: the style's own: three for braids and cornrows, two "
                  "plies for rope; fishtail is always two)")
            .range(0.0, 8.0)
            .notAnimatable()
            .showWhen("style", {"three", "rope", "cornrow"}),
        ParamSpec("dutch", false, "Cross the lobes under instead of over (a raised braid)")
            .showWhen("style", {"three", "fishtail", "rope"}),
        ParamSpec("depth", 1.0,
                  "The braid's thickness out of the scalp against its width: below 1 flatter, "
                  "above rounder")
            .min(0.0)
            .softRange(0.0, 2.0)
            .inGroup("Weave"),
        withUnit(ParamSpec("phase", 0.0,
                           "Slides the weave along the braid, in repeats (0.5: half a crossing)")
                     .softRange(0.0, 1.0)
                     .inGroup("Weave"),
                 "turns"),
        ParamSpec("crossingsProfile", Ramp(1.0f),
                  "Crossings along the braid, start to end, times `crossings`")
            .inGroup("Weave"),
        withUnit(ParamSpec("sectionTwist", 0.0,
                           "Turns of each section's hair around its own center per weave repeat "
                           "(signed)")
                     .softRange(-2.0, 2.0)
                     .inGroup("Weave"),
                 "turns"),
        withUnit(
            ParamSpec("width", 0.12, "Braid width at its start, scene units").softRange(0.0, 0.5),
            "length"),
        ParamSpec("widthProfile", narrowingToTip(), "Width along the braid, start to end"),
        withUnit(
            ParamSpec("crossings", 2.5, "Weave repeats per unit of braid length (tighter: more)")
                .softRange(0.0, 10.0),
            "perLength"),
        withUnit(ParamSpec("lobeFill", 0.6, "How much of a lobe's space its strands fill, 0 to 1")
                     .range(0.0, 1.0)
                     .inGroup("Weave"),
                 "fraction"),
        withUnit(ParamSpec("region", 0.25,
                           "Strands rooted within this distance of a braid's root join it "
                           "(large: a ponytail's); without a braids input, the braids it picks "
                           "among the strands are about this far apart")
                     .softRange(0.0, 2.0),
                 "length"),
        ParamSpec("feed", false,
                  "Pick up strands all along the path, where they grow (cornrows, French braids)")
            .inGroup("Feed"),
        withUnit(ParamSpec("feedDistance", 0.25,
                           "With feed: strands rooted within this distance of the path join it "
                           "where they grow")
                     .softRange(0.0, 1.0)
                     .inGroup("Feed")
                     .showWhen("feed", feedOn),
                 "length"),
        withUnit(ParamSpec("feedUntil", 1.0,
                           "With feed: pick up strands along this share of the path only; past "
                           "it the braid hangs free (0: only the root region, a ponytail braid)")
                     .range(0.0, 1.0)
                     .inGroup("Feed")
                     .showWhen("feed", feedOn),
                 "fraction"),
        ParamSpec("endAtPath", true,
                  "With feed: strands end where the braid path ends (staggered over the tail) "
                  "instead of hanging on past it")
            .inGroup("Feed")
            .showWhen("feed", feedOn),
        ParamSpec("alongScalp", true,
                  "Strands drawn in from afar sweep over the scalp into the braid instead of "
                  "cutting through the head")
            .inGroup("Strands"),
        withUnit(ParamSpec("gather", 0.15,
                           "Share of the strand spent leaving the scalp into the "
                           "braid")
                     .range(0.0, 0.9)
                     .inGroup("Strands"),
                 "fraction"),
        withUnit(
            ParamSpec("tail", 0.12, "Share at the end where the lobes let go and the ends fan out")
                .range(0.0, 0.9)
                .inGroup("Strands"),
            "fraction"),
        withUnit(ParamSpec("strays", 0.03, "Share of the region's strands left loose")
                     .range(0.0, 1.0)
                     .inGroup("Strands"),
                 "fraction"),
        withUnit(ParamSpec("fuzz", 0.02, "Random wander within the lobes, scene units")
                     .softRange(0.0, 0.1)
                     .inGroup("Strands"),
                 "length"),
        ParamSpec("seed", 0LL, "Random seed").inGroup("Strands").notAnimatable().advanced(),
    };
}

// The scalp serves the picking, the path building and the press, so the result depends on it even
// though it is not an input port.
std::vector<std::string> BraidOp::graphInputsRead() const { return {"scalp"}; }

// run writes both channels whenever it braids; when the strands pass through, neither is added.
std::vector<ChannelUse> BraidOp::channelsWritten() const {
    return {ChannelUse{"braidId", {}, false}, ChannelUse{"braidFlat", {}, false}};
}

std::string BraidOp::role() const { return "look"; }

// The registered name is the same text that typeName returns, so the two have to change together.
void registerBraidOperator(OperatorRegistry& registry) {
    registry.add("Braid",
                 OperatorInfo{"look",
                              "Braids strands along paths: three-strand, fishtail, rope, "
                              "cornrows.",
                              "plait cornrow fishtail rope",
                              {}},
                 [] { return std::make_unique<BraidOp>(); });
}

} // namespace velloran
