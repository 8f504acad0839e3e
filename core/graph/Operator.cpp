/*
 * Supplies the behaviour a node type gets when it overrides nothing: one strand output, no
 * incremental path, no parameters of its own and no state. The list forms rest on the single ones,
 * as outputs wraps output and evaluateAll wraps evaluate, so a type with one output implements
 * only the latter.
 */
#include "graph/Operator.h"

#include "graph/paramSpecs.h"

namespace velloran {

Operator::~Operator() = default;

Port Operator::output() const { return Port{"out", PortType::Strands, false, ValueKind::any}; }

std::vector<Port> Operator::outputs() const { return {output()}; }

// Yields exactly one value, matching the default outputs; a type that declares more ports must
// override both.
std::vector<PortValue> Operator::evaluateAll(EvalContext& context,
                                             const std::vector<PortValue>& inputs) {
    std::vector<PortValue> results;
    results.push_back(evaluate(context, inputs));
    return results;
}

// Leaves the output and its change record untouched when it declines.
bool Operator::evaluateIncremental(EvalContext&, const std::vector<PortValue>&, IncrementalInput&,
                                   PortValue&, StrandChanges&) {
    return false;
}

bool Operator::evaluateIncrementalAll(EvalContext&, const std::vector<PortValue>&,
                                      IncrementalInput&, std::vector<PortValue>&,
                                      std::vector<StrandChanges>&) {
    return false;
}

void Operator::adoptState(const Operator&) {}

void Operator::afterAffect(std::shared_ptr<const StrandSet>, std::shared_ptr<const StrandSet>) {}

std::vector<ParamSpec> Operator::paramSpecs() const { return {}; }

std::vector<ParamSpec> Operator::extraParamSpecs() const { return {}; }

std::vector<std::string> Operator::graphInputsRead() const { return {}; }

uint64_t Operator::graphInputHash(const std::string&, const GraphInputs::Entry& entry) const {
    return entry.stamp;
}

uint64_t Operator::stateHash() const { return 0; }

uint64_t Operator::contextHash(const EvalContext&) const { return 0; }

bool Operator::reevaluatesOnCacheHit() const { return false; }

std::string Operator::statusNote(const EvalContext&) const { return {}; }

bool Operator::holdsState() const { return false; }

bool Operator::inputActive(std::size_t) const { return true; }

bool Operator::forEachInnerActive(const std::string&, const UpstreamVisitor&) const { return true; }

std::vector<ChannelUse> Operator::channelsWritten() const {
    std::vector<ChannelUse> uses;
    // The qualified name is needed: inside the class, a bare paramSpecs would find the member,
    // which takes no argument and hides the free function.
    for (const ParamSpec& spec : velloran::paramSpecs(*this)) {
        if (spec.channel != ParamChannel::writes)
            continue;
        std::string channel = params().getString(spec.name, {});
        // Emptiness is tested first because front on an empty string is undefined. Texts "width",
        // "" and "_tmp" give one use, for "width".
        if (channel.empty() || channel.front() == '_')
            continue;
        // Reports each write as overwriting; a type that combines with arriving values has to
        // override this method to say so.
        uses.push_back(ChannelUse{std::move(channel), spec.name, false});
    }
    return uses;
}

bool Operator::inputRequired(std::size_t input) const { return input == 0; }

std::string Operator::role() const { return {}; }

int Operator::latestVersion() const { return 1; }

} // namespace velloran
