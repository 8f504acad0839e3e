#pragma once

#include "app/tools/FileAsk.h"
#include "app/window/GroomShowing.h"
#include "app/window/LongCommandHost.h"
#include "app/window/RefreshReadings.h"
#include "app/window/ShownState.h"
#include "app/window/WindowRefreshes.h"
#include "app/window/WindowViews.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QWidget;

namespace velloran::app::windowtest {

// A host of a test's own for the window's parts: a lender of its own with the groom the test
// shows, every note and report recorded in order, and the busy guard, the refreshes and the
// groom replacements counted. Its views are a viewport with the overlay over it, which are not
// shown. Unset, every file ask is cancelled (an empty path), the run is neither interactive nor
// in the background.
class TestPartHost final : public LongCommandHost, public WindowRefreshes, public GroomShowing {
public:
    TestPartHost();
    ~TestPartHost() override;

    // Shows the groom (null: none) as the window's open does, telling the lender's views.
    void show(std::unique_ptr<GroomDocument> groom);
    // The messages in order, a report to be shown prefixed "! ".
    QStringList messages;
    QString lastMessage() const { return messages.isEmpty() ? QString() : messages.back(); }
    bool background = false;
    bool interactiveRun = false;
    FileAsk ask;
    // What the part drove: begun and ended long commands, landings before them, refreshes
    // (forced or not), graph edits, replaced and landed grooms, frames shown as the timeline's.
    int begun = 0;
    int ended = 0;
    int landings = 0;
    int refreshes = 0;
    int graphEdits = 0;
    int replacements = 0;
    int landedInPlace = 0;
    std::vector<double> framesShown;
    WindowViews views;
    ShownState shown;
    RefreshReadings readings;

    void note(const QString& text) override { messages.push_back(text); }
    void report(const QString& text, bool show) override {
        messages.push_back(show ? "! " + text : text);
    }
    void yieldStatus(const QString& text) override { note(text); }

    SessionLender& lender() override { return *lender_; }
    bool refuseIfBusy(const QString& action, const QString& whileLoading) override;
    bool beginBusy(const QString& job, QWidget* cancel) override;
    void endBusy() override;
    void landPending() override { ++landings; }
    void refresh(bool) override { ++refreshes; }
    EvaluationRequest viewRequest() const override { return {}; }
    bool backgroundWork() const override { return background; }
    bool interactive() const override { return interactiveRun; }
    bool windowShown() const override { return false; }
    const FileAsk& fileAsk() const override { return ask; }
    QObject* owner() override;

    void graphChanged() override { ++graphEdits; }
    void refreshUndoRedo() override {}
    void refreshTitle() override {}
    void refreshHairColor() override {}
    void refreshSelection() override {}
    void refreshSurfaces() override {}
    void applyLook() override {}
    void refreshOverlay() override {}
    void refreshDisplay() override {}
    void refreshCards() override {}
    void applyScene() override {}
    void frameAll() override {}
    SceneBounds sceneBounds() const override;
    void showTime(double frame) override { framesShown.push_back(frame); }
    bool graphVisible() const override { return false; }
    void setGraphVisible(bool) override {}

    void setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom*) override;
    void showLandedDocument(const FirstEvaluation*) override { ++landedInPlace; }
    void toolWindowsFollowSave() override {}

private:
    // Landings and the views' parent; declared first, so that it outlives the lender.
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<SessionLender> lender_;
};

} // namespace velloran::app::windowtest
