/*
 * Writes color and iridescence channels onto a copy of the incoming strands, from a feather
 * pattern, a down color and an iridescence field. The run method fills a FeatherColorPass with
 * settings, input views and output pointers, and colorFeatherStrand then works through it one
 * strand at a time, in parallel. Params are parsed and validated first, so bad settings throw
 * before any channel is opened. An incremental run recolors only the changed strands and takes the
 * rest from the previous output, and returns false when that is not possible. When neither color
 * nor iridescence is active, the input is handed on as it is.
 */
#include "operators/FeatherColorOp.h"

#include "fields/ColorField.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/PathResolver.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "images/TextureError.h"
#include "images/loadTexture.h"
#include "images/textureHash.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/look/StrandLook.h"
#include "operators/look/colorFeatherStrand.h"
#include "operators/look/reuseChannel.h"
#include "operators/look/validateColorField.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"
#include "strands/parallelFor.h"

namespace velloran {

namespace {

// Marked noreturn because callers rely on it: the catch branch in loadPatternTexture has no return
// of its own.
[[noreturn]] void fail(const std::string& text) { throw GraphError("FeatherColor: " + text); }

// Matches the exact text, case included. On failure it returns false and leaves the target as it
// was; run turns that into an error. The names must stay in step with the choices listed for
// iridescenceOn in paramSpecs.
bool parseIridescenceOn(const std::string& text, IridescenceOn& on) {
    const struct {
        const char* name;
        IridescenceOn value;
    } names[] = {{"all", IridescenceOn::all},
                 {"leftVane", IridescenceOn::leftVane},
                 {"rightVane", IridescenceOn::rightVane},
                 {"pattern", IridescenceOn::pattern},
                 {"notPattern", IridescenceOn::notPattern}};
    for (const auto& entry : names)
        if (text == entry.name) {
            on = entry.value;
            return true;
        }
    return false;
}

} // namespace

std::string FeatherColorOp::typeName() const { return "FeatherColor"; }

std::vector<Port> FeatherColorOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

// Null means that no path was set. The caller decides whether that is an error, since the main
// texture is required and the right vane's is optional.
std::shared_ptr<const Texture> FeatherColorOp::loadPatternTexture(const std::string& param) const {
    const std::string path = params().getString(param, "");
    if (path.empty())
        return nullptr;
    try {
        // The path is resolved just as in stateHash, so that the image loaded is the one whose
        // hash was folded there.
        return loadTexture(resolvePath(path));
    } catch (const TextureError& error) {
        // Rethrown as a GraphError that names the param, so a bad right vane image reads
        // "FeatherColor: textureRight: " and then the reason.
        fail(param + ": " + error.what());
    }
}

// The order matters: settings first, then the exits that need no output, then the output channels,
// then the strand loop. The change list is written only when a record was given.
bool FeatherColorOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                         const IncrementalInput* record, PortValue& output,
                         StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "FeatherColor");
    const StrandSet& strands = *input;
    const ScalpMesh* scalp = context.scalp();
    FeatherColorPass pass;
    // Checked whether or not the strands are feathers, so an unknown name is reported at once
    // rather than when feathers first arrive.
    if (!parseFeatherPattern(params().getString("pattern", ""), pass.pattern.mode))
        fail("pattern must be one of none, texture, bars, chevrons, spots, fringe, eye");
    if (!parseFeatherSide(params().getString("vanes", ""), pass.sideMode))
        fail("vanes must be both, left or right");
    const FeatherChannels feathers(strands);
    // Strands without valid feather channels are no error: the pattern is merely off, and the down
    // color and iridescence can still apply.
    pass.patternActive = pass.pattern.mode != FeatherPattern::None && feathers.valid();

    const auto number = [&](const char* name) {
        return static_cast<float>(params().getNumber(name, 0.0));
    };
    pass.strength = number("strength");
    pass.melanin = number("melanin");
    pass.redness = number("redness");
    const ColorField dye(params(), "dye");
    const ColorField downColor(params(), "downColor");
    validateColorField(dye, strands);
    validateColorField(downColor, strands);

    FeatherPattern& pattern = pass.pattern;
    pattern.count = number("count");
    pattern.width = number("width");
    // Angles are given in degrees and kept in radians from here on: 90 becomes about 1.571. The
    // random angle below is converted the same way.
    pattern.angle = number("angle") * kRadiansPerDegree;
    pattern.sharpness = number("sharpness");
    pattern.offset = number("offset");
    pattern.profile = params().getRamp("profile", Ramp(1.0f));
    pattern.offsetRandom = number("offsetRandom");
    pattern.scaleRandom = number("scaleRandom");
    pattern.angleRandom = number("angleRandom") * kRadiansPerDegree;
    pattern.seed = static_cast<uint64_t>(params().getInt("seed", 0));
    // Images are loaded only when they will be used, so a missing file does no harm while another
    // pattern is chosen or the strands are no feathers. Only the left one is required; pass.right
    // may stay null.
    if (pass.patternActive && pattern.mode == FeatherPattern::Texture) {
        pass.left = loadPatternTexture("texture");
        pass.right = loadPatternTexture("textureRight");
        if (!pass.left)
            fail("pattern texture needs a texture image");
    }

    pass.down = number("downStrength");
    const std::vector<float>* isDown = strands.strandChannel("isDown");
    // Accepted only with exactly one value per strand, so that indexing it by strand stays in
    // range. A channel of another size counts as absent, which turns the down color off.
    if (isDown && isDown->size() == strands.strandCount())
        pass.isDown = isDown;
    pass.downActive = pass.down > 0.0f && pass.isDown;

    ScalarField iridescence(params(), "iridescence", scalp, nullptr);
    iridescence.validate(strands);
    // A mapped field counts as active without a look at its values, while a constant must be above
    // 0.
    pass.iridescenceActive = iridescence.mapped || iridescence.constant > 0.0f;
    if (!parseIridescenceOn(params().getString("iridescenceOn", ""), pass.iridescenceOn))
        fail("iridescenceOn must be all, leftVane, rightVane, pattern or notPattern");
    // The strength is not considered: a pattern at strength 0 still opens the color channels.
    pass.colorActive = pass.patternActive || pass.downActive;

    if (record) {
        const std::shared_ptr<const StrandChanges> changes = incrementalChanges(*record, 0);
        // Without a list of what changed there is nothing to restrict the work to, so a full
        // evaluation is needed.
        if (!changes)
            return false;
        // With nothing to write the output is the input, so the input's changes are exactly the
        // output's changes.
        if (!pass.colorActive && !pass.iridescenceActive) {
            output = inputs[0];
            *outputChanges = *changes;
            return true;
        }
    }
    // A changed strand must not alter the color of others, so all three fields have to be strand
    // local for a partial rewrite.
    const bool strandLocal =
        iridescence.isStrandLocal() && dye.isStrandLocal() && downColor.isStrandLocal();
    // Either settles the whole run, with its own result, or leaves an optional rewrite. An empty
    // rewrite means that all strands are colored; a filled one carries the previous output and the
    // strands to redo.
    const RewriteStart start =
        beginIncrementalRewrite(record, strands, strandLocal, output, outputChanges);
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    // Reached only in a full run, since with a record the same test above has already returned.
    if (!pass.colorActive && !pass.iridescenceActive) {
        output = inputs[0];
        return true;
    }

    const StrandSet* previous = rewrite ? rewrite->previous.get() : nullptr;
    // The rewrite is tested first, so the record is not dereferenced in a full run, where it may
    // be null.
    const bool handedOver = rewrite && mayTakeOver(*record, rewrite->previous);
    const StrandLook look(strands);
    // The input is shared and const, so the channels are written on a copy. The look and the
    // feather channels above and below still read the input, so no strand sees values written in
    // this pass.
    auto out = std::make_shared<StrandSet>(strands);
    if (pass.colorActive) {
        pass.writers = openColorChannels(*out, strands, previous, false, handedOver);
        // Incomplete color channels end the attempt here, before any strand is colored.
        if (!pass.writers.complete(false))
            return false;
    }
    if (pass.iridescenceActive) {
        // A partial rewrite needs the previous output's values, because the loop below leaves
        // unchanged strands alone. A full run starts the channel at 0 and visits every strand.
        // Null from reuseChannel ends the attempt.
        std::vector<float>* values =
            previous ? reuseChannel(*out, "iridescence", true, *previous, handedOver)
                     : &out->addPointChannel("iridescence", 0.0f);
        if (!values)
            return false;
        // A raw pointer into the channel's vector, so nothing may resize that channel until the
        // loops are done.
        pass.iridescenceOut = values->data();
    }
    // From here on the pass points at locals of this method, so it must not be kept or used after
    // the method returns.
    pass.strands = &strands;
    pass.look = &look;
    pass.feathers = &feathers;
    pass.dye = &dye;
    pass.downColor = &downColor;
    pass.iridescence = &iridescence;

    if (rewrite) {
        // The loop counter runs over this list, not over the strands: with 4 and 9 in it, k is 0
        // and 1 and strands 4 and 9 are colored. Parallel writes need its entries to be distinct.
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        parallelFor(
            0, changed.size(), [&](std::size_t k) { colorFeatherStrand(pass, changed[k]); }, 128);
        *outputChanges = *rewrite->changes;
    } else {
        parallelFor(
            0, strands.strandCount(), [&](std::size_t i) { colorFeatherStrand(pass, i); }, 256);
    }
    // Moved out only after the loops, when the pass's pointers into the set are no longer used.
    output = strandsValue(std::move(out));
    return true;
}

std::vector<ParamSpec> FeatherColorOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    // These lists name the patterns for which a param is shown. The pattern "none" is in no list,
    // which hides them all, and "texture" shows only the strength, the vanes and the two images. A
    // new pattern has to be added to each list that suits it, or its controls stay hidden.
    const std::vector<std::string> shapes{"bars", "chevrons", "spots", "fringe", "eye"};
    const std::vector<std::string> textureOrShapes{"texture", "bars",   "chevrons",
                                                   "spots",   "fringe", "eye"};
    // Only repeating shapes have a count; an eye is a single spot and a fringe follows the barbs'
    // tips.
    const std::vector<std::string> periodic{"bars", "chevrons", "spots"};
    // Shapes that can be shifted along the feather. A fringe is left out, so it shows neither the
    // offset nor the random shift and size.
    const std::vector<std::string> placed{"bars", "chevrons", "spots", "eye"};
    // Spots are left out here, so neither angle nor angleRandom is shown for them.
    const std::vector<std::string> turned{"bars", "chevrons", "eye"};
    const std::vector<std::string> texture{"texture"};
    return {
        withChoices(ParamSpec("pattern", std::string("bars"),
                              "A pattern on the feathers in their own flat space: a painted image "
                              "of the feather, bars, chevrons, spots, an edge fringe or an eye "
                              "spot, in the pattern color (none: only the down color and "
                              "iridescence)")
                        .inGroup("Pattern"),
                    featherPatternNames()),
        withUnit(ParamSpec("strength", 1.0, "How strongly the pattern shows, 0-1")
                     .range(0.0, 1.0)
                     .inGroup("Pattern")
                     .showWhen("pattern", textureOrShapes),
                 "fraction"),
        ParamSpec("melanin", 0.0, "The pattern's pigment, 0 (white) to 1 (black)")
            .range(0.0, 1.0)
            .inGroup("Pattern")
            .showWhen("pattern", shapes),
        ParamSpec("redness", 0.0, "The pattern's redness")
            .range(0.0, 1.0)
            .inGroup("Pattern")
            .showWhen("pattern", shapes),
        withUnit(
            ParamSpec("dye", Vec3f{1.0f, 1.0f, 1.0f}, "Dye over the pattern's pigment, linear RGB")
                .inGroup("Pattern")
                .showWhen("pattern", shapes)
                .colorField(),
            "color"),
        withChoices(ParamSpec("vanes", std::string("both"),
                              "Which vanes the pattern covers (left and right seen from the "
                              "vane's top, the tip up)")
                        .inGroup("Pattern")
                        .showWhen("pattern", textureOrShapes),
                    {"both", "left", "right"}),
        ParamSpec("count", 6.0, "Bars, chevrons, rows of spots per feather length")
            .min(0.01)
            .softRange(1.0, 20.0)
            .inGroup("Pattern")
            .showWhen("pattern", periodic),
        withUnit(ParamSpec("width", 0.4,
                           "Bars, chevrons, spots: the share of each period the shape takes; eye: "
                           "its diameter (a share of the feather's length); fringe: the share of "
                           "each barb from its tip")
                     .softRange(0.0, 1.0)
                     .inGroup("Pattern")
                     .showWhen("pattern", shapes),
                 "fraction"),
        withUnit(ParamSpec("angle", 0.0,
                           "Degrees: bars' tilt from straight across; chevrons' arms (try 30); an "
                           "eye's tilt")
                     .softRange(-90.0, 90.0)
                     .inGroup("Pattern")
                     .showWhen("pattern", turned),
                 "angle"),
        ParamSpec("sharpness", 0.7, "Edges, 0 soft to 1 hard")
            .range(0.0, 1.0)
            .inGroup("Pattern")
            .showWhen("pattern", shapes),
        withUnit(ParamSpec("offset", 0.7,
                           "Along the feather, 0 root .. 1 tip: shifts bars and spots; the eye "
                           "spot's center")
                     .softRange(0.0, 1.0)
                     .inGroup("Pattern")
                     .showWhen("pattern", placed),
                 "fraction"),
        ParamSpec("profile", Ramp(1.0f),
                  "Across each shape, its center (0) to its edge (1): rings for an eye spot, a "
                  "hollow bar")
            .inGroup("Pattern")
            .showWhen("pattern", shapes),
        ParamSpec("texture", std::string(),
                  "With pattern texture: an image of the feather laid flat, the shaft up the "
                  "middle, the left vane on the left, the root at the bottom; its alpha says "
                  "where it covers")
            .inGroup("Pattern")
            .showWhen("pattern", texture),
        ParamSpec("textureRight", std::string(),
                  "Optional: the right vane's own image (texture is then the left vane's), the "
                  "shaft along the left edge")
            .inGroup("Pattern")
            .showWhen("pattern", texture),
        ParamSpec("offsetRandom", 0.2,
                  "Random shift of each feather's pattern, as a share of its spacing (eye: its "
                  "size)")
            .min(0.0)
            .softRange(0.0, 1.0)
            .inGroup("Random")
            .showWhen("pattern", placed),
        withUnit(
            ParamSpec("scaleRandom", 0.1, "Random size of each feather's pattern, +/- this share")
                .range(0.0, 0.95)
                .inGroup("Random")
                .showWhen("pattern", placed),
            "fraction"),
        withUnit(ParamSpec("angleRandom", 3.0, "Random turn of each feather's pattern, +/- degrees")
                     .softRange(0.0, 45.0)
                     .inGroup("Random")
                     .showWhen("pattern", turned),
                 "angle"),
        withUnit(ParamSpec("downColor", Vec3f{0.9f, 0.88f, 0.82f},
                           "The down zone's barbs' color (Propagate's down), linear RGB")
                     .inGroup("Down")
                     .colorField(),
                 "color"),
        withUnit(
            ParamSpec("downStrength", 0.0, "How far the down zone's barbs go to downColor, 0-1")
                .range(0.0, 1.0)
                .inGroup("Down"),
            "fraction"),
        withUnit(ParamSpec("iridescence", 0.0,
                           "Structural color, 0 none to 1 full (mappable, per point): an "
                           "angle-dependent sheen the hair shading mixes in (the iridescence "
                           "channel)")
                     .range(0.0, 1.0)
                     .inGroup("Iridescence"),
                 "fraction"),
        withUnit(ParamSpec("iridescenceColor", Vec3f{0.05f, 0.55f, 0.2f},
                           "The structural color seen face-on (along the strand's normal: a "
                           "feather's vane), linear RGB")
                     .inGroup("Iridescence"),
                 "color"),
        withUnit(ParamSpec("iridescenceShift", 0.3,
                           "How far its hue turns from face-on to edge-on, in turns (+/-)")
                     .softRange(-1.0, 1.0)
                     .inGroup("Iridescence"),
                 "turns"),
        withChoices(ParamSpec("iridescenceOn", std::string("all"),
                              "Where the iridescence shows: everywhere, on one vane of a feather, "
                              "or where the pattern is (or is not)")
                        .inGroup("Iridescence"),
                    {"all", "leftVane", "rightVane", "pattern", "notPattern"}),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced().inGroup("Advanced"),
    };
}

std::vector<std::string> FeatherColorOp::graphInputsRead() const { return {"scalp"}; }

// The params hold only the paths, so the images' own hashes are folded in to make a changed image
// count as changed state. Both paths are hashed whatever the pattern is, and the result is 0 when
// neither is set.
uint64_t FeatherColorOp::stateHash() const {
    uint64_t h = 0;
    for (const char* param : {"texture", "textureRight"}) {
        const std::string path = params().getString(param, "");
        if (!path.empty())
            h = hashCombine(h, textureHash(resolvePath(path)));
    }
    return h;
}

// The widest set a run can write: the colors are opened only for an active pattern or down color,
// and iridescence only when it is active. If run is made to write another channel, it has to be
// listed here too.
std::vector<ChannelUse> FeatherColorOp::channelsWritten() const {
    return {ChannelUse{"colorR", {}, false}, ChannelUse{"colorG", {}, false},
            ChannelUse{"colorB", {}, false}, ChannelUse{"iridescence", {}, false}};
}

std::string FeatherColorOp::role() const { return "color"; }

void registerFeatherColorOperator(OperatorRegistry& registry) {
    registry.add("FeatherColor",
                 OperatorInfo{"color",
                              "Patterns on feathers (bars, spots, an eye, a painted image), a down "
                              "color and iridescence. After HairColor.",
                              "pattern bars spots iridescence",
                              {}},
                 [] { return std::make_unique<FeatherColorOp>(); });
}

} // namespace velloran
