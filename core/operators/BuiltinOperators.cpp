#include "graph/OperatorRegistry.h"

namespace velloran {

namespace {

// Hands the register functions of the built-in node types to the graph before main, so that
// the first OperatorRegistry::instance holds them. One line per node type, in catalogue order;
// ImportCurves is registered by start-up instead.
struct BuiltinOperatorsInstaller {
    BuiltinOperatorsInstaller() {
        installBuiltinOperators({
            // Node types add their register functions here as they are built.
        });
    }
};

const BuiltinOperatorsInstaller installer;

} // namespace

} // namespace velloran
