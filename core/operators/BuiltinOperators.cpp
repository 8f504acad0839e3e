/*
 * Passes the register functions of the built-in node types to the graph in one call, made by the
 * constructor of a single object during static initialisation. The functions come from the
 * operator headers included above, and each is handed over by name, not called here. A new node
 * type therefore needs both its header and its line in the list.
 */
#include "graph/OperatorRegistry.h"
#include "operators/AttributeOp.h"
#include "operators/BlendOp.h"
#include "operators/CardsOp.h"
#include "operators/ColliderMeshOp.h"
#include "operators/CompoundOp.h"
#include "operators/CullOp.h"
#include "operators/GuidesOp.h"
#include "operators/InputOp.h"
#include "operators/InstanceOp.h"
#include "operators/LengthOp.h"
#include "operators/MergeOp.h"
#include "operators/MeshCutOp.h"
#include "operators/NoiseOp.h"
#include "operators/OutputOp.h"
#include "operators/PlumeOp.h"
#include "operators/ResampleOp.h"
#include "operators/ScalpOp.h"
#include "operators/ScriptOp.h"
#include "operators/SmoothOp.h"
#include "operators/SplitOp.h"
#include "operators/StrandMeshOp.h"
#include "operators/SwitchOp.h"
#include "operators/ToGuidesOp.h"
#include "operators/ToStrandsOp.h"
#include "operators/TwistOp.h"
#include "operators/WetOp.h"
#include "operators/WidthOp.h"
#include "operators/braid/BraidOp.h"
#include "operators/clump/ClumpOp.h"
#include "operators/curl/CurlOp.h"
#include "operators/group/GroupOp.h"
#include "operators/interpolate/InterpolateOp.h"
#include "operators/propagate/PropagateOp.h"
#include "operators/reference/ReferenceOp.h"
#include "operators/scatter/ScatterOp.h"

namespace velloran {

namespace {

// Hands the register functions of the built-in node types to the graph before main, so that
// the first OperatorRegistry::instance holds them. One line per node type, in catalogue order;
// ImportCurves is registered by start-up instead.
struct BuiltinOperatorsInstaller {
    // A misspelt name in the list fails to compile, but one left out goes unnoticed here, as
    // nothing compares the list with the headers.
    BuiltinOperatorsInstaller() {
        // One line per type keeps the list easy to check against the catalogue.
        // clang-format off
        installBuiltinOperators({
            registerScalpOperator,
            registerGuidesOperator,
            registerColliderMeshOperator,
            registerReferenceOperator,
            registerInputOperator,
            registerScatterOperator,
            registerInterpolateOperator,
            registerCullOperator,
            registerLengthOperator,
            registerWidthOperator,
            registerResampleOperator,
            registerSmoothOperator,
            registerMeshCutOperator,
            registerClumpOperator,
            registerTwistOperator,
            registerBraidOperator,
            registerNoiseOperator,
            registerCurlOperator,
            registerWetOperator,
            registerInstanceOperator,
            registerScalesOperator,
            registerPropagateOperator,
            registerPlumeOperator,
            registerSplitOperator,
            registerToGuidesOperator,
            registerToStrandsOperator,
            registerStrandMeshOperator,
            registerGroupOperator,
            registerBlendOperator,
            registerAttributeOperator,
            registerMergeOperator,
            registerSwitchOperator,
            registerOutputOperator,
            registerCompoundOperator,
            registerScriptOperator,
            registerCardsOperator,
        });
        // clang-format on
    }
};

// Exists only for what its constructor does. Nothing refers to it, so if this code goes into a
// static library the linker may leave out the whole object file, and the node types with it. The
// order of initialisation across source files is not fixed either, so the constructor must not
// count on another file's global objects being ready.
const BuiltinOperatorsInstaller installer;

} // namespace

} // namespace velloran
