#pragma once

#include "cards/CardAtlas.h"
#include "cards/cardGroupsByNode.h"
#include "fields/ScalpMaps.h"
#include "file/GroomFile.h"
#include "graph/GraphDocument.h"
#include "graph/PathResolver.h"
#include "graph/PortValue.h"
#include "guides/Correctives.h"
#include "guides/FlowSet.h"
#include "guides/PartSet.h"
#include "guides/SculptEdits.h"
#include "session/EvaluationRequest.h"
#include "session/EvaluationResult.h"
#include "session/GroomStats.h"
#include "session/RestPoseCache.h"
#include "session/RestScalpCache.h"
#include "session/ScalpMapLayer.h"
#include "session/SculptTarget.h"
#include "session/SessionMessage.h"
#include "session/SessionSimulation.h"
#include "session/SimulationSteps.h"
#include "session/TexturePreview.h"
#include "strands/HairLook.h"
#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velloran {

struct BakedSimulation;
struct DetachedEvaluation;
struct DetachedSimulation;
struct EvalContext;
struct GraphInputs;
struct GuideSet;
struct ScalpHistory;
class AlembicCurvesReader;
class FlowField;
class FollowCarry;
class GroomScene;
class GuideHierarchy;
class InstanceSet;
class PartLines;
class ScalpMesh;
class SessionGraph;
class StrandSet;
struct StrandBoxes;

// One open groom between its stored sections and its evaluated strands. Every section is held
// as the text saved back into the file and as the parsed object the graph reads; the graph is
// held as a document that is never evaluated and as copies that are. Inputs derived for the
// current scalp and time are cached under keys of what they were made from, so an evaluation
// after a camera move or a parameter edit rebuilds nothing it need not.
//
// Belongs to one thread and takes no locks; values it hands out are shared pointers to const
// and stay valid while it replaces its own copies. It points into itself, so it is neither
// copied nor moved.
class GroomSession {
public:
    // An empty groom: the default graph, nothing else read.
    GroomSession();
    // Takes the groom content over. Throws the graph and guide readers' errors as they stand,
    // and the other section readers' errors as std::runtime_error with their message.
    explicit GroomSession(GroomData groom);
    ~GroomSession();
    GroomSession(const GroomSession&) = delete;
    GroomSession& operator=(const GroomSession&) = delete;

    // --- Sections ---
    // A text equal to the stored one changes nothing. A section text that cannot be read
    // leaves the section empty, keeps the text and records "<section>: <reason>"; only the
    // graph and card-map texts throw.

    // All or nothing: a text that cannot be read throws and leaves document and graphs.
    void setGraphText(const std::string& text);
    void setGuideData(const std::string& text);
    // The guide-data text is emptied and marked stale.
    void setHierarchy(std::shared_ptr<GuideHierarchy> hierarchy);
    void setPartData(const std::string& text);
    void setFlowData(const std::string& text);
    // Raises the correctives revision also when the text cannot be read.
    void setCorrectiveData(const std::string& text);
    // Edits of unchanged nodes keep their shared objects.
    void setSculptData(const std::string& text);
    void setScalpMapsText(const std::string& text);
    // The text is emptied and marked stale.
    void setScalpMaps(ScalpMaps maps);
    void setShotLayer(const std::string& name);
    // Throws what parseCardMaps throws, after storing the text.
    void setCardMapsText(const std::string& text);
    void setControls(std::map<std::string, float> controls);
    // Entries without a mesh are dropped.
    void setNamedMeshes(NamedMeshes meshes);
    // A null mesh removes the name.
    void setNamedMesh(const std::string& name, std::shared_ptr<const ScalpMesh> mesh);
    // Ignored once scalp maps were set: the catalogue then follows them.
    void setMapCatalogue(std::map<std::string, MapCatalogEntry> catalogue);
    void setGuides(std::shared_ptr<GuideSet> guides);
    // Entries without a mesh are dropped; a list of the same names and meshes (or meshes of the
    // same content key) keeps the held one.
    void setScalps(std::vector<NamedScalp> scalps);
    // A mesh of the held one's content key keeps the held mesh.
    void setScalp(std::shared_ptr<ScalpMesh> scalp);
    void setTopology(uint64_t topology);
    void setFollowScalp(bool follow);
    // Through setScaleMode: on turns the off mode into the area mode.
    void setScaleReferenceOn(bool on);
    // Guides of the held ones' content keep the held object.
    void setCacheGuides(std::shared_ptr<GuideSet> guides);
    void setScalpHistory(std::shared_ptr<const ScalpHistory> history);
    // A new rate clears every simulation's frames; bakes stay.
    void setFrameRate(double framesPerSecond);
    // An empty function removes the resolver.
    void setPathResolver(PathResolver resolver);
    void sharePathResolver(std::shared_ptr<const PathResolver> resolver);
    // Passed to every evaluated graph; the document keeps its own.
    void setCaching(bool on);

    // --- Queries ---

    const GroomData& groom() const { return groom_; }
    // The resolver, or null when none is set.
    const PathResolver* pathResolver() const;
    // The section errors that are not empty: guide data, graph note, parts, flow, correctives,
    // scalp maps, sculpt data.
    std::vector<std::string> sectionErrors() const;
    // The read error of one section by its key ("guideData", "partData", "flowData",
    // "correctiveData", "scalpMaps", "sculptData"); "" for none and for the graph, whose text
    // is kept as it was read even when the graph cannot be built.
    const std::string& sectionError(std::string_view key) const;
    const GraphDocument* document() const { return document_.get(); }
    const GraphDocument* liveGraph() const { return liveGraph_.get(); }
    const GraphDocument* cardsGraph() const { return cardsGraph_.get(); }
    const GraphDocument* previewGraph() const { return previewGraph_.get(); }
    const SessionGraph* instanceGraph() const { return instanceGraph_.get(); }
    // As read or given; null without guides or after a failed read.
    const std::shared_ptr<GuideHierarchy>& hierarchy() const { return hierarchy_; }
    uint64_t hierarchyRevision() const { return hierarchyRevision_; }
    const Correctives& correctives() const { return correctives_; }
    uint64_t correctivesRevision() const { return correctivesRevision_; }
    const SculptData& sculptEdits() const { return sculptEdits_; }
    // The shared edits the graph reads under "sculpt:" + node name; null for a node without.
    std::shared_ptr<const SculptEdits> sculptNodeEdits(const std::string& node) const;
    uint64_t shotRevision() const { return shotRevision_; }
    const PartSet& parts() const { return parts_; }
    const FlowSet& flow() const { return flow_; }
    const ScalpMaps& scalpMaps() const { return scalpMaps_; }
    // The stored scalp-maps text, and whether it still says what the maps hold.
    const std::string& scalpMapsText() const { return scalpMapsText_; }
    bool scalpMapsTextCurrent() const { return scalpMapsTextCurrent_; }
    const std::string& shotLayer() const { return shotLayer_; }
    const std::map<std::string, std::string>& cardMaps() const { return cardMaps_; }
    // The atlas of the stored card bake (the manifest's "Atlas" file), empty when none.
    const CardAtlas& storedAtlas() const { return storedAtlas_; }

    // Reads the manifest's "Atlas" file again when its resolved path or identity changed since
    // the last read; true then. A file that cannot be read or parsed adds an error message to
    // `messages` and leaves the stored atlas empty, so the cards use a fresh layout.
    bool refreshStoredCardAtlas(std::vector<SessionMessage>& messages);
    double frameRate() const { return frameRate_; }
    bool caching() const { return caching_; }

    // --- Inputs on the current scalp and time ---

    // Brings every input up to date: scalp pipeline, guides and history, hierarchy, parts and
    // flow, following. Throws what the scalp and guide builders throw.
    void prepareInputs(double time, std::vector<std::string>& warnings,
                       std::vector<SessionMessage>& messages);
    // The scalp pipeline alone: join, pieces, maps, subdivision.
    void refreshInputs(std::vector<std::string>& warnings);
    // The scalp the graph sees.
    std::shared_ptr<const ScalpMesh> scalp();
    // The scalp brushes paint on: joined, carrying the maps, not subdivided.
    std::shared_ptr<const ScalpMesh> groomScalp();
    // The hierarchy refreshed on the current scalp.
    std::shared_ptr<const GuideHierarchy> currentHierarchy();
    // What the graph's "hierarchy" input holds: with cache guides and correctives.
    std::shared_ptr<const GuideHierarchy> activeHierarchy();
    // With the cache guides, without correctives.
    std::shared_ptr<const GuideHierarchy> strokeHierarchy();
    // Whether another time can give other strands.
    bool readsTime() const;
    void setGraphInputs(GraphInputs& inputs) const;
    // Slotted corrective layers weigh the slot's weight (1 for a slot not given) at every time.
    void setSlotWeights(std::map<int, float> weights);
    void clearSlotWeights();
    // The scalp reduced to the pieces the Scalp nodes use and subdivided to their level.
    std::shared_ptr<const ScalpMesh> subdividedScalp(std::shared_ptr<const ScalpMesh> scalp) const;

    // --- Following and scale reference ---
    // While the groom follows a scalp deformed away from its rest pose, the graph sees the rest
    // pose and its results are carried to the moving scalp. The scale check turns the scalp's
    // area (or the host's transform scale) against a reference into one factor that scales the
    // graph's sizes, the control values and the guide widths.

    bool following() const { return following_; }
    // The graph scalp with its rest points as positions; null until following began.
    const std::shared_ptr<const ScalpMesh>& followRestScalp() const { return followRestScalp_; }
    // Turns the scalp's area or the transform scale into the factor. A graph that cannot be
    // rescaled keeps everything at the old factor and leaves an error message for the next
    // evaluation.
    void checkScaleReference();
    // A value not above 0 or not finite stores 0 (none); each setter checks only on a change.
    void setScaleReference(double area);
    void setScaleMode(ScaleMode mode);
    // Checks only in the transform mode.
    void setScaleTransform(double scale);
    void setScaleTransformReference(double scale);
    // The stored reference when above 0, else the first transform scale given.
    double scaleTransformReference() const;
    // The read hierarchy with its width scale at the factor (a copy when it differs).
    void applyScale();
    // The groom's control values times their factors; a plain copy without factors.
    std::map<std::string, float> scaledControls() const;
    // New positions (and rest positions, when given) for the held scalp's points, its topology
    // kept. Throws std::runtime_error without a scalp and std::invalid_argument for another
    // point count; equal points change nothing.
    void updateScalpPoints(std::vector<Vec3f> points, const std::vector<Vec3f>* restPoints);
    double scaleFactor() const { return scaleFactor_; }
    const std::map<std::string, double>& controlScales() const { return controlScales_; }
    double scaleTransform() const { return scaleTransform_; }
    double scalpArea() const { return scalpArea_; }
    // The first positive area the scale check saw: the reference while none is stored.
    double firstScalpArea() const { return firstScalpArea_; }
    const std::string& scaleMessage() const { return scaleMessage_; }
    // Raised with every new scale message, so a host shows each one once.
    uint64_t scaleMessageSerial() const { return scaleMessageSerial_; }

    // --- Scene ---

    // Hands the session the scene's scalp, scalp history and cache guides at the time, for the
    // graph's output or also the named node. Throws what the scene's cache readers throw.
    void setSceneTime(GroomScene& scene, const AlembicCurvesReader* guideCache, double time,
                      const std::string& node);
    // The scalp-history frames the output (and the named node) need; 0 without a live graph.
    int scalpHistoryFrameCount(const std::string& node) const;
    // The loop pre-roll frames outside the regular history window, ascending, near-equal ones
    // dropped.
    std::vector<double> scalpHistoryExtraFrames(double frame, const std::string& node) const;
    // Moves the session (and its scene) to a time; empty without a scene.
    using TimeHook = std::function<bool(double)>;
    void setTimeHook(TimeHook hook) { timeHook_ = std::move(hook); }
    const TimeHook& timeHook() const { return timeHook_; }
    // evaluateFrame of a plain request at the density and time; rethrows the evaluation's error.
    const EvaluationResult& evaluateAt(float density, double time, bool buildCards);

    // --- Simulations ---
    // One record per Simulate node that ever took part or received a bake. Records are never
    // removed, only cleared.

    // A null bake removes it; the frames stay.
    void setBakedSimulation(const std::string& node, std::shared_ptr<const BakedSimulation> bake);
    // Every simulation for an empty name. Bakes stay.
    void clearSimulations(const std::string& node);
    std::shared_ptr<const BakedSimulation> bakedSimulation(const std::string& node) const;
    // The Simulate nodes feeding the output (and the named node), each after the simulations
    // that feed it.
    std::vector<std::pair<std::string, uint32_t>> simulationTargets(const std::string& node) const;
    // The targets with their records, configured from the nodes' settings; records of nodes
    // no longer in the graph are cleared.
    std::vector<SimulationTarget> simulationsFor(const std::string& node);
    std::vector<std::string> simulationNodeNames() const;
    // One entry per Simulate node of the live graph in name order, bypassed ones included.
    std::vector<SimulationStats> simulateNodes() const;
    // Null when the node has no record or the frame is not cached.
    std::shared_ptr<const GuideSet> simulationFrames(const std::string& node, int32_t frame) const;
    // 0 without a live graph or a Simulate node of that name.
    uint64_t simulationSettingsHash(const std::string& node) const;
    // What the target consumes, evaluated in the live graph; with the inputs key when asked.
    // Throws what the graph throws.
    SimInputs simInputs(const SimulationTarget& target, const EvalContext& context, uint64_t* key);
    // The guides to show at the time (baked, cached or blended, carried with a moving scalp)
    // and their key; null and 0 when there are none.
    std::pair<std::shared_ptr<const GuideSet>, uint64_t>
    simulatedGuidesAt(const SessionSimulation& simulation, double time) const;
    bool useBaked(const SessionSimulation& simulation, double time) const;
    // What this thread's evaluation of the request would simulate first: for each Simulate node
    // the request shows that plays live (not baked there, not only on request) and lacks the
    // frame (or, between frames, the next), from the frame after its last simulated one to the
    // one it needs. Configures the simulations from the nodes; evaluates nothing. None without a
    // live graph or during a stroke.
    SimulationSteps framesToSimulate(const EvaluationRequest& request);
    // The key the inputs at the time must have for the simulation's frames to stand: that of the
    // stored whole frame when it is known, else the one the last check at this very time saw;
    // none without either.
    std::optional<uint64_t> expectedInputsKey(const SessionSimulation& record, double time) const;
    // Clears the cache when the inputs differ from those a cached whole frame was made from, or
    // changed while the time stood still: when they differ from expectedInputsKey.
    void checkSimulationInputs(const SimulationTarget& target, double time,
                               const GraphInputs& inputs);
    EvalContext simulationContext(double time, const GraphInputs& inputs) const;
    // Whether frames first to last must be evaluated one after another.
    bool needsFrameOrder(const std::string& node, int32_t first, int32_t last) const;
    // Simulates every Simulate node feeding the output up to the frame; progress gets (frames
    // done, frames in the run) and returns false to stop. Throws what gathering the inputs and
    // stepping throw, with the session's inputs back at its own time.
    using SimulationProgress = std::function<bool(int, int)>;
    SimulationResult simulate(int32_t endFrame, const SimulationProgress& progress);
    // The frame loop: moves the session through time with the time hook and always puts its
    // inputs back at "now".
    void runSimulation(const std::vector<SimulationTarget>& targets, int32_t endFrame, double now,
                       const SimulationProgress& progress, SimulationResult& result);
    const std::map<std::string, std::unique_ptr<SessionSimulation>>& simulations() const {
        return simulations_;
    }

    // --- Evaluation ---

    // Prepares the inputs, evaluates the output (or the viewed node) and returns the session's
    // result, whose revisions say what changed. A failing graph never throws: the result keeps
    // the strands (and their serial and viewed node) of the last good evaluation, none before
    // the first, its message is a warning and an error message, and lastError holds it.
    // Input preparation throws.
    const EvaluationResult& evaluateFrame(const EvaluationRequest& request);
    const EvaluationResult& lastResult() const { return lastResult_; }
    // The exception of the last failed evaluation; null after a good one.
    std::exception_ptr lastError() const { return lastError_; }
    // Its message, or "evaluation failed" for one that is no std::exception; empty without one.
    std::string lastErrorText() const;
    // One entry per active top-level StrandMesh node upstream of the output.
    std::vector<StrandMeshSource> evaluateStrandMeshes(double time);
    // The output strands at full density; null without a live graph.
    std::shared_ptr<const StrandSet> evaluateStrandsAt(double time);
    // One node's value (the output's for an empty name) on a throw-away copy. Throws without a
    // live graph, for an unknown name and what the graph throws.
    PortValue evaluateNodeValue(const std::string& name, float density, double time);
    // Warms the preview graph at the stroke density; true when a node was evaluated.
    bool previewFrame(const EvaluationRequest& request);
    // The last strands when they may be shown again at this density and time unevaluated.
    std::shared_ptr<const StrandSet> reusableStrands(float density, double time) const;
    // The strands carried onto the moving scalp when the session follows it; slot 0 frames,
    // 1 cards, 2 evaluateStrandsAt, 3 evaluateNodeValue.
    std::shared_ptr<const StrandSet> followResult(std::shared_ptr<const StrandSet> strands,
                                                  int slot);
    // The boxes of the result's strands on the rest scalp, made once per strands.
    std::shared_ptr<const StrandBoxes> strandBoxesFor(const EvaluationResult& result);
    bool strokeInProgress() const { return strokeActive_ || editedHierarchy_ != nullptr; }
    // The graph the last evaluation used: the preview graph while it holds the shown results,
    // else the live graph (null without one).
    const GraphDocument* lastUsedGraph() const;
    void dropStrandMeshGraphs();
    void dropPreviewGraph();

    // --- Detached evaluations ---
    // Each detach returns null when refused, changing nothing; otherwise a record that shares
    // nothing mutable with the session. Each adopt returns false, changing nothing (but the
    // lent flag), when something the evaluation was based on has moved on.

    // At full density on a copy of the live graph, or, following the predecessor (the last
    // record still held by the evaluation thread), on a copy of its evaluated graph. With cards
    // wanted, a copy of the cards graph is evaluated too, and adopted with it.
    std::shared_ptr<DetachedEvaluation>
    detachEvaluation(const EvaluationRequest& request,
                     std::shared_ptr<DetachedEvaluation> predecessor = nullptr);
    // Whether detachEvaluation may follow the predecessor: it is no preview and evaluates the
    // live graph as it stands. One that may not will never be adopted either.
    bool mayFollow(const DetachedEvaluation& predecessor) const;
    // A stroke's dab at the stroke density on the preview graph itself, lent until adopted.
    std::shared_ptr<DetachedEvaluation> detachChainedEvaluation(const EvaluationRequest& request);
    // At the stroke density on a copy of the preview graph.
    std::shared_ptr<DetachedEvaluation> detachPreviewEvaluation(const EvaluationRequest& request);
    // Takes a simulation's stepped frame too, and what its check saw.
    bool adoptEvaluation(DetachedEvaluation& evaluation);
    // A live record that found a simulation's inputs changed, while the live graph is the one it
    // was detached from: clears that simulation's frames, as this thread's check would have, so
    // that the frame is simulated again. False, changing nothing, otherwise.
    bool dropStaleSimulation(const DetachedEvaluation& evaluation);
    // A live record an edit replaced, ended whole or stopped by its cancel while the live graph
    // did not evaluate: its graph's results and node states seed a fresh live graph of the
    // current document, as an edit keeps those of the graph it replaces.
    bool harvestEvaluation(DetachedEvaluation& evaluation);
    // Always hand a chained record back, also a failed one: it returns the lent graph.
    bool adoptChainedEvaluation(DetachedEvaluation& evaluation);
    // Also in a stroke: the stroke's dabs evaluate their edited guides on the warmed graph. A
    // preview graph evaluated meanwhile, lent, dropped or replaced refuses it.
    bool adoptPreviewEvaluation(DetachedEvaluation& evaluation);
    bool previewGraphLent() const { return previewGraphLent_; }
    // Node runs of the live and preview graphs, adopted live work included, adopted preview
    // work left out.
    uint64_t nodeEvaluations() const;
    uint64_t incrementalEvaluations() const;
    // By node name, from the graph the last evaluation ran on: each node's note, and the
    // milliseconds of its last run.
    std::vector<std::pair<std::string, std::string>> evaluatedNodeNames() const;
    // By node name of the live graph, each node's note from the graph the last evaluation ran
    // on, then the last result's messages "node '<name>': <text>" that are no errors (their
    // texts), joined by "; "; nodes without either are left out.
    std::vector<std::pair<std::string, std::string>> nodeNotes() const;
    std::vector<std::pair<std::string, double>> cachedNodeNames() const;
    // Drops every graph, keeping the text and the note; every outstanding record fails.
    void dropGraphs(const std::string& text, const std::string& note);

    // --- Strokes ---
    // A running stroke shows previews of what it changes; nothing here touches the sections.

    // A stroke shapes guides: an edited hierarchy is held, or a stroke cache holds edits whose
    // guides are not made yet.
    bool strokeShapesGuides() const;
    // True only when a stroke ends after an evaluation ran during it.
    bool setStrokeActive(bool active);
    // Final: the hierarchy becomes the active one as it is, without cache guides or correctives.
    void setEditedHierarchy(std::shared_ptr<const GuideHierarchy> hierarchy, bool final);
    void setStrokePartsAndFlow(std::shared_ptr<const PartSet> parts,
                               std::shared_ptr<const FlowSet> flow);
    // Null edits clear the preview, whatever the guides.
    void setStrokeCache(const std::string& node, std::shared_ptr<const SculptEdits> edits,
                        std::shared_ptr<const GuideHierarchy> guides);
    // Four or one float per scalp point; any other channel count stores 1.
    void setPaintedMap(const std::string& name, std::shared_ptr<const std::vector<float>> values,
                       int channels);
    void setPaintedTexture(const std::string& name, std::shared_ptr<const TexturePreview> texture);
    const std::shared_ptr<const GuideHierarchy>& editedHierarchy() const {
        return editedHierarchy_;
    }
    bool editedHierarchyFinal() const { return editedHierarchyFinal_; }
    const std::string& sculptPreviewNode() const { return sculptPreviewNode_; }
    uint64_t sculptPreviewHash() const { return sculptPreviewHash_; }
    const std::shared_ptr<const GuideHierarchy>& sculptPreviewGuides() const {
        return sculptPreviewGuides_;
    }
    const std::string& paintedMapName() const { return paintedMapName_; }
    int paintedChannels() const { return paintedChannels_; }
    uint64_t paintRevision() const { return paintRevision_; }
    // The guides as the shot layer shapes them; null without a shot layer. Evaluates when the
    // shot changed since they were captured, and lets that evaluation's exceptions through.
    std::shared_ptr<const GuideHierarchy> strokeSurface();
    // Throws std::runtime_error for a missing graph or node, a node that is not a Sculpt node
    // and one fed no guides.
    SculptTarget sculptNode(const std::string& name);

    // --- Statistics ---

    // Reads the last evaluation, the graphs and the simulations; evaluates nothing.
    GroomStats stats() const;
    // On the live graph's active walk from the output: a Cards node anywhere, a StrandMesh
    // node outside compounds.
    bool hasCardsNode() const;
    bool hasStrandMeshNode() const;

    // --- Scalp map layers ---

    // The named scalp map, or guide attribute spread over the scalp, ready to colour the graph
    // scalp; only the request's name is read. Caches the last refined or spread values.
    ScalpMapLayer scalpMapLayer(const ScalpMapLayer& request, const std::string& channel);

    // --- Look ---

    // From the look nodes of the live graph's active walk; the defaults without one.
    HairLook hairLook() const;
    // The look, its shading lobes and the look nodes' parameters as compact JSON.
    std::string hairLookJson() const;

private:
    // The last strands of a graph: what the serial and change list are measured against.
    struct ChangeTracking {
        uint32_t node = 0;
        uint64_t info = 0;
        uint64_t serial = 0;
        std::weak_ptr<const StrandSet> strands;
    };
    // The evaluation settings of the last evaluateFrame.
    struct EvaluationSettings {
        float density = 1.0f;
        double time = 0.0;
        double framesPerSecond = 24.0;
        bool interactive = false;
        bool buildCards = false;
        double pointBudget = 0.0;
        double scale = 1.0;
    };
    // A carry of strands from the rest scalp onto the moving one, kept per caller.
    struct FollowSlot {
        std::shared_ptr<const StrandSet> source;
        std::shared_ptr<const ScalpMesh> restScalp;
        std::shared_ptr<const ScalpMesh> movingScalp;
        std::shared_ptr<const StrandSet> followed;
    };
    struct StrandMeshCacheEntry {
        std::shared_ptr<const StrandSet> evaluated;
        std::shared_ptr<const ScalpMesh> restScalp;
        std::shared_ptr<const ScalpMesh> movingScalp;
        int64_t limit = 0;
        std::shared_ptr<const StrandSet> result;
    };
    struct SharedSculptEdits {
        std::shared_ptr<const SculptEdits> edits;
        uint64_t hash = 0;
    };

    // Sections and graphs.
    void installDocument(std::unique_ptr<GraphDocument> document);
    std::unique_ptr<GraphDocument> freshGraph(const GraphDocument* adoptFrom) const;
    void replaceGraph(std::unique_ptr<GraphDocument>& graph, const GraphDocument& document);
    void rebuildSculptNodes();
    void readScalpMapsText();
    void storeScalpMaps(ScalpMaps maps);
    bool guideTextBlank() const;

    // Scale reference.
    // The text parsed, then scaled by the factor when it is not 1.
    std::unique_ptr<GraphDocument> documentFromText(const std::string& text, double factor) const;
    void touchScaleCheck();
    // The scaled hierarchy made again from the read one.
    void rescaleHierarchy();

    // Detached evaluations.
    bool detachRefused(const EvaluationRequest& request, bool needsSession) const;
    // With the simulations' guides given, or else those the last evaluation here showed.
    std::shared_ptr<DetachedEvaluation> newDetached(const EvaluationRequest& request, float density,
                                                    bool buildCards, const GraphDocument& start,
                                                    const GraphInputs* simulated = nullptr);
    // What an evaluation at the time needs of a simulation: its guides read as they are (before
    // its start frame, or baked), its stored frames checked, one step, or a run of more.
    enum class SimulationNeed { Read, Check, Step, Run };
    SimulationNeed simulationNeed(const SessionSimulation& record, double time) const;
    // Whether a detached evaluation can take the simulations the request shows, `targets`: none
    // needs a run, and a step only when allowed and of the only simulation.
    bool simulationsDetach(const EvaluationRequest& request, bool mayStep,
                           std::vector<SimulationTarget>& targets);
    // The simulations' guides at the request's time, as this thread's evaluation would show
    // them, into `simulated`, and the checks (and the step) for the run to make. False when a
    // cache cannot be forked or reading a bake threw: this thread's evaluation runs and reports
    // it.
    bool detachSimulations(const EvaluationRequest& request,
                           const std::vector<SimulationTarget>& targets, GraphInputs& simulated,
                           std::vector<DetachedSimulation>& simulations);
    // Throws std::runtime_error, the graph note or "the groom has no graph", without one.
    const GraphDocument& requireLiveGraph() const;

    // The rest-side inputs of an evaluation that follows the moving scalp, rebuilt only when
    // their keys move.
    void prepareFollow(std::vector<SessionMessage>& messages);
    void updateFollowHierarchy(uint64_t restKey);
    // The key mixed with everything the blended correctives depend on.
    uint64_t withCorrectivesKey(uint64_t key) const;
    // The correctives (slot-weighted when weights are on) blended into the hierarchy at the
    // session time.
    void blendCorrectives(GuideHierarchy& hierarchy, const ScalpMesh* scalp) const;
    // Runs live simulations up to the evaluated frame and sets each one's shown guides.
    void prepareSimulations(const EvaluationRequest& request,
                            std::vector<SessionMessage>& messages);
    SessionSimulation& simulationRecord(const std::string& node);
    // A guide attribute layer of the active hierarchy's deepest level.
    ScalpMapLayer guideLayer(ScalpMapLayer layer);
    // What moving the session through time changes, kept by a run to put back.
    struct InputSnapshot {
        std::shared_ptr<ScalpMesh> scalp;
        std::vector<NamedScalp> scalps;
        std::shared_ptr<GuideSet> guides;
        std::shared_ptr<GuideSet> cacheGuides;
        uint64_t cacheGuidesHash = 0;
        NamedMeshes colliders;
        std::map<std::string, float> controls;
        std::shared_ptr<const ScalpHistory> scalpHistory;
    };
    InputSnapshot inputSnapshot() const;
    // Puts the snapshot back and prepares the inputs at "now" again, when moved.
    void restoreInputs(bool& moved, const InputSnapshot& snapshot,
                       std::vector<std::string>& warnings, std::vector<SessionMessage>& messages,
                       double now);
    // The graph inputs with every simulation's guides at the time.
    void setSimulationInputs(GraphInputs& inputs, double time) const;

    // Inputs.
    // Every input but the simulations' guides.
    void setGroomGraphInputs(GraphInputs& inputs) const;
    std::shared_ptr<const ScalpMesh> joinedScalp();
    std::map<std::string, int> subdivisionLevels() const;
    int maxSubdivisionLevel() const;
    int subdivisionLevel(const std::shared_ptr<const ScalpMesh>& scalp,
                         std::shared_ptr<const ScalpMesh>& pieces) const;
    void refreshGuidesAndHistory();
    std::shared_ptr<const ScalpHistory> joinedHistory();
    void updateActiveHierarchy();
    void carryToScalp();

    // Evaluation.
    EvalContext evalContext(float density, double time, const GraphInputs& inputs) const;
    // With the request's time, viewport and point budget.
    EvalContext requestContext(const EvaluationRequest& request, float density, bool buildCards,
                               const GraphInputs& inputs) const;
    void evaluateGraph(GraphDocument& graph, ChangeTracking& tracking,
                       const EvaluationRequest& request, const EvalContext& context,
                       std::vector<SessionMessage>& messages);
    void updateInstances(std::shared_ptr<const StrandSet>& strands, const EvalContext& context);
    void trackChanges(GraphDocument& graph, ChangeTracking& tracking, uint32_t node,
                      const std::shared_ptr<const StrandSet>& out);
    // The context the cards graph evaluates in, from the view's.
    static EvalContext cardsContext(const EvalContext& context, float density);
    void updateCards(const EvalContext& context, float density,
                     std::vector<SessionMessage>& messages);
    // The merged, laid-out card mesh of the held card strands and its groups (none without
    // cards), following the stored atlas when there is one.
    void buildCardMesh(std::vector<SessionMessage>& messages);
    void updateStrandMeshes(const EvaluationRequest& request);
    std::shared_ptr<const std::vector<Vec3f>> clumpCenters(GraphDocument& graph, uint32_t node,
                                                           const EvalContext& context) const;
    // True when the sculpt preview's guides are shown for the shot layer.
    bool updateShotGuides(GraphDocument* graph, const EvalContext& context);
    // At a stroke's start: pooled spares, made in the background, of the arrays the live
    // graph's release will copy.
    void keepStrokeSpares();
    // Once the release's evaluation ran: frees the spares it left, unless they are still being
    // made (the next release frees those).
    void releaseStrokeSpares();
    void updateBounds(const EvaluationRequest& request, GraphDocument* graph, bool changed,
                      const std::shared_ptr<const StrandSet>& previousStrands,
                      uint64_t previousSerial, std::vector<std::string>& warnings,
                      std::vector<SessionMessage>& messages);

    // Cached strand boxes.
    std::shared_ptr<const StrandBoxes> strandBoxes_;
    std::weak_ptr<const StrandSet> strandBoxesSource_;
    std::shared_ptr<const ScalpMesh> strandBoxesScalp_;

    // Groom content.
    GroomData groom_;
    bool caching_ = true;
    std::shared_ptr<const PathResolver> resolverFunction_;

    // Graphs.
    std::unique_ptr<GraphDocument> document_;
    std::unique_ptr<GraphDocument> liveGraph_;
    uint64_t liveGeneration_ = 0;
    // Evaluations of the live graph on this thread: a record detached before one holds older work.
    uint64_t liveEvaluations_ = 0;
    uint64_t previewGeneration_ = 0;
    std::vector<SessionMessage> pendingMessages_;
    std::unique_ptr<GraphDocument> previewGraph_;
    bool lastUsedPreviewGraph_ = false;
    uint64_t lentGeneration_ = 0;
    bool previewGraphLent_ = false;
    uint64_t previewEvaluationBase_ = 0;
    uint64_t previewIncrementalBase_ = 0;
    uint64_t retiredEvaluations_ = 0;
    uint64_t retiredIncrementalEvaluations_ = 0;
    std::unique_ptr<GraphDocument> cardsGraph_;
    // From the adopted evaluation, for the next card mesh's groups.
    std::vector<KnownContentHash> preparedCardHashes_;
    std::unique_ptr<GraphDocument> fullDensityGraph_;
    std::map<float, std::unique_ptr<GraphDocument>> strandMeshGraphs_;
    std::map<std::string, StrandMeshCacheEntry> strandMeshCache_;
    double strandMeshMs_ = 0.0;
    std::unique_ptr<SessionGraph> instanceGraph_;
    bool hasGraphText_ = false;
    std::string graphNote_;

    // Scale.
    double scaleFactor_ = 1.0;
    std::map<std::string, double> controlScales_;
    double scalpArea_ = 0.0;
    double firstScalpArea_ = 0.0;
    double scaleTransform_ = 0.0;
    double firstScaleTransform_ = 0.0;
    double checkedArea_ = 0.0;
    double checkedTransform_ = 0.0;
    bool scaleChecked_ = false;
    std::string scaleMessage_;
    uint64_t scaleMessageSerial_ = 0;

    // Guide hierarchy.
    bool hierarchySet_ = false;
    bool hierarchyTextCurrent_ = false;
    std::shared_ptr<GuideHierarchy> hierarchy_;
    std::shared_ptr<const GuideHierarchy> scaledHierarchy_;
    std::shared_ptr<const GuideHierarchy> restedHierarchy_;
    std::shared_ptr<const GuideHierarchy> restedHierarchySource_;
    uint64_t restedHierarchyKey_ = 0;
    std::string guideDataError_;
    uint64_t hierarchyRevision_ = 0;
    uint64_t reportedHierarchyRevision_ = 0;
    uint64_t currentHierarchyRevision_ = 0;
    uint64_t currentHierarchyScalpKey_ = 0;
    bool currentHierarchyValid_ = false;
    std::shared_ptr<const GuideHierarchy> currentHierarchyValue_;
    std::shared_ptr<const GuideHierarchy> editedHierarchy_;
    bool editedHierarchyFinal_ = false;
    std::shared_ptr<const GuideHierarchy> activeHierarchyValue_;
    std::shared_ptr<const GuideHierarchy> strokeHierarchyValue_;
    uint64_t activeHierarchyKey_ = 0;
    uint64_t cacheGuidesHash_ = 0;
    bool activeHierarchyValid_ = false;

    // Correctives, slot weights, time.
    Correctives correctives_;
    std::string correctiveDataError_;
    uint64_t correctivesRevision_ = 0;
    bool slotWeightsOn_ = false;
    std::map<int, float> slotWeights_;
    double sessionTime_ = 0.0;

    // Sculpt edits.
    SculptData sculptEdits_;
    std::string sculptDataError_;
    std::map<std::string, SharedSculptEdits> sculptNodes_;

    // Shot layer.
    std::string shotLayer_;
    uint64_t shotRevision_ = 0;
    uint64_t shotGuidesRevision_ = 0;
    std::shared_ptr<const GuideHierarchy> shotGuides_;
    std::shared_ptr<const GuideSet> shotGuidesSource_;
    std::shared_ptr<const ScalpMesh> shotGuidesScalp_;

    // Parts and flow.
    PartSet parts_;
    std::string partDataError_;
    std::shared_ptr<const PartLines> partLines_;
    uint64_t partLinesKey_ = 0;
    FlowSet flow_;
    std::string flowDataError_;
    std::shared_ptr<const FlowField> flowField_;
    uint64_t flowFieldKey_ = 0;
    const PartSet* partsInUse_ = &parts_;
    const FlowSet* flowInUse_ = &flow_;
    PartSet carriedParts_;
    uint64_t carriedPartsKey_ = 0;
    FlowSet carriedFlow_;
    uint64_t carriedFlowKey_ = 0;

    // Scalp pipeline.
    std::shared_ptr<const ScalpMesh> joinedScalpValue_;
    std::shared_ptr<const ScalpMesh> joinedScalpBase_;
    std::vector<NamedScalp> joinedScalpList_;
    std::shared_ptr<const ScalpHistory> joinedHistoryValue_;
    std::shared_ptr<const ScalpHistory> joinedHistorySource_;
    std::shared_ptr<const ScalpMesh> joinedHistoryScalp_;
    std::shared_ptr<const ScalpMesh> graphScalp_;
    std::shared_ptr<const ScalpMesh> groomScalpMesh_;
    std::shared_ptr<const ScalpMesh> graphScalpSource_;
    std::shared_ptr<const GuideSet> carriedGuides_;
    std::shared_ptr<const GuideSet> carriedGuidesSource_;
    uint64_t carriedGuidesKey_ = 0;
    std::shared_ptr<const ScalpHistory> carriedHistory_;
    std::shared_ptr<const ScalpHistory> carriedHistorySource_;
    std::shared_ptr<const ScalpMesh> carriedHistoryScalp_;
    uint64_t groomScalpKey_ = 0;
    std::shared_ptr<const ScalpMesh> groomScalpSource_;
    uint64_t groomScalpMapsKey_ = 0;
    std::vector<std::string> mapWarnings_;

    // Scalp maps.
    bool scalpMapsSet_ = false;
    std::string scalpMapsText_;
    bool scalpMapsTextCurrent_ = false;
    ScalpMaps scalpMaps_;
    uint64_t scalpMapsHash_ = 0;
    std::string scalpMapsError_;

    // Painting.
    std::string paintedMapName_;
    std::shared_ptr<const std::vector<float>> paintedValues_;
    int32_t paintedChannels_ = 1;
    std::shared_ptr<const TexturePreview> paintedTexture_;
    uint64_t paintRevision_ = 0;

    // Strokes.
    bool strokeActive_ = false;
    // The pooled spares a stroke's start asks for; waited for when the session goes.
    std::future<void> strokeSpares_;
    bool evaluatedDuringStroke_ = false;
    std::shared_ptr<const PartSet> previewParts_;
    std::shared_ptr<const FlowSet> previewFlow_;
    std::string sculptPreviewNode_;
    std::shared_ptr<const SculptEdits> sculptPreviewEdits_;
    uint64_t sculptPreviewHash_ = 0;
    std::shared_ptr<const GuideHierarchy> sculptPreviewGuides_;

    // Card maps.
    std::string cardMapsText_;
    std::map<std::string, std::string> cardMaps_;
    CardAtlas storedAtlas_;
    std::string storedAtlasPath_;
    uint64_t storedAtlasStamp_ = 0;

    // Timing and topology.
    double cardsMs_ = 0.0;
    uint64_t topologyCheckKey_ = 0;
    bool topologyDiffers_ = false;

    // Following: the rest-pose inputs published while the strands follow the moving scalp.
    bool following_ = false;
    bool restPoseWarned_ = false;
    std::shared_ptr<const ScalpMesh> followRestScalp_;
    RestScalpCache restScalps_;
    // The rest-pose inputs of following and of the instances' rest evaluation.
    RestPoseCache restPose_;
    std::shared_ptr<const GuideHierarchy> restHierarchy_;
    std::shared_ptr<const GuideHierarchy> followHierarchy_;
    uint64_t followHierarchyKey_ = 0;
    std::shared_ptr<const PartLines> restPartLines_;
    std::shared_ptr<const FlowField> restFlowField_;
    std::shared_ptr<const GuideSet> restGuides_;
    std::shared_ptr<const GuideSet> restGuidesSource_;
    std::shared_ptr<const ScalpMesh> restGuidesScalp_;
    std::shared_ptr<const ScalpHistory> restScalpHistory_;
    std::shared_ptr<const ScalpHistory> restHistorySource_;
    std::shared_ptr<const ScalpMesh> restHistoryScalp_;
    std::array<FollowSlot, 4> followSlots_;

    // Simulations and scene.
    double frameRate_ = 24.0;
    std::map<std::string, std::unique_ptr<SessionSimulation>> simulations_;
    float keptDensity_ = 1.0f;
    double keptPointBudget_ = 0.0;
    TimeHook timeHook_;

    // Last evaluation.
    EvaluationResult lastResult_;
    // The instance count of stats, kept while its strands and instance set live.
    mutable std::weak_ptr<const StrandSet> instanceCountStrands_;
    mutable std::weak_ptr<const InstanceSet> instanceCountSet_;
    mutable uint64_t instanceCount_ = 0;
    // The last refined or spread layer values, shared by every layer.
    uint64_t layerValuesKey_ = 0;
    std::shared_ptr<const std::vector<float>> layerValues_;
    EvaluationSettings lastSettings_;
    bool boundsStale_ = false;
    // Live graph, then preview graph.
    std::array<ChangeTracking, 2> changeTracking_;
    uint64_t evaluationSerial_ = 0;
    std::exception_ptr lastError_;
};

} // namespace velloran
