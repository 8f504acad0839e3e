#pragma once

#include "app/document/GroomDocument.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace velloran::app {
class MainWindow;
}

namespace velloran::app::windowtest {

// The fixture groom (no probe) with a Cards node in front of its output.
std::unique_ptr<GroomDocument> cardsGroom(const std::string& path = {});
// The window shows cardsGroom, saved as `name` in the test's folder, without its scalp and guides:
// only the strands and the cards draw.
void showCardsGroomAlone(MainWindow& window, const std::string& name);
// The fixture groom (no probe) with a Simulate node "simulate" between the guides and the
// Interpolate, simulating only when asked ("cached"), its change not marked.
std::unique_ptr<GroomDocument> simulationGroom(const std::string& path = {});

// A long command's steps process events: runs `action` once, in the event round `round` (1 is
// the first processing of events after the call).
QTimer* inEventRound(int round, std::function<void()> action);

// The last text the window noted or reported while `run` ran (read from its standard error
// lines), leaving out the evaluation status of the refreshes that end a command.
QString commandMessage(const std::function<void()>& run);

// The window as every long command leaves it: not busy, no cancel widget, no override cursor.
::testing::AssertionResult idleAfterLongCommand(const MainWindow& window);

// A folder removed with the test; its path with "/" separators.
struct ScratchFolder {
    QTemporaryDir dir;
    QString file(const QString& name) const { return dir.filePath(name); }
};

} // namespace velloran::app::windowtest
