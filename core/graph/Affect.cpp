/*
 * Decides whether a node's result can be blended with its input, and how much of it to use.
 * Eligibility comes from the operator's type name and ports, and both the offered parameter and
 * the level depend on it. A stored value or bound field therefore has no effect on a node that is
 * not eligible.
 */
#include "graph/Affect.h"

#include "graph/Operator.h"

#include <set>

namespace velloran {

namespace {

const char* const kAffect = "affect";

// Types that add, remove, resample, route or join strands: a blend with the input means
// nothing for them.
const std::set<std::string>& typesWithoutAffect() {
    static const std::set<std::string> names = {
        "Output",     "Resample", "Cull",   "Merge", "Switch",      "Blend",    "Mirror", "Cards",
        "StrandMesh", "Instance", "Scales", "Split", "Interpolate", "Compound", "Input",  "Group"};
    return names;
}

ParamSpec affectSpec() {
    ParamSpec spec(kAffect, 1.0,
                   "Where the node works, 0-1 per strand (mappable, per point): 1 its whole "
                   "result, 0 the strands as they came in, between a mix of the two. Map it to "
                   "a Group node's group (an attribute map of the group's name), a painted map "
                   "or an expression. IDs (clumpId...) switch at 0.5. A node that adds, removes "
                   "or resamples strands leaves it alone");
    spec.unit = "fraction";
    return std::move(spec).range(0.0, 1.0).inGroup("Common");
}

// A field or map can vary by strand, so no single level of whole or none can be settled here.
AffectLevel partialUnlessWhole(bool takesAffect) {
    return takesAffect ? AffectLevel::partial : AffectLevel::whole;
}

} // namespace

// Blending needs a first input and a sole output of the same type, Strands or Curves. Curves in
// and Strands out is refused, as is a node with no inputs.
bool Operator::takesAffect() const {
    if (typesWithoutAffect().count(typeName()) != 0)
        return false;
    const std::vector<Port> ins = inputs();
    if (ins.empty())
        return false;
    const PortType first = ins.front().type;
    if (first != PortType::Strands && first != PortType::Curves)
        return false;
    return output().type == first && outputs().size() == 1;
}

std::vector<ParamSpec> commonParamSpecs(const Operator& op) {
    if (!op.takesAffect())
        return {};
    return {affectSpec()};
}

AffectLevel affectLevel(const Operator& op) {
    const ParamSet& params = op.params();
    // A bound field is tested first, so it wins over any stored number.
    if (params.field(kAffect))
        return partialUnlessWhole(op.takesAffect());
    const auto stored = params.values.find(kAffect);
    // Nothing stored means the default of 1.0, hence the whole result.
    if (stored == params.values.end())
        return AffectLevel::whole;
    const ParamValue& value = stored->second;
    if (std::holds_alternative<MapRef>(value))
        return partialUnlessWhole(op.takesAffect());
    if (!std::holds_alternative<double>(value) && !std::holds_alternative<long long>(value))
        return AffectLevel::whole;
    if (!op.takesAffect())
        return AffectLevel::whole;
    const double level = params.getNumber(kAffect, 0.0);
    // The ends are split off so that only values strictly between them need a blend: 1.5 gives
    // whole, -0.2 none and 0.3 partial.
    if (level >= 1.0)
        return AffectLevel::whole;
    if (level <= 0.0)
        return AffectLevel::none;
    return AffectLevel::partial;
}

bool isIdChannel(const std::string& name) {
    // The size test also keeps size() - 2 from wrapping on short names. Case matters: "clumpId"
    // matches, "clumpID" and a bare "Id" do not.
    return name.size() > 2 && name.compare(name.size() - 2, 2, "Id") == 0;
}

} // namespace velloran
