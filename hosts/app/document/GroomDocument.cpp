/*
 * Makes groom documents and holds their basic state commands. Three static makers obtain a
 * GroomFile, from disk, from a mesh or from an Alembic object, and hand it to the private
 * constructor, which builds the scene and then fills the document from it. A stop flag is polled
 * between stages; once set, it travels as a private exception that the makers turn into a null
 * pointer. The remaining methods give access to the scene's session and keep the selection, hidden
 * groups and paint target.
 */
#include "app/document/GroomDocument.h"

#include "display/DisplayBuilder.h"
#include "exchange/AlembicMeshReader.h"
#include "file/readGroomFile.h"
#include "graph/operatorDescriptions.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <stdexcept>

namespace velloran::app {
namespace {

// The public constructor does not run inside created, so the promise to throw std::runtime_error
// is kept here for the scene.
std::unique_ptr<GroomScene> sceneOf(GroomFile file) {
    try {
        return std::make_unique<GroomScene>(std::move(file));
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
}

// Thrown between the stages of a making whose stop flag was set; never leaves the makers.
struct MakingStopped {};

// A null flag means the making can't be stopped. Relaxed order is enough, as the flag guards no
// other data: a late view of it just moves the stop to the next check.
void stopIfAsked(const std::atomic<bool>* stop) {
    if (stop && stop->load(std::memory_order_relaxed))
        throw MakingStopped{};
}

// Runs a creator: null once stopped, runtime errors reach the caller as they are, other
// exceptions as std::runtime_error with their message.
template <typename Make>
std::unique_ptr<GroomDocument> created(Make make) {
    try {
        return make();
    } catch (const MakingStopped&) {
        return nullptr;
    } catch (const std::runtime_error&) {
        // Must stand before the std::exception handler, which would also match and replace a
        // derived error by a plain std::runtime_error.
        throw;
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what());
    }
}

GroomFile newGroomFile(std::shared_ptr<const ScalpMesh> mesh, std::string source) {
    GroomFile file;
    // The file holds a mutable mesh; the caller's stays shared and untouched.
    file.scalp = std::make_shared<ScalpMesh>(*mesh);
    // An empty object makes loadGraph choose the default graph.
    file.graph = "{}";
    file.source = std::move(source);
    return file;
}

bool hasTriangles(const std::shared_ptr<const ScalpMesh>& mesh) {
    return mesh && !mesh->triangles().empty();
}

} // namespace

// Passes no stop flag, so MakingStopped can't reach a caller of the public constructor.
GroomDocument::GroomDocument(GroomFile file, std::string path)
    : GroomDocument(std::move(file), std::move(path), nullptr) {}

GroomDocument::GroomDocument(GroomFile file, std::string path, const std::atomic<bool>* stop)
    : filePath(std::move(path)), displayBuilder_(std::make_unique<DisplayBuilder>()) {
    stopIfAsked(stop);
    // The scene comes before the graph, maps, time and caches, which are all read from it.
    scene = sceneOf(std::move(file));
    stopIfAsked(stop);
    buildCatalog();
    // Works on the rows buildCatalog has just made; in the other order buildCatalog, which
    // replaces the whole catalogue, would discard the library's rows.
    refreshLibraryCatalog();
    loadGraph(scene->file().graph);
    stopIfAsked(stop);
    loadMaps();
    // Without a cache time range the document stays at time 0.
    double start = 0.0;
    if (scene->cacheTimeRange(&start, nullptr))
        currentTime = start;
    simCacheEntries_ = scene->file().simCaches;
    loadCardBake();
}

GroomDocument::~GroomDocument() = default;

std::unique_ptr<GroomDocument> GroomDocument::open(const std::string& path,
                                                   const std::atomic<bool>* stop) {
    return created([&] {
        stopIfAsked(stop);
        GroomFile file = readGroomFile(path);
        if (!file.scalp)
            throw std::runtime_error("'" + path +
                                     "' has no scalp: make a new groom on a mesh instead");
        stopIfAsked(stop);
        // Turned before the scene is built, so the scene never sees the file's earlier up axis.
        file.convertUpAxis("Y");
        // The constructor is private and out of reach for std::make_unique, hence the plain new
        // handed straight to its owner.
        return std::unique_ptr<GroomDocument>(new GroomDocument(std::move(file), path, stop));
    });
}

std::unique_ptr<GroomDocument> GroomDocument::fromMesh(std::shared_ptr<const ScalpMesh> mesh,
                                                       std::string source,
                                                       const std::atomic<bool>* stop) {
    if (!hasTriangles(mesh))
        throw std::runtime_error("the mesh has no triangles");
    try {
        // The empty path marks a groom that has no file yet.
        return std::unique_ptr<GroomDocument>(new GroomDocument(
            newGroomFile(std::move(mesh), std::move(source)), std::string(), stop));
    } catch (const MakingStopped&) {
        return nullptr;
    }
}

std::unique_ptr<GroomDocument> GroomDocument::fromAlembicScalp(const std::string& path,
                                                               const std::string& object,
                                                               const std::atomic<bool>* stop) {
    return created([&] {
        stopIfAsked(stop);
        AlembicMeshReader reader(path, object);
        double start = 0.0;
        bool animated = reader.timeRange(&start, nullptr);
        // A still mesh is read at time 0.
        std::shared_ptr<const ScalpMesh> mesh = reader.read(animated ? start : 0.0);
        if (!hasTriangles(mesh))
            throw std::runtime_error("the mesh has no triangles");
        GroomFile file = newGroomFile(std::move(mesh), path);
        if (animated) {
            file.scalpCache.file = path;
            // For an empty object name the cache stores the name of the mesh the reader picked, so
            // the reference stays explicit.
            file.scalpCache.object = object.empty() ? reader.meshName() : object;
        }
        stopIfAsked(stop);
        auto document =
            std::unique_ptr<GroomDocument>(new GroomDocument(std::move(file), std::string(), stop));
        // Puts the document at the time its scalp was read.
        if (animated)
            document->currentTime = start;
        return document;
    });
}

GroomSession& GroomDocument::session() const { return scene->session(); }

GroomSession* GroomDocument::readableSession(const char* reader) const {
    if (sessionLent()) {
        // The hook may be unset; the reader then gets null without a report and still has to
        // handle it.
        if (reportSlip)
            reportSlip(reader);
        return nullptr;
    }
    return &scene->session();
}

void GroomDocument::buildCatalog() {
    // The trailing arguments ask for no callback, an exception on malformed text and no tolerance
    // for comments.
    nlohmann::json descriptions =
        nlohmann::json::parse(operatorDescriptionsJson(), nullptr, true, false);
    auto catalog = std::make_shared<nlohmann::json>(nlohmann::json::object());
    // Each row is keyed by its "type"; a missing one throws, and a repeated type keeps the later
    // row.
    for (nlohmann::json& description : descriptions) {
        // Read before the move: json's assignment takes its value first.
        std::string type = description.at("type").get<std::string>();
        (*catalog)[type] = std::move(description);
    }
    catalogJson_ = std::move(catalog);
}

void GroomDocument::setSelection(std::vector<uint64_t> ids) {
    // An equal list returns early, so the revision does not signal a change that never happened.
    if (ids == selectedGuides)
        return;
    selectedGuides = std::move(ids);
    ++selectionRevision;
}

void GroomDocument::setGroupHidden(const std::string& group, bool hidden) {
    if (hidden)
        hiddenGroupNames.insert(group);
    else
        hiddenGroupNames.erase(group);
}

void GroomDocument::setPaintTarget(std::string map, std::string channel) {
    paintMap = std::move(map);
    paintChannel = channel.empty() ? std::string("rgb") : std::move(channel);
}

} // namespace velloran::app
