#include "graph/OperatorRegistry.h"
#include "operators/AttributeOp.h"
#include "operators/BlendOp.h"
#include "operators/CardsOp.h"
#include "operators/CullOp.h"
#include "operators/LengthOp.h"
#include "operators/MergeOp.h"
#include "operators/NoiseOp.h"
#include "operators/OutputOp.h"
#include "operators/ResampleOp.h"
#include "operators/ScriptOp.h"
#include "operators/SmoothOp.h"
#include "operators/SplitOp.h"
#include "operators/SwitchOp.h"
#include "operators/ToGuidesOp.h"
#include "operators/ToStrandsOp.h"
#include "operators/TwistOp.h"
#include "operators/WidthOp.h"
#include "operators/clump/ClumpOp.h"
#include "operators/propagate/PropagateOp.h"

namespace velloran {

namespace {

// Hands the register functions of the built-in node types to the graph before main, so that
// the first OperatorRegistry::instance holds them. One line per node type, in catalogue order;
// ImportCurves is registered by start-up instead.
struct BuiltinOperatorsInstaller {
    BuiltinOperatorsInstaller() {
        installBuiltinOperators({
            registerCullOperator,     registerLengthOperator,    registerWidthOperator,
            registerResampleOperator, registerSmoothOperator,    registerClumpOperator,
            registerTwistOperator,    registerNoiseOperator,     registerPropagateOperator,
            registerSplitOperator,    registerToGuidesOperator,  registerToStrandsOperator,
            registerBlendOperator,    registerAttributeOperator, registerMergeOperator,
            registerSwitchOperator,   registerOutputOperator,    registerScriptOperator,
            registerCardsOperator,
        });
    }
};

const BuiltinOperatorsInstaller installer;

} // namespace

} // namespace velloran
