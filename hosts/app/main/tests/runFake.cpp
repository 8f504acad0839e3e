#include "runFake.h"

#include "app/main/runVelloran.h"

#include <QCoreApplication>
#include <QTimer>

namespace velloran::app {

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
        if (script)
            script(*window);
        window->destroyed = [&run](const FakeRunWindow& done) {
            run.calls = done.calls;
            run.windowSize = done.window.size();
            run.shown = done.window.everShown;
        };
        run.windowMade = true;
        return window;
    };
    run.code = runVelloran(QStringList{QStringLiteral("Velloran")} + arguments, makeWindow, output);
    return run;
}

void quitOnceRunning(FakeRunWindow& window) {
    // Tied to the window, so that a run that never enters the loop leaves no quit behind.
    QTimer::singleShot(0, &window.window, &QCoreApplication::quit);
}

} // namespace velloran::app
