// No background evaluation outlives the document it was made from.
#include "app/document/GroomDocument.h"
#include "app/window/MainWindow.h"
#include "windowFixtures.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace velloran::app {
namespace {

// A window whose background re-evaluation runs the probe for 200 ms, caught while it runs.
std::unique_ptr<MainWindow> windowEvaluatingInTheBackground() {
    windowtest::probeDestroyedWhileRunning = false;
    auto window = std::make_unique<MainWindow>();
    window->setAsyncCommits(true);
    window->setDocument(windowtest::fixtureGroom());
    EXPECT_EQ(window->document()->setParam("probe", "waitMs", 200, true), "");
    window->graphChanged();
    EXPECT_NE(window->lender().commitRunner().currentJob(), nullptr);
    while (windowtest::probesRunning.load() == 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return window;
}

TEST(MainWindowShutdown, TheRunnersAreJoinedBeforeTheDocumentGoes) {
    const struct {
        const char* what;
        std::function<void(std::unique_ptr<MainWindow>&, std::unique_ptr<GroomDocument>)> end;
    } cases[] = {
        {"destroying the window", [](std::unique_ptr<MainWindow>& window,
                                     std::unique_ptr<GroomDocument>) { window.reset(); }},
        {"another groom",
         [](std::unique_ptr<MainWindow>& window, std::unique_ptr<GroomDocument> next) {
             window->setDocument(std::move(next));
             EXPECT_EQ(window->lender().commitRunner().currentJob(), nullptr);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made first: making a document makes and drops a probe of each node type.
        std::unique_ptr<GroomDocument> next = windowtest::fixtureGroom();
        std::unique_ptr<MainWindow> window = windowEvaluatingInTheBackground();
        ASSERT_EQ(windowtest::probesRunning.load(), 1);
        c.end(window, std::move(next));
        EXPECT_EQ(windowtest::probesRunning.load(), 0);
        EXPECT_FALSE(windowtest::probeDestroyedWhileRunning.load());
    }
}

} // namespace
} // namespace velloran::app
