#pragma once

#include "FakeRunWindow.h"

#include "app/main/RunOutput.h"

#include <QSize>
#include <QStringList>

#include <functional>
#include <string>

namespace velloran::app {

// What a run printed.
struct Printed {
    QString results;
    QString messages;

    // An output printing into this record, which must outlive it.
    RunOutput output();
};

// One run of runVelloran against a FakeRunWindow, as the run left it.
struct FakeRun {
    int code = -1;
    QString results;
    QString messages;
    bool windowMade = false;
    QStringList calls;
    QSize windowSize;
    bool shown = false;

    QStringList callsOf(const QString& hook) const { return hookCalls(calls, hook); }
};

// Runs `arguments` (without the program) with a fake window that `script` sets up first and
// endings whose watchdogs are those of the run.
FakeRun runFake(const QStringList& arguments,
                const std::function<void(FakeRunWindow&)>& script = {});

// The texts one a line, for comparisons that print what differs.
inline std::string lines(const QStringList& texts) {
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Makes the event loop of an interactive run end as soon as it runs.
void quitOnceRunning(FakeRunWindow& window);

} // namespace velloran::app
