#include "app/main/runVelloran.h"

#include "app/main/RunOutput.h"
#include "app/main/RunWindow.h"
#include "app/main/classifyRun.h"
#include "app/main/configureWindow.h"
#include "app/main/endBatchRun.h"
#include "app/main/endLiveBenchmark.h"
#include "app/main/endUiScreenshot.h"
#include "app/main/exitCodes.h"
#include "app/main/readCommandLine.h"
#include "app/main/runScriptedSteps.h"
#include "app/ui/logFile.h"
#include "app/ui/themeChoice.h"
#include "exchange/operators/ImportCurvesOp.h"
#include "graph/OperatorRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <clocale>

namespace velloran::app {

int runVelloran(const QStringList& arguments, const MakeRunWindow& makeWindow,
                const RunOutput& output) {
    // QApplication took the user's locale, under which atof stops at a "." and printf writes
    // ","; the command line's numbers and the result lines are C's.
    std::setlocale(LC_NUMERIC, "C");
    registerAlembicOperators(OperatorRegistry::instance());

    std::variant<RunOptions, CommandLineExit> reading = readCommandLine(arguments);
    if (const CommandLineExit* exit = std::get_if<CommandLineExit>(&reading)) {
        if (exit->code == exitDone)
            output.plain(exit->text);
        else
            output.message(exit->text);
        return exit->code;
    }
    const RunOptions& options = std::get<RunOptions>(reading);
    const RunClass run = classifyRun(options);

    if (run.interactive())
        startLogging();
    if (!options.theme.isEmpty()) {
        if (!theme::setTheme(options.theme)) {
            output.message(QStringLiteral("no theme named %1 (themes: %2)")
                               .arg(options.theme, theme::themeNames().join(QStringLiteral(", "))));
            return exitBadCommandLine;
        }
    } else if (run.interactive()) {
        theme::setTheme(theme::savedTheme());
    }

    QElapsedTimer creation;
    creation.start();
    std::unique_ptr<RunWindow> window = makeWindow();
    configureWindow(*window, options, run);
    const ScriptedStepsResult steps = runScriptedSteps(*window, options, run, creation, output);
    if (steps.exitCode)
        return *steps.exitCode;
    if (run.liveBenchmark) {
        // Measured as the user meets the window: long work from here on goes to the worker.
        window->setBackgroundWork(true);
        return endLiveBenchmark(*window, options, output);
    }
    if (!options.uiScreenshot.isEmpty())
        return endUiScreenshot(*window, options, output);
    if (!run.batch) {
        // The command line's own file has opened: what the user opens from here on opens in
        // the background.
        window->setBackgroundWork(true);
        return QCoreApplication::exec();
    }
    return endBatchRun(*window, options, steps.creationMs, output);
}

} // namespace velloran::app
