/*
 * Checks what the Interpolate node declares and what it caches, without growing a strand. The
 * declaration tests set parameters on a stub node and compare the ports, parameter table, graph
 * inputs read, context hash and channels written with expected tables. The cache tests put
 * hand-made bindings into a node and read them back as copies, covering the single memo and the
 * short list of recent bindings. Bindings are told apart by pointer, so the tests see whether the
 * very same object was kept, shared or dropped.
 */
#include "operators/interpolate/InterpolateOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogValue.h"
#include "graph/paramSpecs.h"
#include "mesh/ScalpMesh.h"
#include "operatorFixtures.h"
#include "operators/interpolate/Binding.h"
#include "scalpFixtures.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

namespace velloran {
namespace {

// The node with its parameter defaults; its evaluation is not what these tests look at.
class InterfaceOnly final : public InterpolateOp {
public:
    // Filling in the declared defaults first lets a test set just the parameters it is about; the
    // conditions tested below depend on the others having their default values.
    InterfaceOnly() { applyParamSpecs(*this); }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// Another node type, to adopt from.
class OtherType final : public Operator {
public:
    // Deriving straight from Operator makes this a node that is not an InterpolateOp, which is
    // what adoptState has to tell apart.
    std::string typeName() const override { return "Other"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override { return {}; }
};

// Nothing but the key is filled in, which is enough for the cache tests. Two calls with the same
// key still give two distinct objects.
std::shared_ptr<const Binding> bindingWithKey(uint64_t key) {
    auto binding = std::make_shared<Binding>();
    binding->key = key;
    return binding;
}

// The memo's bindingKey and lastInput keep their defaults; a test that needs lastInput sets it
// afterward.
InterpolateOp::Memo memoWith(std::shared_ptr<const Binding> binding, uint64_t scalpKey) {
    InterpolateOp::Memo memo;
    memo.binding = std::move(binding);
    memo.scalpKey = scalpKey;
    return memo;
}

TEST(InterpolateOp, DeclaresItsPortsRoleAndChannelFlow) {
    InterfaceOnly op;
    EXPECT_EQ(op.typeName(), "Interpolate");
    EXPECT_EQ(op.role(), "grow");
    const std::vector<Port> ports = op.inputs();
    ASSERT_EQ(ports.size(), 3u);
    const std::vector<std::tuple<std::string, PortType, bool>> expected = {
        {"strands", PortType::Strands, false},
        {"guides", PortType::Guides, true},
        {"scalp", PortType::Mesh, true}};
    // The size was asserted above, so indexing the three expected rows stays in range. The order
    // matters too, since graphs connect to these ports by index.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        EXPECT_EQ(ports[i].name, std::get<0>(expected[i]));
        EXPECT_EQ(ports[i].type, std::get<1>(expected[i])) << ports[i].name;
        EXPECT_EQ(ports[i].optional, std::get<2>(expected[i])) << ports[i].name;
    }
    EXPECT_TRUE(op.inputRequired(0));
    // Guides is declared optional and yet counts as required with the default parameters, while
    // the scalp is optional in both answers. The port's flag and inputRequired are therefore
    // separate facts, and one cannot stand in for the other.
    EXPECT_TRUE(op.inputRequired(1));
    EXPECT_FALSE(op.inputRequired(2));
    EXPECT_EQ(op.output().name, "out");
    EXPECT_EQ(op.latestVersion(), 1);
}

TEST(InterpolateOp, DeclaresItsParameterTable) {
    // All the whole values from 2 up to the hard maximum of 16, leaving out 1, where a strand
    // takes one guide alone and there is nothing to weight. If the maximum of neighbors changes,
    // this list has to follow, or power would be hidden at the new values.
    const std::vector<std::string> severalNeighbors = {"2",  "3",  "4",  "5",  "6",  "7",  "8", "9",
                                                       "10", "11", "12", "13", "14", "15", "16"};
    // Shared by the parameters that act with take set to shape: preserveLength, keepClearance and
    // fillTubes.
    const ParamRule shape{"take", {"shape"}};
    // Full influence at the guide, falling to none at limitDistance.
    Ramp falloff;
    falloff.keys = {{0.0f, 1.0f}, {1.0f, 0.0f}};
    // Fields a row leaves out take the defaults of the spec type, so an omission is part of the
    // expectation: reach has a soft maximum of 4 but no hard one, while neighbors has both. The
    // rows follow the order in which the node declares its parameters.
    optest::expectParamSpecs(
        InterfaceOnly{},
        {{.name = "neighbors",
          .defaultValue = 3LL,
          .description = "How far each guide reaches: to its neighbors-th nearest guide (times "
                         "reach). 1: every strand takes its nearest guide alone, with hard edges",
          .hardMin = 1.0,
          .hardMax = 16.0,
          .softMin = 1.0,
          .softMax = 8.0},
         {.name = "reach",
          .defaultValue = 1.5,
          .description = "Each guide's reach, as a multiple of the distance to its neighbors-th "
                         "nearest guide; more blends more guides into each strand",
          .hardMin = 1.0,
          .softMin = 1.0,
          .softMax = 4.0},
         {.name = "power",
          .defaultValue = 2.0,
          .description = "Falloff power of the guide weights over distance (2 neighbors or more)",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 4.0,
          .advanced = true,
          .showRule = {"neighbors", severalNeighbors}},
         {.name = "smoothGuides",
          .defaultValue = true,
          .description = "Follow each guide as the smooth curve the viewport draws through its "
                         "points (a centripetal Catmull-Rom spline), not straight lines between "
                         "them, so a bend drawn with few points stays round in the hair",
          .advanced = true},
         {.name = "preserveLength",
          .defaultValue = true,
          .description = "Scale each blended strand to its guides' blended length (blending "
                         "guides that point different ways would shorten it; take shape)",
          .advanced = true,
          .showRule = shape},
         {.name = "keepClearance",
          .defaultValue = true,
          .description = "Keep strands out of the skin: where the skin under a strand bulges "
                         "more than under its guides (an ear, a cheek, the neck), the part that "
                         "would sink in is lifted just onto the skin, its length kept, and past "
                         "the bulge the strand eases back to its groomed path, so hair drapes "
                         "over an ear instead of standing off it (take shape; needs the scalp "
                         "input)",
          .showRule = shape},
         {.name = "respectParts",
          .defaultValue = true,
          .description = "Never blend guides from the other side of a part"},
         {.name = "followSurface",
          .defaultValue = true,
          .description = "Measure how far guides reach along the scalp (the scalp input), not in "
                         "a straight line, so they do not reach across an ear, a fold or a thin "
                         "shell (the same on a smooth scalp)"},
         {.name = "limitDistance",
          .defaultValue = 0.0,
          .description = "How far guides reach: strands farther from every guide root keep their "
                         "incoming shape (e.g. from Flow); 0: every strand follows the guides "
                         "(and falloff and influenceChannel do nothing)",
          .unit = "length",
          .hardMin = 0.0,
          .softMin = 0.0,
          .softMax = 10.0,
          .group = "Limit"},
         {.name = "falloff",
          .defaultValue = falloff,
          .description = "With limitDistance above 0: the guides' influence over it, at the "
                         "guide to limitDistance away",
          .group = "Limit"},
         {.name = "take",
          .defaultValue = std::string("shape"),
          .description = "shape: the guides' shape and length; length: each strand keeps its own "
                         "shape and takes the guides' length",
          .advanced = true,
          .choices = {"shape", "length"}},
         {.name = "influenceChannel",
          .defaultValue = std::string("guideInfluence"),
          .description = "With limitDistance above 0: per-strand channel receiving the guides' "
                         "influence, 0-1 (empty: none)",
          .advanced = true,
          .channel = ParamChannel::writes,
          .group = "Limit"},
         {.name = "regionMap",
          .defaultValue = std::string(),
          .description =
              "Regions painted on the scalp in colors (empty: none): a strand blends only the "
              "guides rooted in its own region, with a hard edge between regions, like a part. "
              "Each color guides are rooted on is a region (soft paint between two joins the "
              "nearer); a strand in a color no guide is rooted on blends the nearest guides of "
              "any region. A map painted in Maps > Paint by name, a color set of that name on "
              "the scalp, or an image file at the scalp's UVs",
          .group = "Regions"},
         {.name = "regionChannel",
          .defaultValue = std::string("region"),
          .description = "With a regionMap: per-strand channel receiving each strand's region "
                         "number (-1: none), which Clump, BlendNeighbors and Tangle keep within "
                         "(empty: none)",
          .advanced = true,
          .channel = ParamChannel::writes,
          .group = "Regions"},
         {.name = "fillTubes",
          .defaultValue = false,
          .description =
              "Fill the guides' tubes (tube guides: a hierarchy's guides with their sections and "
              "shape): a strand rooted inside a guide's tube takes its place in the tube's "
              "section there and keeps it to the tip, so it stays inside the tube as it "
              "flattens, twists and tapers, and is as long as the guide, instead of blending the "
              "nearest guides. Where tubes overlap, the one it lies most centrally in; strands "
              "rooted in no tube blend as ever. Writes tubeId, tubeU and tubeV, which Clump's "
              "followTubes clumps inside each tube by (take shape)",
          .group = "Tubes",
          .showRule = shape},
         {.name = "tubeBlend",
          .defaultValue = 0.25,
          .description = "With fillTubes: the tubes' soft edge, as a share of each tube's "
                         "half-width at its root. Strands rooted outside a tube but within this "
                         "of its outline lean from the guides' blend toward riding the tube, all "
                         "the way at the outline and not at all at the edge, so no seam shows "
                         "round a tube; 0: a hard edge",
          .unit = "fraction",
          .hardMin = 0.0,
          .hardMax = 1.0,
          .group = "Tubes",
          .showRule = {"fillTubes", {"true"}}}});
}

TEST(InterpolateOp, ReadsPartsOnlyWithRespectPartsAndScalpAndMapsOnlyWithARegionMap) {
    struct Case {
        bool respectParts;
        std::string regionMap;
        std::vector<std::string> read;
    };
    // The two settings add their inputs independently: respectParts brings in parts, and a named
    // regionMap brings in scalp and maps. Both lists are vectors, so the order is compared as
    // well, with parts first.
    const std::vector<Case> cases = {{true, "", {"parts"}},
                                     {false, "", {}},
                                     {true, "zones", {"parts", "scalp", "maps"}},
                                     {false, "zones", {"scalp", "maps"}}};
    for (const Case& c : cases) {
        InterfaceOnly op;
        op.params().set("respectParts", c.respectParts);
        op.params().set("regionMap", c.regionMap);
        EXPECT_EQ(op.graphInputsRead(), c.read) << c.respectParts << " '" << c.regionMap << "'";
    }
}

// A context whose "scalp" input is the mesh and whose "maps" catalogue holds the entries.
struct MapContext {
    // The context points at the inputs member of the same object, so a MapContext has to stay
    // where it was built: a copy's context would still point at the first object's inputs.
    GraphInputs inputs;
    EvalContext context;

    MapContext(std::shared_ptr<const ScalpMesh> scalp,
               std::map<std::string, MapCatalogEntry> entries) {
        // A null scalp leaves the input unset instead of setting it to null, while the maps input
        // is set in either case, even with no entries.
        if (scalp)
            inputs.set("scalp", PortValue(std::move(scalp)), 1);
        auto catalogue = std::make_shared<MapCatalogValue>();
        catalogue->entries = std::move(entries);
        inputs.set("maps", PortValue(std::shared_ptr<const MapCatalogValue>(catalogue)), 2);
        context.inputs = &inputs;
    }
};

// A new node for each call means that the hash can depend on nothing but the map's name and the
// context, not on an earlier call.
uint64_t contextHashFor(const std::string& regionMap, const EvalContext& context) {
    InterfaceOnly op;
    op.params().set("regionMap", regionMap);
    return op.contextHash(context);
}

TEST(InterpolateOp, KeysItsContextByTheRegionMapsContent) {
    // The seed passed to hashString stands for the map's content, and the name is hashed on top of
    // it. With no map named there is nothing to key, and the result is a plain 0.
    EXPECT_EQ(contextHashFor("", EvalContext{}), 0u) << "no region map";
    EXPECT_EQ(contextHashFor("zones", EvalContext{}), hashString(0, "zones"))
        << "without a scalp the colour-set seed is 0";

    auto painted = std::make_shared<ScalpMesh>(*optest::quadGrid(2, 2));
    // A color set holds one color per triangle corner, not per vertex, hence three for each
    // triangle.
    const std::size_t corners = 3 * painted->triangles().size();
    painted->setColorSet("zones", std::vector<ScalpMesh::Color>(corners, {1.0f, 0.0f, 0.0f, 1.0f}));
    // Copying the painted mesh and replacing the color set leaves the paint as the one difference,
    // so a changed hash can come from nothing else.
    auto repainted = std::make_shared<ScalpMesh>(*painted);
    repainted->setColorSet("zones",
                           std::vector<ScalpMesh::Color>(corners, {0.0f, 0.0f, 1.0f, 1.0f}));
    const MapContext before(painted, {{"zones", MapCatalogEntry{}}});
    const MapContext after(repainted, {{"zones", MapCatalogEntry{}}});
    // The same scalp with an empty catalogue: the color set is found on the mesh by its name, so
    // the missing entry must not change the key.
    const MapContext unlisted(painted, {});
    EXPECT_EQ(contextHashFor("zones", before.context),
              hashString(painted->colorSetHash("zones"), "zones"));
    EXPECT_NE(contextHashFor("zones", before.context), contextHashFor("zones", after.context))
        << "a repainted colour set";
    EXPECT_EQ(contextHashFor("zones", unlisted.context), contextHashFor("zones", before.context))
        << "a colour set without a catalogue entry is keyed the same";

    // The painted scalp still has a color set named zones, yet the expected seeds below are 1 and
    // 0 and not that set's hash: an entry of kind texture takes precedence over paint of the same
    // name.
    MapCatalogEntry unpainted;
    unpainted.kind = "texture";
    MapCatalogEntry missingImage = unpainted;
    missingImage.texture = "/nonexistent/velloran/zones.png";
    const MapContext noFile(painted, {{"zones", unpainted}});
    const MapContext noImage(painted, {{"zones", missingImage}});
    EXPECT_EQ(contextHashFor("zones", noFile.context), hashString(1, "zones"))
        << "a texture map without an image file yet";
    // This is the same key as having no scalp at all, but it differs from the seed of 1 for a
    // texture that has no file yet, so naming a file changes the key even when the image cannot be
    // read.
    EXPECT_EQ(contextHashFor("zones", noImage.context), hashString(0, "zones"))
        << "an image that cannot be read";
}

TEST(InterpolateOp, ListsTheChannelsItWritesUnderTheirConditions) {
    struct Case {
        const char* what;
        double limitDistance;
        std::string influenceChannel;
        std::string regionMap;
        std::string regionChannel;
        bool fillTubes;
        std::string take;
        // Pairs of a channel's name and the parameter that names it. The tube channels have fixed
        // names, so their second part is empty.
        std::vector<std::pair<std::string, std::string>> written;
    };
    const std::vector<std::pair<std::string, std::string>> tubes = {
        {"tubeId", ""}, {"tubeU", ""}, {"tubeV", ""}};
    // Each group of channels has two conditions, and the rows break them one at a time. Influence
    // needs limitDistance above 0 and a channel name, region needs a map and a channel name, and
    // the tube channels need fillTubes and take set to shape. The last row meets all of them and
    // fixes the order: influence, region, then tubes.
    const std::vector<Case> cases = {
        {"defaults", 0.0, "guideInfluence", "", "region", false, "shape", {}},
        {"influence with a limit",
         2.0,
         "guideInfluence",
         "",
         "region",
         false,
         "shape",
         {{"guideInfluence", "influenceChannel"}}},
        {"no influence channel", 2.0, "", "", "region", false, "shape", {}},
        {"region with a map",
         0.0,
         "w",
         "zones",
         "zone",
         false,
         "shape",
         {{"zone", "regionChannel"}}},
        {"no region channel", 0.0, "w", "zones", "", false, "shape", {}},
        {"tubes", 0.0, "w", "", "region", true, "shape", tubes},
        {"tubes with take length", 0.0, "w", "", "region", true, "length", {}},
        {"all",
         1.0,
         "w",
         "zones",
         "zone",
         true,
         "shape",
         {{"w", "influenceChannel"},
          {"zone", "regionChannel"},
          {"tubeId", ""},
          {"tubeU", ""},
          {"tubeV", ""}}},
    };
    for (const Case& c : cases) {
        InterfaceOnly op;
        op.params().set("limitDistance", c.limitDistance);
        op.params().set("influenceChannel", c.influenceChannel);
        op.params().set("regionMap", c.regionMap);
        op.params().set("regionChannel", c.regionChannel);
        op.params().set("fillTubes", c.fillTubes);
        op.params().set("take", c.take);
        std::vector<std::pair<std::string, std::string>> written;
        for (const ChannelUse& use : op.channelsWritten()) {
            written.emplace_back(use.channel, use.param);
            // None of these channels is reported as extending one that is already there.
            EXPECT_FALSE(use.extends) << c.what;
        }
        EXPECT_EQ(written, c.written) << c.what;
    }
}

TEST(InterpolateOp, AdoptsTheCachesOfAnotherInterpolateOnlyWhereItHasNoneYet) {
    const auto old = bindingWithKey(7);
    // The numbers differ by role, so a mix-up would show: 7 is the binding's own key, 11 the
    // memo's scalp key and 70 the key of the entry in the recent list.
    InterfaceOnly previous;
    previous.storeBindingCache(memoWith(old, 11));
    previous.keepBinding(70, old);

    OtherType other;
    InterfaceOnly fresh;
    fresh.adoptState(other);
    EXPECT_EQ(fresh.memoCopy().binding, nullptr) << "another type changes nothing";
    EXPECT_TRUE(fresh.recentBindingsCopy().empty());

    // Adopting from itself must neither clear the memo nor enter the binding a second time, so the
    // list still has one entry.
    previous.adoptState(previous);
    EXPECT_EQ(previous.memoCopy().binding, old) << "itself changes nothing";
    EXPECT_EQ(previous.recentBindingsCopy().size(), 1u);

    // The memo and the recent list are both taken over here, because this node had neither. The
    // binding is shared by pointer and not copied, and the previous node goes on holding it.
    fresh.adoptState(previous);
    EXPECT_EQ(fresh.memoCopy().binding, old);
    EXPECT_EQ(fresh.memoCopy().scalpKey, 11u);
    ASSERT_EQ(fresh.recentBindingsCopy().size(), 1u);
    EXPECT_EQ(fresh.recentBindingsCopy()[0].key, 70u);
    EXPECT_EQ(previous.memoCopy().binding, old) << "the previous node keeps its own";

    // With both caches already filled, adoption changes neither: the keys stay 22 and 80 and do
    // not become 11 and 70.
    const auto own = bindingWithKey(8);
    InterfaceOnly filled;
    filled.storeBindingCache(memoWith(own, 22));
    filled.keepBinding(80, own);
    filled.adoptState(previous);
    EXPECT_EQ(filled.memoCopy().binding, own);
    EXPECT_EQ(filled.memoCopy().scalpKey, 22u);
    ASSERT_EQ(filled.recentBindingsCopy().size(), 1u);
    EXPECT_EQ(filled.recentBindingsCopy()[0].key, 80u);
}

TEST(InterpolateOp, KeepsTwoBindingsNewestFirstAndHandsASameKeyBindingBackAsPrevious) {
    InterfaceOnly op;
    // Two keys are in play: the one an entry is filed under (100, 200, 300) and the binding's own
    // key. Here a and b share the own key 1 and c has 2, so a lookup can miss on the first and
    // still match on the second.
    const auto a = bindingWithKey(1);
    const auto b = bindingWithKey(1);
    const auto c = bindingWithKey(2);
    op.keepBinding(100, a);
    op.keepBinding(200, b);
    std::shared_ptr<const Binding> previous;
    EXPECT_EQ(op.findBinding(100, 1, previous), a);
    EXPECT_EQ(previous, nullptr) << "a hit hands back no previous binding";
    EXPECT_EQ(op.findBinding(200, 1, previous), b) << "alternating layouts keep hitting";
    // A miss with a consolation: nothing is filed under 300, but a and b both have the own key 1,
    // and b, kept later, comes back through the out parameter.
    EXPECT_EQ(op.findBinding(300, 1, previous), nullptr);
    EXPECT_EQ(previous, b) << "the newest binding made with the same key";
    // The out parameter still holds b from the call before, and no binding has the own key 9, so
    // this shows that a lookup overwrites it with null and does not leave a stale binding behind.
    EXPECT_EQ(op.findBinding(300, 9, previous), nullptr);
    EXPECT_EQ(previous, nullptr);

    // The list holds two entries, so a third pushes out the one kept first, filed under 100.
    op.keepBinding(300, c);
    const std::vector<BindingEntry> kept = op.recentBindingsCopy();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[0].key, 300u);
    EXPECT_EQ(kept[1].key, 200u);
    EXPECT_EQ(op.findBinding(100, 2, previous), nullptr) << "the oldest was evicted";
    // The lookup for 100 asked for the own key 2, which c has, so c is handed back even though the
    // entry itself is gone.
    EXPECT_EQ(previous, c);
}

TEST(InterpolateOp, AMemoWhoseStrandsDiedMatchesNothingAndClearingEmptiesIt) {
    InterfaceOnly op;
    InterpolateOp::Memo memo = memoWith(bindingWithKey(3), 5);
    {
        // This block holds the one lasting strong reference to the strands. The memo refers to
        // them weakly, so they die at the closing brace although the memo lives on.
        auto input = std::make_shared<const StrandSet>();
        memo.lastInput = input;
        op.storeBindingCache(memo);
        EXPECT_EQ(op.memoCopy().lastInput.lock(), input);
    }
    // A new strand set may be given the address of the dead one, and a plain pointer could then
    // match it by accident. A weak reference to a dead object locks to null, whatever is allocated
    // later.
    const auto sameSize = std::make_shared<const StrandSet>();
    EXPECT_NE(op.memoCopy().lastInput.lock(), sameSize);
    EXPECT_EQ(op.memoCopy().lastInput.lock(), nullptr);

    // Clearing resets the keys along with the binding: the scalp key goes from 5 back to 0, so no
    // key is left describing a binding that is gone.
    op.clearBindingCache();
    const InterpolateOp::Memo cleared = op.memoCopy();
    EXPECT_EQ(cleared.binding, nullptr);
    EXPECT_EQ(cleared.scalpKey, 0u);
    EXPECT_EQ(cleared.bindingKey, 0u);
}

} // namespace
} // namespace velloran
