#include "ProgramRunner.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QProcessEnvironment>

#include <csignal>
#include <unistd.h>

namespace velloran::app {
namespace {

// The sample groom evaluates and the shown window draws on a software GL: generous, as the
// slowest run still ends well inside it.
constexpr int programTimeoutMs = 240000;
// xvfb-run -a picks the first display number without a lock file; two runs starting at the
// same moment can pick the same one, and the second Xvfb then fails to start.
constexpr int displayAttempts = 3;

const QString displayFailure = QStringLiteral("xvfb-run: error: Xvfb failed to start");

ProgramRun runOnce(const QString& program, const QStringList& arguments,
                   const QProcessEnvironment& environment, const QString& workFolder) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workFolder);
    // A group of its own, so that a run that hangs goes with its display server.
    process.setChildProcessModifier([] { ::setsid(); });
    process.start(program, arguments);
    ProgramRun run;
    if (!process.waitForStarted()) {
        run.err = program + QStringLiteral(" did not start: ") + process.errorString();
        return run;
    }
    const bool finished = process.waitForFinished(programTimeoutMs);
    if (!finished) {
        ::kill(-static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished();
    }
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    if (finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    else if (!finished)
        run.err += QStringLiteral("(no end within %1 s)\n").arg(programTimeoutMs / 1000);
    return run;
}

} // namespace

QStringList ProgramRun::errLines() const {
    return err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

ProgramRunner::ProgramRunner() {
    for (const char* sub : {"config", "data", "cache", "runtime"})
        QDir(folder.path()).mkpath(QStringLiteral("home/") + QLatin1String(sub));
    QFile::setPermissions(path(QStringLiteral("home/runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString ProgramRunner::sampleGroom() { return QStringLiteral(VELLORAN_SAMPLE_GROOM); }

QString ProgramRunner::path(const QString& name) const { return folder.filePath(name); }

QString ProgramRunner::dataHome() const { return path(QStringLiteral("home/data")); }

QProcessEnvironment ProgramRunner::environment(const QStringList& entries) const {
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    // What the tests' own process set for itself, or a caller's shell, must not reach the run.
    for (const char* name :
         {"QT_QPA_PLATFORM", "QT_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
          "QT_QPA_OFFSCREEN_NO_GLX", "DISPLAY", "WAYLAND_DISPLAY", "LANG", "LANGUAGE"})
        variables.remove(QLatin1String(name));
    variables.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), path(QStringLiteral("home/config")));
    variables.insert(QStringLiteral("XDG_DATA_HOME"), dataHome());
    variables.insert(QStringLiteral("XDG_CACHE_HOME"), path(QStringLiteral("home/cache")));
    variables.insert(QStringLiteral("XDG_RUNTIME_DIR"), path(QStringLiteral("home/runtime")));
    variables.insert(QStringLiteral("VELLORAN_NO_UPDATES"), QStringLiteral("1"));
    for (const QString& entry : entries) {
        const qsizetype equals = entry.indexOf(QLatin1Char('='));
        variables.insert(entry.left(equals), entry.mid(equals + 1));
    }
    return variables;
}

ProgramRun ProgramRunner::run(const QStringList& arguments, const QStringList& environment) const {
    // The display's key in the run's own folder: xvfb-run's temporary folder for it sometimes
    // fails to go away when many runs end at once, and the run then returns xvfb-run's code.
    QStringList command = {QStringLiteral("-a"),
                           QStringLiteral("-f"),
                           path(QStringLiteral("home/Xauthority")),
                           QStringLiteral("-s"),
                           QStringLiteral("-screen 0 2560x1600x24"),
                           QStringLiteral(VELLORAN_PROGRAM)};
    command += arguments;
    ProgramRun run;
    for (int attempt = 0; attempt < displayAttempts; ++attempt) {
        run = runOnce(QStringLiteral("xvfb-run"), command, this->environment(environment),
                      folder.path());
        if (!run.err.contains(displayFailure))
            break;
    }
    return run;
}

ProgramRun ProgramRunner::runWithoutDisplay(const QStringList& arguments) const {
    return runOnce(QStringLiteral(VELLORAN_PROGRAM), arguments, environment({}), folder.path());
}

QImage ProgramRunner::picture(const QString& name, const QString& shotName) const {
    const QString file = path(name);
    QDir().mkpath(QStringLiteral(VELLORAN_E2E_SCREENSHOTS));
    const QString copy =
        QStringLiteral(VELLORAN_E2E_SCREENSHOTS "/") + shotName + QStringLiteral(".png");
    QFile::remove(copy);
    QFile::copy(file, copy);
    QImageReader reader(file);
    return reader.read();
}

} // namespace velloran::app
