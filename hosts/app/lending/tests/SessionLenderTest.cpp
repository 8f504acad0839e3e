// Who holds the shown groom's session: the refusals while a command holds it or another groom is
// made, the document's edits refused meanwhile, and the one signal of a replacement.
#include "app/lending/SessionLender.h"

#include "../../document/tests/documentFixtures.h"
#include "app/document/GroomDocument.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using documenttest::TemporaryFolder;

// A making that returns the square groom once `gate` is set, or nothing once stopped.
struct GatedSquare {
    std::promise<void> gate;
    std::shared_future<void> opened = gate.get_future().share();

    GroomLoad::Make make() {
        return [this](const std::atomic<bool>& stop) -> std::unique_ptr<GroomDocument> {
            while (!stop.load() &&
                   opened.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                ;
            return stop.load() ? nullptr : documenttest::newSquareGroom();
        };
    }
};

TEST(SessionLender, TheRefusalNamesWhatHoldsTheGroom) {
    QObject context;
    SessionLender lender(&context);
    EXPECT_TRUE(lender.sessionFree());
    EXPECT_EQ(lender.refusal("opening a groom"), "");

    lender.beginCommand("export", nullptr);
    EXPECT_FALSE(lender.sessionFree());
    EXPECT_EQ(lender.refusal("starting another export", "exporting"),
              "Wait for the export to finish (or Cancel it) before starting another export");
    EXPECT_FALSE(lender.endCommand());
    EXPECT_TRUE(lender.sessionFree());
    EXPECT_EQ(lender.refusal("opening a groom"), "");
}

TEST(ConcurrentSessionLender, WhileAnotherGroomIsMadeTheShownOneRefusesEveryEdit) {
    TemporaryFolder folder;
    // Outlives the lender, whose end waits for the making's worker.
    GatedSquare making;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    GroomDocument& shown = *lender.document();
    ASSERT_EQ(shown.applyParam("clump", "strength", 0.25, true), "");
    const documenttest::DocumentState before = documenttest::stateOf(shown);

    bool landed = false;
    ASSERT_TRUE(lender.startLoad(making.make(), {}, "Opening b.groom", [&](LoadedGroom loaded) {
        landed = true;
        lender.replaceDocument(std::move(loaded.document));
    }));
    // The window still reads the shown groom; only its edits wait.
    EXPECT_TRUE(lender.sessionFree());
    const std::string refused =
        "Wait for the groom to be ready (or Cancel it) before editing the groom";
    EXPECT_EQ(lender.refusal("exporting").toStdString(),
              "Wait for the groom to be ready (or Cancel it) before exporting");
    const struct {
        const char* name;
        std::function<std::string()> edit;
    } edits[] = {
        {"a value", [&] { return shown.applyParam("clump", "strength", 0.75, true); }},
        {"a dragged value", [&] { return shown.setParam("clump", "strength", 0.5, false); }},
        {"a new node", [&] { return shown.addNode("Noise", 0, 0); }},
        {"a removed node", [&] { return shown.removeNode("clump"); }},
        {"a graph edit", [&] { return shown.edit("touch", [](nlohmann::json&) {}); }},
        {"a new map", [&] { return shown.createMap("m", "vertices", false, 1.0f, 0, {}); }},
        {"undo", [&] { return shown.undo(); }},
        {"a stroke", [&] { return shown.commitStroke({}); }},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.edit(), refused);
        documenttest::expectState(shown, before);
    }

    // Cancelled, the groom is editable again.
    lender.cancelLoad();
    EXPECT_EQ(shown.applyParam("clump", "strength", 0.75, true), "");
    EXPECT_FALSE(landed);
}

TEST(ConcurrentSessionLender, AMadeGroomLandsEditable) {
    TemporaryFolder folder;
    GatedSquare making;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    bool landed = false;
    ASSERT_TRUE(lender.startLoad(making.make(), {}, "Opening b.groom", [&](LoadedGroom loaded) {
        landed = true;
        lender.replaceDocument(std::move(loaded.document));
    }));
    making.gate.set_value();
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed; }));
    ASSERT_NE(lender.document(), nullptr);
    EXPECT_EQ(lender.document()->addNode("Noise", 0, 0), "");
}

TEST(SessionLender, AReplacementTellsEveryHolderWhileTheOldDocumentStillLives) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    struct Seen {
        GroomDocument* previous;
        GroomDocument* next;
        std::string previousPath;
        GroomDocument* shown;
    };
    std::vector<Seen> seen;
    QObject::connect(
        &lender, &SessionLender::documentReplaced,
        [&](GroomDocument* previous, GroomDocument* next) {
            seen.push_back({previous, next, previous ? previous->filePath : "", lender.document()});
        });

    lender.replaceDocument(documenttest::openTestGroom(folder));
    GroomDocument* first = lender.document();
    lender.replaceDocument(documenttest::newSquareGroom());
    GroomDocument* second = lender.document();
    lender.sessionReplaced();
    lender.replaceDocument(nullptr);

    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].previous, nullptr);
    EXPECT_EQ(seen[0].next, first);
    // The old groom is still whole while the holders move off it.
    EXPECT_EQ(seen[1].previous, first);
    EXPECT_EQ(seen[1].previousPath, folder.file("test.groom"));
    EXPECT_EQ(seen[1].next, second);
    EXPECT_EQ(seen[1].shown, second);
    // A transfer's landing: the same document, a new session.
    EXPECT_EQ(seen[2].previous, second);
    EXPECT_EQ(seen[2].next, second);
    EXPECT_EQ(seen[3].previous, second);
    EXPECT_EQ(seen[3].next, nullptr);
    EXPECT_EQ(lender.document(), nullptr);
}

} // namespace
} // namespace velloran::app
