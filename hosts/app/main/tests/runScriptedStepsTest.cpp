/*
 * Runs whole command lines through runFake and compares the hook calls the fake window recorded,
 * written out as text, with the calls expected. The tests cover the fixed order of the scripted
 * steps, how option values turn into call arguments, and which failures end which class of run.
 * Batch runs start with the same five configuration calls, so several tests cut those off before
 * comparing. An interactive run that gets as far as its event loop needs quitOnceRunning, or it
 * would wait for a user who never comes.
 */
#include "runFake.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

// The configuration calls of a batch run with the options' defaults.
const QStringList batchConfiguration = {
    "setLookdev(true)",    "setScalpShown(true)",   "setAsyncCommits(false)",
    "setAsyncDabs(false)", "setInteractive(false)",
};

// Exports and bakes come first on this command line and the mode and graph come near its end, yet
// the calls come out the other way round: mode, file, graph, edits, simulation, scene, camera,
// strokes, benchmarks, save, display, bakes and exports. Moving a step in the run changes this
// list even when no option changes.
TEST(runScriptedSteps, RunInTheirFixedOrderWhateverTheCommandLineOrder) {
    const FakeRun run = runFake({"--export-usd",
                                 "b.usda",
                                 "--export-alembic",
                                 "a.abc",
                                 "--bake-cards",
                                 "cards",
                                 "--bake-name",
                                 "hero",
                                 "--cards-resolution",
                                 "256",
                                 "--display",
                                 "guides=1",
                                 "--save",
                                 "out.groom",
                                 "--benchmark-orbit",
                                 "3",
                                 "--benchmark-drag",
                                 "Clump.amount=0,1",
                                 "--stroke",
                                 "5,6",
                                 "--brush",
                                 "radius=9",
                                 "--tool",
                                 "brush",
                                 "--orbit",
                                 "10",
                                 "5",
                                 "--dolly",
                                 "2",
                                 "--look-at",
                                 "1,2,3",
                                 "--distance",
                                 "4",
                                 "--eye",
                                 "0,0,0,0,0,1,1",
                                 "--prop-set",
                                 "iris=2",
                                 "--prop",
                                 "head.obj",
                                 "--prop-material",
                                 "metal",
                                 "--scalp-material",
                                 "skin",
                                 "--show-cards",
                                 "--time",
                                 "12",
                                 "--bake-simulation",
                                 "8",
                                 "--simulate",
                                 "6",
                                 "--follow-scalp",
                                 "on",
                                 "--bypass",
                                 "n",
                                 "--set",
                                 "a.b=1",
                                 "--graph",
                                 "g.json",
                                 "s.groom",
                                 "--ui-mode",
                                 "look",
                                 "--size",
                                 "640x360",
                                 "--draw-dabs"},
                                [](FakeRunWindow& window) { window.frame = 48.0; });
    // An exit code of 0 and no messages show that each of these options was accepted, so a missing
    // call below points to the step and not to the parsing.
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.messages, "");
    // Some options share a call: --look-at and --distance become one lookAt, --orbit and --dolly
    // one adjustCamera. The seven numbers of --eye split into (0,0,0), (0,0,1) and 1. Both exports
    // write 48..48:1 because the window's frame is 48 and no range is given. The drag names no
    // step count and gets 7.
    const QStringList steps = {
        "showMode(look)",
        "openPath(s.groom)",
        "loadGraph(g.json)",
        "setBypass(n)",
        "setParam(a.b=1)",
        "setFollowScalp(true)",
        "simulateTo(6)",
        "bakeSimulation(8)",
        "setTime(12)",
        "showCards(true)",
        "setScalpMaterial(skin)",
        // Props before eyes; the setting given after the eye is the eye's.
        "addProp(head.obj, metal, 32)",
        "addEye((0,0,0), (0,0,1), 1, eye brown, 32)",
        "setPropSetting(iris=2)",
        "lookAt((1,2,3), 4)",
        "adjustCamera(10, 5, 2)",
        "setToolMode(brush)",
        // Brushes and strokes keep their command-line order.
        "applyStroke(5,6, 640x360, false, false, true)",
        "setBrushSetting(radius=9)",
        "benchmarkDrag(Clump, amount, 0, 1, 7, 640x360)",
        "benchmarkOrbit(640x360, 3)",
        "saveTo(out.groom)",
        "setDisplay(guides=1)",
        "bakeCardsTo(cards, hero, 256, 1)",
        "exportTo(usd, b.usda, 48..48:1)",
        "exportTo(alembic, a.abc, 48..48:1)",
    };
    // The whole list is compared, so an extra or repeated call fails the test as surely as a
    // missing one.
    EXPECT_EQ(lines(run.calls), lines(batchConfiguration + steps));
    EXPECT_FALSE(run.shown);
}

// A --set value that starts with "bypass:" turns into a bypass of the rest, so "bypass:Clump"
// gives setBypass(Clump). The prefix is matched by case: "Bypass:x" stays an ordinary edit. Edits
// and bypasses must run in the order given, as a later one may act on what an earlier one left.
TEST(runScriptedSteps, EditsAndBypassesShareOneList) {
    const FakeRun run = runFake({"--set", "a.b=1", "--bypass", "n", "--set", "c.d=2", "--set",
                                 "bypass:Clump", "--set", "Bypass:x", "--draw-dabs"});
    // Cuts off the five configuration calls, which leaves just the edits.
    EXPECT_EQ(lines(run.calls.mid(batchConfiguration.size())),
              lines({"setParam(a.b=1)", "setBypass(n)", "setParam(c.d=2)", "setBypass(Clump)",
                     "setParam(Bypass:x)"}));
}

// An absent half of a camera step is passed as zero: --distance alone looks at (0,0,0), and
// --look-at alone passes distance 0. A step without a usable value makes no call at all, as with
// an orbit of 0 0 and a dolly of -1. One nonzero orbit angle is enough, so 0 -3 still reaches
// adjustCamera.
TEST(runScriptedSteps, CameraStepsNeedTheirValues) {
    const struct {
        QStringList arguments;
        QStringList camera;
    } cases[] = {
        {{"--distance", "5"}, {"lookAt((0,0,0), 5)"}},
        {{"--look-at", "1,2,3"}, {"lookAt((1,2,3), 0)"}},
        {{"--orbit", "0", "0", "--dolly", "-1"}, {}},
        {{"--orbit", "0", "-3"}, {"adjustCamera(0, -3, 0)"}},
        {{"--dolly", "1.5"}, {"adjustCamera(0, 0, 1.5)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // --draw-dabs makes this a batch run, which ends by itself and starts with the known five
        // calls.
        const FakeRun run = runFake(c.arguments + QStringList{"--draw-dabs"});
        EXPECT_EQ(lines(run.calls.mid(batchConfiguration.size())), lines(c.camera));
    }
}

// A hook that fails, and how each class of run goes on.
struct FailureCase {
    // The test appends a.groom to these, so a row need not name a file unless its position
    // matters.
    QStringList arguments;
    // The one hook that returns false in this run.
    QString failingHook;
    // The exit code expected: 1 where the failure ends the run, 0 where the run goes on.
    int code;
    // The call the run must not reach, or empty.
    QString notReached;
};

// In the batch rows a false hook ends the run with 1 before the next output, except
// setScalpMaterial, after which the run still gives 0. UI screenshot runs forgive a failed edit
// but not a failed mode, display, export or bake. Live benchmarks go on in both rows. A change to
// one class of run should leave the rows of the others passing.
TEST(runScriptedSteps, AFalseHookEndsOnlyTheRunsItsRuleNames) {
    QTemporaryDir folder;
    const QString shot = folder.filePath("u.png");
    const std::vector<FailureCase> cases = {
        // Batch runs.
        {{"--set", "Nope.x=1", "--screenshot", "s.png"}, "setParam", 1, "renderOffscreen"},
        {{"--bypass", "Nope", "--export-alembic", "a.abc"}, "setBypass", 1, "exportTo"},
        {{"x.groom", "--draw-dabs", "--save", "e.groom"}, "openPath", 1, "saveTo"},
        {{"--ui-mode", "x", "--draw-dabs", "--tool", "brush"}, "showMode", 1, "setToolMode"},
        {{"--prop", "p.obj", "--draw-dabs", "--save", "e.groom"}, "addProp", 1, "saveTo"},
        {{"--eye", "0,0,0,0,0,1,1", "--prop-set", "x=1", "--draw-dabs", "--save", "e.groom"},
         "setPropSetting",
         1,
         "saveTo"},
        {{"--display", "guides=yes", "--export-alembic", "a.abc"}, "setDisplay", 1, "exportTo"},
        {{"--scalp-material", "x", "--draw-dabs", "--save", "e.groom"}, "setScalpMaterial", 0, {}},
        {{"--benchmark-drag", "a.b=0,1", "--save", "e.groom"}, "benchmarkDrag", 1, "saveTo"},
        // UI screenshot runs: edits go on, displays, modes and exports end the run.
        {{"--ui-screenshot", shot, "--set", "x.y=1"}, "setParam", 0, {}},
        {{"--ui-screenshot", shot, "--display", "x=1"}, "setDisplay", 1, "captureWindow"},
        {{"--ui-screenshot", shot, "--ui-mode", "x"}, "showMode", 1, "openPath"},
        {{"--ui-screenshot", shot, "--export-usd", "o.usda"}, "exportTo", 1, "captureWindow"},
        {{"--ui-screenshot", shot, "--bake-cards", "c"}, "bakeCardsTo", 1, "captureWindow"},
        // A live benchmark goes on whatever fails.
        {{"--live-benchmark", "2", "--tool", "x", "--display", "y"}, "setToolMode", 0, {}},
        {{"--live-benchmark", "2", "--display", "y"}, "setDisplay", 0, {}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Each run gets a picture and a live summary whatever its class, so that the named hook is
        // the only failure scripted and the exit code can be put down to it.
        const FakeRun run = runFake(c.arguments + QStringList{"a.groom"}, [&](FakeRunWindow& w) {
            w.failing = {c.failingHook};
            w.picture = QImage(8, 8, QImage::Format_RGB32);
            w.liveSummary = "live: 2 rounds";
        });
        EXPECT_EQ(run.code, c.code) << run.messages.toStdString();
        // The failing hook must really have been called. Without this check a run that ended
        // earlier for some other reason could give the same code and pass.
        EXPECT_FALSE(run.callsOf(c.failingHook).isEmpty());
        // Rows that expect the run to go on leave notReached empty and have nothing to check here.
        if (!c.notReached.isEmpty()) {
            EXPECT_TRUE(run.callsOf(c.notReached).isEmpty()) << run.calls.join('\n').toStdString();
        }
    }
}

// Both levels, takes and takes/one, are missing at the start. The hook still gets the path as it
// was given, and the export after the save shows that the run did not stop there.
TEST(runScriptedSteps, ASaveIntoAMissingFolderMakesItAndTheLaterStepsGoOn) {
    QTemporaryDir folder;
    const QString path = folder.filePath("takes/one/out.groom");
    const FakeRun run = runFake({"a.groom", "--save", path, "--export-usd", "o.usda"});
    EXPECT_EQ(run.code, 0) << run.messages.toStdString();
    EXPECT_TRUE(QDir(folder.filePath("takes/one")).exists());
    EXPECT_EQ(lines(run.callsOf("saveTo")), lines({"saveTo(" + path + ")"}));
    EXPECT_EQ(run.callsOf("exportTo").size(), 1);
}

// Each hook fails in turn under the same command line. The exit code stays 0 and the window is
// shown, unlike a batch run, where these same failures give 1.
TEST(runScriptedSteps, AFailingStepLeavesAnInteractiveWindowOpen) {
    for (const QString hook : {"setParam", "showMode", "openPath", "setDisplay"}) {
        SCOPED_TRACE(hook.toStdString());
        const FakeRun run =
            runFake({"a.groom", "--set", "x.y=1", "--ui-mode", "x", "--display", "z=1"},
                    [&](FakeRunWindow& w) {
                        w.failing = {hook};
                        quitOnceRunning(w);
                    });
        EXPECT_EQ(run.code, 0);
        EXPECT_TRUE(run.shown);
        // setDisplay is the last of these steps, so one call to it shows that the earlier failure
        // skipped nothing. When setDisplay itself fails, it is still recorded once.
        EXPECT_EQ(run.callsOf("setDisplay").size(), 1);
    }
}

// A prefix counts only ahead of the points: in "ctrl: 1,2 shift:" the second one is read as a
// point and refused. A drag needs a node, a parameter and both values, so an empty name on either
// side of the dot is refused like a missing "=". The message quotes the bad point of a stroke but
// the whole entry of a drag.
TEST(runScriptedSteps, MalformedStrokesAndDragsEndEveryRunWith2) {
    const struct {
        QStringList arguments;
        QString message;
    } cases[] = {
        {{"--stroke", "1,2,3"}, "Velloran: --stroke takes \"x,y x,y ...\", got 1,2,3\n"},
        {{"--stroke", "ctrl: 1,2 shift:"},
         "Velloran: --stroke takes \"x,y x,y ...\", got shift:\n"},
        {{"--stroke-world", "1,2,3 4,5,-1"},
         "Velloran: --stroke-world: 4,5,-1 is behind the camera\n"},
        {{"--benchmark-drag", "Clump=0,1"},
         "Velloran: --benchmark-drag takes node.param=from,to[,steps], got Clump=0,1\n"},
        {{"--benchmark-drag", "Clump.amount"},
         "Velloran: --benchmark-drag takes node.param=from,to[,steps], got Clump.amount\n"},
        {{"--benchmark-drag", ".amount=0,1"},
         "Velloran: --benchmark-drag takes node.param=from,to[,steps], got .amount=0,1\n"},
        {{"--benchmark-drag", "Clump.=0,1"},
         "Velloran: --benchmark-drag takes node.param=from,to[,steps], got Clump.=0,1\n"},
        {{"--benchmark-drag", "Clump.amount=0"},
         "Velloran: --benchmark-drag takes node.param=from,to[,steps], got Clump.amount=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // Interactive where the entry allows it: the end comes before the event loop.
        const FakeRun run = runFake(c.arguments);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.messages.toStdString(), c.message.toStdString());
        // No part of a bad stroke is applied: "1,2,3 4,5,-1" has a good first point, and still
        // nothing reaches the window.
        EXPECT_TRUE(run.callsOf("applyStroke").isEmpty());
        EXPECT_TRUE(run.callsOf("benchmarkDrag").isEmpty());
    }
}

// The first two flags of applyStroke are ctrl and shift. Prefixes may repeat and come in either
// order, with spaces around them, so "shift: ctrl: shift: 1.5,2" sets both flags once and leaves
// one point. Without --size the view is 1280x720.
TEST(runScriptedSteps, StrokesBecomePixelsOfTheView) {
    const struct {
        QString stroke;
        QString call;
    } cases[] = {
        {"ctrl: 10,20 30,40", "applyStroke(10,20 30,40, 1280x720, true, false, false)"},
        // ctrl:10 is not a number, and not a prefix.
        {"ctrl:10,20", "applyStroke(0,20, 1280x720, false, false, false)"},
        {"  shift:   ctrl:  shift: 1.5,2 ", "applyStroke(1.5,2, 1280x720, true, true, false)"},
        // Without points the window refuses the stroke itself.
        {"", "applyStroke(, 1280x720, false, false, false)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stroke.toStdString());
        const FakeRun run = runFake({"--stroke", c.stroke}, quitOnceRunning);
        EXPECT_EQ(lines(run.callsOf("applyStroke")), c.call.toStdString());
    }
    // Only a point with three coordinates is projected: (1,2,3) comes back from the fake as 10,20,
    // while 4,5 passes through as pixels. The size 0x0 is raised to 16x16 before the projection,
    // and the stroke gets that same size.
    const FakeRun world =
        runFake({"--stroke-world", "1,2,3 4,5", "--size", "0x0"}, quitOnceRunning);
    EXPECT_EQ(lines(world.callsOf("projectToScreen")), "projectToScreen((1,2,3), 16x16)");
    EXPECT_EQ(lines(world.callsOf("applyStroke")),
              "applyStroke(10,20 4,5, 16x16, false, false, false)");
}

// The entry splits at its first dot, so a.b.c=1,2 is node a with parameter b.c. A missing step
// count gives 7 and a count of 0 is raised to 1. A value that is not a number reads as 0, so
// "0.5,x,20" drags from 0.5 to 0 in 20 steps.
TEST(runScriptedSteps, DragsTakeTheirSteps) {
    const struct {
        QString entry;
        QString call;
    } cases[] = {
        {"Clump.amount=0,1", "benchmarkDrag(Clump, amount, 0, 1, 7, 1280x720)"},
        {"Clump.amount=0,1,0", "benchmarkDrag(Clump, amount, 0, 1, 1, 1280x720)"},
        {"Clump.amount=0.5,x,20", "benchmarkDrag(Clump, amount, 0.5, 0, 20, 1280x720)"},
        {"a.b.c=1,2", "benchmarkDrag(a, b.c, 1, 2, 7, 1280x720)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry.toStdString());
        // A drag benchmark ends the run by itself, so no quitOnceRunning is needed.
        const FakeRun run = runFake({"--benchmark-drag", c.entry});
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(lines(run.callsOf("benchmarkDrag")), c.call.toStdString());
    }
}

// --export-frames wins over the window's frame: with the frame at 48, "1-10" still exports 1..10.
// Without a range, frame 48 becomes the single-frame range 48..48, and a window that has no frame
// leaves 1..1.
TEST(exports, WriteTheCurrentFrameUnlessGivenARange) {
    const struct {
        QStringList arguments;
        std::optional<double> frame;
        QString call;
    } cases[] = {
        {{}, 48.0, "exportTo(alembic, a.abc, 48..48:1)"},
        // No groom open: the options' own frames.
        {{}, std::nullopt, "exportTo(alembic, a.abc, 1..1:1)"},
        {{"--export-frames", "1-10"}, 48.0, "exportTo(alembic, a.abc, 1..10:1)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const FakeRun run = runFake(c.arguments + QStringList{"--export-alembic", "a.abc"},
                                    [&](FakeRunWindow& w) { w.frame = c.frame; });
        EXPECT_EQ(run.code, 0);
        EXPECT_EQ(lines(run.callsOf("exportTo")), c.call.toStdString());
    }
}

} // namespace
} // namespace velloran::app
