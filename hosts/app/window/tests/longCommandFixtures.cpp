/*
 * Builds grooms with one extra node for window tests and gives those tests ways to act during a
 * long command and judge it afterwards. Both builders start from the fixture groom, change its
 * graph through the document and clear the modified flag, so the window sees an untouched groom. A
 * typical test arms inEventRound, starts the command inside commandMessage, then asks
 * idleAfterLongCommand whether the window came back to rest. The timer fires only if the command
 * processes events.
 */
#include "longCommandFixtures.h"

#include "windowFixtures.h"

#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "testing/TestFolder.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace velloran::app::windowtest {

std::unique_ptr<GroomDocument> cardsGroom(const std::string& path) {
    std::unique_ptr<GroomDocument> document = fixtureGroom(path, false);
    const std::string refusal = document->addCardsNode();
    EXPECT_EQ(refusal, "");
    document->modified = false;
    return document;
}

void showCardsGroomAlone(MainWindow& window, const std::string& name) {
    window.setDocument(cardsGroom((test::testFolder() / name).string()));
    window.views().displayPage->scalpCheck()->setChecked(false);
    window.views().displayPage->guidesCheck()->setChecked(false);
}

std::unique_ptr<GroomDocument> simulationGroom(const std::string& path) {
    std::unique_ptr<GroomDocument> document = fixtureGroom(path, false);
    nlohmann::json graph = document->graphJson;
    graph["nodes"].push_back(
        {{"name", "simulate"}, {"type", "Simulate"}, {"params", {{"cacheMode", "cached"}}}});
    // Guides that went straight into "interpolate" now come from "simulate"; the connection added
    // below feeds "simulate" in turn. Without this rerouting the new node would hang beside the
    // chain and its result would not reach the strands.
    for (nlohmann::json& connection : graph["connections"])
        if (connection["to"] == "interpolate" && connection["input"] == "guides")
            connection["from"] = "simulate";
    graph["connections"].push_back({{"from", "guides"}, {"to", "simulate"}, {"input", "guides"}});
    const std::string refusal = document->replaceGraph(graph.dump());
    EXPECT_EQ(refusal, "");
    document->modified = false;
    return document;
}

QTimer* inEventRound(int round, std::function<void()> action) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    auto rounds = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, rounds, round, action] {
        if (++*rounds < round)
            return;
        // Stopped before the action runs, because an action that processes events itself could
        // otherwise be entered again by the next timeout. With round 3, timeouts 1 and 2 return
        // early and the third gets here. The timer then deletes itself, so the returned pointer
        // must not be used after that.
        timer->stop();
        timer->deleteLater();
        action();
    });
    timer->start();
    return timer;
}

QString commandMessage(const std::function<void()>& run) {
    ::testing::internal::CaptureStderr();
    run();
    const QStringList lines =
        QString::fromLocal8Bit(::testing::internal::GetCapturedStderr()).split('\n');
    const QRegularExpression status("^\\d+ strands, \\d+ points, \\d+ guides, evaluated in ");
    // Walks from the last line back, so the newest message wins. "Velloran: " is 10 characters,
    // which mid(10) drops before the status pattern is tried; with no match the result is a null
    // string.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line)
        if (line->startsWith("Velloran: ") && !status.match(line->mid(10)).hasMatch())
            return line->mid(10);
    return {};
}

::testing::AssertionResult idleAfterLongCommand(const MainWindow& window) {
    if (!window.lender().command().job().isEmpty())
        return ::testing::AssertionFailure()
               << "still busy with " << window.lender().command().job().toStdString();
    if (window.lender().command().cancelWidget())
        return ::testing::AssertionFailure() << "a cancel widget is left";
    if (QGuiApplication::overrideCursor())
        return ::testing::AssertionFailure() << "an override cursor is left";
    return ::testing::AssertionSuccess();
}

} // namespace velloran::app::windowtest
