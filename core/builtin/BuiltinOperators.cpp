/*
 * Hands the register functions of the built-in node types to the graph library while static
 * objects are being initialised. Constructing the one object at the end passes them all in a
 * single braced list; no operator is created here and the registry itself is not touched. The list
 * has to arrive before the registry is first asked for. The order of initialisation between source
 * files is not fixed by the language, so a static initialiser elsewhere must not ask for the
 * registry and expect these types.
 */
#include "fields/ControlOp.h"
#include "fields/CurveOp.h"
#include "fields/ExpressionOp.h"
#include "fields/FieldCombineOp.h"
#include "fields/FieldNoiseOp.h"
#include "fields/FieldRemapOp.h"
#include "fields/MapOp.h"
#include "fields/ValueOp.h"
#include "graph/OperatorRegistry.h"
#include "operators/AttributeOp.h"
#include "operators/BandsOp.h"
#include "operators/BendOp.h"
#include "operators/BlendNeighborsOp.h"
#include "operators/BlendOp.h"
#include "operators/CardsOp.h"
#include "operators/CollideOp.h"
#include "operators/ColliderMeshOp.h"
#include "operators/CompoundOp.h"
#include "operators/CullOp.h"
#include "operators/DirectionOp.h"
#include "operators/DisplaceOp.h"
#include "operators/FeatherColorOp.h"
#include "operators/FlowOp.h"
#include "operators/FlyawayOp.h"
#include "operators/GravityOp.h"
#include "operators/GuidesOp.h"
#include "operators/HairColorOp.h"
#include "operators/InputOp.h"
#include "operators/InstanceOp.h"
#include "operators/LengthOp.h"
#include "operators/MergeOp.h"
#include "operators/MeshCutOp.h"
#include "operators/MirrorOp.h"
#include "operators/NoiseOp.h"
#include "operators/OutputOp.h"
#include "operators/PartOp.h"
#include "operators/PlumeOp.h"
#include "operators/RenderDataOp.h"
#include "operators/ResampleOp.h"
#include "operators/RestoreLengthOp.h"
#include "operators/ScalpOp.h"
#include "operators/ScriptOp.h"
#include "operators/SculptOp.h"
#include "operators/SmoothOp.h"
#include "operators/SplitOp.h"
#include "operators/StrandMeshOp.h"
#include "operators/SwitchOp.h"
#include "operators/TangleOp.h"
#include "operators/TieOp.h"
#include "operators/ToGuidesOp.h"
#include "operators/ToStrandsOp.h"
#include "operators/TransformOp.h"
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
#include "simulation/JiggleOp.h"
#include "simulation/SelfCollideOp.h"
#include "simulation/SimulateOp.h"
#include "simulation/StaticOp.h"
#include "simulation/WindOp.h"

namespace velloran {

namespace {

// Hands the register functions of the built-in node types to the graph before main, so that
// the first OperatorRegistry::instance holds them. One line per node type, in catalogue order;
// ImportCurves is registered by start-up instead.
struct BuiltinOperatorsInstaller {
    // Only function addresses are passed, so the list depends on no other file's static objects
    // being ready. A new node type needs its header included and its function added here; leaving
    // the line out still compiles, and the type is then simply not found by name. The tests that
    // walk the registry pick up a new entry by themselves, running it with its defaults, checking
    // its key and comparing thread counts. They need a change only when the type has an input or
    // an output of a kind they cannot feed or hash yet.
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
            registerDirectionOperator,
            registerFlowOperator,
            registerPartOperator,
            registerSmoothOperator,
            registerMirrorOperator,
            registerRestoreLengthOperator,
            registerSculptOperator,
            registerBendOperator,
            registerTransformOperator,
            registerTieOperator,
            registerBlendNeighborsOperator,
            registerGravityOperator,
            registerDisplaceOperator,
            registerCollideOperator,
            registerSelfCollideOperator,
            registerMeshCutOperator,
            registerClumpOperator,
            registerTwistOperator,
            registerBraidOperator,
            registerNoiseOperator,
            registerCurlOperator,
            registerFlyawayOperator,
            registerStaticOperator,
            registerTangleOperator,
            registerWetOperator,
            registerInstanceOperator,
            registerScalesOperator,
            registerWindOperator,
            registerJiggleOperator,
            registerSimulateOperator,
            registerPropagateOperator,
            registerPlumeOperator,
            registerSplitOperator,
            registerHairColorOperator,
            registerBandsOperator,
            registerFeatherColorOperator,
            registerRenderDataOperator,
            registerToGuidesOperator,
            registerToStrandsOperator,
            registerStrandMeshOperator,
            registerMapOperator,
            registerExpressionOperator,
            registerControlOperator,
            registerFieldNoiseOperator,
            registerFieldRemapOperator,
            registerFieldCombineOperator,
            registerCurveOperator,
            registerValueOperator,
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

// Looks unused but must stay: its constructor is the whole effect, and the language does not allow
// a static object whose initialisation has side effects to be dropped. Being in an unnamed
// namespace it cannot be referred to from another file. A linker takes an object file out of a
// static library only when a symbol in it is needed, so a build that puts this file into one has
// to force it in, or the node types go missing without an error.
const BuiltinOperatorsInstaller installer;

} // namespace

} // namespace velloran
