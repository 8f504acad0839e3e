/*
 * Checks the node registered as "Cards", from its registration and parameter table to the card
 * meshes it attaches to a strand set. The evaluating tests build strands with tufts() and take a
 * node from makeOperator(); a flag in the context decides whether cards are built. Results are
 * judged by pointer as well as by content: the same pointer back means the input was handed on
 * untouched, a new one means a copy that carries one more CardMesh. The last tests leave
 * evaluation aside and turn the node's parameters straight into a CardsSettings record, which is
 * compared field by field.
 */
#include "operators/CardsOp.h"

#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/paramSpecs.h"
#include "operatorFixtures.h"
#include "strands/CardMesh.h"
#include "strands/hash.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace velloran {
namespace {

using optest::makeOperator;

// Two tufts of 12 strands standing on y = 0, with "clumpId" 0 and 1, unless `withClumps` is
// off; `feathers` adds one vaned feather (a shaft and four barbs) with "featherId".
std::shared_ptr<const StrandSet> tufts(bool withClumps = true, bool feathers = false) {
    // The order of adding is fixed and relied on below: strands 0 to 11 are the first tuft, 12 to
    // 23 the second, 24 the shaft and 25 to 28 the barbs. Tests count on 24 hair strands and 5
    // feather strands.
    auto set = std::make_shared<StrandSet>();
    std::vector<float> clump;
    std::vector<float> feather;
    // Adds one straight strand and notes its clump and feather in the same step, so that entry i
    // of both vectors belongs to strand i. The values become channels only once all strands are
    // in.
    const auto add = [&](const Vec3f& from, const Vec3f& to, float c, float f) {
        std::vector<Vec3f> points;
        // Dividing by 7, not 8, puts the last of the eight points exactly on `to`: j = 0 gives
        // `from`, j = 7 the far end.
        for (int j = 0; j < 8; ++j)
            points.push_back(from + (to - from) * (static_cast<float>(j) / 7.0f));
        // The count before the add serves as the id, so ids run 0, 1, 2 in strand order. Each
        // point gets 0.004, the same number that the mesh's spacing is expected to have further
        // down.
        set->addStrand(set->strandCount(), points, std::vector<float>(8, 0.004f), {});
        clump.push_back(c);
        feather.push_back(f);
    };
    for (int t = 0; t < 2; ++t)
        for (int i = 0; i < 12; ++i) {
            // Steps of a twelfth of a turn: i = 0 stands at x = t + 0.02, i = 3 a quarter turn on
            // at z = 0.02. Each tuft is thus a ring of radius 0.02, and the two rings stand a
            // whole unit apart.
            const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
            const Vec3f root{static_cast<float>(t) + 0.02f * std::cos(a), 0.0f,
                             0.02f * std::sin(a)};
            add(root, root + Vec3f{0.0f, 1.0f, 0.0f}, static_cast<float>(t), -1.0f);
        }
    // The feather stands at x = 3, away from the tufts. Its barbs leave the shaft sideways at
    // heights 0.2, 0.4, 0.6 and 0.8, and all five strands carry clump -1 and feather 0, the
    // reverse of the tufts' -1 for feather.
    if (feathers) {
        add({3.0f, 0.0f, 0.0f}, {3.0f, 1.0f, 0.0f}, -1.0f, 0.0f);
        for (int i = 1; i <= 4; ++i) {
            const Vec3f at{3.0f, 0.2f * static_cast<float>(i), 0.0f};
            add(at, at + Vec3f{0.2f, 0.0f, 0.0f}, -1.0f, 0.0f);
        }
        // Assigning replaces the channel's whole vector, so it has to wait until every strand is
        // added: by now `feather` holds 29 values, one per strand.
        set->addStrandChannel("featherId", -1.0f) = feather;
        std::vector<float>& shaft = set->addStrandChannel("isShaft", 0.0f);
        // Strand 24 is the shaft, as 2 x 12 tuft strands come before it. Changing the size of the
        // tufts means changing this index too.
        shaft[24] = 1.0f;
    }
    // When clumps are off the channel is left out altogether instead of being filled with -1,
    // because the warning test needs strands that lack the channel itself.
    if (withClumps)
        set->addStrandChannel("clumpId", -1.0f) = clump;
    return set;
}

// requestFlag is how the context asks for cards; with it off, the node is expected to hand its
// input on.
EvalContext wantingCards(bool want = true) {
    EvalContext context;
    context.requestFlag = want;
    return context;
}

// Evaluates the node once in a context of its own and unwraps the strands from the result. Only
// this function's copy of the pointer is moved from, so the caller can still compare its own
// `input` with what comes back.
std::shared_ptr<const StrandSet> run(Operator& op, std::shared_ptr<const StrandSet> input,
                                     bool wantCards = true) {
    EvalContext context = wantingCards(wantCards);
    return sharedInput<StrandSet>(op.evaluate(context, {PortValue{std::move(input)}}));
}

TEST(CardsOp, RegistersAsAGamesNodeOfOneStrandsInputWithoutAffect) {
    const OperatorInfo* info = OperatorRegistry::instance().find("Cards");
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->category, "games");
    EXPECT_EQ(info->description, "Hair cards for game engines, with baked maps and LODs.");
    EXPECT_EQ(info->keywords, "game unreal unity cards lod");
    EXPECT_EQ(info->label, "");
    EXPECT_FALSE(info->hidden);
    const auto op = makeOperator("Cards");
    EXPECT_EQ(op->typeName(), "Cards");
    EXPECT_EQ(op->role(), "look");
    ASSERT_EQ(op->inputs().size(), 1u);
    EXPECT_EQ(op->inputs()[0].name, "strands");
    EXPECT_EQ(op->inputs()[0].type, PortType::Strands);
    EXPECT_FALSE(op->inputs()[0].optional);
    EXPECT_EQ(op->output().name, "out");
    EXPECT_EQ(op->output().type, PortType::Strands);
    // The scalp is no port of the node, which has the one strands input; it is declared separately
    // as something read from the graph.
    EXPECT_EQ(op->graphInputsRead(), std::vector<std::string>{"scalp"});
    EXPECT_TRUE(op->channelsWritten().empty());
    EXPECT_EQ(op->latestVersion(), 1);
    EXPECT_FALSE(op->takesAffect());
    // 29 is exactly the number of rows in the table of the next test, so a parameter shared by all
    // nodes, such as "affect", would push the count to 30.
    EXPECT_EQ(paramSpecs(*op).size(), 29u) << "no common parameter";
    EXPECT_FALSE(op->params().has("affect"));
}

// One row of the parameter table; rule 'A': shown while featherMode cards hair, 'B': while it
// cards feathers, 'C': with segmentsByLength, 0: always.
struct Row {
    std::string name;
    ParamValue defaultValue;
    // An empty limit means that none is declared, which differs from a limit of 0. Hard and soft
    // limits are compared separately, and a row may have either without the other.
    std::optional<double> hardMin;
    std::optional<double> hardMax;
    std::optional<double> softMin;
    std::optional<double> softMax;
    std::string unit;
    std::string group;
    char rule;
    // The opposite of the spec's `animatable`: true marks a parameter that can't be animated.
    bool fixed;
    std::string description;
    // Defaults to an empty list, so that only the two rows with a fixed set of texts have to spell
    // it out.
    std::vector<std::string> choices = {};
};

// Rows are matched to specs by position, not by name, so the order here is part of what is
// checked: a parameter moved in the node fails until its row moves too. The literal's type matters
// as well, since 1LL and 1.0 are defaults of different kinds.
TEST(CardsOp, DeclaresItsParameterTable) {
    using std::nullopt;
    const std::string none;
    const Row rows[] = {
        {"clumpChannel", std::string("clumpId"), nullopt, nullopt, nullopt, nullopt, none, none,
         'A', false,
         "Group strands by this channel (Clump writes clumpId); without it, strands group by root "
         "into as many groups as maxCards allows (0: 60)"},
        {"cardsPerClump", 1LL, 1.0, 64.0, 1.0, 8.0, none, none, 'A', true,
         "Cards per clump: its strands split into this many groups lying together, each a card "
         "along its own mean curve (1: one card per clump; a hero groom wants 4 to 8)"},
        {"layers", 1LL, 1.0, 3.0, nullopt, nullopt, none, none, 'A', true,
         "Depth layers per clump (1 to 3): inner and outer shells of cards, each showing its own "
         "strands, alternately turned; cards per clump in all: cardsPerClump x layers"},
        {"segments", 8LL, 1.0, 256.0, 1.0, 32.0, none, "Shape", 'A', true, "Quads along each card"},
        {"widthSegments", 1LL, 1.0, 16.0, nullopt, nullopt, none, "Shape", 'A', true,
         "Quads across each card (2 or more for curvature)"},
        {"widthScale", 1.0, nullopt, nullopt, 0.0, 3.0, none, "Shape", 'A', false,
         "Card width, times its strands' spread"},
        {"widthProfile", Ramp(1.0f), nullopt, nullopt, nullopt, nullopt, none, "Shape", 'A', false,
         "Width along the card, root to tip (taper)"},
        {"margin", 0.1, 0.0, 0.45, nullopt, nullopt, "fraction", "Shape", 0, false,
         "Share of the width kept clear of strands each side, so the bake never touches the "
         "texture's edges"},
        {"fitTwist", 1.0, 0.0, 1.0, nullopt, nullopt, "fraction", "Shape", 'A', false,
         "How much each station turns to the way its strands lie across (their principal "
         "direction): 1 follows them, 0 faces out of the scalp"},
        {"twist", 0.0, nullopt, nullopt, -180.0, 180.0, "angle", "Shape", 'A', false,
         "Degrees the card turns around its length, root to tip (on top of the fit)"},
        {"curvature", 0.0, 0.0, 1.0, nullopt, nullopt, none, "Shape", 'A', false,
         "0 flat, 1 a half-tube bowed out of the scalp"},
        {"ruffle", 0.3, 0.0, 1.0, nullopt, nullopt, "fraction", "Shape", 'A', false,
         "Alternate cards of a clump push in and out along their normal (a share of their width) "
         "and turn a little the other way, so layered cards never share a plane"},
        {"minStrands", 3LL, 1.0, nullopt, 1.0, 20.0, none, none, 'A', true,
         "Groups with fewer strands make no card (their strands are flyaways)"},
        {"flyawayCards", 0LL, 0.0, 100000.0, 0.0, 200.0, none, none, 'A', true,
         "Thin cards for strands no card holds (small clumps, strands without one), the farthest "
         "from any card first; the rest join the nearest card within reach"},
        {"minWidth", 0.002, nullopt, nullopt, 0.0, 0.05, "width", "Shape", 0, true,
         "Narrowest card"},
        {"maxCards", 0LL, 0.0, 100000.0, 0.0, 5000.0, none, none, 0, true,
         "At most this many cards (sub-cards, crossed and flyaway cards count): clumps give up "
         "sub-cards, then neighbouring clumps share wider cards (0: no limit). Lower LODs use "
         "fewer. The one budget: without clumps, the strands group into as many as it allows"},
        {"variations", 16LL, 0.0, 4096.0, 0.0, 64.0, none, "Texture", 0, true,
         "Textures the cards share: alike cards (length, width, how their strands lie, color) use "
         "one, for sharper textures in the same atlas (0: every card its own)"},
        {"mirror", true, nullopt, nullopt, nullopt, nullopt, none, "Texture", 0, false,
         "Cards sharing a texture alternate mirrored, so the repeat doesn't show"},
        {"crossStyle",
         std::string("auto"),
         nullopt,
         nullopt,
         nullopt,
         nullopt,
         none,
         none,
         'A',
         false,
         "Cards per clump: single (one ribbon), cross (crossCount crossed around its axis) or "
         "auto (a cross for round tufts standing off the scalp, one ribbon elsewhere)",
         {"auto", "single", "cross"}},
        {"crossCount", 2LL, 2.0, 6.0, nullopt, nullopt, none, none, 0, true,
         "Cards in a cross (crossStyle, a braid's cards, a down feather's): 2 an X, 3 a star, up "
         "to 6"},
        {"braids", true, nullopt, nullopt, nullopt, nullopt, none, none, 'A', true,
         "Braided strands (a Braid node's braidId channel) make one card set per braid: cards "
         "crossed along the braid, a cornrow one card lying on the scalp; off, they are carded by "
         "their clumps"},
        {"segmentsByLength", false, nullopt, nullopt, nullopt, nullopt, none, "Shape", 'A', true,
         "Segments in proportion to each card's length: `segments` for the longest, fewer for "
         "short ones (the UVs don't change)"},
        {"minSegments", 2LL, 1.0, 256.0, 1.0, 16.0, none, "Shape", 'C', true,
         "With segmentsByLength: the fewest segments a card gets"},
        {"volumeNormals", true, nullopt, nullopt, nullopt, nullopt, none, "Shape", 'A', false,
         "Shade cards like the hair volume (normals out from the scalp) rather than as flat "
         "planes"},
        {"featherMode",
         std::string("auto"),
         nullopt,
         nullopt,
         nullopt,
         nullopt,
         none,
         "Feathers",
         0,
         false,
         "Feathers (a Propagate node's barbs): auto cards each feather as one strip along its "
         "shaft spanning both vanes (down feathers crossed cards) and the rest as hair; "
         "perFeather cards only the feathers; perVane cards everything as hair (a card per vane "
         "or split); off cards only the hair",
         {"auto", "perFeather", "perVane", "off"}},
        {"featherSegments", 6LL, 1.0, 256.0, 1.0, 16.0, none, "Feathers", 'B', true,
         "Quads along each feather's card (it bends with the shaft)"},
        {"featherMinLength", 0.0, 0.0, 1.0, nullopt, nullopt, "fraction", "Feathers", 'B', true,
         "Feathers shorter than this share of the longest make no card (drop small down feathers "
         "at low LODs)"},
        {"featherSpine", true, nullopt, nullopt, nullopt, nullopt, none, "Feathers", 'B', true,
         "A vertex column down each feather card's shaft, each half folding to follow its vane "
         "(lift, droop, cupping): two quads per segment. Off: a flat strip"},
        {"atlasSize", 2048LL, 16.0, 16384.0, 256.0, 8192.0, "pixels", "Texture", 0, true,
         "Atlas resolution to bake (pixels); several Cards nodes share one atlas and bake, at the "
         "largest of theirs"},
    };
    // Indexed by the row's letter less 'A': 'A' picks entry 0, 'B' entry 1 and 'C' entry 2. Both
    // feather rules list "auto", so that mode shows the hair and the feather parameters together.
    // A bool is matched by its text, "true".
    const ParamRule rules[] = {{"featherMode", {"auto", "perVane", "off"}},
                               {"featherMode", {"auto", "perFeather"}},
                               {"segmentsByLength", {"true"}}};
    const std::vector<ParamSpec> specs = makeOperator("Cards")->paramSpecs();
    // Has to stop the test on a mismatch, because the loop runs over the specs and would read past
    // the end of `rows` if the node declared more.
    ASSERT_EQ(specs.size(), std::size(rows));
    for (std::size_t k = 0; k < specs.size(); ++k) {
        const ParamSpec& spec = specs[k];
        const Row& row = rows[k];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(spec.name, row.name) << k;
        // Defaults are compared through their hashes, both begun from 0, so one line serves
        // numbers, texts and ramps alike. The line after it compares the kind held, which tells an
        // integer from a real of the same value.
        EXPECT_EQ(hashParamValue(0, spec.defaultValue), hashParamValue(0, row.defaultValue));
        EXPECT_EQ(spec.defaultValue.index(), row.defaultValue.index()) << "the kind";
        EXPECT_EQ(spec.description, row.description);
        EXPECT_EQ(spec.unit, row.unit);
        EXPECT_EQ(spec.hardMin, row.hardMin);
        EXPECT_EQ(spec.hardMax, row.hardMax);
        EXPECT_EQ(spec.softMin, row.softMin);
        EXPECT_EQ(spec.softMax, row.softMax);
        EXPECT_EQ(spec.group, row.group);
        EXPECT_EQ(spec.animatable, !row.fixed);
        EXPECT_EQ(spec.choices, row.choices);
        // Rule 0 has to be caught before the subtraction, which would otherwise give a negative
        // index. It expects an empty rule, one that names no parameter.
        const ParamRule expected = row.rule == 0 ? ParamRule{} : rules[row.rule - 'A'];
        EXPECT_EQ(spec.showRule.param, expected.param);
        EXPECT_EQ(spec.showRule.in, expected.in);
        // One parameter differs from the rest in two ways: clumpChannel is advanced, and its value
        // names a channel that the node reads.
        const bool channel = row.name == "clumpChannel";
        EXPECT_EQ(spec.isAdvanced, channel);
        EXPECT_EQ(spec.channel, channel ? ParamChannel::reads : ParamChannel::none);
        EXPECT_FALSE(spec.channelOptional);
        EXPECT_FALSE(spec.saysMappable());
    }
}

TEST(CardsOp, WithoutCardsWantedTheInputItselfPassesOn) {
    const std::shared_ptr<const StrandSet> input = tufts();
    const auto op = makeOperator("Cards");
    const std::shared_ptr<const StrandSet> out = run(*op, input, false);
    // Compares pointers, not contents: without a request for cards not even a copy of the strands
    // is made.
    EXPECT_EQ(out, input);
    EXPECT_TRUE(out->cards.empty());
    // An empty PortValue stands for an input with nothing plugged in. The whole message is
    // compared, including the node type it begins with.
    EXPECT_EQ(optest::thrownMessage([&] {
                  EvalContext context;
                  op->evaluate(context, {PortValue{}});
              }),
              "Cards: strands input not connected");
}

TEST(CardsOp, WarnsOnceWhenTheClumpChannelIsMissingWhetherOrNotItBuildsCards) {
    const std::string clumpIdText = "the strands have no 'clumpId' channel (put a Clump before "
                                    "it): the cards group them by root instead";
    struct Case {
        const char* name;
        std::shared_ptr<const StrandSet> strands;
        std::string channel;
        std::vector<std::string> messages;
    };
    // Silence is expected in three cases: the channel is present, no channel is named, or there
    // are no strands that could lack one. A custom name has to appear in the message in place of
    // clumpId.
    const Case cases[] = {
        {"missing", tufts(false), "clumpId", {clumpIdText}},
        {"another name",
         tufts(true),
         "group",
         {"the strands have no 'group' channel (put a Clump before it): the cards group them by "
          "root instead"}},
        {"present", tufts(true), "clumpId", {}},
        {"no channel named", tufts(false), "", {}},
        {"no strands", std::make_shared<const StrandSet>(), "clumpId", {}},
    };
    for (const Case& c : cases)
        for (bool want : {false, true}) {
            // A new node and context for each combination, so that a message given in one case
            // can't silence or add to the next.
            const auto op = makeOperator("Cards");
            op->params().set("clumpChannel", c.channel);
            EvalContext context = wantingCards(want);
            const MessageScope scope(context);
            // Evaluates twice within one scope, while the expected lists hold at most one message:
            // a second warning from the repeat would fail the comparison. The inner loop over
            // `want` shows that the warning doesn't depend on cards being built.
            for (int twice = 0; twice < 2; ++twice)
                op->evaluate(context, {PortValue{c.strands}});
            EXPECT_EQ(scope.messages(), c.messages) << c.name << (want ? ", building cards" : "");
        }
}

TEST(CardsOp, KeysKeepCardBuildingApartAndFollowTheNodesName) {
    const auto op = makeOperator("Cards");
    // Pins the exact values. What matters for correctness is that they differ: a result with cards
    // and one without must not be found under the same key.
    EXPECT_EQ(op->contextHash(wantingCards(true)), 828885u);
    EXPECT_EQ(op->contextHash(wantingCards(false)), 0u);
    op->name = "hair";
    const uint64_t hair = op->stateHash();
    // The name is part of the node's state because it is written into the mesh's nodeNames. If a
    // rename left the hash alone, a result kept under it would go on carrying the old name.
    EXPECT_EQ(hair, hashString(0x24d610960a3b41f7ull, "hair"));
    op->name = "fur";
    EXPECT_NE(op->stateHash(), hair);
}

// The output is a new strand set with equal content and one mesh. As the content hashes match
// although only the output has cards, the hash covers the strands and not the attached meshes.
TEST(CardsOp, AttachesOneCardMeshToACopyOfItsInput) {
    const std::shared_ptr<const StrandSet> input = tufts();
    const auto op = makeOperator("Cards");
    op->name = "hairCards";
    op->params().set("atlasSize", 4096LL);
    const std::shared_ptr<const StrandSet> out = run(*op, input);
    ASSERT_NE(out, input);
    EXPECT_EQ(out->contentHash(), input->contentHash()) << "every strand, unchanged";
    EXPECT_TRUE(input->cards.empty()) << "the input stays as it was";
    ASSERT_EQ(out->cards.size(), 1u);
    const CardMesh& mesh = *out->cards[0];
    EXPECT_EQ(mesh.nodeNames, std::vector<std::string>{"hairCards"});
    EXPECT_EQ(mesh.atlasSize, 4096);
    // Nothing sets a spacing on the node; the value equals the 0.004 that tufts() gives each
    // point.
    EXPECT_EQ(mesh.spacing, 0.004f);
    EXPECT_TRUE(mesh.positions.empty()) << "laid out later";
    ASSERT_FALSE(mesh.cards.empty());
    // Cards refer to the input set and not to the output that carries them. If they pointed at the
    // output, strand set and mesh would own each other and neither would be freed.
    for (const CardMesh::Card& card : mesh.cards)
        EXPECT_EQ(card.strands, input) << "the cards read the strands they were made of";
}

// The second node receives strands that already carry a mesh and must add its own behind it. Index
// 0 is therefore the upstream node's mesh, and the pointer comparison shows that it is passed
// along instead of being built again.
TEST(CardsOp, TwoNodesInAChainAttachTwoMeshesUpstreamFirst) {
    const auto first = makeOperator("Cards");
    first->name = "hair";
    const auto second = makeOperator("Cards");
    second->name = "fur";
    const std::shared_ptr<const StrandSet> once = run(*first, tufts());
    const std::shared_ptr<const StrandSet> twice = run(*second, once);
    ASSERT_EQ(twice->cards.size(), 2u);
    EXPECT_EQ(twice->cards[0], once->cards[0]) << "the upstream mesh, shared";
    EXPECT_EQ(twice->cards[0]->nodeNames, std::vector<std::string>{"hair"});
    EXPECT_EQ(twice->cards[1]->nodeNames, std::vector<std::string>{"fur"});
}

// A feather mode narrows which strands are made into cards, never which strands leave the node:
// the output's strand count equals the input's in every case.
TEST(CardsOp, FeatherModesCardASubsetButHandOnEveryStrand) {
    struct Case {
        const char* mode;
        bool feathers;
        std::size_t cardedStrands; // 0: the input itself
        bool hairCards;
        bool featherCards;
    };
    // The counts follow from tufts(): with feathers there are 29 strands, of which perFeather
    // cards 5 (a shaft and four barbs) and off cards the other 24. auto and perVane use all 29, so
    // their cards refer to the input itself.
    const Case cases[] = {
        {"perFeather", false, 0, false, false}, // an empty subset: no cards
        {"off", false, 0, true, false},         // nothing to drop: the input itself
        {"perFeather", true, 5, false, true},   {"off", true, 24, true, false},
        {"auto", true, 0, true, true},          {"perVane", true, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.mode << (c.feathers ? " with feathers" : ""));
        const std::shared_ptr<const StrandSet> input = tufts(true, c.feathers);
        const auto op = makeOperator("Cards");
        op->params().set("featherMode", std::string(c.mode));
        const std::shared_ptr<const StrandSet> out = run(*op, input);
        EXPECT_EQ(out->strandCount(), input->strandCount());
        ASSERT_EQ(out->cards.size(), 1u) << "attached also without cards";
        bool hair = false;
        bool feather = false;
        for (const CardMesh::Card& card : out->cards[0]->cards) {
            ASSERT_NE(card.strands, nullptr);
            // The pointer tells whether a subset was made. If all strands take part, the cards
            // hold the input; otherwise they hold a smaller set whose size is checked. In the
            // first case there are no cards, so this loop body doesn't run.
            if (c.cardedStrands == 0) {
                EXPECT_EQ(card.strands, input);
            } else {
                EXPECT_NE(card.strands, input);
                EXPECT_EQ(card.strands->strandCount(), c.cardedStrands);
            }
            (card.featherIndex >= 0 ? feather : hair) = true;
        }
        // Checked after the loop, so that a mesh without any card counts as having neither kind. A
        // featherIndex of 0 or more marks a feather's card, anything below it a hair card.
        EXPECT_EQ(hair, c.hairCards);
        EXPECT_EQ(feather, c.featherCards);
    }
}

// Compares two records one field at a time, and #field puts the name into the failure text. A
// field added to CardsSettings needs a line here as well, or the tests that use this function pass
// without looking at it.
void expectSameSettings(const CardsSettings& a, const CardsSettings& b) {
#define VELLORAN_EXPECT_FIELD(field) EXPECT_EQ(a.field, b.field) << #field
    VELLORAN_EXPECT_FIELD(clumpChannel);
    VELLORAN_EXPECT_FIELD(maxCards);
    VELLORAN_EXPECT_FIELD(cardsPerClump);
    VELLORAN_EXPECT_FIELD(layers);
    VELLORAN_EXPECT_FIELD(margin);
    VELLORAN_EXPECT_FIELD(fitTwist);
    VELLORAN_EXPECT_FIELD(ruffle);
    VELLORAN_EXPECT_FIELD(flyawayCards);
    VELLORAN_EXPECT_FIELD(segments);
    VELLORAN_EXPECT_FIELD(widthScale);
    // The ramp is compared through its two parts, the keys and the linear flag.
    VELLORAN_EXPECT_FIELD(widthProfile.keys);
    VELLORAN_EXPECT_FIELD(widthProfile.linear);
    VELLORAN_EXPECT_FIELD(twist);
    VELLORAN_EXPECT_FIELD(curvature);
    VELLORAN_EXPECT_FIELD(widthSegments);
    VELLORAN_EXPECT_FIELD(minWidth);
    VELLORAN_EXPECT_FIELD(minStrands);
    VELLORAN_EXPECT_FIELD(crossStyle);
    VELLORAN_EXPECT_FIELD(crossCount);
    VELLORAN_EXPECT_FIELD(braids);
    VELLORAN_EXPECT_FIELD(segmentsByLength);
    VELLORAN_EXPECT_FIELD(minSegments);
    VELLORAN_EXPECT_FIELD(volumeNormals);
    VELLORAN_EXPECT_FIELD(variations);
    VELLORAN_EXPECT_FIELD(mirror);
    // No parameter feeds this field: both sides are expected to keep the record's own default.
    VELLORAN_EXPECT_FIELD(spacing);
    VELLORAN_EXPECT_FIELD(featherMode);
    VELLORAN_EXPECT_FIELD(featherSegments);
    VELLORAN_EXPECT_FIELD(featherMinLength);
    VELLORAN_EXPECT_FIELD(featherSpine);
#undef VELLORAN_EXPECT_FIELD
}

// Runs in three passes over one node: untouched parameters, then every parameter moved off its
// default, then values out of range. In the second pass a field that was never read would keep its
// default and so fail.
TEST(CardsSettingsOfTheNode, EveryFieldComesFromItsParameter) {
    const auto op = makeOperator("Cards");
    CardsSettings expected;
    // A new node's parameter holds 16; the record's own default is 0.
    EXPECT_EQ(expected.variations, 0);
    expected.variations = 16;
    // Apart from variations, a new node's parameters are expected to give exactly the defaults of
    // CardsSettings, so a default changed in one place has to be changed in the other.
    expectSameSettings(cardsSettings(op->params()), expected);

    ParamSet& p = op->params();
    p.set("clumpChannel", std::string("group"));
    p.set("cardsPerClump", 5LL);
    p.set("layers", 2LL);
    p.set("segments", 12LL);
    p.set("widthSegments", 3LL);
    // Parameters hold reals as doubles while the record holds floats. Exact comparison still
    // works, because 1.5 or 0.2 narrowed to float is the same number as the literal 1.5f or 0.2f
    // below.
    p.set("widthScale", 1.5);
    p.set("widthProfile", Ramp(0.5f));
    p.set("margin", 0.2);
    p.set("fitTwist", 0.5);
    p.set("twist", 30.0);
    p.set("curvature", 0.4);
    p.set("ruffle", 0.6);
    p.set("minStrands", 7LL);
    p.set("flyawayCards", 9LL);
    p.set("minWidth", 0.01);
    p.set("maxCards", 500LL);
    p.set("variations", 4LL);
    p.set("mirror", false);
    p.set("crossStyle", std::string("cross"));
    p.set("crossCount", 4LL);
    p.set("braids", false);
    p.set("segmentsByLength", true);
    p.set("minSegments", 3LL);
    p.set("volumeNormals", false);
    p.set("featherMode", std::string("perVane"));
    p.set("featherSegments", 10LL);
    p.set("featherMinLength", 0.25);
    p.set("featherSpine", false);
    // Not among the fields compared; the test that attaches a mesh checks the atlas size there.
    p.set("atlasSize", 512LL);
    CardsSettings set;
    set.clumpChannel = "group";
    set.cardsPerClump = 5;
    set.layers = 2;
    set.segments = 12;
    set.widthSegments = 3;
    set.widthScale = 1.5f;
    set.widthProfile = Ramp(0.5f);
    set.margin = 0.2f;
    set.fitTwist = 0.5f;
    set.twist = 30.0f;
    set.curvature = 0.4f;
    set.ruffle = 0.6f;
    set.minStrands = 7;
    set.flyawayCards = 9;
    set.minWidth = 0.01f;
    set.maxCards = 500;
    set.variations = 4;
    set.mirror = false;
    // Choices are texts in the parameters but enum values in the record, so this also covers the
    // translation of "cross", as featherMode does for "perVane".
    set.crossStyle = CrossStyle::cross;
    set.crossCount = 4;
    set.braids = false;
    set.segmentsByLength = true;
    set.minSegments = 3;
    set.volumeNormals = false;
    set.featherMode = FeatherMode::perVane;
    set.featherSegments = 10;
    set.featherMinLength = 0.25f;
    set.featherSpine = false;
    expectSameSettings(cardsSettings(p), set);

    // Values beyond the limits are held to them.
    p.set("cardsPerClump", 1000LL);
    p.set("margin", 0.9);
    p.set("minStrands", -5LL);
    const CardsSettings held = cardsSettings(p);
    // The limits are the hard ones of the parameter table: 1000 comes down to 64, 0.9 to 0.45, and
    // -5 goes up to 1. The soft limits play no part, or cardsPerClump would stop at 8.
    EXPECT_EQ(held.cardsPerClump, 64);
    EXPECT_EQ(held.margin, 0.45f);
    EXPECT_EQ(held.minStrands, 1);
}

TEST(CardsSettingsOfTheNode, ChoiceTextsOutsideTheirListsReadAsAuto) {
    struct Style {
        const char* text;
        CrossStyle style;
    };
    // Matching is exact and minds the case: "Cross" isn't "cross" and falls back to automatic,
    // just as the empty text does. An unknown text therefore gives a usable setting and no error.
    for (const Style& c :
         {Style{"auto", CrossStyle::automatic}, Style{"single", CrossStyle::single},
          Style{"cross", CrossStyle::cross}, Style{"Cross", CrossStyle::automatic},
          Style{"", CrossStyle::automatic}}) {
        const auto op = makeOperator("Cards");
        op->params().set("crossStyle", std::string(c.text));
        EXPECT_EQ(cardsSettings(op->params()).crossStyle, c.style) << c.text;
    }
    struct Mode {
        const char* text;
        FeatherMode mode;
    };
    // The same fallback for the other choice: "Off" with a capital doesn't switch feathers off but
    // reads as automatic.
    for (const Mode& c :
         {Mode{"perFeather", FeatherMode::perFeather}, Mode{"perVane", FeatherMode::perVane},
          Mode{"off", FeatherMode::off}, Mode{"Off", FeatherMode::automatic},
          Mode{"auto", FeatherMode::automatic}}) {
        const auto op = makeOperator("Cards");
        op->params().set("featherMode", std::string(c.text));
        EXPECT_EQ(cardsSettings(op->params()).featherMode, c.mode) << c.text;
    }
}

} // namespace
} // namespace velloran
