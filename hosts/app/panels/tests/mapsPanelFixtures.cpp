/*
 * Builds the groom, panel and signal log that the maps panel tests share. The mesh, guide and
 * graph builders fill a groom file, which is written to a scratch folder, opened again as a
 * document and given three maps. The fixture's members are initialised in declaration order, so
 * the folder exists before the document is saved in it, and the log is already connected when the
 * constructor body fills the panel. Taking the log empties it, so a test sees just the signals
 * since its last take.
 */
#include "mapsPanelFixtures.h"

#include "file/GroomFile.h"
#include "file/writeGroomFile.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFormLayout>
#include <QListWidget>
#include <QTest>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <utility>

namespace velloran::app::paneltest {

namespace {

using nlohmann::json;

// The unit square in the y = 0 plane, `side` points a side, with planar UVs.
std::shared_ptr<ScalpMesh> uvGridScalp(int side) {
    // Needs a side of at least 2, because the coordinates are divided by side - 1.
    std::vector<Vec3f> points;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            points.push_back({float(x) / float(side - 1), 0.0f, float(z) / float(side - 1)});
    std::vector<ScalpMesh::Triangle> triangles;
    std::vector<ScalpMesh::Uv> uvs;
    // Reads the points by reference, so every UV has to be computed before the points are moved
    // into the mesh below.
    const auto uvOf = [&](int point) {
        return ScalpMesh::Uv{points[std::size_t(point)].x, points[std::size_t(point)].z};
    };
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            // For side 8, the cell at x = 1, z = 2 has a = 17, b = 18, c = 25 and d = 26, giving
            // the triangles (17, 25, 18) and (18, 25, 26). Both wind the same way, with their
            // normals along +y.
            const int a = z * side + x;
            const int b = a + 1;
            const int c = a + side;
            const int d = c + 1;
            for (const ScalpMesh::Triangle& triangle :
                 {ScalpMesh::Triangle{a, c, b}, ScalpMesh::Triangle{b, c, d}}) {
                triangles.push_back(triangle);
                // UVs are stored per triangle corner, not per point: side 8 gives 98 triangles and
                // 294 UVs, in the same order as the triangles' corners.
                for (int32_t corner : triangle)
                    uvs.push_back(uvOf(corner));
            }
        }
    auto scalp = std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
    scalp->setCornerUvs(std::move(uvs));
    return scalp;
}

std::string threePrimaryGuides() {
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    for (uint64_t id = 1; id <= 3; ++id) {
        // Ids 1, 2 and 3 put the roots at x = 0.25, 0.5 and 0.75 on the line z = 0.5, all inside
        // the unit square of the scalp.
        const float x = 0.25f * float(id);
        guides.addGuide(group, {{x, 0.0f, 0.5f}, {x, 0.5f, 0.5f}}, {}, id);
    }
    return writeGuideHierarchy(guides);
}

std::string mapsGraph() {
    return json{{"version", 1},
                {"nodes",
                 {{{"name", "Scalp1"}, {"type", "Scalp"}},
                  {{"name", "Scatter1"}, {"type", "Scatter"}},
                  {{"name", "Length1"}, {"type", "Length"}},
                  {{"name", "Output"}, {"type", "Output"}}}},
                {"connections",
                 {{{"from", "Scalp1"}, {"to", "Scatter1"}, {"input", "scalp"}},
                  {{"from", "Scatter1"}, {"to", "Length1"}, {"input", "strands"}},
                  {{"from", "Length1"}, {"to", "Output"}, {"input", "strands"}}}},
                {"output", "Output"}}
        .dump();
}

} // namespace

ScratchFolder::ScratchFolder() {
    static std::atomic<int> serial{0};
    // The process id keeps test processes running side by side apart, and the serial keeps several
    // folders within one process apart.
    path_ = std::filesystem::temp_directory_path() /
            ("velloran-panels-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
    std::filesystem::create_directories(path_);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    // The overload with an error code reports a failed removal instead of throwing, which would
    // end the program from inside a destructor.
    std::filesystem::remove_all(path_, ignored);
}

std::unique_ptr<GroomDocument> mapsDocument(const ScratchFolder& folder) {
    GroomFile file;
    file.scalp = uvGridScalp(8);
    file.hierarchy = threePrimaryGuides();
    file.graph = mapsGraph();
    const std::string path = folder.file("maps.groom");
    writeGroomFile(path, file);
    std::unique_ptr<GroomDocument> document = GroomDocument::open(path);
    // An empty string from createMap means the map was made; other text is the reason for refusal.
    // It is thrown because a fatal test assertion can't be used in a function that returns a
    // value.
    for (const auto& [name, kind, color] :
         {std::tuple{"density", "vertices", false}, std::tuple{"tint", "texture", true},
          std::tuple{"clump", "guides", false}})
        if (const std::string refused =
                document->createMap(name, kind, color, 0.5f, 64, {0.5f, 0.5f, 0.5f, 1.0f});
            !refused.empty())
            throw std::runtime_error("the fixture map " + std::string(name) +
                                     " was refused: " + refused);
    return document;
}

MapsSignalLog::MapsSignalLog(MapsPanel& panel) {
    // The lambdas hold this log's address, so the log must stay in place for as long as the panel
    // can emit.
    QObject::connect(&panel, &MapsPanel::edited, [this] { events_.push_back("edited"); });
    QObject::connect(&panel, &MapsPanel::paintRequested, [this] { events_.push_back("paint"); });
    QObject::connect(&panel, &MapsPanel::displayChanged, [this] { events_.push_back("display"); });
    QObject::connect(&panel, &MapsPanel::brushChanged, [this] { events_.push_back("brush"); });
    QObject::connect(&panel, &MapsPanel::message,
                     [this](const QString& text) { events_.push_back("message " + text); });
    QObject::connect(
        &panel, &MapsPanel::paintParamRequested,
        [this](const std::string& node, const std::string& param, const std::string& kind) {
            events_.push_back(QString::fromStdString("param " + node + "." + param + " " + kind));
        });
}

// Hands over the texts and leaves an empty list in one step, so no signal is reported twice.
QStringList MapsSignalLog::take() { return std::exchange(events_, {}); }

MapsPanelTest::MapsPanelTest() {
    panel.resize(380, 900);
    panel.setBrushSession(&session);
    panel.setDocument(document.get());
    panel.show();
    // Drops whatever the setup emitted, so that a test's first take holds only its own signals.
    log.take();
}

QStringList MapsPanelTest::listTexts() const {
    QStringList texts;
    const auto* list = child<QListWidget>("mapList");
    // A missing list has already failed the test in child(); the null check then gives an empty
    // result instead of a crash.
    for (int row = 0; list && row < list->count(); ++row)
        texts.push_back(list->item(row)->text());
    return texts;
}

QStringList MapsPanelTest::itemTexts(const QComboBox& box) {
    QStringList texts;
    for (int i = 0; i < box.count(); ++i)
        texts.push_back(box.itemText(i));
    return texts;
}

std::vector<std::string> MapsPanelTest::undoLabels() const {
    std::vector<std::string> labels;
    for (std::size_t i = 0; i < document->undoPosition(); ++i)
        labels.push_back(GroomDocument::stepLabel(document->undoSteps()[i]));
    return labels;
}

void MapsPanelTest::click(const char* name) const {
    if (auto* button = child<QAbstractButton>(name))
        QTest::mouseClick(button, Qt::LeftButton);
}

bool MapsPanelTest::rowLabelShown(QWidget* field) const {
    // Finds the label only when the field's direct parent is laid out by a form. In any other
    // layout the answer is false, the same as for a hidden label.
    auto* form = qobject_cast<QFormLayout*>(field->parentWidget()->layout());
    QWidget* label = form ? form->labelForField(field) : nullptr;
    return label && label->isVisibleTo(&panel);
}

} // namespace velloran::app::paneltest
