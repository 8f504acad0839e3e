#pragma once

#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velloran::app {

// What one run of the program printed and returned.
struct ProgramRun {
    // -1 when the program did not end by itself within the time allowed.
    int exitCode = -1;
    QString out;
    QString err;
    // The standard error stream's lines, without their newlines.
    QStringList errLines() const;
};

// Runs the built program on a virtual display of its own (2560 x 1600), in a temporary working
// folder that also holds its settings, data and cache folders, under the C.UTF-8 locale.
class ProgramRunner {
public:
    ProgramRunner();

    // The bundled sample groom, by its absolute path.
    static QString sampleGroom();
    // A path in the working folder; relative paths of the arguments land there too.
    QString path(const QString& name) const;
    // The data folder the program writes its log below.
    QString dataHome() const;

    // `environment` holds "NAME=value" entries set over the usual ones.
    ProgramRun run(const QStringList& arguments, const QStringList& environment = {}) const;
    // The same run straight on the program, with no display to reach: DISPLAY,
    // WAYLAND_DISPLAY and QT_QPA_PLATFORM unset.
    ProgramRun runWithoutDisplay(const QStringList& arguments) const;

    // The picture the run wrote under the name, read with QImageReader (null when unreadable),
    // and copied to the folder of end-to-end pictures as <shotName>.png for a person to look at.
    QImage picture(const QString& name, const QString& shotName) const;

private:
    // The run's variables: the usual ones with `entries` ("NAME=value") set over them.
    QProcessEnvironment environment(const QStringList& entries) const;

    QTemporaryDir folder;
};

} // namespace velloran::app
