/*
 * Colors hair strand by strand, writing pigment and color channels, point colors while a tip color
 * is in use, and highlight channels while their settings differ from the defaults. run() reads and
 * checks the parameters, settles where the map comes from, opens the output channels and gathers
 * all of it in one HairColorPass, which colorHairStrand is then given for each strand in parallel.
 * Full and incremental runs take the same path; an incremental one starts from the previous
 * result's channels and recolors the changed strands. contextHash() and channelsWritten() answer
 * from parameters and context alone, repeating choices made in run(), so they have to change
 * together with it.
 */
#include "operators/HairColorOp.h"

#include "fields/ColorField.h"
#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/MapCatalogEntry.h"
#include "graph/OperatorRegistry.h"
#include "graph/PathResolver.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "graph/findMap.h"
#include "images/TextureError.h"
#include "images/isTexturePath.h"
#include "images/loadTexture.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "operators/StrandRewrite.h"
#include "operators/beginIncrementalRewrite.h"
#include "operators/look/colorHairStrand.h"
#include "operators/look/reuseChannel.h"
#include "operators/look/validateColorField.h"
#include "operators/requireStrands.h"
#include "operators/writableCopy.h"
#include "strands/HairColor.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

namespace velloran {

namespace {

// Throws, so code after a failed check needs no branch of its own; run() goes on from its mode
// test on that understanding.
[[noreturn]] void fail(const std::string& text) { throw GraphError("HairColor: " + text); }

// Puts the map's name in the message. Since it does not return, resolveMap can use a pointer
// directly after the check that would have called this.
[[noreturn]] void failMap(const std::string& name, const std::string& text) {
    fail("map '" + name + "': " + text);
}

// The map's source; throws the map's GraphError when it cannot be read.
HairColorMap resolveMap(const EvalContext& context, const std::string& name, const ScalpMesh* scalp,
                        const StrandSet& strands) {
    HairColorMap map;
    // No map is an ordinary case, not an error: the default source goes back before any lookup.
    if (name.empty())
        return map;
    const MapCatalogEntry* entry = findMap(context, name);
    std::string kind = entry ? entry->kind : std::string();
    // A kind from the catalog wins. A name without one is probed in a fixed order: color set on
    // the scalp, then strand channel, then image path. A name that is both a color set and a
    // strand channel is therefore read as a color set. contextHash() depends on this order too.
    if (kind.empty()) {
        if (scalp && scalp->hasColorSet(name))
            kind = "vertices";
        else if (strands.strandChannel(name))
            kind = "guides";
        else if (isTexturePath(name))
            kind = "image";
    }
    if (kind == "texture" || kind == "image") {
        // The kind "texture" can come from the catalog alone, since the probing above yields other
        // words, so entry is not null when it is dereferenced here. For "image" the name itself is
        // the path.
        const std::string& path = kind == "texture" ? entry->texture : name;
        if (path.empty())
            failMap(name, "the texture map has no image file yet");
        // An image is read at the scalp's UVs, so having no scalp fails in the same way as having
        // a scalp without them.
        if (!scalp || scalp->cornerUvs().empty())
            failMap(name, "an image needs a scalp with UVs");
        // A TextureError becomes a GraphError that carries the map's name; other exceptions pass
        // through as they are.
        try {
            map.texture = loadTexture(resolvePath(path));
        } catch (const TextureError& error) {
            failMap(name, error.what());
        }
        map.kind = HairColorMap::Kind::texture;
    } else if (kind == "vertices") {
        // Tested again even though the probing already asked, because a catalog entry can say
        // "vertices" while the current scalp has no such set, or while there is no scalp.
        if (!scalp || !scalp->hasColorSet(name))
            failMap(name, "the vertex map does not fit this scalp (paint it again, or convert it)");
        map.colorSet = name;
        map.kind = HairColorMap::Kind::colorSet;
    } else if (kind == "guides") {
        // A layer must hold exactly one value for each strand of this input, so that a strand
        // index is a valid index into it. A channel of another length is refused here, before the
        // parallel loop starts.
        const std::vector<float>* layer = strands.strandChannel(name);
        if (!layer || layer->size() != strands.strandCount())
            failMap(name, "a guide layer reaches the strands through Interpolate (put HairColor "
                          "after it); for painted color, convert the map to vertices or a texture");
        // Borrowed from the input strands, not copied; run() holds their shared_ptr until the
        // coloring is done.
        map.layer = layer;
        map.kind = HairColorMap::Kind::guideLayer;
    } else {
        failMap(name,
                "no map, color set or image of that name (Maps > Paint > New... makes a map)");
    }
    return map;
}

// Whether a highlight parameter is off its default: a map, another number (NaN included) or
// randomness.
bool highlightInUse(const ParamSet& params, const char* name, float defaultValue,
                    const char* random) {
    // A map counts as in use whatever values it would give, since those cannot be known from the
    // parameters alone.
    if (params.has(name) && std::holds_alternative<MapRef>(params.value(name)))
        return true;
    // The stored double is narrowed before the comparison: 0.3 as a double is not equal to 0.3f,
    // so without the cast an untouched specular would count as changed. The negated equality is
    // what lets NaN through as a difference.
    if (!(static_cast<float>(params.getNumber(name, 0.0)) == defaultValue))
        return true;
    // A null name stands for a parameter without a random partner, as tilt has none.
    return random && params.getNumber(random, 0.0) > 0.0;
}

// The counterpart of highlightInUse for run(), asked of the field itself. For specular, a maximum
// of 0.3 with no map and no randomness gives false, and run() then removes the channel; randomness
// of 0.05 is enough to give true.
bool fieldWritten(const ScalarField& field, float random, float defaultValue) {
    return field.mapped || random > 0.0f || !(field.maxValue() == defaultValue);
}

// The output's channel: taken from the previous result on an incremental run, else added with
// its default.
float* openChannel(StrandSet& out, const char* name, bool perPoint, float defaultValue,
                   const StrandSet* previous, bool handedOver) {
    // Passes a null from reuseChannel on as a null pointer, which run() collects in its open flag.
    // The result points straight into the channel's storage, so the channel must not be resized or
    // removed while the pass holds the pointer.
    std::vector<float>* values = previous ? reuseChannel(out, name, perPoint, *previous, handedOver)
                                          : &(perPoint ? out.addPointChannel(name, defaultValue)
                                                       : out.addStrandChannel(name, defaultValue));
    return values ? values->data() : nullptr;
}

// Samples the ramp once for each point index, so that the strands can share one table; this needs
// them all to have the same point count. Positions go by index, not by length along the strand: 5
// points give 0, 0.25, 0.5, 0.75 and 1. A single point takes position 0, which also avoids a
// division by zero.
std::vector<float> profileTable(const Ramp& profile, uint64_t pointCount) {
    std::vector<float> table(pointCount);
    for (uint64_t k = 0; k < pointCount; ++k)
        table[k] = profile.evaluate(
            pointCount > 1 ? static_cast<float>(k) / static_cast<float>(pointCount - 1) : 0.0f);
    return table;
}

} // namespace

std::string HairColorOp::typeName() const { return "HairColor"; }

std::vector<Port> HairColorOp::inputs() const { return {Port{"strands", PortType::Strands}}; }

// Parameters, fields and the map are checked before the incremental decision, so a bad setting
// throws in a full run and in an incremental one alike. Channels are opened next, and output is
// assigned at the very end.
bool HairColorOp::run(EvalContext& context, const std::vector<PortValue>& inputs,
                      const IncrementalInput* record, PortValue& output,
                      StrandChanges* outputChanges) {
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, "HairColor");
    const StrandSet& strands = *input;
    const ScalpMesh* scalp = context.scalp();
    const std::string mode = params().getString("mode", "");
    if (mode != "melanin" && mode != "color")
        fail("mode must be melanin or color");

    ScalarField melanin(params(), "melanin", scalp, nullptr);
    ScalarField redness(params(), "redness", scalp, nullptr);
    ScalarField greys(params(), "greys", scalp, nullptr);
    // Validated in color mode as well, although these parameters belong to melanin mode, so a
    // broken field fails whichever mode is set.
    for (ScalarField* field : {&melanin, &redness, &greys})
        field->validate(strands);
    const ColorField dye(params(), "dye");
    const ColorField color(params(), "color");
    const ColorField tipColor(params(), "tipColor");
    for (const ColorField* field : {&dye, &color, &tipColor})
        validateColorField(*field, strands);

    HairColorPass pass;
    pass.map = resolveMap(context, params().getString("map", ""), scalp, strands);

    ScalarField tipStrength(params(), "tipStrength", scalp, nullptr);
    tipStrength.validate(strands);
    // A mapped strength is active whatever its values are, while a constant has to be above 0. The
    // flag decides whether the output carries point colors at all, and so how many channels are
    // opened below.
    pass.tipActive = tipStrength.mapped || tipStrength.constant > 0.0f;
    if (!pass.tipActive) {
        const ParamValue* stored = params().defaultValue("tipColor");
        // Warns when the current color differs from the stored default, since an untouched
        // tipColor with no strength is the normal state. Without a stored Vec3f default there is
        // nothing to compare with and no warning.
        if (stored && std::holds_alternative<Vec3f>(*stored) &&
            !(std::get<Vec3f>(*stored) == params().getVec3("tipColor", Vec3f{0.0f, 0.0f, 0.0f})))
            context.warn("tipColor is set but tipStrength is 0: raise tipStrength to see it");
    }

    const auto number = [&](const char* name) {
        return static_cast<float>(params().getNumber(name, 0.0));
    };
    pass.colorMode = mode == "color";
    pass.tipProfile = params().getRamp("tipProfile", Ramp(1.0f));
    // Randomness that the mode or the inactive tip cannot use is set to 0 here. A valueRandom of
    // 0.2 left over from color mode thus has no effect in melanin mode, and cannot set the
    // randomness flag that leads to the clumpShare warning.
    pass.tipOffsetRandom = pass.tipActive ? number("tipOffsetRandom") : 0.0f;
    pass.melaninRandom = pass.colorMode ? 0.0f : number("melaninRandom");
    pass.valueRandom = pass.colorMode ? number("valueRandom") : 0.0f;
    pass.hueRandom = number("hueRandom");
    pass.saturationRandom = number("saturationRandom");
    // Kept within 0 to 1 because both share and 1 - share go under a square root below.
    const float share = std::clamp(number("clumpShare"), 0.0f, 1.0f);
    pass.seed = static_cast<uint64_t>(params().getInt("seed", 0));
    const bool randomness = pass.melaninRandom > 0.0f || pass.valueRandom > 0.0f ||
                            pass.hueRandom > 0.0f || pass.saturationRandom > 0.0f;

    ScalarField specular(params(), "specular", scalp, nullptr);
    ScalarField roughness(params(), "roughness", scalp, nullptr);
    specular.validate(strands);
    roughness.validate(strands);
    pass.specularRandom = number("specularRandom");
    pass.roughnessRandom = number("roughnessRandom");
    pass.tilt = number("tilt");
    // The numbers 0.3, 0.5 and 3 have to match the defaults in paramSpecs(), the arguments in
    // channelsWritten() and the highlights table below. If one of them moved alone, the channels
    // announced and the channels written would stop agreeing.
    const bool writeSpecular = fieldWritten(specular, pass.specularRandom, 0.3f);
    const bool writeRoughness = fieldWritten(roughness, pass.roughnessRandom, 0.5f);
    const bool writeTilt = !(pass.tilt == 3.0f);

    // One field that is not strand-local is enough to make this false. Fields that the current
    // mode does not show are asked too, so even they can turn it off.
    const bool strandLocal = [&] {
        for (const ScalarField* field :
             {&melanin, &redness, &greys, &tipStrength, &specular, &roughness})
            if (!field->isStrandLocal())
                return false;
        for (const ColorField* field : {&dye, &color, &tipColor})
            if (!field->isStrandLocal())
                return false;
        return true;
    }();
    const RewriteStart start =
        beginIncrementalRewrite(record, strands, strandLocal, output, outputChanges);
    // Some runs are settled at this point without coloring anything, and their result is returned
    // as it is. Past it, a rewrite that is set limits the work to its listed strands, and an empty
    // one means all strands.
    if (start.ends())
        return start.result();
    const std::optional<StrandRewrite>& rewrite = start.rewrite;
    const StrandSet* previous = rewrite ? rewrite->previous.get() : nullptr;
    // The order of the test matters: a full run has a null record, which must not be dereferenced.
    // The code counts on a rewrite being there for runs with a record alone.
    const bool handedOver = rewrite && mayTakeOver(*record, rewrite->previous);

    // The input is shared and const, so the work happens on a copy, through which its other
    // channels pass on.
    auto out = std::make_shared<StrandSet>(strands);
    const std::string clumpName = params().getString("clumpChannel", "");
    const std::vector<float>* clumps = strands.strandChannel(clumpName);
    // A missing channel or one of the wrong length is not an error: pass.clumps is then left alone
    // and each strand varies by itself.
    if (clumps && clumps->size() == strands.strandCount())
        pass.clumps = clumps;
    // Warns in full runs alone, and when randomness is on but has no clumps to follow. A
    // clumpShare still at its stored default stays quiet, because nobody asked for sharing. Unlike
    // the tipColor case, a missing stored default does lead to the warning.
    if (!record && !pass.clumps && randomness && share > 0.0f) {
        const ParamValue* stored = params().defaultValue("clumpShare");
        if (!stored || !std::holds_alternative<double>(*stored) ||
            !(params().getNumber("clumpShare", 0.0) == std::get<double>(*stored)))
            context.warn("clumpShare: no " + clumpName +
                         " channel reaches HairColor (put it after a Clump), so each strand "
                         "varies on its own");
    }

    const Vec3f base = defaultHairColor();
    // The default values fill channels that are newly added. With a previous result the channels
    // come from there instead, which is how strands outside the changed list keep their earlier
    // colors.
    pass.melaninOut = openChannel(*out, "melanin", false, 0.35f, previous, handedOver);
    pass.rednessOut = openChannel(*out, "melaninRedness", false, 0.2f, previous, handedOver);
    pass.strandR = openChannel(*out, "colorR", false, base.x, previous, handedOver);
    pass.strandG = openChannel(*out, "colorG", false, base.y, previous, handedOver);
    pass.strandB = openChannel(*out, "colorB", false, base.z, previous, handedOver);
    bool open = pass.melaninOut && pass.rednessOut && pass.strandR && pass.strandG && pass.strandB;
    if (pass.tipActive) {
        pass.pointR = openChannel(*out, "colorR", true, base.x, previous, handedOver);
        pass.pointG = openChannel(*out, "colorG", true, base.y, previous, handedOver);
        pass.pointB = openChannel(*out, "colorB", true, base.z, previous, handedOver);
        open = open && pass.pointR && pass.pointG && pass.pointB;
    } else {
        // Point colors that arrived with the input are dropped, so that they do not stay behind
        // next to the new strand colors.
        for (const char* name : {"colorR", "colorG", "colorB"})
            out->removePointChannel(name);
    }
    // Removed with or without a tip color, so a point channel of this name from the input does not
    // reach the output.
    out->removePointChannel("iridescence");
    // Each row binds a reference to a pointer member of pass, so the loop below fills the pass
    // directly even though it visits the rows as const. For a row that is not written, the member
    // stays as it was and the input's channel of that name is removed.
    const struct {
        bool written;
        const char* name;
        float defaultValue;
        float*& target;
    } highlights[] = {{writeSpecular, "specular", 0.3f, pass.specularOut},
                      {writeRoughness, "roughness", 0.5f, pass.roughnessOut},
                      {writeTilt, "tilt", 3.0f, pass.tiltOut}};
    for (const auto& h : highlights) {
        if (!h.written) {
            out->removeStrandChannel(h.name);
            continue;
        }
        h.target = openChannel(*out, h.name, false, h.defaultValue, previous, handedOver);
        open = open && h.target;
    }
    // In an incremental run, a channel that could not be taken from the previous result ends the
    // attempt here, before output is touched, and the caller evaluates in full.
    if (!open)
        return false;

    if (pass.tipActive)
        pass.tipTable = profileTable(pass.tipProfile, out->uniformPointCount());
    // The squares of the two weights add up to 1, so mixing two independent draws of equal
    // variance keeps that variance, whatever the share. A clumpShare of 0.5 gives about 0.707 for
    // each; 1 gives 1 for the clump and 0 for the strand. Plain weights of 0.5 and 0.5 would
    // shrink the visible variation.
    if (pass.clumps) {
        pass.clumpWeight = std::sqrt(share);
        pass.ownWeight = std::sqrt(1.0f - share);
    }
    // From here on the pass holds addresses of locals of this function, so it must not be kept
    // beyond the loops below.
    pass.strands = &strands;
    pass.scalp = scalp;
    pass.melanin = &melanin;
    pass.redness = &redness;
    pass.greys = &greys;
    pass.dye = &dye;
    pass.color = &color;
    pass.tipStrength = &tipStrength;
    pass.tipStrengthPerPoint = tipStrength.perPoint();
    pass.tipColor = &tipColor;
    // The field is tested first, because a plain color has none to ask.
    pass.tipColorPerPoint = tipColor.field && tipColor.field->perPoint();
    pass.specular = &specular;
    pass.roughness = &roughness;

    // The loop counts positions in the changed list, not strands: with a list of 7 and 9, k = 0
    // colors strand 7. The same changes are then reported onward, as no other strand was
    // recolored.
    if (rewrite) {
        const std::vector<uint32_t>& changed = rewrite->strands->strands;
        parallelFor(
            0, changed.size(), [&](std::size_t k) { colorHairStrand(pass, changed[k]); }, 128);
        *outputChanges = *rewrite->changes;
    } else {
        parallelFor(
            0, strands.strandCount(), [&](std::size_t i) { colorHairStrand(pass, i); }, 256);
    }
    // Comes after the loops because the set is moved away here, while the pass still points into
    // its channels.
    output = strandsValue(std::move(out));
    return true;
}

// The names and mode texts here are the strings that run() reads, so a renamed parameter has to be
// renamed there too. Parameters tied to one mode are still read by run() in the other, which is
// why it sets the random ones that do not apply to 0.
std::vector<ParamSpec> HairColorOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    const std::vector<std::string> melaninMode{"melanin"};
    const std::vector<std::string> colorMode{"color"};
    return {
        withChoices(
            ParamSpec("mode", std::string("melanin"),
                      "What colors the hair: melanin (natural hair: melanin and redness, and a "
                      "dye) or color (the color you pick, as it shows and renders); "
                      "PxrHairColor's Physical and Artistic modes")
                .inGroup("Base"),
            {"melanin", "color"}),
        ParamSpec("melanin", 0.35, "Pigment, 0 (white, blond) to 1 (black) (mappable)")
            .range(0.0, 1.0)
            .inGroup("Base")
            .showWhen("mode", melaninMode),
        ParamSpec("redness", 0.2,
                  "Share of red pigment (pheomelanin), 0 (brown, black) to 1 (red) (mappable)")
            .range(0.0, 1.0)
            .inGroup("Base")
            .showWhen("mode", melaninMode),
        withUnit(ParamSpec("dye", Vec3f{1.0f, 1.0f, 1.0f},
                           "A color dyeing the pigment (white: none): its absorption adds to the "
                           "pigment's, as aiStandardHair combines its melanin and base color (a "
                           "Map's rgb output can drive it)")
                     .inGroup("Base")
                     .showWhen("mode", melaninMode)
                     .colorField(),
                 "color"),
        withUnit(ParamSpec("color", Vec3f{0.8f, 0.8f, 0.8f},
                           "The hair's color, as it shows and renders (white hair: 1, 1, 1); a "
                           "Map's rgb output plugged in colors each strand by its root (times "
                           "this color)")
                     .inGroup("Base")
                     .showWhen("mode", colorMode)
                     .colorField(),
                 "color"),
        ParamSpec("map", std::string(),
                  "A color read at each root (empty: none): a map painted in Maps > Paint, by "
                  "name, a color set of that name on the scalp, or an image file at the scalp's "
                  "UVs. Mode color: it is the color; mode melanin: it dyes the pigment")
            .inGroup("Base"),
        withUnit(ParamSpec("greys", 0.0,
                           "Share of strands with almost no pigment: grey and white hairs "
                           "(mappable)")
                     .range(0.0, 1.0)
                     .inGroup("Base")
                     .showWhen("mode", melaninMode),
                 "fraction"),
        ParamSpec("melaninRandom", 0.1,
                  "Each strand's melanin up to this much more or less, at random")
            .range(0.0, 1.0)
            .softRange(0.0, 0.5)
            .inGroup("Random")
            .showWhen("mode", melaninMode),
        withUnit(ParamSpec("valueRandom", 0.0,
                           "Each strand's color up to this share lighter or darker, at random")
                     .range(0.0, 1.0)
                     .inGroup("Random")
                     .showWhen("mode", colorMode),
                 "fraction"),
        withUnit(ParamSpec("hueRandom", 0.0,
                           "Each strand's hue turned at random, up to half a turn either way at 1")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(ParamSpec("saturationRandom", 0.0,
                           "Each strand's saturation up to this share more or less, at random "
                           "(grey and white stay neutral)")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        withUnit(ParamSpec("clumpShare", 0.5,
                           "How much of the randomness the strands of one clump share: 0 each "
                           "strand its own, 1 the whole clump alike (needs a Clump before "
                           "HairColor: its clumpChannel)")
                     .range(0.0, 1.0)
                     .inGroup("Random"),
                 "fraction"),
        ParamSpec("clumpChannel", std::string("clumpId"),
                  "The channel naming each strand's clump, for clumpShare: a Clump's clumpChannel "
                  "(clumpId by default; with chained Clumps, the one whose clumps should share a "
                  "color)")
            .readsChannel(true)
            .inGroup("Random"),
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().advanced().inGroup("Advanced"),
        withUnit(ParamSpec("tipColor", Vec3f{0.55f, 0.42f, 0.28f},
                           "The color the strands blend toward at the tip (with tipStrength above "
                           "0; a Map's rgb output can drive it)")
                     .inGroup("Tip")
                     .colorField(),
                 "color"),
        withUnit(ParamSpec("tipStrength", 0.0,
                           "How far toward tipColor the tips go, 0-1 (mappable, per point: a "
                           "painted per-point layer or an expression of t paints color along the "
                           "strands)")
                     .range(0.0, 1.0)
                     .inGroup("Tip"),
                 "fraction"),
        ParamSpec("tipProfile", linearRamp(0.0f, 1.0f),
                  "Where along the strand the tip color shows, root to tip, times tipStrength")
            .inGroup("Tip"),
        withUnit(ParamSpec("tipOffsetRandom", 0.0,
                           "Each strand's tip color starts up to this share of its length earlier "
                           "or later, at random")
                     .range(0.0, 1.0)
                     .softRange(0.0, 0.5)
                     .inGroup("Tip"),
                 "fraction"),
        ParamSpec("specular", 0.3,
                  "Highlight strength, 0 none to 1 bright (mappable; 0.3 is aiStandardHair's "
                  "full specular tint)")
            .range(0.0, 1.0)
            .inGroup("Highlight"),
        withUnit(ParamSpec("specularRandom", 0.0,
                           "Each strand's specular up to this share more or less, at random")
                     .range(0.0, 1.0)
                     .inGroup("Highlight"),
                 "fraction"),
        ParamSpec("roughness", 0.5, "Highlight spread, 0 sharp to 1 broad (mappable)")
            .range(0.0, 1.0)
            .inGroup("Highlight"),
        withUnit(ParamSpec("roughnessRandom", 0.0,
                           "Each strand's roughness up to this share more or less, at random")
                     .range(0.0, 1.0)
                     .inGroup("Highlight"),
                 "fraction"),
        withUnit(ParamSpec("tilt", 3.0,
                           "Cuticle tilt, degrees: how far the highlight and its colored second "
                           "highlight move apart along the strand (real hair: 2-4)")
                     .range(-20.0, 20.0)
                     .softRange(0.0, 10.0)
                     .inGroup("Highlight"),
                 "angle"),
    };
}

// The maps are an input just while a map is named, so a node without one does not depend on them.
std::vector<std::string> HairColorOp::graphInputsRead() const {
    if (params().getString("map", "").empty())
        return {"scalp"};
    return {"scalp", "maps"};
}

// Stands for the content behind the map's name, which the parameter text does not show: the name
// stays the same when a color set is repainted or an image file changes. An empty name, or a
// catalog texture without a file, gives 0. A guide layer needs nothing here, since it arrives with
// the input strands.
uint64_t HairColorOp::contextHash(const EvalContext& context) const {
    const std::string name = params().getString("map", "");
    if (name.empty())
        return 0;
    const MapCatalogEntry* entry = findMap(context, name);
    if (entry && entry->kind == "texture")
        return entry->texture.empty() ? 0 : textureHash(resolvePath(entry->texture));
    const ScalpMesh* scalp = context.scalp();
    const uint64_t colorSet = scalp ? scalp->colorSetHash(name) : 0;
    // Both hashes go in, because resolveMap prefers a color set of this name to the image file.
    // Either one can be the source, and adding such a set switches from the file to the set.
    if (!entry && isTexturePath(name))
        return hashCombine(colorSet, textureHash(resolvePath(name)));
    return colorSet;
}

// Announces the output channels without evaluating anything. The five pigment and color channels
// are listed unconditionally, as run() opens them in both modes; each highlight is listed under
// the same conditions that make run() write it.
std::vector<ChannelUse> HairColorOp::channelsWritten() const {
    std::vector<ChannelUse> uses;
    for (const char* name : {"melanin", "melaninRedness", "colorR", "colorG", "colorB"})
        uses.push_back(ChannelUse{name, {}, false});
    if (highlightInUse(params(), "specular", 0.3f, "specularRandom"))
        uses.push_back(ChannelUse{"specular", {}, false});
    if (highlightInUse(params(), "roughness", 0.5f, "roughnessRandom"))
        uses.push_back(ChannelUse{"roughness", {}, false});
    if (highlightInUse(params(), "tilt", 3.0f, nullptr))
        uses.push_back(ChannelUse{"tilt", {}, false});
    return uses;
}

std::string HairColorOp::role() const { return "color"; }

// The key is the same text that typeName() returns, and the two have to stay equal.
void registerHairColorOperator(OperatorRegistry& registry) {
    registry.add("HairColor",
                 OperatorInfo{"color",
                              "The hair's look: pigment and dye, a map, greys, randomness, a tip "
                              "color and the highlight (specular, roughness, tilt).",
                              "melanin pigment dye shading specular roughness",
                              {}},
                 [] { return std::make_unique<HairColorOp>(); });
}

} // namespace velloran
