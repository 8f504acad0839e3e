/*
 * Declares the adapter through which the window's parts reach it, one class standing behind four
 * interfaces. A part can hold the one interface it needs, while the calls end in the same window.
 * MainWindow.h has to be included in full, as a nested class can be defined only where its
 * enclosing class is complete.
 */
#pragma once

#include "app/window/GroomShowing.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowModes.h"
#include "app/window/WindowRefreshes.h"

namespace velloran::app {

// The main window as the host of its parts: each call is the window's own command or state, so
// that a part needs nothing else of it.
class MainWindow::PartsHost final : public LongCommandHost,
                                    public WindowRefreshes,
                                    public GroomShowing,
                                    public WindowModes {
public:
    // Binds the reference and calls nothing on the window, so the host can be built while the
    // window is still being constructed.
    explicit PartsHost(MainWindow& window) : window_(window) {}

    void note(const QString& text) override;
    void report(const QString& text, bool show) override;
    void yieldStatus(const QString& text) override;

    SessionLender& lender() override;
    bool refuseIfBusy(const QString& action, const QString& whileLoading) override;
    bool beginBusy(const QString& job, QWidget* cancel) override;
    void endBusy() override;
    void landPending() override;
    void refresh(bool forced) override;
    EvaluationRequest viewRequest() const override;
    bool backgroundWork() const override;
    bool interactive() const override;
    bool windowShown() const override;
    const FileAsk& fileAsk() const override;
    QObject* owner() override;

    void graphChanged() override;
    void refreshUndoRedo() override;
    void refreshTitle() override;
    void refreshHairColor() override;
    void refreshSelection() override;
    void refreshSurfaces() override;
    void applyLook() override;
    void refreshOverlay() override;
    void refreshDisplay() override;
    void refreshCards() override;
    void applyScene() override;
    void frameAll() override;
    SceneBounds sceneBounds() const override;
    void showTime(double frame) override;
    bool graphVisible() const override;
    void setGraphVisible(bool visible) override;

    // Takes over the document: next is passed by value, so callers have to move it in.
    void setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom* evaluated) override;
    void showLandedDocument(const FirstEvaluation* evaluated) override;
    void toolWindowsFollowSave() override;

    bool showMode(const QString& name) override;
    void setRailLabels(bool pinned, bool persist) override;
    void setInteractive(bool on) override;

private:
    // Not owned: the window must outlive this host, since the calls above go through this
    // reference.
    MainWindow& window_;
};

} // namespace velloran::app
