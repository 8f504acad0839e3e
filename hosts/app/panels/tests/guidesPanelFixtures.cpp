/*
 * Builds a small groom document with known guides, parts and flow, and gives the guides panel
 * tests their fixture around it. guidesFixtureDocument makes each change through the document's
 * own edit calls, so the changes land in the undo list, and throws if one is refused.
 * GuidesPanelTest binds that document to a panel while GuidesSignalLog records what the panel
 * emits. The remaining methods read the document or the panel's widgets, so a test can compare the
 * state before and after an action.
 */
#include "guidesPanelFixtures.h"

#include "brush/StrokeEdit.h"
#include "guides/FlowSet.h"
#include "guides/GuideHierarchy.h"
#include "guides/PartSet.h"
#include "mesh/ScalpMesh.h"
#include "session/GroomSession.h"

#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace velloran::app::paneltest {
namespace {

// Points are stored row by row along x, so the point at column x and row z has the index z * side
// + x. The 6 x 6 points give 25 cells and 50 triangles.
std::shared_ptr<ScalpMesh> guidesGridScalp() {
    constexpr int side = 6;
    std::vector<Vec3f> points;
    for (int z = 0; z < side; ++z)
        for (int x = 0; x < side; ++x)
            points.push_back({float(x) / (side - 1), 0.0f, float(z) / (side - 1)});
    std::vector<ScalpMesh::Triangle> triangles;
    for (int z = 0; z + 1 < side; ++z)
        for (int x = 0; x + 1 < side; ++x) {
            const int a = z * side + x;
            // For x = 2 and z = 1, a is 8 and the cell gives (8, 14, 9) and (9, 14, 15). This
            // winding makes both normals point to +y; swapping two corners would turn a triangle
            // over.
            triangles.push_back({a, a + side, a + 1});
            triangles.push_back({a + 1, a + side, a + side + 1});
        }
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

// Five points standing up from the root.
std::vector<Vec3f> standing(float x, float z) {
    std::vector<Vec3f> points;
    for (int i = 0; i < 5; ++i)
        points.push_back({x, 0.1f * float(i), z});
    return points;
}

// An edit call answers with the reason for a refusal, or with an empty text when it was accepted.
// Throwing stops the setup before a half-built groom reaches a test.
void check(const std::string& refused) {
    if (!refused.empty())
        throw std::runtime_error("the guides fixture was refused: " + refused);
}

} // namespace

std::unique_ptr<GroomDocument> guidesFixtureDocument() {
    std::unique_ptr<GroomDocument> document =
        GroomDocument::fromMesh(guidesGridScalp(), "grid.obj");
    check(document->editGuides("fixture guides", [](GuideHierarchy& guides) {
        const uint32_t body = guides.addGroup("body", 0);
        const uint32_t tail = guides.addGroup("tail", 0);
        const uint32_t children = guides.addGroup("body_children", body);
        guides.addGroup("tuft", tail);
        std::vector<uint64_t> parents;
        for (float x : {0.3f, 0.5f, 0.7f})
            parents.push_back(guides.addGuide(body, standing(x, 0.3f), TubeSpec()));
        guides.addGuide(tail, standing(0.5f, 0.8f), TubeSpec());
        // The roots lie at x 0.32 and 0.52, just beside the parents at 0.3 and 0.5. The third
        // guide of body stays without a child.
        for (int i = 0; i < 2; ++i)
            guides.addChildGuide(children, parents[std::size_t(i)],
                                 standing(0.32f + 0.2f * float(i), 0.32f));
        // The child group first, before its parent tail.
        guides.invalidateHash();
        // Moves the last group to the front and keeps the order of the others: body, tail,
        // body_children, tuft becomes tuft, body, tail, body_children.
        std::rotate(guides.groups.begin(), guides.groups.end() - 1, guides.groups.end());
    }));
    PartSet parts;
    parts.parts.push_back({"crown", {{1, 0.2f, 0.2f}, {3, 0.2f, 0.2f}, {5, 0.2f, 0.2f}}});
    parts.parts.push_back({"nape", {{40, 0.2f, 0.2f}, {42, 0.2f, 0.2f}}});
    check(document->editSection("fixture parts", StrokeSection::partData,
                                [&](std::string& text) { text = writePartSet(parts); }));
    FlowSet flow;
    for (int i = 0; i < 12; ++i)
        flow.pins.push_back({{i, 0.3f, 0.3f}, {1.0f, 0.0f, 0.0f}});
    check(document->editSection("fixture flow", StrokeSection::flowData,
                                [&](std::string& text) { text = writeFlowSet(flow); }));
    return document;
}

// The lambdas write through this, so a log has to stay where it was built while the panel can
// emit; a copy would receive nothing new.
GuidesSignalLog::GuidesSignalLog(GuidesPanel& panel) {
    QObject::connect(&panel, &GuidesPanel::edited, [this] { events_.push_back("edited"); });
    QObject::connect(&panel, &GuidesPanel::displayChanged,
                     [this] { events_.push_back("display"); });
    QObject::connect(&panel, &GuidesPanel::message,
                     [this](const QString& text) { events_.push_back("message " + text); });
}

// Leaves an empty list behind, so the next call returns only what came in between.
QStringList GuidesSignalLog::take() { return std::exchange(events_, {}); }

// The log member is connected before this body runs, so whatever setDocument and show emit is
// recorded too. The panel gets a bare pointer; members are destroyed in reverse order, so the
// document outlives the panel.
GuidesPanelTest::GuidesPanelTest() {
    panel.resize(340, 700);
    panel.setDocument(document.get());
    panel.show();
}

const GuideHierarchy& GuidesPanelTest::guides() const {
    // Keeping the shared pointer in held_ is what keeps the returned reference valid, also when an
    // edit gives the document another hierarchy. A document without one is answered with an empty
    // hierarchy.
    held_ = document->session().currentHierarchy();
    if (!held_)
        held_ = std::make_shared<const GuideHierarchy>();
    return *held_;
}

std::vector<uint64_t> GuidesPanelTest::guidesOf(const std::string& group) const {
    const uint32_t id = guides().groupId(group);
    // An id of 0 means that no group has the name. EXPECT is used because ASSERT cannot return
    // from a function that has a result.
    EXPECT_NE(id, 0u) << "no group " << group;
    return guides().guidesInGroup(id);
}

std::vector<std::string> GuidesPanelTest::undoLabels() const {
    std::vector<std::string> labels;
    // Steps at or after the position are the undone ones, so they are left out.
    for (std::size_t i = 0; i < document->undoPosition(); ++i)
        labels.push_back(GroomDocument::stepLabel(document->undoSteps()[i]));
    return labels;
}

QTreeWidgetItem* GuidesPanelTest::row(const std::string& group) const {
    auto* tree = panel.findChild<QTreeWidget*>(QStringLiteral("groupTree"));
    // The iterator also visits nested rows, so a child group such as tuft is found under its
    // parent.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (GuidesPanel::groupOfItem(*it) == group)
            return *it;
    return nullptr;
}

QPushButton* GuidesPanelTest::button(const char* name) const {
    auto* found = panel.findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

std::string GuidesPanelTest::groomText() const {
    return document->sectionText(StrokeSection::guideData) + "\n" +
           document->sectionText(StrokeSection::partData) + "\n" +
           document->sectionText(StrokeSection::flowData);
}

} // namespace velloran::app::paneltest
