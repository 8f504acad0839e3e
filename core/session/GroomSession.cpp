/*
 * Keeps a groom's stored sections, their parsed objects and the graph copies in step when one of
 * them is set. A setter typically returns early when nothing changed, stores the new value, parses
 * it, and raises a revision or drops derived values so that later evaluations notice. Graph edits
 * go through installDocument, which replaces the document and the existing copies together while
 * handing their cached results on. Keeping the held object for equal content matters throughout,
 * since pointers and hashes decide what is made again.
 */
#include "session/GroomSession.h"

#include "file/detail/jsonValues.h"
#include "graph/controlScaleFactors.h"
#include "graph/readGraphJson.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"
#include "session/SessionGraph.h"
#include "strands/CardRecords.h"
#include "strands/frameRate.h"

#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

// The reader's result; its std::invalid_argument becomes a std::runtime_error of the same
// message, so a groom that cannot be opened fails as a whole with the section's message.
template <class Read>
auto readSection(Read read) -> decltype(read()) {
    try {
        return read();
    } catch (const std::invalid_argument& error) {
        throw std::runtime_error(error.what());
    }
}

// Runs the reader; on a std::exception the section is left empty and the error is the prefix
// and the message.
template <class Section, class Read>
void readOrRecord(Section& section, std::string& error, const char* prefix, Read read) {
    error.clear();
    try {
        // The section is assigned only once the reader returns. After a failure it is reset, so
        // the previous content never stands beside a text it does not belong to.
        section = read();
    } catch (const std::exception& failure) {
        section = Section{};
        error = std::string(prefix) + failure.what();
    }
}

// Compares entry by entry, so the same scalps in another order count as a change. Equal pointers
// settle a mesh without its content key; otherwise both meshes are dereferenced, which is why
// setScalps drops null entries before calling this.
bool sameScalpList(const std::vector<NamedScalp>& a, const std::vector<NamedScalp>& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name ||
            (a[i].mesh != b[i].mesh && a[i].mesh->contentKey() != b[i].mesh->contentKey()))
            return false;
    return true;
}

} // namespace

GroomSession::GroomSession() : GroomSession(GroomData{}) {}

GroomSession::GroomSession(GroomData groom) : groom_(std::move(groom)) {
    document_ = std::make_unique<GraphDocument>(parseGraphDocument(groom_.graph));
    // freshGraph copies document_, so the document has to be parsed first.
    liveGraph_ = freshGraph(nullptr);
    hasGraphText_ = true;

    // A blank guide text at opening means no guides at all, not an empty hierarchy.
    if (!detail::isBlank(groom_.hierarchy)) {
        hierarchy_ = std::make_shared<GuideHierarchy>(readGuideHierarchy(groom_.hierarchy));
        scaledHierarchy_ = hierarchy_;
    }
    // Runs once the graph and the hierarchy both exist, since the factor it finds applies to the
    // sizes of the one and the guide widths of the other.
    checkScaleReference();
    hierarchySet_ = hierarchyTextCurrent_ = true;
    ++hierarchyRevision_;

    parts_ = readPartSet(groom_.parts);
    flow_ = readSection([&] { return readFlowSet(groom_.flow); });
    correctives_ = readSection([&] { return Correctives::fromJson(groom_.correctives); });
    ++correctivesRevision_;
    sculptEdits_ = readSection([&] { return SculptEdits::fromJson(groom_.sculpts); });
    rebuildSculptNodes();

    // Held beside the guides so that setCacheGuides can compare content without hashing the held
    // set again.
    cacheGuidesHash_ = groom_.cacheGuides ? groom_.cacheGuides->contentHash() : 0;
    sessionTime_ = groom_.time;
}

GroomSession::~GroomSession() = default;

// --- Graphs ---

std::unique_ptr<GraphDocument> GroomSession::freshGraph(const GraphDocument* adoptFrom) const {
    // Only the copy gets evaluated; the document stays as it was read. Without a graph to adopt
    // from, the copy starts with no results taken over.
    auto graph = std::make_unique<GraphDocument>(document_->copy());
    graph->graph.setCaching(caching_);
    if (adoptFrom)
        graph->graph.adoptCache(adoptFrom->graph);
    return graph;
}

void GroomSession::replaceGraph(std::unique_ptr<GraphDocument>& graph,
                                const GraphDocument& document) {
    // A graph that was not made yet stays unmade, so an edit does not create preview, cards or
    // density copies nobody asked for.
    if (!graph)
        return;
    auto replacement = std::make_unique<GraphDocument>(document.copy());
    replacement->graph.setCaching(caching_);
    // The results are taken over while the old graph still exists; the assignment below destroys
    // it.
    replacement->graph.adoptCache(graph->graph);
    graph = std::move(replacement);
}

// Swaps in a new document and rebuilds every existing graph copy from it. The copies are all taken
// from *document, so it is moved into document_ last. The instance graph's successor is built
// first, from the old instance graph, and installed near the end.
void GroomSession::installDocument(std::unique_ptr<GraphDocument> document) {
    std::unique_ptr<SessionGraph> instanceSuccessor;
    if (instanceGraph_) {
        instanceSuccessor = std::make_unique<SessionGraph>(document->copy(), instanceGraph_.get());
        instanceSuccessor->setCaching(caching_);
    }
    if (liveGraph_)
        replaceGraph(liveGraph_, *document);
    else {
        liveGraph_ = std::make_unique<GraphDocument>(document->copy());
        liveGraph_->graph.setCaching(caching_);
    }
    // The raised generations let work that was detached from the earlier graphs be recognised as
    // outdated when it comes back.
    ++liveGeneration_;
    ++lentGeneration_;
    replaceGraph(previewGraph_, *document);
    ++previewGeneration_;
    previewEvaluationBase_ = previewIncrementalBase_ = 0;
    retiredEvaluations_ = retiredIncrementalEvaluations_ = 0;
    replaceGraph(cardsGraph_, *document);
    replaceGraph(fullDensityGraph_, *document);
    for (auto& [density, graph] : strandMeshGraphs_)
        replaceGraph(graph, *document);
    instanceGraph_ = std::move(instanceSuccessor);
    document_ = std::move(document);
}

void GroomSession::setGraphText(const std::string& text) {
    if (hasGraphText_ && text == groom_.graph)
        return;
    // The text is parsed before installDocument touches any graph, so a text that cannot be read
    // throws with the document and graphs unchanged. groom_.graph is stored afterwards, and the
    // same bad text is therefore tried again next time.
    installDocument(documentFromText(text, scaleFactor_));
    controlScales_ = controlScaleFactors(text, scaleFactor_);
    groom_.graph = text;
    hasGraphText_ = true;
    graphNote_.clear();
}

// --- Sections ---

bool GroomSession::guideTextBlank() const {
    // An empty text alone proves nothing: setHierarchy clears it while holding a hierarchy. Only a
    // current text that is blank means there are no guides.
    return hierarchyTextCurrent_ && detail::isBlank(groom_.hierarchy);
}

void GroomSession::setGuideData(const std::string& text) {
    if (hierarchySet_ && hierarchyTextCurrent_ && text == groom_.hierarchy)
        return;
    // Stored before the read, so a text that failed is kept, and setting it again returns early
    // with its error still in place.
    groom_.hierarchy = text;
    hierarchySet_ = hierarchyTextCurrent_ = true;
    guideDataError_.clear();
    try {
        hierarchy_ = std::make_shared<GuideHierarchy>(readGuideHierarchy(text));
    } catch (const std::exception& error) {
        hierarchy_ = nullptr;
        guideDataError_ = std::string("guideData: ") + error.what();
    }
    // Also needed after a failed read, so that the scaled hierarchy does not go on showing the
    // guides of the previous text.
    rescaleHierarchy();
    ++hierarchyRevision_;
}

void GroomSession::setHierarchy(std::shared_ptr<GuideHierarchy> hierarchy) {
    // Compared by pointer, and only while the held hierarchy came in this way. After a text was
    // set, even the same object passes on, because the text still has to be emptied.
    if (hierarchySet_ && !hierarchyTextCurrent_ && hierarchy == hierarchy_)
        return;
    groom_.hierarchy.clear();
    hierarchySet_ = true;
    hierarchyTextCurrent_ = false;
    guideDataError_.clear();
    hierarchy_ = std::move(hierarchy);
    rescaleHierarchy();
    ++hierarchyRevision_;
}

void GroomSession::setPartData(const std::string& text) {
    if (text == groom_.parts)
        return;
    groom_.parts = text;
    readOrRecord(parts_, partDataError_, "partData: ", [&] { return readPartSet(text); });
}

void GroomSession::setFlowData(const std::string& text) {
    if (text == groom_.flow)
        return;
    groom_.flow = text;
    readOrRecord(flow_, flowDataError_, "flowData: ", [&] { return readFlowSet(text); });
}

void GroomSession::setCorrectiveData(const std::string& text) {
    // An equal text would raise the revision and blend every corrective again for nothing.
    if (text == groom_.correctives)
        return;
    groom_.correctives = text;
    readOrRecord(correctives_, correctiveDataError_,
                 "correctiveData: ", [&] { return Correctives::fromJson(text); });
    ++correctivesRevision_;
}

void GroomSession::setSculptData(const std::string& text) {
    if (text == groom_.sculpts)
        return;
    groom_.sculpts = text;
    // The reader's messages carry their own "sculptData: ".
    readOrRecord(sculptEdits_, sculptDataError_, "", [&] { return SculptEdits::fromJson(text); });
    ++shotRevision_;
    rebuildSculptNodes();
}

// Rebuilds the shared edits per node while reusing the objects of unchanged nodes. If A keeps its
// edits, B changes and C is gone, A keeps its pointer, B gets a new object and C drops out with
// the old map.
void GroomSession::rebuildSculptNodes() {
    std::map<std::string, SharedSculptEdits> nodes;
    for (const auto& [name, edits] : sculptEdits_) {
        const uint64_t hash = SculptEdits::hash(edits);
        const auto held = sculptNodes_.find(name);
        // The hash rules out most changes cheaply; the full comparison then makes sure that two
        // different edits with one hash are not taken for the same.
        if (held != sculptNodes_.end() && held->second.hash == hash && *held->second.edits == edits)
            nodes.emplace(name, held->second);
        else
            nodes.emplace(name,
                          SharedSculptEdits{std::make_shared<const SculptEdits>(edits), hash});
    }
    sculptNodes_ = std::move(nodes);
}

std::shared_ptr<const SculptEdits> GroomSession::sculptNodeEdits(const std::string& node) const {
    const auto found = sculptNodes_.find(node);
    return found == sculptNodes_.end() ? nullptr : found->second.edits;
}

void GroomSession::setScalpMapsText(const std::string& text) {
    if (scalpMapsSet_ && scalpMapsTextCurrent_ && text == scalpMapsText_)
        return;
    scalpMapsText_ = text;
    scalpMapsSet_ = scalpMapsTextCurrent_ = true;
    ScalpMaps maps;
    readOrRecord(maps, scalpMapsError_, "", [&] { return readScalpMaps(text); });
    // Runs after a failed read too: the empty maps replace the old ones, together with their hash
    // and layers.
    storeScalpMaps(std::move(maps));
}

void GroomSession::setScalpMaps(ScalpMaps maps) {
    const uint64_t hash = scalpMapsHash(maps);
    // Equal maps are skipped only when the held ones were also given as maps. If they came from a
    // text, the call continues so that the text is emptied and marked stale.
    if (scalpMapsSet_ && !scalpMapsTextCurrent_ && hash == scalpMapsHash_)
        return;
    scalpMapsText_.clear();
    scalpMapsError_.clear();
    scalpMapsSet_ = true;
    scalpMapsTextCurrent_ = false;
    storeScalpMaps(std::move(maps));
}

void GroomSession::storeScalpMaps(ScalpMaps maps) {
    scalpMaps_ = std::move(maps);
    scalpMapsHash_ = scalpMapsHash(scalpMaps_);
    // The graph's catalogue is derived from the maps here, which is why setMapCatalogue must not
    // overwrite it once maps are set.
    groom_.maps = buildScalpMapLayers(scalpMaps_);
}

void GroomSession::setShotLayer(const std::string& name) {
    if (name == shotLayer_)
        return;
    shotLayer_ = name;
    ++shotRevision_;
    // The captured guides belong to the previous layer, so they are dropped along with the source
    // and scalp they were captured for.
    shotGuides_ = nullptr;
    shotGuidesSource_ = nullptr;
    shotGuidesScalp_ = nullptr;
}

void GroomSession::setCardMapsText(const std::string& text) {
    cardMapsText_ = text;
    cardMaps_ = parseCardMaps(text);
}

void GroomSession::setControls(std::map<std::string, float> controls) {
    if (controls != groom_.controls)
        groom_.controls = std::move(controls);
}

void GroomSession::setNamedMeshes(NamedMeshes meshes) {
    // Null entries go before the comparison, so a list that differs from the held one only by them
    // counts as unchanged.
    std::erase_if(meshes, [](const auto& entry) { return entry.second == nullptr; });
    if (meshes != groom_.colliders)
        groom_.colliders = std::move(meshes);
}

void GroomSession::setNamedMesh(const std::string& name, std::shared_ptr<const ScalpMesh> mesh) {
    if (mesh)
        groom_.colliders[name] = std::move(mesh);
    else
        groom_.colliders.erase(name);
}

void GroomSession::setMapCatalogue(std::map<std::string, MapCatalogEntry> catalogue) {
    if (!scalpMapsSet_)
        groom_.maps = std::move(catalogue);
}

void GroomSession::setGuides(std::shared_ptr<GuideSet> guides) {
    if (guides != groom_.guides)
        groom_.guides = std::move(guides);
}

void GroomSession::setScalps(std::vector<NamedScalp> scalps) {
    std::erase_if(scalps, [](const NamedScalp& entry) { return entry.mesh == nullptr; });
    if (!sameScalpList(scalps, groom_.scalps))
        groom_.scalps = std::move(scalps);
}

// Replaces the scalp only when its content differs, and runs the full scale check only when it
// could give another factor: when a scalp appears or goes away, or when the rest area changes. A
// scalp that merely deforms keeps its rest area and skips the check.
void GroomSession::setScalp(std::shared_ptr<ScalpMesh> scalp) {
    if (scalp == groom_.scalp) {
        touchScaleCheck();
        return;
    }
    if (!scalp || !groom_.scalp) {
        groom_.scalp = std::move(scalp);
        checkScaleReference();
        return;
    }
    if (scalp->contentKey() == groom_.scalp->contentKey()) {
        touchScaleCheck();
        return;
    }
    // Must be read before the move below, which replaces the held scalp and empties the argument.
    const bool sameArea = scalp->restArea() == groom_.scalp->restArea();
    groom_.scalp = std::move(scalp);
    if (!sameArea)
        checkScaleReference();
}

void GroomSession::setTopology(uint64_t topology) {
    // Another topology makes the last check's outcome worthless, so its key is forgotten.
    if (topology != groom_.topology)
        topologyCheckKey_ = 0;
    groom_.topology = topology;
}

void GroomSession::setFollowScalp(bool follow) { groom_.followScalp = follow; }

void GroomSession::setScaleReferenceOn(bool on) {
    // Switching on changes only the off mode. A groom already in the area or transform mode keeps
    // the mode it has.
    if (!on)
        setScaleMode(ScaleMode::off);
    else if (groom_.scaleSource == ScaleMode::off)
        setScaleMode(ScaleMode::area);
}

void GroomSession::setCacheGuides(std::shared_ptr<GuideSet> guides) {
    if (guides == groom_.cacheGuides)
        return;
    const uint64_t hash = guides ? guides->contentHash() : 0;
    // Both sets must exist before their hashes count: null is given the hash 0, which a real set
    // might share.
    if (guides && groom_.cacheGuides && hash == cacheGuidesHash_)
        return;
    groom_.cacheGuides = std::move(guides);
    cacheGuidesHash_ = hash;
}

void GroomSession::setScalpHistory(std::shared_ptr<const ScalpHistory> history) {
    groom_.scalpHistory = std::move(history);
}

void GroomSession::setPathResolver(PathResolver resolver) {
    // An empty function becomes a null pointer here, so pathResolver reports that there is none.
    resolverFunction_ =
        resolver ? std::make_shared<const PathResolver>(std::move(resolver)) : nullptr;
}

void GroomSession::sharePathResolver(std::shared_ptr<const PathResolver> resolver) {
    resolverFunction_ = std::move(resolver);
}

void GroomSession::setCaching(bool on) {
    // Kept as a member because graphs made later, in freshGraph and replaceGraph, take the setting
    // from it. The loop below reaches just the graphs that exist now.
    caching_ = on;
    for (auto* graph : {&previewGraph_, &liveGraph_, &cardsGraph_, &fullDensityGraph_})
        if (*graph)
            (*graph)->graph.setCaching(on);
    for (auto& [density, graph] : strandMeshGraphs_)
        graph->graph.setCaching(on);
    if (instanceGraph_)
        instanceGraph_->setCaching(on);
}

// --- Queries ---

const PathResolver* GroomSession::pathResolver() const {
    // Both tests are needed: sharePathResolver stores the pointer as given, and that may point at
    // an empty function.
    return resolverFunction_ && *resolverFunction_ ? resolverFunction_.get() : nullptr;
}

std::vector<std::string> GroomSession::sectionErrors() const {
    std::vector<std::string> errors;
    for (const std::string* error :
         {&guideDataError_, &graphNote_, &partDataError_, &flowDataError_, &correctiveDataError_,
          &scalpMapsError_, &sculptDataError_})
        if (!error->empty())
            errors.push_back(*error);
    return errors;
}

const std::string& GroomSession::sectionError(std::string_view key) const {
    // Static, so the reference returned for an unknown key outlives the call. The other references
    // point at members, whose text changes when their section is set again.
    static const std::string none;
    const std::pair<std::string_view, const std::string*> errors[] = {
        {"guideData", &guideDataError_}, {"partData", &partDataError_},
        {"flowData", &flowDataError_},   {"correctiveData", &correctiveDataError_},
        {"scalpMaps", &scalpMapsError_}, {"sculptData", &sculptDataError_}};
    for (const auto& [name, error] : errors)
        if (name == key)
            return *error;
    return none;
}

} // namespace velloran
