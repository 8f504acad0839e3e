/*
 * Runs the real runVelloran with a fake window and collects what the run printed, called and
 * returned. The window belongs to the run and is gone when runVelloran returns, so its record is
 * copied out by a callback as it is destroyed. Further helpers end interactive runs and stage a
 * full disk over an old file.
 */
#include "runFake.h"

#include "../../../../core/strands/tests/fullDisk.h"
#include "app/main/runVelloran.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>

namespace velloran::app {

// The returned output writes into this object, so the object must outlive it and stay where it is.
RunOutput Printed::output() {
    return RunOutput([this](const QByteArray& bytes) { results += bytes; },
                     [this](const QByteArray& bytes) { messages += bytes; });
}

FakeRun runFake(const QStringList& arguments, const std::function<void(FakeRunWindow&)>& script) {
    FakeRun run;
    const RunOutput output([&run](const QByteArray& bytes) { run.results += bytes; },
                           [&run](const QByteArray& bytes) { run.messages += bytes; });
    const MakeRunWindow makeWindow = [&]() -> std::unique_ptr<RunWindow> {
        auto window = std::make_unique<FakeRunWindow>();
        // An empty function may be passed; calling it would throw.
        if (script)
            script(*window);
        // Set after the script, so a script cannot replace it. Without it the calls, the size and
        // the shown state would be lost with the window.
        window->destroyed = [&run](const FakeRunWindow& done) {
            run.calls = done.calls;
            run.windowSize = done.window.size();
            run.shown = done.window.everShown;
        };
        // Tells a run that asked for a window from one that ended before.
        run.windowMade = true;
        return window;
    };
    run.code = runVelloran(QStringList{QStringLiteral("Velloran")} + arguments, makeWindow, output);
    return run;
}

// The zero timer fires once the event loop runs, so the quit comes after the steps that precede
// the loop.
void quitOnceRunning(FakeRunWindow& window) {
    // Tied to the window, so that a run that never enters the loop leaves no quit behind.
    QTimer::singleShot(0, &window.window, &QCoreApplication::quit);
}

FakeRun runOverAnOldFileOnAFullDisk(const QString& path, const QStringList& arguments,
                                    const std::function<void(FakeRunWindow&)>& script) {
    {
        // The inner block closes the file, which flushes the old bytes before the disk becomes
        // full.
        QFile old(path);
        EXPECT_TRUE(old.open(QIODevice::WriteOnly));
        EXPECT_EQ(old.write(previousPicture), previousPicture.size());
    }
    // Must live until runFake has returned, since the disk is full only for as long as this object
    // exists.
    const testkit::FullDisk full;
    return runFake(arguments, script);
}

void expectTheOldFileAloneKept(const QString& path) {
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), previousPicture);
    const QFileInfo info(path);
    // The folder must have held nothing but this file before the run, as a fresh temporary folder
    // does.
    EXPECT_EQ(info.dir().entryList(QDir::Files), QStringList{info.fileName()})
        << "no temporary is left";
}

} // namespace velloran::app
