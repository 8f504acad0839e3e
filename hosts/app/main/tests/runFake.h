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

// What an earlier picture left at a path, which a failed write must keep.
inline const QByteArray previousPicture = "the previous picture";
// runFake with `path` holding previousPicture and every write to a file failing, as on a full
// disk.
FakeRun runOverAnOldFileOnAFullDisk(const QString& path, const QStringList& arguments,
                                    const std::function<void(FakeRunWindow&)>& script = {});
// Expects the path to hold previousPicture still, and no other file (a temporary) beside it.
void expectTheOldFileAloneKept(const QString& path);

// The texts one a line, for comparisons that print what differs.
inline std::string lines(const QStringList& texts) {
    return texts.join(QLatin1Char('\n')).toStdString();
}

// Makes the event loop of an interactive run end as soon as it runs.
void quitOnceRunning(FakeRunWindow& window);

} // namespace velloran::app
