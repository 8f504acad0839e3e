// Who holds the shown groom's session: the refusals while a command holds it or another groom is
// made, the document's edits refused meanwhile, and the one signal of a replacement.
#include "app/lending/SessionLender.h"

#include "../../document/tests/documentFixtures.h"
#include "app/document/GroomDocument.h"
#include "app/lending/LentWork.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace velloran::app {
namespace {

using documenttest::TemporaryFolder;

// A making that returns the square groom once `gate` is set, or nothing once stopped.
struct GatedSquare {
    std::promise<void> gate;
    // Initialised from `gate`, so it has to stay declared after it. The making below captures
    // `this`, which means the whole struct must outlive the worker that runs it.
    std::shared_future<void> opened = gate.get_future().share();

    GroomLoad::Make make() {
        return [this](const std::atomic<bool>& stop) -> std::unique_ptr<GroomDocument> {
            // Waits in slices of one millisecond rather than on the gate alone, so that a stop
            // ends the making even when the gate is never opened, as in the test that cancels its
            // load.
            while (!stop.load() &&
                   opened.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready)
                ;
            // The flag is read again because the loop also ends on an open gate: when both are
            // set, the stop wins and no groom is made.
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
    // The second wording applies only while another groom is being made. Here a command holds the
    // session, so "exporting" is ignored and the message is built from the job's name and the
    // action: "export" and "starting another export".
    EXPECT_EQ(lender.refusal("starting another export", "exporting"),
              "Wait for the export to finish (or Cancel it) before starting another export");
    // False says that no close was requested while the command ran, not that taking the session
    // back failed.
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
    // Sets the value to 0.25 before the state is recorded, so that the 0.75 and 0.5 tried below
    // would each show as a difference if they slipped through.
    ASSERT_EQ(shown.applyParam("clump", "strength", 0.25, true), "");
    const documenttest::DocumentState before = documenttest::stateOf(shown);

    bool landed = false;
    ASSERT_TRUE(lender.startLoad(making.make(), {}, "Opening b.groom", [&](LoadedGroom loaded) {
        landed = true;
        lender.replaceDocument(std::move(loaded.document));
    }));
    // The window still reads the shown groom; only its edits wait.
    EXPECT_TRUE(lender.sessionFree());
    // The edits below are called on the document and name no action themselves, so the gate's
    // message ends with the general "editing the groom", unlike the lender's own refusal, which
    // ends with the action it is given.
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
    // The state is compared after each edit and not once at the end, so an edit that answers with
    // the refusal but still changes something is caught under its own name.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.edit(), refused);
        documenttest::expectState(shown, before);
    }

    // Cancelled, the groom is editable again.
    lender.cancelLoad();
    // Nothing waits for the worker between the cancel and this edit: the groom has to be editable
    // as soon as cancelLoad returns.
    EXPECT_EQ(shown.applyParam("clump", "strength", 0.75, true), "");
    EXPECT_FALSE(landed);
}

// Every member that changes the groom, each answering the gate's refusal or throwing it.
struct GroomChange {
    const char* name;
    // Answers the refusal as text, or an empty string when the change went through. It takes the
    // document as an argument, so the list can be built without one.
    std::function<std::string(GroomDocument&)> change;
};

// Turns a refusal that is thrown into the same text the other members return, so one comparison
// serves both kinds. It gives an empty string when nothing is thrown; an exception that is not a
// runtime_error passes through to the test.
std::string thrown(const std::function<void()>& change) {
    try {
        change();
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

// The card bake and the save keep a reference to `folder` and write below it, so the list must not
// outlive the folder.
std::vector<GroomChange> everyGroomChange(const TemporaryFolder& folder) {
    return {
        {"a node's place", [](GroomDocument& d) { return d.setNodePosition("clump", 9, 9); }},
        {"a backdrop's place",
         [](GroomDocument& d) { return d.setBackdropRect(0, 5, 5, 300, 200); }},
        {"the photos", [](GroomDocument& d) { return d.setReferences("[]"); }},
        {"the markers", [](GroomDocument& d) { return d.setMarkers({MarkerPair{}}); }},
        {"Follow Scalp",
         [](GroomDocument& d) { return d.setFollowScalp(!d.session().groom().followScalp); }},
        {"the scale mode", [](GroomDocument& d) { return d.setScaleMode(ScaleMode::off); }},
        {"the scale reference", [](GroomDocument& d) { return d.setScaleReference(); }},
        {"the time", [](GroomDocument& d) { return d.setTime(12); }},
        {"the correctives layer", [](GroomDocument& d) { return d.setShotLayer("clump"); }},
        {"the simulation's frames", [](GroomDocument& d) { return d.invalidateSimulation(); }},
        {"the maps", [](GroomDocument& d) { return d.commitMaps("maps", {}); }},
        {"a value", [](GroomDocument& d) { return d.applyParam("clump", "strength", 0.75, true); }},
        {"a typed value",
         [](GroomDocument& d) { return d.setParam("clump", "strength", 0.5, true); }},
        {"a new node", [](GroomDocument& d) { return d.addNode("Noise", 0, 0); }},
        {"undo", [](GroomDocument& d) { return d.undo(); }},
        {"a stroke", [](GroomDocument& d) { return d.commitStroke({}); }},
        {"a simulation run",
         [](GroomDocument& d) {
             // A run reports its refusal neither as a returned string nor as an exception but as
             // the first message of its result; a run without messages counts as accepted.
             const SimulationResult run = d.simulate(3);
             return run.messages.empty() ? std::string() : run.messages.front();
         }},
        {"a simulation bake",
         [](GroomDocument& d) { return thrown([&] { d.bakeSimulation(3); }); }},
        {"a card bake",
         [&folder](GroomDocument& d) {
             return thrown([&] { d.bakeCards(folder.file("cards"), "c", 64, 0.0f); });
         }},
        {"a save",
         [&folder](GroomDocument& d) {
             return thrown([&] { d.save(folder.file("saved.groom")); });
         }},
        {"a transfer's landing", [](GroomDocument& d) { return d.landTransfer({}); }},
        {"a library node", [](GroomDocument& d) { return d.importLibraryNode("none.vnode"); }},
        {"a script node's version",
         [](GroomDocument& d) { return d.saveScriptNode("clump", true); }},
    };
}

TEST(ConcurrentSessionLender, WhileACommandHoldsTheGroomOnlyItsWorkChangesIt) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    GroomDocument& shown = *lender.document();
    // Gives the backdrop entry of the list something at index 0 to move, so its refusal comes from
    // the gate and not from a missing backdrop.
    ASSERT_EQ(shown.addBackdrop("hair", 0, 0, 200, 100), "");
    const documenttest::DocumentState before = documenttest::stateOf(shown);
    const double time = shown.currentTime;
    const bool follows = shown.session().groom().followScalp;
    const std::string references = shown.references();

    ASSERT_TRUE(lender.beginCommand("export", nullptr));
    const std::string refused =
        "Wait for the export to finish (or Cancel it) before editing the groom";
    for (const GroomChange& change : everyGroomChange(folder)) {
        SCOPED_TRACE(change.name);
        EXPECT_EQ(change.change(shown), refused);
        documenttest::expectState(shown, before);
        EXPECT_EQ(shown.currentTime, time);
        // Reads through the document's own session(), since the lender's gives null while the
        // command holds the groom. No worker has been lent anything yet, so nothing else touches
        // the session during this loop.
        EXPECT_EQ(shown.session().groom().followScalp, follows);
        EXPECT_EQ(shown.references(), references);
        EXPECT_TRUE(shown.markers().empty());
    }
    // A second command waits for the first.
    EXPECT_FALSE(lender.beginCommand("card bake", nullptr));

    // The lent work, on its worker, passes the same gate.
    std::string placed = "not run";
    // Starts as a text that no accepted edit returns: work that never ran would otherwise leave an
    // empty string and pass the checks below.
    std::string timed = "not run";
    bool landed = false;
    // The work writes the two answers on the worker through references to these locals, so they
    // may be read only after the landing, which comes once the work has ended.
    lender.lend(
        [&](const BackgroundCommand::Progress&) {
            placed = shown.setNodePosition("clump", 9, 9);
            timed = shown.setTime(12);
        },
        [](std::size_t, std::size_t) {}, [&] { landed = true; });
    // Turns the event loop while it waits, which it must: the landing is queued to this thread and
    // would not run during a plain blocking wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return landed; }));
    EXPECT_EQ(placed, "");
    EXPECT_EQ(timed, "");
    EXPECT_TRUE(shown.modified);
    EXPECT_NE(shown.currentTime, time);

    // Taken back, the window edits again.
    EXPECT_FALSE(lender.endCommand());
    EXPECT_EQ(shown.setNodePosition("clump", 1, 1), "");
}

TEST(SessionLender, AnEventTurnInsideInlineWorkIsNotTheWorks) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    GroomDocument& shown = *lender.document();
    ASSERT_TRUE(lender.beginCommand("card bake", nullptr));
    // Marks what this scope does as the command's own work. Everything here runs on one thread, so
    // the gate cannot tell the work from the window by thread: time 4 is accepted under this mark,
    // 5 is refused during the pause, and 6 is accepted once the pause has ended.
    const LentWork lent;
    EXPECT_EQ(shown.setTime(4), "");
    {
        const LentWork::Pause events;
        EXPECT_EQ(shown.setTime(5),
                  "Wait for the card bake to finish (or Cancel it) before editing the groom");
    }
    EXPECT_EQ(shown.setTime(6), "");
    EXPECT_FALSE(lender.endCommand());
}

TEST(SessionLender, AReadOfALentSessionIsRefusedAndReported) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    std::vector<QString> slips;
    // The handler is static and so shared by all lenders. It replaces both the log and the abort,
    // which lets the slips be counted here instead of ending the run.
    SessionLender::setSlipHandler([&](const QString& what) { slips.push_back(what); });
    EXPECT_NE(lender.session(), nullptr);
    EXPECT_NE(lender.document()->readableSession("the panel"), nullptr);
    EXPECT_TRUE(slips.empty());

    ASSERT_TRUE(lender.beginCommand("simulation", nullptr));
    EXPECT_EQ(lender.session(), nullptr);
    // The argument names the reader and opens the slip's message; a read through the lender's
    // session() is reported as "the window" instead.
    EXPECT_EQ(lender.document()->readableSession("the Guides panel"), nullptr);
    {
        const LentWork lent;
        // The work's own read passes and reports nothing, which is why only two slips are expected
        // after three reads during the command.
        EXPECT_NE(lender.document()->readableSession("the work"), nullptr);
    }
    EXPECT_FALSE(lender.endCommand());
    // Restores the default before `slips` goes, because the handler holds a reference to it.
    SessionLender::setSlipHandler({});
    ASSERT_EQ(slips.size(), 2u);
    EXPECT_EQ(slips[0], "the window read the groom while the simulation holds it: the read was "
                        "refused");
    EXPECT_EQ(slips[1], "the Guides panel read the groom while the simulation holds it: the read "
                        "was refused");
}

// Records the thread it goes on; held by a document's hook, it goes with the document.
struct ThreadOfEnd {
    // The promise takes one value only, and a second would throw out of the destructor, so exactly
    // one ThreadOfEnd may be made for each promise.
    std::promise<std::thread::id>* ended;
    ~ThreadOfEnd() { ended->set_value(std::this_thread::get_id()); }
};

TEST(ConcurrentSessionLender, AReplacedGroomIsFreedOffTheWindowsThread) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    lender.replaceDocument(documenttest::openTestGroom(folder));
    std::promise<std::thread::id> ended;
    std::future<std::thread::id> endedOn = ended.get_future();
    // The hook must be copyable to fit in a std::function. Holding the recorder through a shared
    // pointer lets copies of the hook share it, so it ends once, with the last of them.
    lender.document()->commitHook = [end = std::make_shared<ThreadOfEnd>(&ended)] {};
    lender.replaceDocument(documenttest::newSquareGroom());
    // The minute is a limit and not a delay: the wait returns as soon as the old groom is freed.
    // It is asserted because get() would block without end if the groom were never freed.
    ASSERT_EQ(endedOn.wait_for(std::chrono::seconds(60)), std::future_status::ready);
    EXPECT_NE(endedOn.get(), std::this_thread::get_id());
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
    // An empty answer shows that the finished making no longer holds edits back and that the groom
    // put in place by the landing takes them.
    EXPECT_EQ(lender.document()->addNode("Noise", 0, 0), "");
}

TEST(SessionLender, AReplacementTellsEveryHolderWhileTheOldDocumentStillLives) {
    TemporaryFolder folder;
    QObject context;
    SessionLender lender(&context);
    struct Seen {
        GroomDocument* previous;
        GroomDocument* next;
        // Copied while the signal runs, because the old document may be freed soon after. Reading
        // it there also shows that the document is still alive; later checks only compare the
        // pointers.
        std::string previousPath;
        GroomDocument* shown;
    };
    std::vector<Seen> seen;
    // Connected without a receiver object, the lambda is called directly by the emit, so each
    // entry is recorded before the call that caused it returns.
    QObject::connect(
        &lender, &SessionLender::documentReplaced,
        [&](GroomDocument* previous, GroomDocument* next) {
            seen.push_back({previous, next, previous ? previous->filePath : "", lender.document()});
        });

    // The calls below should give four signals in this order: none to first, first to second,
    // second to second for the session replaced in place, and second to none.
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
    // The lender already shows the new document when the signal comes, so a view that asks it for
    // the document during the signal gets the same one as `next`.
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
