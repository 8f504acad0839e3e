#pragma once

#include "app/document/CardBakeResult.h"
#include "app/document/ExportOptions.h"
#include "app/document/ExportResult.h"
#include "app/document/MapRow.h"
#include "app/document/NodeConnection.h"
#include "app/document/NodeSummary.h"
#include "app/document/UndoStep.h"
#include "app/document/checkParamKind.h"
#include "app/lookdev/SceneBounds.h"
#include "brush/StrokeEdit.h"
#include "cards/CardBake.h"
#include "fields/ScalpMaps.h"
#include "file/GroomFile.h"
#include "graph/ScaleMode.h"
#include "images/TexturePaintSource.h"
#include "mesh/MarkerPair.h"
#include "mesh/ScalpTransfer.h"
#include "session/ScalpMapLayer.h"
#include "session/SessionSimulation.h"

#include <nlohmann/json.hpp>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velloran {
class DisplayBuilder;
class GroomScene;
class GroomSession;
class GuideHierarchy;
class ScalpMesh;
class StrandSet;
struct DisplayFrame;
struct DisplaySettings;
struct EvaluationRequest;
struct EvaluationResult;
} // namespace velloran

namespace velloran::app {

struct PresetApplied;

// The open groom as the application edits it: the graph JSON (handed to the session after
// every change), the operator catalogue, the scene with its session, the undo list and the
// parameter drag in progress. Every command answers an empty text when done, else the message;
// a refused command leaves graph, sections, undo list and `modified` as they were.
//
// The public members are read by other parts of the application and changed only through the
// commands: the queries memoise what they find per revision of `graphJson`, which only the
// commands move.
//
// User-interface thread only; neither copied nor moved.
class GroomDocument {
public:
    using PreviewHook = std::function<bool(const std::string& node, const std::string& param,
                                           const nlohmann::json& value)>;
    using Renames = std::vector<std::pair<std::string, std::string>>;
    // Name of each node the change created as a copy -> the node it was copied from.
    using Copies = std::map<std::string, std::string>;

    // Builds the scene from the file (moved in), the catalogue, graph, maps and time. Throws
    // std::runtime_error: the scene's message, "graph: ..." for a graph text that cannot be read.
    GroomDocument(GroomFile file, std::string path);
    ~GroomDocument();
    GroomDocument(const GroomDocument&) = delete;
    GroomDocument& operator=(const GroomDocument&) = delete;

    // The makers below return null once `stop` (when given) is set, which they check between
    // their stages: a cancelled open ends at the next one.

    // The groom file at the path, turned to up axis "Y". Throws std::runtime_error, also
    // "'<path>' has no scalp: make a new groom on a mesh instead".
    static std::unique_ptr<GroomDocument> open(const std::string& path,
                                               const std::atomic<bool>* stop = nullptr);
    // A new groom with the default graph on the mesh. Throws std::runtime_error "the mesh has no
    // triangles" for a null mesh or one without triangles.
    static std::unique_ptr<GroomDocument> fromMesh(std::shared_ptr<const ScalpMesh> mesh,
                                                   std::string source,
                                                   const std::atomic<bool>* stop = nullptr);
    // A new groom on a polygon mesh of an Alembic file (the first one for an empty object name),
    // read at the start of its animation; an animated mesh becomes the scalp cache. Throws
    // std::runtime_error with the Alembic reader's message, or "the mesh has no triangles".
    static std::unique_ptr<GroomDocument> fromAlembicScalp(const std::string& path,
                                                           const std::string& object,
                                                           const std::atomic<bool>* stop = nullptr);

    // --- Current file and scene state ---

    // The groom file of the current state: the scene's file with the document's graph, the
    // session's sections, maps and settings, vertex maps as colour sets of the scalp. Changes
    // nothing; lets the mesh operations' exceptions through.
    GroomFile currentFile() const;
    // The graph text read, normalised, into `graphJson` (blank or "{}": the default graph);
    // not handed to the session. Throws std::runtime_error "graph: <reason>".
    void loadGraph(const std::string& text);
    // The map records and the session's scalp maps from the scene's file; texture maps whose
    // channel count the records do not give as 4 get it from their image. Never throws for an
    // image it cannot read.
    void loadMaps();
    // The scene file's frames per second when above 0, else 24.
    double frameRate() const;
    // The scene's cache time range in whole frames through the pointers that are not null;
    // false, outputs untouched, without one.
    bool timeRange(double* first, double* last) const;
    // The edit gate's refusal, the time kept, otherwise.
    std::string setTime(double frame);
    double currentFrame() const;
    // The reference-photo text: the document's own once set, else the scene file's.
    std::string references() const;
    // A text equal to the current one changes nothing; another is kept and sets `modified`.
    // The edit gate's refusal changes nothing.
    std::string setReferences(const std::string& text);
    std::vector<MarkerPair> markers() const;
    // Kept, and sets `modified`, but for the edit gate's refusal.
    std::string setMarkers(std::vector<MarkerPair> pairs);
    // The reference resolved against the groom file's folder and search paths, "/" separated.
    std::string resolvePath(const std::string& reference) const;
    // The section's current text as the session holds it; the shot layer is the session's.
    std::string sectionText(StrokeSection section) const;
    // Replaces the graph with the text read and normalised, and clears the undo list; sets
    // `modified`. "graph: <reason>" for a text that is no graph, and the session's refusal (the
    // graph put back, also in the session); nothing changes then.
    std::string replaceGraph(const std::string& text);

    // --- Scene queries (change nothing) ---

    // The session's stored box of the groom grown by every vertex of the scene's scalp; not
    // valid while neither has one.
    SceneBounds sceneBounds() const;
    // The names of the Sculpt nodes in the order of "nodes".
    std::vector<std::string> sculptNodes() const;
    // The correctives layer being edited: a Sculpt node's name, empty for the base groom.
    const std::string& shotLayer() const;
    // The number of guides the node's sculpt edits hold: 0 for a node without, a name that is no
    // node and sculpt data that cannot be read.
    uint64_t sculptedGuideCount(const std::string& node) const;
    // The per-strand channel names of the last evaluation's strands, sorted; empty before one.
    std::vector<std::string> strandChannels() const;

    // --- Layout and groom settings (set `modified` and record no step, so that no undo leads
    // back to the saved state; each answers the edit gate's refusal, changing nothing) ---

    // The node's "ui" becomes {"x", "y"} alone, a coordinate that is not finite written as 0;
    // nothing for an unknown node. Nothing is handed to the session.
    std::string setNodePosition(const std::string& node, float x, float y);
    // The session's scalp following; the state it has changes nothing.
    std::string setFollowScalp(bool on);
    // The current scalp area becomes the scale reference when it is positive and differs from
    // the reference in force (the stored one, else the first area the session saw).
    std::string setScaleReference();
    // The mode it has changes nothing.
    std::string setScaleMode(ScaleMode mode);

    // --- View state (never sets `modified`) ---

    // Another list (other ids or order) replaces the selection and moves its revision.
    void setSelection(std::vector<uint64_t> ids);
    void setGroupHidden(const std::string& group, bool hidden);
    // An empty channel is stored as "rgb".
    void setPaintTarget(std::string map, std::string channel);
    // The correctives layer strokes edit (a Sculpt node's name; empty for the base groom); the
    // edit gate's refusal changes nothing, as the session holds the layer.
    std::string setShotLayer(const std::string& layer);

    // --- Display ---

    // The map the display asks for (by the request's name) as the session shows it; a texture
    // map is sampled once at every scalp vertex into a vertex map (sampleAtVertices) with no
    // path and no preview, and the values are kept for the next call while the texture, the
    // scalp and the channel count stay. Source empty when there is nothing to show: a scalp
    // without UVs, an image that cannot be read.
    ScalpMapLayer scalpDisplayMap(const ScalpMapLayer& request, const std::string& channel);
    // The session's last evaluated outputs built into the display frame, with the paint
    // target's map (sampled as scalpDisplayMap samples it) and the guide selection; the frame
    // stays valid until the next build.
    const DisplayFrame& updateDisplay(const DisplaySettings& settings);
    DisplayBuilder& displayBuilder() { return *displayBuilder_; }
    // The request at the document time, evaluated by the scene on this thread; the session
    // keeps the result.
    const EvaluationResult& evaluate(const EvaluationRequest& request);

    // --- Undo steps and edit transactions ---

    // Hands `graphJson` to the session as compact text; empty or the session's message.
    std::string applyGraph();
    // The labelled graph transaction: lands the drag, runs `change` on `graphJson`, hands the
    // graph over and records one step, moving the sculpt edits of renamed, copied and removed
    // nodes (and the shot layer) along. `renames` and `copies` are read after `change` ran, so
    // the change may fill them. A throwing change or a refused graph leaves everything as it
    // was and answers the message.
    std::string edit(const std::string& label, const std::function<void(nlohmann::json&)>& change,
                     const Renames& renames = {}, const Copies& copies = {});
    // Writes one parameter value and hands the graph over; records a step when `record` is
    // set and the value changed. "no node '<node>'"; a refused value is put back.
    std::string applyParam(const std::string& node, const std::string& param,
                           const nlohmann::json& value, bool record);
    // Lands the drag, then records a change that already took effect (none when before equals
    // after). A landed drag value the session refuses is answered and nothing is recorded.
    std::string recordParamChange(const std::string& node, const std::string& param,
                                  const nlohmann::json& before, const nlohmann::json& after);
    // Drops the steps after the undo position and appends the step, then the oldest steps while
    // the history holds more than its memory bound (setUndoMemoryLimit).
    void pushUndo(UndoStep step);
    // Writes the drag in progress (no step); the session's refusal of it, else empty.
    std::string flushPendingParam();
    // Checks the node and the value's kind, then either keeps a dragged value (`commit` false)
    // pending when the preview hook takes it, or writes it (recording a step when `commit`).
    std::string setParam(const std::string& node, const std::string& param,
                         const nlohmann::json& value, bool commit);
    // The parameter's explicit value, the pending drag value first; null when none.
    nlohmann::json param(const std::string& node, const std::string& param) const;
    // Redo and undo answer the session's message for a refused step and then change nothing.
    // Otherwise `modified` becomes whether the groom now differs from the file last saved or
    // opened: false back at its state, true once no undo or redo can reach that state again.
    std::string redo();
    std::string undo();
    std::string redoText() const;
    std::string undoText() const;
    static std::string stepLabel(const UndoStep& step);
    const std::deque<UndoStep>& undoSteps() const { return undoSteps_; }
    std::size_t undoPosition() const { return undoPosition_; }
    // The bound of the memory the undo history holds. The oldest done steps go first, down to
    // the newest (kept whatever its size, so that the last change can be undone); steps that
    // could be redone stay until the next change drops them. A lower bound trims at once.
    static constexpr uint64_t defaultUndoMemoryLimit = uint64_t{256} << 20;
    void setUndoMemoryLimit(uint64_t bytes);
    uint64_t undoMemoryLimit() const { return undoMemoryLimit_; }
    // The bytes the undo history holds, as undoStepBytes counts them.
    uint64_t undoMemory() const;
    const PendingParam& pendingParam() const { return pendingParam_; }

    // --- Node queries ---

    // The node object in `graphJson`, valid until the graph changes; null when none.
    const nlohmann::json* node(const std::string& name) const;
    nlohmann::json* node(const std::string& name);
    std::vector<NodeSummary> nodes() const;
    // True, with x and y, when the node's "ui" holds numbers "x" and "y".
    bool nodePosition(const std::string& name, float* x, float* y) const;
    // The node's parameter description: built from its content for Compound, Script, Input,
    // Value and Expression nodes and nodes with parameter inputs, else its type's catalogue
    // row; null for no node or no row. Shared, so what a caller holds is never freed.
    std::shared_ptr<const nlohmann::json> nodeSpec(const std::string& name) const;
    // (the node's version, its operator's newest); (0, 0) for no node.
    std::pair<int, int> nodeVersion(const std::string& name) const;
    // The catalogue's keys in byte order.
    std::vector<std::string> catalog() const;
    // The catalogue row of a type, or null.
    std::shared_ptr<const nlohmann::json> catalogEntry(const std::string& type) const;
    // The first message of each node the session's last evaluation reported, in order.
    std::vector<std::pair<std::string, std::string>> messages() const;

    // --- Parameter commands ---

    // The explicit value (a drag's value first), else the "default" of the node's
    // description; null when neither.
    nlohmann::json paramValue(const std::string& node, const std::string& param) const;
    // Whether the node's "paramInputs" lists the parameter.
    bool paramHasInput(const std::string& node, const std::string& param) const;
    // The node of the first connection into the parameter; empty when none.
    std::string paramInputSource(const std::string& node, const std::string& param) const;
    // Makes the parameter an input port of its node (`expose`), or hides the port and drops
    // the wires into it; the state it has already answers "" with no step. "no node '<node>'".
    std::string exposeParam(const std::string& node, const std::string& param, bool expose);

    // --- Node and connection commands (one undo step each on success) ---

    // The node's bypass switch: one step labelled "<node>.bypass"; the state it has answers ""
    // with no step. "no node '<node>'"; a refused graph is put back.
    std::string setBypass(const std::string& node, bool on);

    // Adds a node of an operator type or a library type ("node:<id>") at (x, y), named `name`
    // or after its type (a library node after its label), its params fitted to the scalp's
    // size. `created` receives the name before the edit runs. "no operator '<type>'", "a node's
    // name cannot hold '/' or '.'", the graph model's messages.
    std::string addNode(const std::string& type, float x, float y, std::string* created = nullptr,
                        const std::string& name = {});
    // addNode's node with the first output of `from` wired into its `input`, as one step "add
    // <name>". A refused wiring leaves the node in place, unconnected, as a step of its own and
    // answers the refusal; else addNode's answers.
    std::string addNodeAfter(const std::string& type, float x, float y, const std::string& from,
                             const std::string& input, std::string* created = nullptr);
    // A copy 40 right and 60 below the node (placed by the graph model when it has no
    // position) with its params but a seed of its own; a Sculpt's or Compound's sculpt edits
    // go with it. `created` receives the copy's name, also after a refused edit. "no node
    // '<name>'", "the output node is one of a kind".
    std::string duplicateNode(const std::string& name, std::string* created = nullptr);
    // Output `output` (empty: the first) of `from` into input `input` of `to`, replacing what
    // fed it; the graph model's type and cycle refusals.
    std::string connectNodes(const std::string& from, const std::string& output,
                             const std::string& to, const std::string& input);
    // "nothing feeds <node>.<input>" when nothing does.
    std::string disconnectInput(const std::string& node, const std::string& input);
    // The graph's "connections" in order; a missing member reads as an empty text.
    std::vector<NodeConnection> connections() const;
    // "no node '<name>'", "the output node stays".
    std::string removeNode(const std::string& name);
    // The names that are nodes other than the output, each once, removed as one step; none
    // left: removeNode's answer for a single name, else "the output node stays".
    std::string removeNodes(const std::vector<std::string>& names);
    // Renames the node with its connections, the output, its sculpt edits and the shot layer;
    // the same name answers "" with no step. "no node '<old>'", "a node's name cannot hold '/'
    // or '.'", the graph model's "a node needs a name" and "a node named '<new>' exists".
    std::string renameNode(const std::string& oldName, const std::string& newName);
    // "always", "viewportOnly" or "renderOnly"; the mode the node has answers "" with no step.
    std::string setEvaluation(const std::string& name, const std::string& mode);
    // The output node already answers "" with no step.
    std::string setOutputNode(const std::string& name);
    // Drops every node's position, so the editor lays the graph out afresh.
    std::string tidyLayout();
    // The library's current copy of the node's entry (`id` empty: the one it came from);
    // "<name> has the library's copy already", after the step, when nothing changed.
    std::string updateLibraryNode(const std::string& name, const std::string& id = {});
    // "<name> has its operator's newest behaviour" when its version is not below its type's.
    std::string upgradeNode(const std::string& name);

    // --- Backdrops (addressed by their index in "backdrops") ---

    // Appends a backdrop at least 120 by 80, "Backdrop" for an empty title; `index` receives
    // its index on success. A non-finite x or y is taken as 0, a non-finite w or h as the
    // minimum.
    std::string addBackdrop(const std::string& title, double x, double y, double w, double h,
                            int* index = nullptr);
    // Each answers "no backdrop <index>" for an index without one. Removing the last removes
    // "backdrops"; colours are clamped to 0..255.
    std::string removeBackdrop(int index);
    std::string setBackdropColor(int index, int red, int green, int blue);
    std::string setBackdropTitle(int index, const std::string& title);
    // Moves or resizes the backdrop in `graphJson` without a step or a rebuild and sets
    // `modified`; a non-finite value is left unwritten, an unknown index ignored. The edit
    // gate's refusal changes nothing.
    std::string setBackdropRect(int index, double x, double y, double w, double h);

    // --- Compounds ---

    // Groups the nodes into a new Compound whose name `compound` receives on success; the
    // sculpt edits of the grouped nodes move under "<compound>/<name>". "select the nodes to
    // group" for an empty list, the graph model's refusals.
    std::string collapseNodes(const std::vector<std::string>& names,
                              std::string* compound = nullptr);
    // Ungroups the named Compounds in order; on success `created` is replaced by the names of
    // the nodes placed in the graph. "select the Compound nodes to ungroup" when none is named.
    std::string expandNodes(const std::vector<std::string>& names,
                            std::vector<std::string>* created = nullptr);

    // --- Copy and paste of nodes ---

    // The clipboard text of the named nodes (never the output node) and the connections among
    // them; empty when no node was copied.
    std::string copyNodes(const std::vector<std::string>& names) const;
    // Pastes copied nodes under free names, moved by (x, y), with the connections among them;
    // on success `created` is replaced by their names. "the clipboard holds no Velloran nodes"
    // (also for a text over 4 MiB), "the clipboard names an unknown node type".
    std::string pasteNodes(const std::string& text, float x, float y,
                           std::vector<std::string>* created = nullptr);

    // --- Script nodes ---

    // A Script node from the library's template with an id no library node has; `created`
    // receives its name before the edit runs.
    std::string addScriptNode(float x, float y, std::string* created = nullptr);
    // Checks the definition and gives it to the Script node: values the user left at the old
    // defaults take the new ones, dropped params lose their values, ports and wires. "<name> is
    // not a script node"; the check's errors, one a line, "line L, column C: " before placed
    // ones.
    std::string setScriptDefinition(const std::string& name, const nlohmann::json& definition);

    // --- Node library ---

    // Replaces the catalogue's "node:" rows with the node library's current listing; never
    // reports (a broken listing leaves the rows missing).
    void refreshLibraryCatalog();
    // Imports the node file into the user's node folder; `id` (when given) receives its id.
    std::string importLibraryNode(const std::string& path, std::string* id = nullptr);
    // The library block of a library node's description with its "label" and "description";
    // null for any other node.
    nlohmann::json libraryEntry(const std::string& name) const;

    // --- Maps ---

    // The scalp maps and the guide layers no scalp map is named after, by name; kept as the
    // rows findMap searches.
    std::vector<MapRow> maps();
    // The row of that name after rebuilding the rows; valid until the next rebuild. Null when
    // none.
    const MapRow* findMap(const std::string& name);
    // The colour sets of the groom's stored scalp, in its order, that no scalp map is named
    // after.
    std::vector<std::string> colorSetNames() const;
    // The groom file's folder + "masks/" + its file name without extension, "/" separated;
    // empty for a groom without a file.
    std::string masksFolder() const;
    // A new map filled with `value` (gray) or `rgba` (`color`), one step "create map <name>":
    // kind "vertices" on the scalp's vertices, "texture" as a PNG of side textureMapSide(size)
    // under a free name in the masks folder (values clamped to 0..1), "guides" on every
    // primary guide. Answers, in this order: "map names are letters, digits and _ (not
    // starting with a digit)", "the groom already has a map named '<name>'", "no scalp to paint
    // on", "a guide layer is gray: make a color map on the scalp's vertices or as a texture",
    // "no primary guides to carry the layer: place some first", "the scalp has no UVs to paint
    // a texture map on", "save the groom first: a texture map's image goes in a masks folder
    // beside it", "cannot write the map's image: <reason>", "a map's kind is vertices,
    // texture or guides, not '<kind>'". An image written before a refusal stays.
    std::string createMap(const std::string& name, const std::string& kind, bool color, float value,
                          int size, const std::array<float, 4>& rgba);
    // Removes a scalp map (its image stays on disk, parameters keep naming it) or a guide
    // layer: one step "remove map <name>". "no map named '<name>'".
    std::string removeMap(const std::string& name);
    // Renames a map and every parameter that names it (map references keep their channel) as
    // one step "rename map <old>"; a texture map's image named after the map is copied under
    // the new name (copyRenamedMapImage) and the map points at the copy. Answers, in this order:
    // checkMapName's message, "" with no step for the same name, "no map named '<old>'", "the
    // groom already has a map named '<new>'", "cannot rename the map's image: <reason>", a guide
    // layer's "a guide attribute named '<new>' already exists", and the session's refusal of the
    // rewritten graph; a refusal leaves maps, image files, graph and undo list as they were.
    std::string renameMap(const std::string& oldName, const std::string& newName);
    // The guide layer erased from every guide: one step "remove map <name>".
    std::string removeGuideLayer(const std::string& name);
    // The guide layer renamed on every guide: one step "rename map <from>"; "a guide attribute
    // named '<to>' already exists" when another layer has that name.
    std::string renameGuideLayer(const std::string& from, const std::string& to);
    // Makes node.param read a new map (`kind` "vertices" or "texture") named after them and
    // filled with 1 from 0 up to the parameter's number, the wires into it dropped: one step
    // "map <node>.<param>" holding map and binding. A parameter painted already answers "" and
    // names its map in `mapName`, `created` staying false. "no node '<node>'", the paintable-map
    // refusals ("<node>.<param> ..."), "a setting's map lives on the scalp: vertices or
    // texture, not '<kind>'", createMap's answers and the graph's refusal (the map taken out
    // again, its image left on disk).
    std::string paintParam(const std::string& node, const std::string& param, std::string* mapName,
                           const std::string& kind, bool* created = nullptr);

    // --- Strokes and section edits ---

    // Writes the edit's sections into the session (a graph section that is no JSON object is
    // dropped), saves its texture map's image and records one step labelled "<label> stroke"
    // ("stroke" without a label); an edit changing nothing records none. A graph the session
    // refuses is put back, the step keeping its other sections, and the refusal answered; an
    // image that cannot be saved answers "cannot write the map's image: <reason>", the step
    // recorded all the same.
    std::string commitStroke(StrokeEdit edit);
    // Runs `change` on a copy of the current guides, derives them on the scalp and commits
    // them as one step of that label, also when nothing changed; selected guides gone are
    // dropped from the selection. A throwing change or derivation answers its message.
    std::string editGuides(const std::string& label,
                           const std::function<void(GuideHierarchy&)>& change);
    // Runs `change` on the section's text and commits the new text ("<label> stroke"); an
    // unchanged text records nothing. A throwing change answers its message.
    std::string editSection(const std::string& label, StrokeSection section,
                            const std::function<void(std::string&)>& change);
    // The maps as the new scalp-maps section: one step of that label; the edit gate's refusal
    // changes nothing.
    std::string commitMaps(const std::string& label, const ScalpMaps& maps);
    // Writes the edit's texels forward or back into its map's paint and saves the image; empty,
    // else "cannot paint the map <name>, so the stroke stays as it was: ..." (nothing changed)
    // or "cannot write the map's image, so the stroke stays as it was ...: ..." (the paint's
    // texels put back, the image as it was).
    std::string applyTexturePaint(const StrokeEdit& edit, bool forward);
    // The Sculpt node's edits removed: one step "clear sculpt edits stroke"; none when it has
    // none.
    std::string clearSculptEdits(const std::string& node);
    // The hidden guide groups in byte order, joined by ",".
    std::string hiddenGroups() const;
    // The graph's channel-flow report with the guide layers as the guides' channels; an empty
    // object when it cannot be made.
    nlohmann::json channelFlow() const;

    // --- Texture maps ---

    // The resolved image of a texture map, "/" separated; empty for any other name.
    std::string textureMapPath(const std::string& name) const;
    // The map's paint over the groom's scalp, kept per map and made again when its image,
    // scalp or channel count changed. Throws std::runtime_error "this groom has no texture map
    // named <name>", "the scalp has no UVs to paint a texture map on", "<path> is not a PNG,
    // and painting writes PNG: ...", and the image's read errors.
    std::shared_ptr<TexturePaint> paintTexture(const std::string& name, int32_t channels,
                                               int32_t size);
    // Writes the map's kept paint to its image (its folder made first) and takes the new
    // file's hash, so the paint stays current; nothing without a kept paint. Throws the
    // folder's and the writer's errors.
    void saveTexture(const std::string& name);

    // --- Node notes ---

    // Per node (by name in byte order), why it does less than its params say: the session's
    // evaluation notes, instance meshes the groom lacks, attributes read from no node
    // upstream; several joined by "; ".
    std::vector<std::pair<std::string, std::string>> nodeNotes() const;

    // --- Map images of a scalp transfer ---

    // A texture map's stored image reference to the file to read, "/" separated.
    std::function<std::string(const std::string&)> transferImageResolver() const;
    // Saves a map's projected image under a free name in the masks folder and answers its path
    // relative to the groom's folder; empty (nowhere to write) without a masks folder.
    std::function<std::string(const std::string&, const TexturePaint&)> transferImageWriter() const;

    // --- Strand exports ---

    // The groom evaluated as a render at the time (seconds) and density, on this thread:
    // viewport-only nodes skipped, render-only ones run, Cards nodes passing their strands on.
    // `scalp`, when given, receives the evaluation's scalp, else the scene's at that time.
    // Throws std::runtime_error with the first error message, or "the groom gave no strands";
    // advice and warnings never stop it.
    std::shared_ptr<const StrandSet>
    evaluateForExport(double time, float density,
                      std::shared_ptr<const ScalpMesh>* scalp = nullptr);
    // The object name an export to the path gives the groom: the path's stem, every byte other
    // than A-Z, a-z, 0-9 and "_" made "_", "groom" in front of an empty or digit-led name.
    static std::string exportBaseName(const std::string& path);
    // The groom file's stem, "groom" for a groom never saved.
    std::string defaultExportName() const;
    // Every export makes the missing folders of its path, and when it fails removes those of
    // them it left empty; "cannot create the folder '<folder>': <reason>" is among its errors.
    //
    // The strand exports write the options' frames, each evaluated as a render at their
    // density, into the one file at the path, and report after every frame; a false answer
    // stops after that frame (`stopped`), the file still closed with the frames written and
    // listed. Each throws std::runtime_error with the message of what failed (the writer's,
    // the evaluation's) and returns nothing then; the document is left as it was.
    //
    // Plain Alembic curves: scale 1, points as evaluated, no groups, guides or scales.
    ExportResult exportAlembic(const std::string& path, const ExportOptions& options,
                               const ExportProgress& progress = {});
    // A USD text layer whose time codes are the frame numbers, with the scale mesh of strands
    // that carry scales; metres per unit from the groom's units, prototypes from its file.
    ExportResult exportUsd(const std::string& path, const ExportOptions& options,
                           const ExportProgress& progress = {});
    // The Alembic groom for Unreal: groom groups when asked, the primary guides of two or more
    // points when `guides` is set, points and widths as evaluated. Option errors come before
    // any file: "points per strand must be 0 or 2 to 4096", "barb points must be 0 or 2 to
    // 4096" for negative counts, then the groom options' own checks.
    ExportResult exportUnreal(const std::string& path, const ExportOptions& options,
                              const ExportProgress& progress = {});
    // Plain Alembic curves for Unity, scaled and resampled as asked, never with guides; the
    // option errors of exportUnreal.
    ExportResult exportUnity(const std::string& path, const ExportOptions& options,
                             const ExportProgress& progress = {});

    // --- Simulation ---

    using SimulationProgress = std::function<bool(int done, int total)>;

    // The named Simulate preset's values on the node's params, the others kept, as one step
    // "<preset label> settings on <node>". "no node '<node>'", "'<node>' is not a Simulate
    // node", "no Simulate preset '<name>' (default, fur)" with nothing changed.
    std::string applySimulatePreset(const std::string& node, const std::string& preset);
    // The session's simulation run to the frame rounded half away from zero; a frame that is
    // not a number or rounds outside 32 bits runs nothing, the run holding "cannot simulate to
    // frame <frame>". Throws what stepping throws.
    SimulationResult simulate(double frame, const SimulationProgress& progress = {});
    // Where the node's bake goes: "<stem>_sim/<stem>_<node>.abc" beside the groom file, or
    // "velloran_sim/groom_<node>.abc" in the temporary folder for a groom never saved (whose
    // lookup may throw std::filesystem::filesystem_error).
    std::string simulationBakePath(const std::string& node) const;
    // Simulates every Simulate node to the rounded frame and bakes each, in the session's order,
    // to its bake path; the session then plays the bakes back, `simCacheEntries` lists them and
    // `modified` is set. Returns the paths. Throws std::runtime_error: "the graph has no
    // Simulate node to bake", "cannot simulate to frame <frame>", the run's first message, "the
    // simulation stopped before frame <target>: nothing baked" (no file written), the bake's
    // and the file system's errors. Whenever it throws, every node not baked anew plays its
    // earlier bake again, and bakes already made stay listed.
    std::vector<std::string> bakeSimulation(double frame, const SimulationProgress& progress = {});
    // Forgets every bake (setting `modified` when there was one) and every simulated frame;
    // the cache files stay on disk. The edit gate's refusal changes nothing.
    std::string invalidateSimulation();
    // The baked caches by Simulate node name, written with the groom.
    const std::map<std::string, SimCacheRef>& simCacheEntries() const { return simCacheEntries_; }

    // --- Hair cards ---

    // Adds a Cards node 220 left of the output node ((-220, 0) without a position) and puts it
    // between the output's "strands" input and what fed it, as one undo step; it stays
    // unconnected when there is no output or nothing feeds that input. `name` receives the
    // node's name once it exists, also when the wiring is refused: the node then stays,
    // unconnected, as its own step. addNode's answers, the wiring's refusal.
    std::string addCardsNode(std::string* name = nullptr);
    // Sets the parameters of the cards preset `lod` ("hero", "low", "mid") for what the node
    // cards (hair, feathers or both), each written as its kind, as one step "<lod> cards on
    // <node>". "no node '<node>'", cardsTarget's and cardsPresetParams' refusals ("lod must be
    // one of hero, low, mid, not '<lod>'"), the graph's refusal; no step then.
    std::string applyCardPreset(const std::string& node, const std::string& lod);
    // The names of the nodes of type "Cards", in the order of "nodes".
    std::vector<std::string> cardsNodes() const;

    // The groom's cards at the document time baked on this thread into 8-bit maps of
    // `resolution` texels a side (below 1: the cards' atlasSize, else 2048), the raster's band b
    // of B reported as (b, 2B); `stopped`, without maps, when the callback said so. Throws
    // std::runtime_error "no cards: add a Cards node to the graph", the evaluation's first error
    // and the bake's errors.
    CardBake bakeCardsInMemory(int resolution, float occlusion,
                               const ExportProgress& progress = {});
    // Bakes, writes the six maps, Atlas.json and Preview.png under cardsPath(folder, name),
    // hands the session the manifest of the next bake number and stores the record. Reports
    // the bands as bakeCardsInMemory, then (1, 2) before writing and (2, 2) after; a stop
    // before writing leaves files, stored bake, manifest and bake number alone and answers a
    // record with only `stopped` set. Throws std::runtime_error: bakeCardsInMemory's errors,
    // then writeCardAtlas' ("the cards prefix '<prefix>' holds ';' or '='", "can't write
    // <prefix>Atlas.json", the image writers'); the document is left as it was.
    CardBakeResult bakeCards(const std::string& folder, const std::string& name, int resolution,
                             float occlusion, const ExportProgress& progress = {});
    // The record of the bake at the prefix, its counts 0; touches no file.
    static CardBakeResult cardBakeFiles(const std::string& prefix, const std::string& strands,
                                        int size);
    // The stored bake, made by bakeCards or adopted at construction; null when none.
    const CardBakeResult* cardBake() const;
    // Whether, in the session's last evaluation with cards, a Cards node's strands differ from
    // those the stored bake's strand text records or are missing there; false without a stored
    // bake or strand text.
    bool cardBakeStale() const;
    // Where a bake goes by default: "<stem>_cards" beside the groom file, "/" separated, or
    // "velloran_cards" in the temporary folder for a groom never saved (whose lookup may throw
    // std::filesystem::filesystem_error).
    std::string defaultCardsFolder() const;
    // Bakes for export at the options' map resolution and writes the images of the options'
    // preset into the path's folder, named after its stem (exportBaseName when it has none);
    // `count` is the cards. Progress as bakeCards; a stop writes nothing. Throws
    // std::runtime_error: the bake's errors, writeMapImage's; written files stay.
    ExportResult exportCardMaps(const std::string& path, const ExportOptions& options,
                                const ExportProgress& progress = {});
    // The cards baked in memory at the options' cardsResolution, and the scalp the groom has
    // with the groom's colour baked over its UVs, as the glTF scene exportBaseName(path) of the
    // meshes "<base>_cards" and "<base>_scalpCap", in metres by the groom's units: one .glb
    // for a path ending in .glb, the .gltf, its .bin and PNGs for one ending in .gltf (in any
    // case). Progress as bakeCards; a stop writes nothing. Throws std::runtime_error "cannot
    // export cards to '<path>': ..." for any other suffix, before baking; the bake's errors,
    // the glTF builders' and writer's.
    ExportResult exportCards(const std::string& path, const ExportOptions& options,
                             const ExportProgress& progress = {});

    // --- Saving and publishing ---

    // Lands the drag, then writes the groom to the path: the stored card bake's prefix and the
    // simulation caches relative to the path's folder (a reference read from a variable's text
    // kept as read). Another path than the last replaces the session's resolver (the path's
    // folder, the opened file's folder, its search paths) and empties the texture paints.
    // Undo and redo back to this state clear `modified` again. Throws std::runtime_error with the
    // writer's message; path, `modified`, map records, resolver and paints are then left as they
    // were.
    void save(const std::string& path);
    // Publishes the Compound as a node file in the user's node folder, sized by the scalp, and
    // links the node to that copy as one step (none when it matches it already); `writtenPath`
    // receives the file. "no node '<name>'", the node file maker's and writer's messages, the
    // library update's.
    std::string saveLibraryNode(const std::string& name, const nlohmann::json& header,
                                std::string* writtenPath = nullptr);
    // Stores the Script node's definition in the user's node folder: version 1 as new, else
    // past the library's copy; the node takes the written definition as one step when it
    // differs. "<name> is not a script node", "the library has a node <id> already: give the
    // new node another id" (as new), the writer's messages, setScriptDefinition's.
    std::string saveScriptNode(const std::string& name, bool asNew,
                               std::string* writtenPath = nullptr);

    // --- Moving onto another scalp ---

    // Moves guides, parts, flow and (when `projectMaps`, else vertex maps are dropped) the maps
    // onto the new scalp by one mapping, and replaces the scene by one built from the moved
    // groom; the graph stays, undo and selection are emptied, `modified` set. Losses that do
    // not stop the move go to `messages` when given. "the new scalp has no triangles", "the
    // groom has no scalp to move from", the mapping's, the sections' and the scene's messages;
    // the groom is then left as it was. transferSource, moveGroom and landTransfer in a row.
    std::string transferToScalp(std::shared_ptr<const ScalpMesh> newScalp,
                                const TransferOptions& options, bool projectMaps,
                                std::vector<std::string>* messages = nullptr);
    // The same by the method alone: no marker pairs, both flags off.
    std::string transferToScalp(std::shared_ptr<const ScalpMesh> newScalp, TransferMethod method,
                                bool projectMaps, std::vector<std::string>* messages = nullptr);

    // What a move reads of the groom, taken on the document's thread so that the move itself
    // can run on any thread while the document stays as it is.
    struct TransferSource {
        GroomFile image;
        std::shared_ptr<const ScalpMesh> oldScalp;
        ScalpMaps maps;
        std::vector<MarkerPair> markers;
        ScaleMode scaleMode = ScaleMode::off;
        double scaleFactor = 1.0;
        std::function<std::string(const std::string&)> resolveImage;
        std::function<std::string(const std::string&, const TexturePaint&)> writeImage;
    };
    // A groom moved onto another scalp, not yet in any document.
    struct MovedGroom {
        MovedGroom();
        MovedGroom(MovedGroom&&) noexcept;
        MovedGroom& operator=(MovedGroom&&) noexcept;
        ~MovedGroom();

        // Null when refused or stopped.
        std::unique_ptr<GroomScene> scene;
        // Why it did not move; empty when it moved or was stopped.
        std::string refused;
        // Losses that did not stop the move, also those before a refusal.
        std::vector<std::string> losses;
        bool stopped = false;
    };
    // Called between the steps of a move with (steps done, steps); answers whether to go on.
    using MoveProgress = std::function<bool(std::size_t done, std::size_t total)>;

    // Records a pending parameter edit, then copies what a move reads. Lets currentFile's
    // exceptions through.
    TransferSource transferSource();
    // transferToScalp's move from the source alone, touching no document, the maps read into
    // the moved scene's session; a progress that answers false stops it between steps, `stopped`
    // set and nothing moved. Refusals as transferToScalp's, in `refused`.
    static MovedGroom moveGroom(TransferSource source, std::shared_ptr<const ScalpMesh> newScalp,
                                const TransferOptions& options, bool projectMaps,
                                const MoveProgress& progress = {});
    // Replaces the scene by the moved groom's, as transferToScalp does; the move's refusal
    // (or "the move was stopped"), the groom left as it was, otherwise.
    std::string landTransfer(MovedGroom moved);

    // --- Presets ---

    // Creates each map the preset text requires that the groom lacks, as its own step, filled
    // with its value and listed colour (textures 1024 a side); the names made go to the
    // record's `mapsMade`, a refused map is skipped. Throws std::runtime_error "the preset is
    // not a JSON object".
    void createPresetMaps(const std::string& text, PresetApplied& record);

    // editRefusal's answer now; empty without one.
    std::string refusedEdit() const { return editRefusal ? editRefusal() : std::string(); }
    // Whether a command holds the session and the caller is not its work: nothing outside the
    // document may read the session then, nor ask the queries that read it.
    bool sessionLent() const { return sessionLentAway && sessionLentAway(); }
    // The scene's session for a reader outside the document; null while it is lent, the read
    // reported as a slip naming `reader`.
    GroomSession* readableSession(const char* reader) const;

    // --- Members ---

    PreviewHook previewHook;
    std::function<void()> commitHook;
    // Called after a change no undo step holds made the groom unsaved (node places, photos,
    // markers, Follow Scalp, scale, bakes), on the thread that made it.
    std::function<void()> unsavedHook;
    // Asked first by every command and every member that changes the groom, whatever called
    // it: a text is the answer, and nothing changes (while a command holds the session, or
    // another groom is being made).
    std::function<std::string()> editRefusal;
    // Installed by the lender: whether the session is lent away from the caller, and what a read
    // of it then reports.
    std::function<bool()> sessionLentAway;
    std::function<void(const char* reader)> reportSlip;
    std::unique_ptr<GroomScene> scene;
    std::map<std::string, TexturePaintSource> texturePaints;
    std::string paintMap;
    std::string paintChannel = "rgb";
    std::string filePath;
    nlohmann::json graphJson;
    bool modified = false;
    std::vector<uint64_t> selectedGuides;
    uint64_t selectionRevision = 1;
    std::set<std::string> hiddenGroupNames;
    double currentTime = 0.0;

    // The scene's session.
    GroomSession& session() const;
    const std::map<std::string, MapCatalogEntry>& mapRecords() const { return mapRecords_; }

private:
    // As the public constructor; throws an internal stop once `stop` is set between stages.
    GroomDocument(GroomFile file, std::string path, const std::atomic<bool>* stop);

    using CardBakeFunction = std::function<CardBake(std::shared_ptr<const StrandSet> strands,
                                                    std::shared_ptr<const ScalpMesh> scalp)>;

    // The groom evaluated with its cards at the document time on this thread, its card strands
    // and scalp (the scene's at that time when the evaluation has none) handed to `bake`.
    // Throws std::runtime_error "no cards: add a Cards node to the graph" without a Cards node,
    // the evaluation's first error, and what `bake` throws (other exceptions as runtime errors).
    CardBake evaluateCards(const CardBakeFunction& bake);
    // Adopts the bake the groom file records, else the one in the folder beside the groom file,
    // when its Atlas.json and Color map exist, making its preview first when it has none (a
    // preview that cannot be made is reported on stderr and nothing is adopted). Once, from
    // the constructor.
    void loadCardBake();

    // What the queries worked out for one graph revision, so that a repeated query serialises
    // nothing: node positions in "nodes" by name (built on the first lookup), descriptions,
    // and the kinds a parameter of a node takes (by node, then parameter).
    struct QueryMemo {
        uint64_t revision = 0;
        bool indexed = false;
        std::unordered_map<std::string, std::size_t> nodeIndex;
        std::unordered_map<std::string, std::shared_ptr<const nlohmann::json>> specs;
        std::unordered_map<std::string, std::unordered_map<std::string, std::vector<ParamKind>>>
            kinds;
    };

    // `graphJson` replaced or changed in place.
    void graphChanged() { ++graphRevision_; }
    QueryMemo& queryMemo() const;
    // The kinds the node's description asks of the parameter; none without a description.
    const std::vector<ParamKind>& paramKindsOf(const std::string& node,
                                               const std::string& param) const;
    // Puts the graph back and hands it over again, its answer dropped.
    void restoreGraph(nlohmann::json previous);
    // Keeps the sculpt edits in step with a changed graph: the stroke holding the new sculpt
    // text, or null when it did not change; the shot layer follows renames.
    std::shared_ptr<const StrokeEdit>
    sculptEditsFollowing(const std::string& label, const Renames& renames, const Copies& copies);
    // Hands one side of the stroke's sections to the session, the shot layer included; the
    // message of a section setter that throws, else empty.
    std::string applyStroke(const StrokeEdit& stroke, bool forward);
    // One side of the stroke's sections and then of its texels; a refusal of either puts the
    // sections back and answers its message.
    std::string applyStrokeStep(const StrokeEdit& stroke, bool forward);
    // Writes one side of a step; the session's or the texels' message, else empty. A refused
    // step's stroke half is put back; the graph is the caller's to restore.
    std::string applyStep(const UndoStep& step, bool forward);
    // Undoes (`forward` false) or redoes the step; a refused one is put back whole.
    std::string replayStep(const UndoStep& step, bool forward);
    // The serial of the state the history is at: the last done step's, else that of the state
    // the kept history starts from.
    uint64_t historySerial() const;
    // A change no step holds: `modified`, and no undo or redo leads back to the saved state.
    void markChangedOutsideHistory();
    // A parameter value written without its step yet: the state no longer matches its serial,
    // so the saved state is out of reach (a drag interrupted by an undo, an edit or a save).
    void forgetSavedStateIfUnrecorded();
    // Empties the undo list; the saved state is out of reach.
    void clearUndoHistory();
    // Drops the oldest done steps while the history exceeds the bound, keeping the newest done
    // step; measures the newest step again first, as commands fold into it.
    void trimUndoHistory();
    // Holds the trimming while a command folds a later step of its own into its first (both
    // must be there) or changes its step after pushing it; trims when the command ends.
    class TrimHold {
    public:
        explicit TrimHold(GroomDocument& document);
        ~TrimHold();
        TrimHold(const TrimHold&) = delete;
        TrimHold& operator=(const TrimHold&) = delete;

    private:
        GroomDocument& document_;
    };
    void buildCatalog();
    // The scalp's largest extent over the groom's scale factor, to fit new nodes' params by;
    // none without a scalp of some size.
    std::optional<double> scalpSize() const;

    // The attribute names of the session's current guides, worked out once per hierarchy.
    const std::vector<std::string>& guideLayerNames() const;
    // The channel-flow report, made again only when the graph or the guide layers changed:
    // the parameter panel asks for it after every evaluation, and making it was half of the
    // panel's refresh at 300 nodes. Keyed on a copy of the graph rather than the revision, so
    // that a graph written without a command still answers right; comparing the copy costs a
    // fraction of writing the text, which was a fifth of a refresh at 20 nodes.
    std::shared_ptr<const nlohmann::json> channelFlowMemo() const;
    // The folder of the groom file, "/" separated; empty without a file.
    std::string groomFolder() const;

    PendingParam pendingParam_;
    std::map<std::string, MapCatalogEntry> mapRecords_;
    // Replaced whole on a refresh, so entries handed out stay alive with their holders.
    std::shared_ptr<const nlohmann::json> catalogJson_;
    // Descriptions by the node's compact text; emptied whole past 64 entries.
    mutable std::map<std::string, std::shared_ptr<const nlohmann::json>> specCache_;
    mutable QueryMemo queryMemo_;
    std::deque<UndoStep> undoSteps_;
    std::size_t undoPosition_ = 0;
    uint64_t undoMemoryLimit_ = defaultUndoMemoryLimit;
    // Step serials count from 1; 0 is the state the document was made in.
    uint64_t nextStepSerial_ = 1;
    uint64_t historyStartSerial_ = 0;
    // The serial of the state last saved or opened; none once it is out of reach.
    std::optional<uint64_t> savedSerial_ = 0;
    bool unrecordedParamWrite_ = false;
    int trimHolds_ = 0;
    std::optional<std::vector<MarkerPair>> markersOverride_;
    std::optional<std::string> referencesOverride_;
    std::map<std::string, SimCacheRef> simCacheEntries_;
    std::vector<MapRow> mapList_;
    // The hierarchy the names were read from, held so that its address names it.
    mutable std::shared_ptr<const GuideHierarchy> guideLayersOf_;
    mutable std::vector<std::string> guideLayerNames_;
    struct ChannelFlowMemo {
        nlohmann::json graph;
        std::vector<std::string> layers;
        std::shared_ptr<const nlohmann::json> report;
    };
    mutable ChannelFlowMemo channelFlowMemo_;
    // Moves with every change of `graphJson` made by a command.
    uint64_t graphRevision_ = 1;
    // The last texture map sampled for display and the key of what it was sampled from.
    uint64_t displayMapKey_ = 0;
    std::shared_ptr<const std::vector<float>> displayMapValues_;
    // Each scalp vertex's first corner's UV, made once per triangles and UVs, and their key.
    uint64_t displayUvsKey_ = 0;
    std::vector<std::array<float, 2>> displayUvs_;
    std::optional<CardBakeResult> cardBake_;
    std::unique_ptr<DisplayBuilder> displayBuilder_;
};

} // namespace velloran::app
