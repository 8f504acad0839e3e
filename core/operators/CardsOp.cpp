/*
 * Translates the node's parameters into CardsSettings and, when the context asks for cards, builds
 * a card mesh from the strands and attaches it to a copy of them. Without that request evaluate
 * returns its input untouched, so contextHash reports the request and stateHash the node's name,
 * which is written into the mesh. The parameter names are the link between paramSpecs, which
 * declares them, and cardsSettings and evaluate, which read them; a name has to be changed in each
 * place together.
 */
#include "operators/CardsOp.h"

#include "cards/buildCards.h"
#include "cards/featherModeStrands.h"
#include "graph/EvalContext.h"
#include "graph/OperatorRegistry.h"
#include "graph/detail/specFields.h"
#include "operators/requireStrands.h"
#include "strands/CardMesh.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <utility>

namespace velloran {

namespace {

// Seeds the hash of the node's name; another value would change the state hash of Cards nodes.
constexpr uint64_t kNameSeed = 0x24d610960a3b41f7ull;
// Only has to differ from the 0 that contextHash returns when no cards are asked for.
constexpr uint64_t kCardsWanted = 828885;

// Shown while the feather mode cards hair (A), cards feathers (B), or segments follow length.
ParamSpec showsForHair(ParamSpec spec) {
    // Leaves out perFeather, the mode that cards no hair. This concerns display only:
    // cardsSettings reads a hidden parameter like a shown one, so its value still reaches
    // buildCards.
    return std::move(spec).showWhen("featherMode", {"auto", "perVane", "off"});
}
ParamSpec showsForFeathers(ParamSpec spec) {
    // The auto mode is in both lists because it cards feathers and hair together; perVane is
    // missing here as it treats feathers as hair.
    return std::move(spec).showWhen("featherMode", {"auto", "perFeather"});
}

// Clamps before narrowing, so 3000000000 becomes 2147483647 instead of wrapping round to
// -1294967296. The tighter ranges declared in paramSpecs, such as 1 to 64 for cardsPerClump, are
// not applied here.
int32_t intParam(const ParamSet& params, const char* name, long long fallback) {
    const long long v = params.getInt(name, fallback);
    return static_cast<int32_t>(std::clamp<long long>(v, std::numeric_limits<int32_t>::min(),
                                                      std::numeric_limits<int32_t>::max()));
}

float numberParam(const ParamSet& params, const char* name, double fallback) {
    return static_cast<float>(params.getNumber(name, fallback));
}

// The enum value of the choice text; any other text is automatic (0).
template <class Choice>
Choice choiceOf(const std::string& text,
                std::initializer_list<std::pair<const char*, Choice>> choices) {
    // The comparison is by content and case-sensitive: "cross" finds its value, "Cross" falls
    // through to automatic. Callers have to name the Choice type, since it can't be deduced from
    // nested braces, and the enum must have an enumerator called automatic.
    for (const auto& [name, value] : choices)
        if (text == name)
            return value;
    return Choice::automatic;
}

} // namespace

// Depends on the parameters alone, not on strands or context. Most reads pass the field's own
// initial value as the fallback, so the defaults of CardsSettings hold wherever a parameter gives
// nothing. Those defaults and the ones declared in paramSpecs are written separately, so a change
// to one has to be carried over to the other.
CardsSettings cardsSettings(const ParamSet& params) {
    CardsSettings s;
    s.clumpChannel = params.getString("clumpChannel", s.clumpChannel);
    s.cardsPerClump = intParam(params, "cardsPerClump", s.cardsPerClump);
    s.layers = intParam(params, "layers", s.layers);
    s.segments = intParam(params, "segments", s.segments);
    s.widthSegments = intParam(params, "widthSegments", s.widthSegments);
    s.minStrands = intParam(params, "minStrands", s.minStrands);
    s.flyawayCards = intParam(params, "flyawayCards", s.flyawayCards);
    s.maxCards = intParam(params, "maxCards", s.maxCards);
    // The fallback is written out here instead of taken from the field, and equals the default
    // declared in paramSpecs; the two have to change together.
    s.variations = intParam(params, "variations", 16);
    s.crossCount = intParam(params, "crossCount", s.crossCount);
    s.minSegments = intParam(params, "minSegments", s.minSegments);
    s.featherSegments = intParam(params, "featherSegments", s.featherSegments);
    s.widthScale = numberParam(params, "widthScale", s.widthScale);
    s.margin = numberParam(params, "margin", s.margin);
    s.fitTwist = numberParam(params, "fitTwist", s.fitTwist);
    s.twist = numberParam(params, "twist", s.twist);
    s.curvature = numberParam(params, "curvature", s.curvature);
    s.ruffle = numberParam(params, "ruffle", s.ruffle);
    s.minWidth = numberParam(params, "minWidth", s.minWidth);
    s.featherMinLength = numberParam(params, "featherMinLength", s.featherMinLength);
    s.mirror = params.getBool("mirror", s.mirror);
    s.volumeNormals = params.getBool("volumeNormals", s.volumeNormals);
    s.braids = params.getBool("braids", s.braids);
    s.segmentsByLength = params.getBool("segmentsByLength", s.segmentsByLength);
    s.featherSpine = params.getBool("featherSpine", s.featherSpine);
    s.widthProfile = params.getRamp("widthProfile", s.widthProfile);
    // "auto" is not in the list because choiceOf turns any text it doesn't find into automatic, so
    // a new style needs an entry here as well as in the choices of paramSpecs.
    s.crossStyle =
        choiceOf<CrossStyle>(params.getString("crossStyle", "auto"),
                             {{"single", CrossStyle::single}, {"cross", CrossStyle::cross}});
    // Decides in evaluate whether strands are left out before carding: perFeather and off do so,
    // while automatic and perVane pass the whole set on.
    s.featherMode = choiceOf<FeatherMode>(params.getString("featherMode", "auto"),
                                          {{"perFeather", FeatherMode::perFeather},
                                           {"perVane", FeatherMode::perVane},
                                           {"off", FeatherMode::off}});
    return s;
}

std::string CardsOp::typeName() const { return "Cards"; }

std::vector<Port> CardsOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

// Runs in two stages. The check of the clump channel happens on each evaluation; the costly part,
// from the settings to the mesh, only when cards are requested. The strands that come out are
// those that came in, whichever of them were carded.
PortValue CardsOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "Cards");
    const std::string channel = params().getString("clumpChannel", "clumpId");
    // Stands before the request test so that the user sees the warning even when no cards are
    // built. An empty channel name is taken as a choice to do without clumps, and an empty set has
    // nothing to group, so neither warns.
    if (!channel.empty() && input->strandCount() > 0 && input->strandChannel(channel) == nullptr)
        context.warn("the strands have no '" + channel +
                     "' channel (put a Clump before it): the cards group them by root instead");
    // The input itself is passed on, not a copy, which keeps the node cheap while no cards are
    // wanted.
    if (!context.requestFlag)
        return strandsValue(std::move(input));

    const CardsSettings settings = cardsSettings(params());
    // Starts as the input itself and is replaced only if the feather mode drops strands.
    std::shared_ptr<const StrandSet> carded = input;
    if (settings.featherMode == FeatherMode::perFeather ||
        settings.featherMode == FeatherMode::off) {
        const std::vector<uint64_t> kept = featherModeStrands(*input, settings.featherMode);
        // Comparing counts is enough to see whether anything was dropped. Of 1000 strands with 400
        // kept, a subset of 400 is made; with all 1000 kept, the input is used directly and the
        // copy saved.
        if (kept.size() != input->strandCount())
            carded = std::make_shared<const StrandSet>(input->subset(kept));
    }
    auto mesh = std::make_shared<CardMesh>();
    // The node's name becomes part of the result here, which is why stateHash has to include it.
    mesh->nodeNames = {name};
    mesh->cards = buildCards(*carded, context.scalp(), settings);
    // Each card refers to the set it was built from, not to the output. After a subset the two
    // number their strands differently: if strands 0 and 1 were dropped, strand 2 of the input is
    // strand 0 of the carded set.
    for (CardMesh::Card& card : mesh->cards)
        card.strands = carded;
    // Read here and not in cardsSettings because it goes onto the mesh; buildCards does not get
    // it.
    mesh->atlasSize = intParam(params(), "atlasSize", 2048);
    // Copies the full input, not the carded subset, so strands the feather mode left without cards
    // still reach the nodes after this one. The mesh is appended, so it stands beside any cards
    // the set already carries.
    auto output = std::make_shared<StrandSet>(*input);
    output->cards.push_back(std::move(mesh));
    return strandsValue(std::move(output));
}

std::vector<ParamSpec> CardsOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // The type of each default has to suit the way the parameter is read: 8LL goes with intParam,
    // 1.0 with numberParam, true with getBool and a Ramp with getRamp. Text defaults are wrapped
    // in std::string because a bare literal is a pointer, which can convert to bool. Parameters
    // that matter to hair and feathers alike, such as margin, maxCards and atlasSize, have no
    // showsFor wrapper and so stay visible in each feather mode; minSegments depends on
    // segmentsByLength instead.
    return {
        showsForHair(ParamSpec("clumpChannel", std::string("clumpId"),
                               "Group strands by this channel (Clump writes clumpId); without "
                               "it, strands group by root into as many groups as maxCards "
                               "allows (0: 60)")
                         .readsChannel(false)
                         .advanced()),
        showsForHair(ParamSpec("cardsPerClump", 1LL,
                               "Cards per clump: its strands split into this many groups lying "
                               "together, each a card along its own mean curve (1: one card per "
                               "clump; a hero groom wants 4 to 8)")
                         .range(1.0, 64.0)
                         .softRange(1.0, 8.0)
                         .notAnimatable()),
        showsForHair(ParamSpec("layers", 1LL,
                               "Depth layers per clump (1 to 3): inner and outer shells of "
                               "cards, each showing its own strands, alternately turned; cards "
                               "per clump in all: cardsPerClump x layers")
                         .range(1.0, 3.0)
                         .notAnimatable()),
        showsForHair(ParamSpec("segments", 8LL, "Quads along each card")
                         .range(1.0, 256.0)
                         .softRange(1.0, 32.0)
                         .inGroup("Shape")
                         .notAnimatable()),
        showsForHair(
            ParamSpec("widthSegments", 1LL, "Quads across each card (2 or more for curvature)")
                .range(1.0, 16.0)
                .inGroup("Shape")
                .notAnimatable()),
        showsForHair(ParamSpec("widthScale", 1.0, "Card width, times its strands' spread")
                         .softRange(0.0, 3.0)
                         .inGroup("Shape")),
        showsForHair(
            ParamSpec("widthProfile", Ramp(1.0f), "Width along the card, root to tip (taper)")
                .inGroup("Shape")),
        withUnit(ParamSpec("margin", 0.1,
                           "Share of the width kept clear of strands each side, so the bake "
                           "never touches the texture's edges")
                     .range(0.0, 0.45)
                     .inGroup("Shape"),
                 "fraction"),
        showsForHair(withUnit(ParamSpec("fitTwist", 1.0,
                                        "How much each station turns to the way its strands lie "
                                        "across (their principal direction): 1 follows them, 0 "
                                        "faces out of the scalp")
                                  .range(0.0, 1.0)
                                  .inGroup("Shape"),
                              "fraction")),
        showsForHair(withUnit(ParamSpec("twist", 0.0,
                                        "Degrees the card turns around its length, root to tip "
                                        "(on top of the fit)")
                                  .softRange(-180.0, 180.0)
                                  .inGroup("Shape"),
                              "angle")),
        showsForHair(ParamSpec("curvature", 0.0, "0 flat, 1 a half-tube bowed out of the scalp")
                         .range(0.0, 1.0)
                         .inGroup("Shape")),
        showsForHair(withUnit(ParamSpec("ruffle", 0.3,
                                        "Alternate cards of a clump push in and out along their "
                                        "normal (a share of their width) and turn a little the "
                                        "other way, so layered cards never share a plane")
                                  .range(0.0, 1.0)
                                  .inGroup("Shape"),
                              "fraction")),
        showsForHair(ParamSpec("minStrands", 3LL,
                               "Groups with fewer strands make no card (their strands are "
                               "flyaways)")
                         .min(1.0)
                         .softRange(1.0, 20.0)
                         .notAnimatable()),
        showsForHair(ParamSpec("flyawayCards", 0LL,
                               "Thin cards for strands no card holds (small clumps, strands "
                               "without one), the farthest from any card first; the rest join "
                               "the nearest card within reach")
                         .range(0.0, 100000.0)
                         .softRange(0.0, 200.0)
                         .notAnimatable()),
        withUnit(ParamSpec("minWidth", 0.002, "Narrowest card")
                     .softRange(0.0, 0.05)
                     .inGroup("Shape")
                     .notAnimatable(),
                 "width"),
        ParamSpec("maxCards", 0LL,
                  "At most this many cards (sub-cards, crossed and flyaway cards count): clumps "
                  "give up sub-cards, then neighbouring clumps share wider cards (0: no limit). "
                  "Lower LODs use fewer. The one budget: without clumps, the strands group into "
                  "as many as it allows")
            .range(0.0, 100000.0)
            .softRange(0.0, 5000.0)
            .notAnimatable(),
        ParamSpec("variations", 16LL,
                  "Textures the cards share: alike cards (length, width, how their strands lie, "
                  "color) use one, for sharper textures in the same atlas (0: every card its "
                  "own)")
            .range(0.0, 4096.0)
            .softRange(0.0, 64.0)
            .inGroup("Texture")
            .notAnimatable(),
        ParamSpec("mirror", true,
                  "Cards sharing a texture alternate mirrored, so the repeat doesn't show")
            .inGroup("Texture"),
        showsForHair(withChoices(ParamSpec("crossStyle", std::string("auto"),
                                           "Cards per clump: single (one ribbon), cross "
                                           "(crossCount crossed around its axis) or auto (a "
                                           "cross for round tufts standing off the scalp, one "
                                           "ribbon elsewhere)"),
                                 {"auto", "single", "cross"})),
        ParamSpec("crossCount", 2LL,
                  "Cards in a cross (crossStyle, a braid's cards, a down feather's): 2 an X, 3 a "
                  "star, up to 6")
            .range(2.0, 6.0)
            .notAnimatable(),
        showsForHair(ParamSpec("braids", true,
                               "Braided strands (a Braid node's braidId channel) make one card "
                               "set per braid: cards crossed along the braid, a cornrow one card "
                               "lying on the scalp; off, they are carded by their clumps")
                         .notAnimatable()),
        showsForHair(ParamSpec("segmentsByLength", false,
                               "Segments in proportion to each card's length: `segments` for "
                               "the longest, fewer for short ones (the UVs don't change)")
                         .inGroup("Shape")
                         .notAnimatable()),
        ParamSpec("minSegments", 2LL, "With segmentsByLength: the fewest segments a card gets")
            .range(1.0, 256.0)
            .softRange(1.0, 16.0)
            .inGroup("Shape")
            .showWhen("segmentsByLength", {"true"})
            .notAnimatable(),
        showsForHair(ParamSpec("volumeNormals", true,
                               "Shade cards like the hair volume (normals out from the scalp) "
                               "rather than as flat planes")
                         .inGroup("Shape")),
        withChoices(ParamSpec("featherMode", std::string("auto"),
                              "Feathers (a Propagate node's barbs): auto cards each feather as "
                              "one strip along its shaft spanning both vanes (down feathers "
                              "crossed cards) and the rest as hair; perFeather cards only the "
                              "feathers; perVane cards everything as hair (a card per vane or "
                              "split); off cards only the hair")
                        .inGroup("Feathers"),
                    {"auto", "perFeather", "perVane", "off"}),
        showsForFeathers(ParamSpec("featherSegments", 6LL,
                                   "Quads along each feather's card (it bends with the shaft)")
                             .range(1.0, 256.0)
                             .softRange(1.0, 16.0)
                             .inGroup("Feathers")
                             .notAnimatable()),
        showsForFeathers(withUnit(ParamSpec("featherMinLength", 0.0,
                                            "Feathers shorter than this share of the longest make "
                                            "no card (drop small down feathers at low LODs)")
                                      .range(0.0, 1.0)
                                      .inGroup("Feathers")
                                      .notAnimatable(),
                                  "fraction")),
        showsForFeathers(ParamSpec("featherSpine", true,
                                   "A vertex column down each feather card's shaft, each half "
                                   "folding to follow its vane (lift, droop, cupping): two quads "
                                   "per segment. Off: a flat strip")
                             .inGroup("Feathers")
                             .notAnimatable()),
        withUnit(ParamSpec("atlasSize", 2048LL,
                           "Atlas resolution to bake (pixels); several Cards nodes share one "
                           "atlas and bake, at the largest of theirs")
                     .range(16.0, 16384.0)
                     .softRange(256.0, 8192.0)
                     .inGroup("Texture")
                     .notAnimatable(),
                 "pixels"),
    };
}

// Needed because evaluate passes the scalp to buildCards, so the cards depend on it as well as on
// the strands that come in by the port.
std::vector<std::string> CardsOp::graphInputsRead() const { return {"scalp"}; }

// Two nodes with equal parameters but different names produce different meshes, as the name is
// stored in nodeNames. Hashing it keeps their results apart and makes a rename count as a change.
uint64_t CardsOp::stateHash() const { return hashString(kNameSeed, name); }

// The same strands and parameters give two different outputs, with and without cards, depending on
// the request flag. The two values tell them apart, so a result made without cards is not taken
// for one that has them. Anything else evaluate comes to read from the context, beyond the scalp
// named in graphInputsRead, would need to be reflected here too.
uint64_t CardsOp::contextHash(const EvalContext& context) const {
    return context.requestFlag ? kCardsWanted : 0;
}

std::string CardsOp::role() const { return "look"; }

// The key has to stay equal to what typeName returns. The factory makes a new CardsOp at each
// call, so nodes share no parameters or name.
void registerCardsOperator(OperatorRegistry& registry) {
    registry.add("Cards",
                 OperatorInfo{"games",
                              "Hair cards for game engines, with baked maps and LODs.",
                              "game unreal unity cards lod",
                              {}},
                 [] { return std::make_unique<CardsOp>(); });
}

} // namespace velloran
