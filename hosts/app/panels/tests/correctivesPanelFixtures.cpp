/*
 * Builds the small groom that the correctives tests share and implements the fixture around it. A
 * scalp, guides, graph and sculpt edits are gathered in a GroomFile, which then becomes the
 * document. Tests seed layers through the document and refresh the panel, and read them back by
 * parsing the section's text rather than asking the panel. The signal log records what the panel
 * emits in between.
 */
#include "correctivesPanelFixtures.h"

#include "file/GroomFile.h"
#include "graph/defaultGraphText.h"
#include "guides/GuideHierarchy.h"
#include "guides/GuideHierarchyJson.h"
#include "guides/SculptEdits.h"
#include "mesh/ScalpMesh.h"

#include <QComboBox>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

#include <ostream>
#include <utility>

namespace velloran::app::paneltest {

namespace {

// Makes a flat unit square of 6 by 6 points, thus 5 by 5 cells and 50 triangles.
std::shared_ptr<ScalpMesh> correctivesScalp() {
    constexpr int side = 6;
    std::vector<Vec3f> points;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            points.push_back({float(x) / (side - 1), 0.0f, float(z) / (side - 1)});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            // Points are stored row by row, so the neighbour in z is `side` further on. For x = 1,
            // z = 0 the cell gives (1, 7, 2) and (2, 7, 8). Both wind the same way, with normals
            // towards +y, the side the guides grow on.
            const int a = z * side + x;
            triangles.push_back({a, a + side, a + 1});
            triangles.push_back({a + 1, a + side, a + side + 1});
        }
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

} // namespace

std::unique_ptr<GroomDocument> correctivesDocument(double fps) {
    GroomFile file;
    file.scalp = correctivesScalp();
    GuideHierarchy guides;
    const uint32_t group = guides.addGroup("main", 0);
    // The roots lie at x = 0.25, 0.5 and 0.75, all within the scalp. The ids 1 to 3 are set
    // explicitly because the sculpt edits below refer to guides by id.
    for (uint64_t id = 1; id <= 3; ++id) {
        const float x = 0.25f * float(id);
        guides.addGuide(group, {{x, 0.0f, 0.5f}, {x, 0.5f, 0.5f}}, {}, id);
    }
    file.hierarchy = writeGuideHierarchy(guides);
    nlohmann::json graph = nlohmann::json::parse(defaultGraphText());
    // This name must equal the key the sculpt edits are stored under, which ties the edits to the
    // node. S2 gets no entry and so stays without edits.
    graph["nodes"].push_back({{"name", "S1"}, {"type", "Sculpt"}});
    graph["nodes"].push_back({{"name", "S2"}, {"type", "Sculpt"}});
    file.graph = graph.dump();
    SculptEdits edits;
    for (uint64_t id = 1; id <= 3; ++id)
        edits.guides[id] = {SculptKey{0.5f, 0.1f, 0.0f, 1.0f}};
    file.sculpts = SculptEdits::toJson({{"S1", edits}});
    file.framesPerSecond = fps;
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

CorrectiveLayer correctiveLayer(const std::string& name) {
    CorrectiveLayer layer;
    layer.name = name;
    return layer;
}

// The lambdas keep this log's address, so it must not be moved while the panel can still emit.
CorrectivesSignalLog::CorrectivesSignalLog(CorrectivesPanel& panel) {
    QObject::connect(&panel, &CorrectivesPanel::edited, [this] { events_.push_back("edited"); });
    QObject::connect(&panel, &CorrectivesPanel::targetChanged,
                     [this] { events_.push_back("target"); });
    QObject::connect(&panel, &CorrectivesPanel::message,
                     [this](const QString& text) { events_.push_back("message " + text); });
}

QStringList CorrectivesSignalLog::take() { return std::exchange(events_, {}); }

void PrintTo(const CorrectiveTarget& target, std::ostream* out) {
    *out << "{" << (target.on ? "on" : "off") << ", " << target.time << " s, frame " << target.frame
         << ", '" << target.layer << "'}";
}

// Showing the panel lets clicks and visibility checks work. The last line drops whatever the setup
// emitted, so a test starts with an empty log.
CorrectivesPanelTest::CorrectivesPanelTest() {
    panel.resize(340, 600);
    panel.setBrushSession(&session);
    panel.setDocument(document.get());
    panel.show();
    log.take();
}

void CorrectivesPanelTest::writeSection(const std::string& text) {
    const std::string failure = document->editSection(
        "seed", StrokeSection::correctiveData, [&](std::string& section) { section = text; });
    // A failed assertion leaves only this helper, so the refresh is skipped but the calling test
    // goes on.
    ASSERT_EQ(failure, "");
    // The text was written past the panel, so its rows would be stale without this.
    panel.refresh();
}

void CorrectivesPanelTest::writeLayers(const std::vector<CorrectiveLayer>& layers) {
    writeSection(Correctives::toJson(Correctives{layers}));
}

Correctives CorrectivesPanelTest::storedLayers() const {
    return Correctives::fromJson(document->sectionText(StrokeSection::correctiveData));
}

QStringList CorrectivesPanelTest::rowTexts(int index) const {
    // A missing row yields an empty list, which makes a comparison fail instead of crashing the
    // test.
    QTreeWidgetItem* item = row(index);
    if (!item)
        return {};
    return {item->text(0), item->text(1), item->text(2)};
}

QStringList CorrectivesPanelTest::targetEntries() const {
    QStringList texts;
    const auto* box = child<QComboBox>("sculptInto");
    for (int i = 0; box && i < box->count(); ++i)
        texts.push_back(box->itemText(i));
    return texts;
}

std::vector<std::string> CorrectivesPanelTest::undoLabels() const {
    std::vector<std::string> labels;
    // Stops at the undo position, so steps that were undone are left out and back() is the latest
    // step in effect.
    for (std::size_t i = 0; i < document->undoPosition(); ++i)
        labels.push_back(GroomDocument::stepLabel(document->undoSteps()[i]));
    return labels;
}

CorrectiveTarget CorrectivesPanelTest::sessionTarget() const {
    return {session.correctiveOn, session.correctiveTime, session.correctiveFrame,
            session.correctiveLayer};
}

QTreeWidget* CorrectivesPanelTest::tree() const { return child<QTreeWidget>("correctiveLayers"); }

QTreeWidgetItem* CorrectivesPanelTest::row(int index) const {
    return tree() ? tree()->topLevelItem(index) : nullptr;
}

} // namespace velloran::app::paneltest
