/*
 * Defines an operator for tests whose status note is whatever its "note" parameter holds, and adds
 * it to the operator registry. A graph can then produce a chosen note without any inputs or real
 * strand work.
 */
#include "noteProbe.h"

#include "graph/Operator.h"
#include "graph/OperatorRegistry.h"
#include "graph/ParamSpec.h"
#include "graph/PortValue.h"
#include "strands/StrandSet.h"

#include <memory>
#include <mutex>

namespace velloran::app::documenttest {
namespace {

class NoteProbeOp : public Operator {
public:
    std::string typeName() const override { return "NoteProbe"; }
    std::vector<Port> inputs() const override { return {}; }
    PortValue evaluate(EvalContext&, const std::vector<PortValue>&) override {
        // The result is an empty set, not a null pointer, so whatever reads the output still gets
        // a strand set.
        return std::shared_ptr<const StrandSet>(std::make_shared<StrandSet>());
    }
    std::string statusNote(const EvalContext&) const override {
        return params().getString("note", "");
    }
    std::vector<ParamSpec> paramSpecs() const override {
        return {ParamSpec("note", std::string(), "Note"),
                ParamSpec("amount", 1.0, "Amount (mappable)")};
    }
};

} // namespace

void registerNoteProbe() {
    // The registry is shared by the whole process and several tests may ask for the probe, so
    // repeated or concurrent calls add the type just once.
    static std::once_flag once;
    std::call_once(once, [] {
        OperatorRegistry::instance().add("NoteProbe", OperatorInfo{"test", "", "", "", true},
                                         [] { return std::make_unique<NoteProbeOp>(); });
    });
}

} // namespace velloran::app::documenttest
