/*
 * Builds the groom documents, bake files and shown panel that the Cards panel tests share.
 * cardsDocument fills a GroomFile with the scalp and the two-node graph; bakedCardsDocument first
 * writes a bake to disk and then hands its prefix through the same function. The fixture's members
 * are built in the order document, panel, log, so the log is already connected when the
 * constructor body sets the document and shows the panel. Widgets are found by object name, so
 * renaming one in the panel breaks the accessors here.
 */
#include "cardsPanelFixtures.h"

#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ValueSlider.h"
#include "mesh/ScalpMesh.h"

#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>

#include <array>
#include <fstream>
#include <stdexcept>

namespace velloran::app::cardstest {
namespace {

using nlohmann::json;

// A unit square in the plane y = 0, cut along the edge between points 1 and 2. Both triangles are
// wound the same way, so their normals by the right-hand rule point to +y.
std::shared_ptr<ScalpMesh> squareScalp() {
    std::vector<Vec3f> points{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}};
    std::vector<ScalpMesh::Triangle> triangles{{0, 2, 1}, {1, 2, 3}};
    return std::make_shared<ScalpMesh>(std::move(points), std::move(triangles));
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // A failed open leaves the stream in a failed state as well, so this one check covers opening
    // and writing.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

} // namespace

std::string twoCardsGraph() {
    return json{{"version", 1},
                {"nodes",
                 {{{"name", "Scalp1"}, {"type", "Scalp"}},
                  {{"name", "A"}, {"type", "Cards"}, {"params", {{"cardsPerClump", 2}}}},
                  {{"name", "B"}, {"type", "Cards"}},
                  {{"name", "Output"}, {"type", "Output"}}}},
                {"connections", json::array()},
                {"output", "Output"}}
        .dump();
}

// Scalp, graph and source are replaced whatever the caller passed; other fields, such as the bake
// prefix, are kept.
std::unique_ptr<GroomDocument> cardsDocument(GroomFile file) {
    file.scalp = squareScalp();
    file.graph = twoCardsGraph();
    file.source = "square.obj";
    return std::make_unique<GroomDocument>(std::move(file), std::string());
}

std::unique_ptr<GroomDocument> bakedCardsDocument(const QString& folder) {
    const QString bakeFolder = QDir(folder).filePath("hero_cards");
    if (!QDir().mkpath(bakeFolder))
        throw std::runtime_error("cannot make the bake folder");
    // The prefix ends in "hero_", so names are simply appended: "Atlas.json" becomes
    // hero_cards/hero_Atlas.json.
    const std::string prefix = (bakeFolder + "/hero_").toStdString();
    writeFile(prefix + "Atlas.json", "{}");
    writeFile(prefix + "Color.tga", "colour");
    // A TGA header: the width is bytes 12 and 13, little-endian.
    std::array<char, 18> header{};
    // 2048 is 0x0800, so byte 12 holds 0 and byte 13 holds 8: 8 * 256 = 2048. No pixel data
    // follows the header.
    header[12] = char(2048 & 0xff);
    header[13] = char(2048 >> 8);
    writeFile(prefix + "Depth.tga", std::string(header.data(), header.size()));
    QImage preview(16, 16, QImage::Format_ARGB32);
    // A single colour survives scaling, so a test can sample one pixel of the shown preview.
    preview.fill(QColor(200, 120, 40));
    if (!preview.save(QString::fromStdString(prefix + "Preview.png")))
        throw std::runtime_error("cannot write the preview");
    GroomFile file;
    file.cardBake.prefix = prefix;
    return cardsDocument(std::move(file));
}

// The lambdas hold this and the connections have no context object, so they last as long as the
// panel. The log must therefore stay at one address while the panel can emit.
CardsSignalLog::CardsSignalLog(CardsPanel& panel) {
    QObject::connect(&panel, &CardsPanel::edited, [this](bool live) {
        events_.push_back(live ? "edited true" : "edited false");
    });
    QObject::connect(&panel, &CardsPanel::viewChanged, [this] { events_.push_back("view"); });
    QObject::connect(&panel, &CardsPanel::bakeRequested, [this] { events_.push_back("bake"); });
    QObject::connect(&panel, &CardsPanel::addNodeRequested, [this] { events_.push_back("add"); });
    QObject::connect(&panel, &CardsPanel::bakeCancelRequested,
                     [this] { events_.push_back("cancel"); });
}

// Empties the log as it returns it, so a later call gives only what was emitted since.
QStringList CardsSignalLog::take() { return std::exchange(events_, {}); }

CardsPanelTest::CardsPanelTest() {
    panel.setDocument(document.get());
    panel.show();
    // ASSERT macros cannot be used in a constructor, so a window that never appears is recorded
    // and the test body still runs.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&panel));
}

ValueSlider* CardsPanelTest::slider(const char* param) const { return find<ValueSlider>(param); }

QComboBox* CardsPanelTest::combo(const char* name) const { return find<QComboBox>(name); }

Segmented* CardsPanelTest::lod() const { return find<Segmented>("cardsLod"); }

RoundButton* CardsPanelTest::button(const char* name) const { return find<RoundButton>(name); }

QString CardsPanelTest::status() const { return find<QLabel>("bakeStatus")->text(); }

QString CardsPanelTest::hint() const { return find<QLabel>("cardsHint")->text(); }

json CardsPanelTest::value(const std::string& node, const std::string& param) const {
    return document->paramValue(node, param);
}

// Edits the JSON directly, so it adds no undo step, and the panel shows the value only after a
// refresh. "params" is created when the node has none, as with B. The ASSERT leaves only this
// function; the calling test goes on.
void CardsPanelTest::store(const std::string& node, const std::string& param, const json& value) {
    json* target = document->node(node);
    ASSERT_NE(target, nullptr) << node;
    (*target)["params"][param] = value;
}

} // namespace velloran::app::cardstest
