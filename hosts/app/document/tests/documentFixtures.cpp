#include "documentFixtures.h"

#include "refusalProbe.h"

#include "file/writeGroomFile.h"
#include "graph/defaultGraphText.h"
#include "guides/SculptEdits.h"
#include "images/writePng.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>

namespace velloran::app::documenttest {

TemporaryFolder::TemporaryFolder() {
    static std::atomic<int> serial{0};
    path_ = std::filesystem::temp_directory_path() /
            ("velloran-document-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

ScopedVariable::ScopedVariable(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name))
        previous_ = old;
    if (value)
        ::setenv(name, value, 1);
    else
        ::unsetenv(name);
}

ScopedVariable::~ScopedVariable() {
    if (previous_)
        ::setenv(name_.c_str(), previous_->c_str(), 1);
    else
        ::unsetenv(name_.c_str());
}

std::shared_ptr<ScalpMesh> squareScalp() {
    auto scalp =
        std::make_shared<ScalpMesh>(std::vector<Vec3f>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}},
                                    std::vector<ScalpMesh::Triangle>{{0, 2, 1}, {0, 3, 2}});
    scalp->setCornerUvs({{0, 0}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {1, 1}});
    return scalp;
}

std::string testSculptText() {
    SculptEdits outer{{{7, {SculptKey{0.5f, 0.1f, 0.0f, 1.0f}}}}};
    SculptEdits inner{{{8, {SculptKey{0.25f, 0.0f, 0.2f, 1.0f}}}}};
    return SculptEdits::toJson({{"sculpt", outer}, {"sculpt/inner", inner}});
}

GroomFile testGroom(const TemporaryFolder& folder) {
    registerRefusalProbe();
    GroomFile file;
    std::shared_ptr<ScalpMesh> scalp = squareScalp();
    std::vector<ScalpMesh::Color> corners;
    for (const ScalpMesh::Triangle& triangle : scalp->triangles())
        for (int32_t point : triangle) {
            float v = densityValues[static_cast<std::size_t>(point)];
            corners.push_back({v, v, v, 1.0f});
        }
    scalp->setColorSet("density", std::move(corners));
    file.scalp = scalp;
    file.maps["density"] = MapCatalogEntry{"vertices", "", 1};
    file.maps["mask"] = MapCatalogEntry{"texture", "masks/mask.png", 1};
    std::filesystem::create_directories(folder.file("masks"));
    writePngFile(folder.file("masks/mask.png"), 2, 2, 1, {128, 128, 128, 128});

    nlohmann::json graph = nlohmann::json::parse(defaultGraphText());
    graph["nodes"].push_back({{"name", "clump"}, {"type", "Clump"}});
    graph["nodes"].push_back({{"name", "sculpt"}, {"type", "Sculpt"}});
    graph["nodes"].push_back(
        {{"name", "probe"}, {"type", "RefusalProbe"}, {"params", {{"level", 0.5}}}});
    file.graph = graph.dump();
    file.sculpts = testSculptText();
    return file;
}

std::unique_ptr<GroomDocument> openTestGroom(const TemporaryFolder& folder,
                                             const std::function<void(GroomFile&)>& change) {
    std::string path = folder.file("test.groom");
    GroomFile file = testGroom(folder);
    if (change)
        change(file);
    writeGroomFile(path, file);
    return GroomDocument::open(path);
}

std::unique_ptr<GroomDocument> newSquareGroom() {
    registerRefusalProbe();
    return GroomDocument::fromMesh(squareScalp(), "square.obj");
}

std::string sessionGraph(const GroomDocument& document) { return document.session().groom().graph; }

} // namespace velloran::app::documenttest
