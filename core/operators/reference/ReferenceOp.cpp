/*
 * Evaluates another groom file and hands its strands and guides to this graph, either as they lie
 * in the file or bound to a scalp. evaluateAll resolves the path, takes the shared LoadedGroom
 * under its lock, reuses or refreshes the result stored there, and then unroots or binds it. The
 * stored result is in the file's own space and knows nothing of the bind mode, so nodes with
 * different bind modes can share it. stateHash and contextHash report what the result depends on
 * besides the parameters: the file's stamp, the viewport flag and, where needed, the time.
 */
#include "operators/reference/ReferenceOp.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/OperatorRegistry.h"
#include "graph/PathResolver.h"
#include "graph/detail/specFields.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideSet.h"
#include "images/textureHash.h"
#include "mesh/ScalpMesh.h"
#include "mesh/UvGrid.h"
#include "operators/reference/LoadedGroom.h"
#include "operators/reference/ReferenceLock.h"
#include "operators/reference/ReferenceStack.h"
#include "operators/reference/bindStrands.h"
#include "operators/reference/referenceKey.h"
#include "operators/reference/unrootStrands.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "session/GroomSession.h"
#include "strands/StrandSet.h"
#include "strands/hash.h"

#include <bit>

namespace velloran {

namespace {

// With 16 grooms already being evaluated on the thread, one more is refused. This bounds long
// chains of different files, which the self-reference test does not catch.
constexpr std::size_t kMaxNesting = 16;

// Separate from the stack used for loading: a groom that is already in the cache skips loading, so
// a cycle through it shows only here.
thread_local ReferenceStack evaluatingReferences;

// What one evaluation of a loaded groom gave.
struct ReferencedResult {
    std::shared_ptr<const StrandSet> strands;
    std::shared_ptr<const GuideSet> guides;
    std::shared_ptr<const ScalpMesh> scalp;
};

// Identifies the request a stored result answers. Values are hashed by their bits, so a change of
// any size gives another key. A groom that does not read time is keyed with time 0, and frames 1
// and 2 then share one result.
uint64_t resultKey(const EvalContext& context, bool readsTime) {
    uint64_t key =
        hashCombine(0x5db58a7aecf180dfULL, uint64_t{std::bit_cast<uint32_t>(context.density)});
    key = hashCombine(key, std::bit_cast<uint64_t>(context.pointBudget));
    key = hashCombine(key, std::bit_cast<uint64_t>(readsTime ? context.time : 0.0));
    return hashCombine(key, uint64_t{context.viewport ? 1u : 0u});
}

// Every field copied from the context must also go into resultKey, or a stored result would be
// returned for a different request. The two densities fixed at 1 need no place in the key.
EvaluationRequest nestedRequest(const EvalContext& context) {
    EvaluationRequest request;
    request.density = context.density;
    request.strokeDensity = 1.0f;
    request.cardsDensity = 1.0f;
    request.pointBudget = context.pointBudget;
    request.time = context.time;
    request.interactive = context.viewport;
    return request;
}

// The hierarchy's finest guides, then the file's own "guides" section; null when none.
std::shared_ptr<const GuideSet> referencedGuides(const EvaluationResult& result,
                                                 const GroomSession& session) {
    // Works on a new set, so adding the section's guides changes neither the hierarchy nor the
    // file's data.
    auto guides = std::make_shared<GuideSet>(result.hierarchy ? result.hierarchy->levelGuides(-1)
                                                              : GuideSet{});
    if (const std::shared_ptr<GuideSet>& section = session.groom().guides) {
        for (const Guide& guide : section->guides) {
            // addGuide takes only the id and points; the root and both attribute sets have to be
            // carried over separately.
            Guide& added = guides->addGuide(guide.id, guide.points);
            added.root = guide.root;
            added.attributes = guide.attributes;
            added.pointAttributes = guide.pointAttributes;
        }
    }
    if (guides->guides.empty())
        return nullptr;
    return guides;
}

// Brings the entry's memo up to date for the context. The caller holds the entry's lock.
void refreshMemo(LoadedGroom& entry, const EvalContext& context, const std::string& typedPath) {
    const uint64_t key = resultKey(context, entry.readsTime);
    // One result is kept per entry, so two contexts with different keys that take turns evaluate
    // the groom each time.
    if (entry.hasResult && entry.resultKey == key)
        return;
    const EvaluationResult& result = entry.session->evaluateFrame(nestedRequest(context));
    // A failed evaluation keeps the groom's last good strands, which are not this frame's.
    if (!result.strands || entry.session->lastError())
        throw GraphError(
            "Reference '" + typedPath + "': " +
            (result.messages.empty() ? std::string("no strands") : result.messages.front().text));
    // Runs before the key is updated: if collecting the guides throws, the former result stays
    // stored under its former key.
    entry.guides = referencedGuides(result, *entry.session);
    entry.strands = result.strands;
    entry.scalp = result.scalp;
    entry.resultKey = key;
    entry.hasResult = true;
}

// Checks run from cheap to costly: a missing file, a cycle and too deep a nesting are all reported
// before anything is loaded or locked.
ReferencedResult evaluateReferenced(const std::string& typedPath, const EvalContext& context) {
    const std::string resolved = resolvePath(typedPath);
    // A stamp of 0 is taken to mean that there is no file; contextHash treats it the same way.
    const uint64_t stamp = textureHash(resolved);
    if (stamp == 0)
        throw GraphError("Reference: no groom file at '" + typedPath + "'");
    std::string key = referenceKey(resolved);
    // Must come before the lock below. A groom that reached itself on this thread would otherwise
    // ask for an entry the thread already holds.
    if (holdsReference(evaluatingReferences, key))
        throw GraphError(selfReferenceMessage(typedPath));
    if (evaluatingReferences.size() >= kMaxNesting)
        throw GraphError("Reference: '" + typedPath + "': references nested too deep");
    const std::shared_ptr<LoadedGroom> entry = loadedGroom(resolved, stamp, typedPath);
    const ScopedReference evaluating(evaluatingReferences, std::move(key));
    // Held through the nested evaluation, so threads that want the same groom take turns and later
    // ones can find the result ready. Declared after `entry`, it is released before the entry can
    // be dropped.
    const ReferenceLock lock(*entry, typedPath);
    refreshMemo(*entry, context, typedPath);
    // The three pointers are copied while the lock is still held, so they belong to the same
    // evaluation even if another thread refreshes the entry right afterwards.
    return {entry->strands, entry->guides, entry->scalp};
}

// This groom's scalp for binding: the scalp input when it holds a mesh, else the graph's.
std::shared_ptr<const ScalpMesh> bindingScalp(const EvalContext& context,
                                              const std::vector<PortValue>& inputs) {
    std::shared_ptr<const ScalpMesh> scalp;
    if (!inputs.empty())
        scalp = sharedInput<ScalpMesh>(inputs[0]);
    // A connected input without a mesh also falls through to the graph's scalp.
    if (!scalp)
        scalp = sharedInput<ScalpMesh>(context.input("scalp"));
    return scalp;
}

std::vector<PortValue> boundResult(const ReferencedResult& referenced, const std::string& bind,
                                   const EvalContext& context,
                                   const std::vector<PortValue>& inputs) {
    const std::shared_ptr<const ScalpMesh> scalp = bindingScalp(context, inputs);
    // A scalp without triangles counts as none, since a root needs a triangle to sit on.
    if (!scalp || scalp->triangles().empty())
        throw GraphError("Reference: bind " + bind + " needs this groom's scalp");
    const bool uv = bind == "uv";
    std::unique_ptr<UvGrid> grid;
    if (uv) {
        // The file's UV is read at each root and looked up on this scalp, so either side lacking
        // UVs makes the mode impossible.
        if (scalp->cornerUvs().empty() || !referenced.scalp ||
            referenced.scalp->cornerUvs().empty())
            throw GraphError(
                "Reference: bind uv needs UVs on both scalps (this groom's and the file's)");
        // Built once here and used for both strands and guides; closestPoint leaves it null.
        grid = std::make_unique<UvGrid>(*scalp);
    }
    // Only borrows the grid and both scalps, whose owners in this scope outlive the two calls
    // below.
    const BindContext binding{referenced.scalp.get(), uv, grid.get(), *scalp};
    return {PortValue{bindStrands(referenced.strands, binding)},
            PortValue{bindGuides(referenced.guides, binding)}};
}

} // namespace

std::string ReferenceOp::typeName() const { return "Reference"; }

std::vector<Port> ReferenceOp::inputs() const {
    return {Port{"scalp", PortType::Mesh, /*optional=*/true}};
}

Port ReferenceOp::output() const { return Port{"strands", PortType::Strands}; }

std::vector<Port> ReferenceOp::outputs() const {
    return {Port{"strands", PortType::Strands}, Port{"guides", PortType::Guides}};
}

PortValue ReferenceOp::evaluate(EvalContext& context, const std::vector<PortValue>& inputs) {
    // The strands come first in evaluateAll's result, matching the order of outputs().
    return evaluateAll(context, inputs).front();
}

std::vector<PortValue> ReferenceOp::evaluateAll(EvalContext& context,
                                                const std::vector<PortValue>& inputs) {
    const std::string path = params().getString("path", "");
    // An unset path is no error: the strands port gets an empty set and the guides port a null
    // pointer.
    if (path.empty())
        return {PortValue{std::make_shared<const StrandSet>()},
                PortValue{std::shared_ptr<const GuideSet>()}};
    const ReferencedResult referenced = evaluateReferenced(path, context);
    const std::string bind = params().getString("bind", "");
    if (bind == "world")
        return {PortValue{unrootStrands(referenced.strands)},
                PortValue{unrootGuides(referenced.guides)}};
    // Every value other than "world" arrives here, and every one other than "uv" binds by closest
    // point.
    return boundResult(referenced, bind, context, inputs);
}

std::vector<ParamSpec> ReferenceOp::paramSpecs() const {
    return {
        ParamSpec("path", std::string(),
                  "The groom file (.groom) whose result this node brings in: a library look "
                  "reused or instanced (relative paths resolve like a map's file: the scene's or "
                  "groom file's folder, then its search paths). Read again when the file changes"),
        detail::withChoices(
            ParamSpec("bind", std::string("world"),
                      "world: where the file has them, unrooted (they do not follow this scalp); "
                      "closestPoint: each root moved to the closest point of this scalp (or the "
                      "mesh on the scalp input), turned with the surface; uv: to the point of "
                      "this scalp with the root's UV in the file, turned with the surface and its "
                      "UVs (both scalps sharing a UV layout)")
                .notAnimatable(),
            {"world", "closestPoint", "uv"}),
    };
}

std::vector<std::string> ReferenceOp::graphInputsRead() const {
    // World mode returns before bindingScalp is reached, so the graph's scalp is not read.
    if (params().getString("bind", "") == "world")
        return {};
    return {"scalp"};
}

uint64_t ReferenceOp::stateHash() const {
    const std::string path = params().getString("path", "");
    if (path.empty())
        return 0;
    // Mixes in the file's stamp, so an edited file changes the hash while the path stays the same.
    return hashCombine(0xeaf50020bbc6f85dULL, textureHash(resolvePath(path)));
}

uint64_t ReferenceOp::contextHash(const EvalContext& context) const {
    const uint64_t hash = hashCombine(0xb21732147ea3853eULL, uint64_t{context.viewport ? 1u : 0u});
    const std::string path = params().getString("path", "");
    if (path.empty())
        return hash;
    const std::string resolved = resolvePath(path);
    const uint64_t stamp = textureHash(resolved);
    if (stamp == 0)
        return hash;
    // Assumes the result depends on time until the groom says otherwise. If loading fails, the
    // error is swallowed here, and evaluation, which loads the groom again, reports it.
    bool readsTime = true;
    try {
        // May read the file; the entry then waits in the cache for the evaluation. No
        // ReferenceLock is needed, as readsTime is set before the entry is shared.
        readsTime = loadedGroom(resolved, stamp, path)->readsTime;
    } catch (const GraphError&) {
    }
    return readsTime ? hashCombine(hash, std::bit_cast<uint64_t>(context.time)) : hash;
}

std::string ReferenceOp::statusNote(const EvalContext&) const {
    if (params().getString("path", "").empty())
        return "No groom file set: nothing referenced";
    return {};
}

std::string ReferenceOp::role() const { return "source"; }

void registerReferenceOperator(OperatorRegistry& registry) {
    registry.add("Reference",
                 OperatorInfo{"source",
                              "Another groom file's result (its strands, or its guides): a library "
                              "look reused or instanced, where the file has it or bound onto this "
                              "scalp.",
                              "reference library instance groom file link", "Linked Groom"},
                 [] { return std::make_unique<ReferenceOp>(); });
}

} // namespace velloran
