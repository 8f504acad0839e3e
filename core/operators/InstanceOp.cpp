/*
 * Adds instance records to a strand set, either as Instance, with several random tries on each
 * strand, or as Scales, with one plate at each root. evaluateInstances() reads the fields and
 * choices, answers an incremental run from the previous result where it can, and otherwise makes
 * two parallel passes. countInstances() finds how many tries each strand keeps and turns block
 * totals into offsets; fillInstanceSpecs() repeats the same tests and constructs the records at
 * those offsets. Specs already on the input come first in the new list, and this node's follow.
 */
#include "operators/InstanceOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/IncrementalInput.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSet.h"
#include "graph/ScalarField.h"
#include "graph/detail/specFields.h"
#include "mesh/ScalpMesh.h"
#include "operators/detail/goldenGamma.h"
#include "operators/matchingStrands.h"
#include "operators/requireStrands.h"
#include "strands/InstanceSet.h"
#include "strands/StrandSet.h"
#include "strands/detail/freshArrays.h"
#include "strands/detail/runningOffsets.h"
#include "strands/hash.h"
#include "strands/mathConstants.h"
#include "strands/parallelCopy.h"
#include "strands/parallelFor.h"
#include "strands/splitPrototypeNames.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace velloran {

namespace {

using detail::goldenGamma;

// One salt goes into the node's seed and the other into the prototype draw, which keeps that
// choice apart from the placement draws. Changing either one changes the random results of
// existing graphs.
constexpr uint64_t seedSalt = 0x1257a9ce;
constexpr uint64_t variantSalt = 0x7a21a47;
// Strands per block of the two passes. A block's new specs follow the earlier blocks', so the
// filling pass needs a running sum over blocks only, not an offset per strand.
constexpr std::size_t strandBlock = 256;

// A try's numbers, from the strand's id, the seed and the try index alone, so the counting and
// filling passes agree and the specs never depend on the strands' order.
struct TryNumbers {
    // hash identifies the try and is also stored as the spec's seed; stream is one more mix of it,
    // and the keep test and the numbered draws come from there.
    uint64_t hash = 0;
    uint64_t stream = 0;

    TryNumbers(uint64_t strandId, uint64_t seed, uint64_t tryIndex)
        : hash(hashCombine(hashCombine(strandId, seed ^ seedSalt), tryIndex)),
          stream(hashMix(hash)) {}

    // Reads the stream value itself, while draw() mixes it again with a step for each k. If the
    // keep number were also used for placement, a probability of 0.1 would leave just tries whose
    // number is below 0.1, and all of them would crowd near tMin.
    float keep() const { return unitFloat(stream); }
    // The k-th output (k from 2) of a SplitMix64 generator started at the stream.
    float draw(uint64_t k) const { return unitFloat(hashMix(stream + (k - 1) * goldenGamma)); }
    // Starts from hash with a salt of its own, so the prototype does not follow the size, spin or
    // position of the try.
    float variantDraw() const { return unitFloat(hashMix(hash ^ variantSalt)); }
};

// c in [0, 1] over the names, c = 1 the last. A NaN (an expression can give one) takes the
// first name: converting it to an integer would be undefined.
uint16_t variantIndex(std::size_t names, float c) {
    if (names < 2 || !(c > 0.0f))
        return 0;
    // Gives the names equal shares of the range: with 3 names, 0.5 becomes 1.5 and so index 1, and
    // 0.9 becomes 2.7 and so index 2. A value of 1 becomes 3, which the minimum brings back to 2.
    const float picked = static_cast<float>(names) * std::min(c, 1.0f);
    return static_cast<uint16_t>(std::min<uint64_t>(names - 1, static_cast<uint64_t>(picked)));
}

// A choice parameter's position among its texts; throws the message when it is none of them.
uint8_t choiceIndex(const ParamSet& params, const std::string& name,
                    const std::vector<std::string>& choices, const std::string& fallback,
                    const std::string& message) {
    const std::string value = params.getString(name, fallback);
    const auto found = std::find(choices.begin(), choices.end(), value);
    if (found == choices.end())
        throw GraphError(message);
    // The position is also the code kept in the settings, so the order of each choices list has
    // meaning: "random" is fourth in orient's list and gives the 3 that fillInstance tests for.
    return static_cast<uint8_t>(found - choices.begin());
}

uint8_t parseOrient(const ParamSet& params) {
    return choiceIndex(params, "orient", {"strand", "up", "root", "random"}, "strand",
                       "Instance: orient must be strand, up, root or random");
}

// The fields and choices read before any pass and before the incremental decision.
struct SharedSettings {
    bool fitStrand = false;
    // True for Scales and for Instance with fitStrand. The aspect field is validated and read just
    // in these cases.
    bool sizedByStrand = false;
    // Needs two or more names as well as variantBy set to map; with a single prototype there is
    // nothing to choose, and the variant field is left unread.
    bool byMap = false;
    std::vector<std::string> names;
};

// The numbers every new spec of the node takes.
struct SpecSettings {
    // Scales has no count parameter and keeps this 1, which gives its one plate for each strand.
    uint64_t count = 1;
    float tMin = 0.0f;
    float tMax = 0.0f;
    float scaleRandom = 0.0f;
    float spinRandom = 0.0f;
    float offset = 0.0f;
    uint64_t seed = 0;
    // Scales.
    uint8_t preview = 0;
    float lift = 0.0f;
    float tile = 0.0f;
    float stack = 0.0f;
    bool conform = true;
    bool followStrand = false;
    bool aimRoot = false;
    std::string material;
    bool showStrands = false;
    // Instance.
    uint8_t orient = 0;
    bool scaleByWidth = false;
    bool pinToRest = false;
    bool deform = false;
    uint8_t deformAxis = 1;
};

// Reads the parameters of one node type and leaves the members of the other at their defaults. The
// fallbacks differ by type, as with scaleRandom at 0.1 for Scales and 0.3 for Instance, and repeat
// the defaults declared in paramSpecs().
SpecSettings readSpecSettings(const ParamSet& params, bool scales) {
    SpecSettings s;
    if (!scales) {
        // A negative count becomes 0 before the cast, which would otherwise turn it into a huge
        // unsigned number and an almost endless loop of tries.
        s.count = static_cast<uint64_t>(std::max(0LL, params.getInt("count", 1)));
        s.tMin = static_cast<float>(params.getNumber("tMin", 0.6));
        // Raised to tMin when it lies below, so the range is never reversed: tMin 0.6 with tMax
        // 0.4 puts every instance at 0.6.
        s.tMax = std::max(s.tMin, static_cast<float>(params.getNumber("tMax", 1.0)));
    }
    s.scaleRandom = static_cast<float>(params.getNumber("scaleRandom", scales ? 0.1 : 0.3));
    s.spinRandom = static_cast<float>(params.getNumber("spinRandom", scales ? 0.0 : 1.0));
    s.offset = static_cast<float>(params.getNumber("offset", 0.0));
    s.seed = static_cast<uint64_t>(params.getInt("seed", 0));
    if (scales) {
        s.preview = choiceIndex(params, "preview", {"auto", "meshes", "quads"}, "auto",
                                "Scales: preview must be auto, meshes or quads");
        // The parameter is in degrees and the setting in radians: 90 becomes about 1.571.
        s.lift = static_cast<float>(params.getNumber("lift", 0.0)) * 0.017453292f;
        s.tile = static_cast<float>(params.getNumber("tile", 1.0));
        s.stack = static_cast<float>(params.getNumber("stack", 0.02));
        s.conform = params.getBool("conform", true);
        // The position in the list is 0 for skin and 1 for strand, so comparing with 1 turns the
        // checked text into a flag. The aim and deform choices work in the same way.
        s.followStrand = choiceIndex(params, "follow", {"skin", "strand"}, "skin",
                                     "Scales: follow must be skin or strand") == 1;
        s.aimRoot = choiceIndex(params, "aim", {"tip", "root"}, "tip",
                                "Scales: aim must be tip or root") == 1;
        s.material = params.getString("material", "");
        s.showStrands = params.getBool("showStrands", false);
        // Scales leaves here, because its parameter list has no orient, pinToRest or deform to
        // read.
        return s;
    }
    s.orient = parseOrient(params);
    s.scaleByWidth = params.getBool("scaleByWidth", true);
    s.pinToRest = params.getBool("pinToRest", false);
    s.deform = choiceIndex(params, "deform", {"none", "alongStrand"}, "none",
                           "Instance: deform must be none or alongStrand") == 1;
    // Checked even while deform is none, so a misspelled axis still throws. It is stored just with
    // deform on, so rigid specs carry the same default axis whatever the parameter says.
    const uint8_t axis = choiceIndex(params, "deformAxis", {"x", "y", "z"}, "y",
                                     "Instance: deformAxis must be x, y or z");
    if (s.deform)
        s.deformAxis = axis;
    return s;
}

// What the counting pass finds for one strand, for the filling pass. Every strand writes its
// probability and kept tries; the size, aspect and variant only where the probability is above 0,
// the only strands with tries to keep.
struct StrandValue {
    float probability;
    float size;
    float aspect;
    float variant;
    uint32_t kept;
};

// The link between the two passes: the filling pass takes each strand's field values from here
// instead of evaluating the fields a second time.
struct CountedInstances {
    // Raw until the counting pass writes them.
    detail::FreshVector<StrandValue> strands;
    // blockStarts[b]: the new specs before block b; the last entry their total.
    std::vector<uint64_t> blockStarts;
};

// All four are built for both node types, but not all are read: Scales ignores probability, and
// aspect and variant depend on SharedSettings. Code that reads one has to check the same
// conditions that decided its validation.
struct Fields {
    ScalarField probability;
    ScalarField size;
    ScalarField aspect;
    ScalarField variant;
};

// The single test that both passes share. If they disagreed about even one try, the filling pass
// would write more or fewer records than the offsets leave room for. Scales keeps its try without
// a draw; for Instance a probability of 0.3 keeps a number of 0.2 and drops one of 0.4.
bool keepsTry(bool scales, const TryNumbers& numbers, float probability) {
    return scales || numbers.keep() < probability;
}

// Evaluates the fields, counts the kept tries and turns the counts into offsets. Each task writes
// the values of its own block's strands and one entry of blockStarts, so the tasks need no lock.
CountedInstances countInstances(const StrandSet& strands, const Fields& fields,
                                const SharedSettings& shared, const SpecSettings& settings,
                                bool scales) {
    const std::size_t n = strands.strandCount();
    // Rounds up, so 257 strands make 2 blocks, the second with one strand. No strands make no
    // blocks, and blockStarts is then the single entry 0.
    const std::size_t blocks = (n + strandBlock - 1) / strandBlock;
    CountedInstances counted{detail::unconstructedVector<StrandValue>(n),
                             std::vector<uint64_t>(blocks + 1, 0)};
    const uint64_t* ids = strands.ids.get().data();
    StrandValue* values = counted.strands.data();
    parallelFor(0, blocks, [&](std::size_t b) {
        uint64_t blockKept = 0;
        for (std::size_t s = b * strandBlock; s < std::min(n, (b + 1) * strandBlock); ++s) {
            StrandValue& v = values[s];
            v.probability = scales ? 1.0f : fields.probability.atStrand(strands, s);
            // Written before the early continue, because the array starts out raw and the filling
            // pass reads this count for every strand.
            v.kept = 0;
            // The negated comparison skips a NaN probability along with 0 and negative ones.
            if (!(v.probability > 0.0f))
                continue;
            v.size = fields.size.atStrand(strands, s);
            // A negative aspect becomes 0, and so does NaN, since std::max returns its first
            // argument when the comparison fails. Sizes not tied to the strand take a neutral 1.
            v.aspect =
                shared.sizedByStrand ? std::max(0.0f, fields.aspect.atStrand(strands, s)) : 1.0f;
            v.variant = shared.byMap ? fields.variant.atStrand(strands, s) : 0.0f;
            // The number of a try is its index here, and the filling pass has to go through the
            // same indices to get the same random numbers.
            for (uint64_t i = 0; i < settings.count; ++i)
                v.kept += keepsTry(scales, TryNumbers(ids[s], settings.seed, i), v.probability);
            blockKept += v.kept;
        }
        counted.blockStarts[b + 1] = blockKept;
    });
    uint64_t* starts = counted.blockStarts.data();
    // Each block left its total one entry late, at b + 1, so the running sum can be made in place.
    // Totals of 3, 0 and 5 become the starts 0, 3, 3 and 8, where the final 8 is the number of new
    // specs.
    detail::writeRunningOffsets(starts, blocks, [starts](std::size_t b) { return starts[b + 1]; });
    return counted;
}

// Even over the whole sphere: the height z is uniform from -1 to 1, the angle is uniform around
// the axis, and q is the radius of the circle at that height. A fifth draw of 0.5 gives z = 0 and
// q = 1, a direction on the equator. The maximum keeps a rounding error from putting a negative
// number under the root.
Vec3f randomDirection(const TryNumbers& numbers) {
    const float z = 2.0f * numbers.draw(5) - 1.0f;
    const float q = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const double a = static_cast<double>(numbers.draw(6) * kTwoPi);
    return {static_cast<float>(std::cos(a)) * q, static_cast<float>(std::sin(a)) * q, z};
}

// The scalp's normal at the strand's root. Without a scalp, or with a face index that is negative
// or past the last triangle, it falls back to the Y axis instead of indexing the mesh.
Vec3f scaleDirection(const StrandSet& strands, uint64_t s, const ScalpMesh* scalp) {
    const StrandRoot& root = strands.roots.get()[s];
    if (!scalp || root.face < 0 || root.face >= static_cast<int64_t>(scalp->triangles().size()))
        return {0.0f, 1.0f, 0.0f};
    return scalp->normalAt(root);
}

// Holds references to the settings and the prototype table, so it must not outlive either;
// evaluateInstances() passes it as a temporary for one call. A material of -1 means that none was
// named.
struct FillSettings {
    const SpecSettings& spec;
    const std::vector<int32_t>& prototypeTable;
    int32_t material = -1;
    bool fitStrand = false;
    bool byMap = false;
};

// Each numbered draw has one use here: 2 for the position, 3 for spin, 4 for size, 5 and 6 for a
// random direction. A new random setting needs a number not yet taken, or its result will follow
// one of these.
void fillInstance(InstanceSpec& spec, const TryNumbers& numbers, const FillSettings& fill,
                  float size, float aspect) {
    const SpecSettings& s = fill.spec;
    spec.t = s.tMin + numbers.draw(2) * (s.tMax - s.tMin);
    spec.orient = s.orient;
    // 3 is "random", the last entry in parseOrient's list. The other orientations leave the
    // record's default direction in place.
    if (s.orient == 3)
        spec.direction = randomDirection(numbers);
    spec.spin = numbers.draw(3) * s.spinRandom * kTwoPi;
    // Varies evenly both ways around the size: with scaleRandom 0.3, a draw of 0 gives 0.7 times
    // the size, 0.5 gives the size itself, and a draw near 1 almost 1.3 times.
    spec.scale = size * ((2.0f * numbers.draw(4) - 1.0f) * s.scaleRandom + 1.0f);
    spec.offset = s.offset;
    spec.scaleByWidth = s.scaleByWidth;
    spec.pinToRest = s.pinToRest;
    spec.fitStrand = fill.fitStrand;
    spec.aspect = aspect;
    spec.deform = s.deform;
    spec.deformAxis = s.deformAxis;
}

// Numbers its draws differently from fillInstance, with 2 for spin and 3 for size, as a scale
// draws no position. The position is fixed at 0, the root.
void fillScale(InstanceSpec& spec, const TryNumbers& numbers, const FillSettings& fill, float size,
               float aspect, Vec3f direction) {
    const SpecSettings& s = fill.spec;
    spec.t = 0.0f;
    spec.direction = direction;
    // Centered on no turn, unlike an instance's spin, which runs from 0 to a full turn. With
    // spinRandom 1, draws of 0, 0.5 and 0.75 give half a turn back, none, and a quarter turn
    // forward.
    spec.spin = (2.0f * numbers.draw(2) - 1.0f) * s.spinRandom * kPi;
    spec.scale = size * ((2.0f * numbers.draw(3) - 1.0f) * s.scaleRandom + 1.0f);
    spec.offset = s.offset;
    spec.aspect = aspect;
    spec.isScale = true;
    spec.conform = s.conform;
    spec.preview = s.preview;
    spec.material = fill.material;
    spec.lift = s.lift;
    spec.tile = s.tile;
    spec.stack = s.stack;
    spec.aimRoot = s.aimRoot;
    spec.followStrand = s.followStrand;
}

// Constructs block b's new specs at specs[blockStarts[b]] onwards, each from a default record.
void fillInstanceSpecs(const StrandSet& strands, const ScalpMesh* scalp, const FillSettings& fill,
                       bool scales, const CountedInstances& counted, InstanceSpec* specs) {
    const uint64_t* ids = strands.ids.get().data();
    const std::size_t names = fill.prototypeTable.size();
    const std::size_t n = strands.strandCount();
    // One block fewer than there are entries, as the last entry is the total. The strands must be
    // cut into blocks exactly as in countInstances(), or the starts would belong to other strands.
    parallelFor(0, counted.blockStarts.size() - 1, [&](std::size_t b) {
        uint64_t next = counted.blockStarts[b];
        for (std::size_t s = b * strandBlock; s < std::min(n, (b + 1) * strandBlock); ++s) {
            const StrandValue& v = counted.strands[s];
            // More than a shortcut: a strand whose probability is not above 0 has no size, aspect
            // or variant written, and those raw values must not be read.
            if (v.kept == 0)
                continue;
            // Found once for all tries of the strand. For instances it is a filler that
            // fillInstance is not given.
            const Vec3f direction =
                scales ? scaleDirection(strands, s, scalp) : Vec3f{0.0f, 1.0f, 0.0f};
            for (uint64_t i = 0; i < fill.spec.count; ++i) {
                const TryNumbers numbers(ids[s], fill.spec.seed, i);
                // The same id, seed and index give the same answer as in the counting pass, so
                // next ends exactly where the following block starts.
                if (!keepsTry(scales, numbers, v.probability))
                    continue;
                // The memory holds no objects yet, so the record is constructed in place rather
                // than assigned to. Starting from a default record also gives the members of the
                // other node type defined values.
                InstanceSpec& spec = *::new (static_cast<void*>(specs + next++)) InstanceSpec();
                // By map, all tries of a strand share one prototype, since the field is read once
                // for each strand; at random, each try draws its own.
                spec.variant = variantIndex(names, fill.byMap ? v.variant : numbers.variantDraw());
                spec.prototype = fill.prototypeTable[spec.variant];
                spec.strandId = ids[s];
                spec.seed = numbers.hash;
                if (scales)
                    fillScale(spec, numbers, fill, v.size, v.aspect, direction);
                else
                    fillInstance(spec, numbers, fill, v.size, v.aspect);
            }
        }
    });
}

// Asks about just those fields that this node reads, so a mapped aspect on a fixed-size Instance
// does not stand in the way of an incremental run. The conditions must match the ones under which
// countInstances() reads each field.
bool allConstant(const Fields& fields, const SharedSettings& shared, bool scales) {
    return (scales || !fields.probability.mapped) && !fields.size.mapped &&
           (!shared.sizedByStrand || !fields.aspect.mapped) &&
           (!shared.byMap || !fields.variant.mapped);
}

// Scales, fixed instances and fitted instances keep their size under three parameter names;
// choosing the name here lets a single field serve them all.
const char* sizeParamName(bool scales, bool fitStrand) {
    if (scales)
        return "size";
    return fitStrand ? "fitScale" : "scale";
}

} // namespace

InstanceOp::~InstanceOp() = default;

// One class stands behind two node types. The name follows the flag given at registration and also
// heads some of the error messages.
std::string InstanceOp::typeName() const { return scales ? "Scales" : "Instance"; }

std::vector<Port> InstanceOp::inputs() const { return {Port{"strands", PortType::Curves}}; }

// Null for the record and the changes asks for a full evaluation, which ends in true or an
// exception, so the returned flag can be ignored.
PortValue InstanceOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    PortValue output;
    evaluateInstances(context, inputs, nullptr, output, nullptr);
    return output;
}

bool InstanceOp::evaluateIncremental(EvalContext& context, const std::vector<PortValue>& inputs,
                                     IncrementalInput& record, PortValue& output,
                                     StrandChanges& outputChanges) {
    return evaluateInstances(context, inputs, &record, output, &outputChanges);
}

// Returns false just for an incremental run that cannot reuse the previous instances; output and
// outputChanges are then untouched, and the caller has to evaluate in full.
bool InstanceOp::evaluateInstances(EvalContext& context, const std::vector<PortValue>& inputs,
                                   IncrementalInput* record, PortValue& output,
                                   StrandChanges* outputChanges) {
    const std::string type = typeName();
    const std::shared_ptr<const StrandSet> input = requireStrands(inputs, 0, type);
    const ScalpMesh* scalp = context.scalp();
    const ParamSet& p = params();

    SharedSettings shared;
    if (!scales) {
        const std::string sizeMode = p.getString("sizeMode", "fixed");
        if (sizeMode != "fixed" && sizeMode != "fitStrand")
            throw GraphError("Instance: sizeMode must be fixed or fitStrand");
        shared.fitStrand = sizeMode == "fitStrand";
    }
    shared.sizedByStrand = scales || shared.fitStrand;
    Fields fields{
        ScalarField(p, "probability", scalp, nullptr),
        ScalarField(p, sizeParamName(scales, shared.fitStrand), scalp, nullptr),
        ScalarField(p, "aspect", scalp, nullptr),
        ScalarField(p, "variant", scalp, nullptr),
    };
    const std::string variantBy = p.getString("variantBy", "random");
    if (variantBy != "random" && variantBy != "map")
        throw GraphError(type + ": variantBy must be random or map");
    shared.names =
        splitPrototypeNames(p.getString("prototype", scales ? "velloran:scale" : "instance"));
    shared.byMap = variantBy == "map" && shared.names.size() >= 2;
    // Validates just the fields that will be read, so a broken aspect field does not fail an
    // Instance of fixed size.
    if (!scales)
        fields.probability.validate(*input);
    fields.size.validate(*input);
    if (shared.sizedByStrand)
        fields.aspect.validate(*input);
    if (shared.byMap)
        fields.variant.validate(*input);

    // With constant fields, which tries are kept and what they draw depends on strand ids and
    // parameters, not on the strands' shape, so the previous specs are taken over whole. A missing
    // change record, a change of everything, no matching previous result or a mapped field in use
    // all lead back to a full evaluation.
    if (record) {
        const std::shared_ptr<const StrandChanges> changes = incrementalChanges(*record, 0);
        const std::shared_ptr<const StrandSet> previous = matchingStrands(record->previous, *input);
        if (!changes || changes->all || !previous || !allConstant(fields, shared, scales))
            return false;
        // With no strand changed, the previous result itself is the output and nothing is copied.
        // Otherwise the strands come from the new input and the instance set from the previous
        // result.
        if (changes->strands.empty()) {
            output = strandsValue(previous);
        } else {
            auto out = std::make_shared<StrandSet>(*input);
            out->instances = previous->instances;
            output = strandsValue(std::move(out));
        }
        *outputChanges = *changes;
        return true;
    }

    const SpecSettings settings = readSpecSettings(p, scales);
    auto set = std::make_shared<InstanceSet>();
    const InstanceSpecList* inherited = input->instances ? &input->instances->specs : nullptr;
    // Carried over before any index is asked for below, so that the prototype and material numbers
    // inside the inherited specs keep their meaning in the new set.
    if (input->instances) {
        set->prototypes = input->instances->prototypes;
        set->materials = input->instances->materials;
        set->hideStrands = input->instances->hideStrands;
    }
    // Can switch hiding on but not off: when the input already hides its strands, showStrands here
    // does not bring them back.
    if (scales && !settings.showStrands)
        set->hideStrands = true;
    // Translates a position in this node's name list into the set's own prototype number. The two
    // can differ once the set has prototypes from the input, so a variant must not be used as a
    // prototype number directly.
    std::vector<int32_t> prototypeTable;
    prototypeTable.reserve(shared.names.size());
    for (const std::string& name : shared.names)
        prototypeTable.push_back(static_cast<int32_t>(set->prototypeIndex(name)));
    const int32_t material = scales && !settings.material.empty()
                                 ? static_cast<int32_t>(set->materialIndex(settings.material))
                                 : -1;

    const CountedInstances counted = countInstances(*input, fields, shared, settings, scales);
    // The inherited specs are copied into the new list, not into a copy of the input's set,
    // so that every record of the list is written once, in parallel.
    const std::size_t kept = inherited ? inherited->size() : 0;
    // The last block start is the number of new specs. With 10 inherited and 8 new ones the list
    // has 18 raw records, of which the copy fills 0 to 9 and the filling pass 10 to 17; each has
    // to be written by one of the two.
    InstanceSpecList specs =
        detail::unconstructedVector<InstanceSpec>(kept + counted.blockStarts.back());
    // Copies the records as bytes, so InstanceSpec has to stay trivially copyable; a std::string
    // member, for one, would break this. A count other than 0 also means that inherited is not
    // null.
    if (kept != 0)
        parallelCopy(specs.data(), inherited->data(), kept * sizeof(InstanceSpec));
    fillInstanceSpecs(
        *input, scalp,
        FillSettings{settings, prototypeTable, material, shared.fitStrand, shared.byMap}, scales,
        counted, specs.data() + kept);
    set->specs = std::move(specs);

    // The input is shared and const, so the new instance set goes onto a copy of it.
    auto out = std::make_shared<StrandSet>(*input);
    out->instances = std::move(set);
    output = strandsValue(std::move(out));
    return true;
}

// Builds one of two lists, chosen by the flag. Names, choice texts and defaults appear again as
// strings and fallbacks in evaluateInstances() and readSpecSettings(), so a change here needs the
// same change there.
std::vector<ParamSpec> InstanceOp::paramSpecs() const {
    using detail::withChoices;
    using detail::withUnit;
    const std::string each = scales ? "scale" : "instance";
    std::vector<ParamSpec> specs;
    if (scales) {
        specs.push_back(ParamSpec(
            "prototype", std::string("velloran:scale"),
            "The plate (a mesh's name in the scene); several separated by spaces are variants, "
            "one per scale (variantBy). Built in: velloran:scale, velloran:scaleRound, "
            "velloran:scaleShield"));
    } else {
        specs.push_back(ParamSpec("prototype", std::string("instance"),
                                  "The mesh to instance (its name in the scene); several "
                                  "separated by spaces are variants, one per instance "
                                  "(variantBy)"));
    }
    specs.push_back(withChoices(ParamSpec("variantBy", std::string("random"),
                                          "With several prototypes: random (by each " + each +
                                              "'s ID and the seed) or map (the variant param, "
                                              "0-1 over the list)")
                                    .inGroup("Variants"),
                                {"random", "map"}));
    specs.push_back(ParamSpec("variant", 0.0,
                              "variantBy map: which prototype, 0 the first to 1 the last "
                              "(mappable)")
                        .range(0.0, 1.0)
                        .inGroup("Variants")
                        .showWhen("variantBy", {"map"}));
    if (scales) {
        specs.push_back(ParamSpec("size", 1.0,
                                  "Each scale's size: times its strand's length along and its "
                                  "root width across (mappable)")
                            .softRange(0.0, 2.0));
        specs.push_back(
            ParamSpec("aspect", 0.1, "Width over length for strands without widths (mappable)")
                .min(0.0)
                .softRange(0.0, 1.0));
        specs.push_back(withUnit(
            ParamSpec("lift", 0.0, "Degrees each tip turns up off the skin, along the flow")
                .softRange(-90.0, 90.0),
            "angle"));
        specs.push_back(
            ParamSpec("tile", 1.0,
                      "How far each tip rises over the next scale's base, in plate heights (1: "
                      "by its own height, as roof tiles; 0: flat). Overlap comes from the "
                      "density and the strands' length")
                .min(0.0)
                .softRange(0.0, 2.0));
        specs.push_back(withUnit(ParamSpec("stack", 0.02,
                                           "A random height of their own, a fraction of the "
                                           "plate's: overlapping scales never share a depth (no "
                                           "z-fighting)")
                                     .range(0.0, 1.0)
                                     .softRange(0.0, 0.2),
                                 "fraction"));
        specs.push_back(ParamSpec("conform", true,
                                  "Bend each onto the skin, every vertex at its height above "
                                  "the surface under it"));
        specs.push_back(withChoices(
            ParamSpec("follow", std::string("skin"),
                      "skin (flat on the skin, tilted by lift and tile) or strand (the base on "
                      "the skin, the rest bent along the strand's curve over the plate's "
                      "length: swept scales, spikes and quills that follow the groom)"),
            {"skin", "strand"}));
        specs.push_back(withChoices(
            ParamSpec("aim", std::string("tip"),
                      "Flat on the skin: which way each points, toward its strand's tip (root "
                      "to tip) or root (the strand's direction near its root: strands that curl "
                      "back). follow strand always aims by the root")
                .showWhen("follow", {"skin"}),
            {"tip", "root"}));
        specs.push_back(
            withUnit(ParamSpec("offset", 0.0, "Their height above the skin, scene units")
                         .softRange(0.0, 0.5),
                     "length"));
        specs.push_back(ParamSpec("showStrands", false,
                                  "The strands draw and render too (off: they only lay the "
                                  "scales out)"));
        specs.push_back(ParamSpec("material", std::string(),
                                  "The shading group or shader they render with (empty: the "
                                  "prototype mesh's own; the built-in plates a surface reading "
                                  "the scaleColor user data)"));
        specs.push_back(withChoices(ParamSpec("preview", std::string("auto"),
                                              "In the viewport: auto (their meshes, flat quads "
                                              "past the viewport's budget), meshes or quads "
                                              "(fast while grooming); renders always take the "
                                              "meshes")
                                        .advanced(),
                                    {"auto", "meshes", "quads"}));
        specs.push_back(withUnit(ParamSpec("scaleRandom", 0.1,
                                           "Each scale's size up to this share more or less, at "
                                           "random")
                                     .range(0.0, 1.0)
                                     .inGroup("Random"),
                                 "fraction"));
        // Declared separately for each node type because the meaning differs: for Scales 1 is up
        // to half a turn either way, for Instance up to a full turn in one direction. fillScale
        // and fillInstance apply it accordingly.
        specs.push_back(withUnit(ParamSpec("spinRandom", 0.0,
                                           "Random turn about the skin's normal, either way, 0-1 "
                                           "(1: half a turn)")
                                     .range(0.0, 1.0)
                                     .inGroup("Random"),
                                 "fraction"));
    } else {
        // Each try costs a hash in both passes for every strand with a probability above 0, so the
        // run time grows with this number even when few tries are kept.
        specs.push_back(ParamSpec("count", 1LL, "Instances tried per strand")
                            .range(0.0, 64.0)
                            .softRange(0.0, 8.0)
                            .notAnimatable());
        specs.push_back(
            withUnit(ParamSpec("probability", 0.1, "Chance each one is kept, per strand (mappable)")
                         .softRange(0.0, 1.0)
                         .notAnimatable(),
                     "fraction"));
        specs.push_back(
            ParamSpec("tMin", 0.6, "Nearest the root they sit, 0 root to 1 tip").range(0.0, 1.0));
        specs.push_back(ParamSpec("tMax", 1.0, "Nearest the tip they sit").range(0.0, 1.0));
        specs.push_back(withChoices(
            ParamSpec("sizeMode", std::string("fixed"),
                      "fixed (scale: a size in scene units) or fitStrand (each spans its strand: "
                      "fitScale of the strand's rest length along its +Y, aspect of that across; "
                      "stable while strands stretch)"),
            {"fixed", "fitStrand"}));
        // Kept apart from fitScale because the units differ, scene units here and a fraction of
        // the strand's length there; sizeParamName picks the one that sizeMode calls for.
        specs.push_back(withUnit(ParamSpec("scale", 0.02, "Size, scene units (mappable)")
                                     .softRange(0.0, 0.2)
                                     .showWhen("sizeMode", {"fixed"}),
                                 "length"));
        specs.push_back(ParamSpec("fitScale", 1.0,
                                  "Length along +Y, a fraction of the strand's rest length (1: "
                                  "the whole strand) (mappable)")
                            .softRange(0.0, 2.0)
                            .showWhen("sizeMode", {"fitStrand"}));
        specs.push_back(
            ParamSpec("aspect", 0.1, "Width across (X and Z) over the length along +Y (mappable)")
                .min(0.0)
                .softRange(0.0, 1.0)
                .showWhen("sizeMode", {"fitStrand"}));
        specs.push_back(ParamSpec("scaleByWidth", true,
                                  "Scale each one by the strand's width where it sits over its "
                                  "root width (the Width node's profile): smaller toward thin "
                                  "tips")
                            .inGroup("Placement"));
        specs.push_back(withChoices(
            ParamSpec("deform", std::string("none"),
                      "none: each one rigid, placed by its frame; alongStrand: bent along its "
                      "strand, the prototype's long axis (deformAxis) laid onto the strand from "
                      "where it sits, facing the vane (a feather's) or the skin: leaves on "
                      "vines, feather meshes following a shaft, ribbons")
                .inGroup("Placement"),
            {"none", "alongStrand"}));
        specs.push_back(withChoices(
            ParamSpec("deformAxis", std::string("y"),
                      "deform alongStrand: the prototype's axis laid along the strand (its "
                      "length); the next two (cyclically) face up and across")
                .notAnimatable()
                .inGroup("Placement")
                .showWhen("deform", {"alongStrand"}),
            {"x", "y", "z"}));
        specs.push_back(withChoices(
            ParamSpec("orient", std::string("strand"),
                      "strand (along it), up (world up), root (the root direction) or random")
                .inGroup("Placement"),
            {"strand", "up", "root", "random"}));
        specs.push_back(withUnit(ParamSpec("offset", 0.0, "Distance off the strand, scene units")
                                     .softRange(0.0, 0.5)
                                     .inGroup("Placement"),
                                 "length"));
        specs.push_back(ParamSpec("pinToRest", false,
                                  "Keep each one at a fixed distance from the root, measured on "
                                  "the strand's rest pose, instead of a fraction of its length "
                                  "now: strands that stretch (simulated guides) don't slide "
                                  "them")
                            .inGroup("Placement"));
        specs.push_back(withUnit(ParamSpec("scaleRandom", 0.3,
                                           "Each one's size up to this share more or less, at "
                                           "random")
                                     .range(0.0, 1.0)
                                     .inGroup("Random"),
                                 "fraction"));
        specs.push_back(withUnit(
            ParamSpec("spinRandom", 1.0, "Random turn about their axis, 0 to 1 (a full turn)")
                .range(0.0, 1.0)
                .inGroup("Random"),
            "fraction"));
    }
    specs.push_back(
        ParamSpec("seed", 0LL, "Random seed").notAnimatable().inGroup("Random").advanced());
    return specs;
}

// The fields of both node types are given the scalp, and Scales also takes its plate directions
// from it.
std::vector<std::string> InstanceOp::graphInputsRead() const { return {"scalp"}; }

std::string InstanceOp::role() const { return "look"; }

// The false passed to the constructor makes typeName() return "Instance", the same text as the
// key; registerScalesOperator passes true for "Scales".
void registerInstanceOperator(OperatorRegistry& registry) {
    registry.add("Instance",
                 OperatorInfo{"look",
                              "Copies a mesh (leaves, feathers, beads) along the strands.",
                              "copy mesh leaves beads",
                              {}},
                 [] { return std::make_unique<InstanceOp>(false); });
}

void registerScalesOperator(OperatorRegistry& registry) {
    registry.add("Scales",
                 OperatorInfo{"look",
                              "A scale at each strand's root, lying on the skin along the strand: "
                              "reptile skin, armor plates.",
                              "reptile armor plates skin",
                              {}},
                 [] { return std::make_unique<InstanceOp>(true); });
}

} // namespace velloran
