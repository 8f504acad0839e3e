/*
 * Forwards each host interface call to the main window that PartsHost was built with, so the parts
 * of the window can work through narrow interfaces. As a nested class it can reach the window's
 * private members, such as lender_ and interactive_. It keeps no state of its own beyond the
 * window reference, so each answer is the window's at the moment of the call.
 */
#include "app/window/MainWindowPartsHost.h"

#include "app/lending/GroomLoad.h"

namespace velloran::app {

void MainWindow::PartsHost::note(const QString& text) { window_.note(text); }

void MainWindow::PartsHost::report(const QString& text, bool show) { window_.report(text, show); }

void MainWindow::PartsHost::yieldStatus(const QString& text) { window_.yieldStatus(text); }

// Hands out the window's own lender, not a copy, so a job lent by a part and one lent by exportTo
// go through the same lender.
SessionLender& MainWindow::PartsHost::lender() { return window_.lender_; }

bool MainWindow::PartsHost::refuseIfBusy(const QString& action, const QString& whileLoading) {
    return window_.refuseIfBusy(action, whileLoading);
}

bool MainWindow::PartsHost::beginBusy(const QString& job, QWidget* cancel) {
    return window_.beginBusy(job, cancel);
}

void MainWindow::PartsHost::endBusy() { window_.endBusy(); }

void MainWindow::PartsHost::landPending() { window_.landPending(); }

void MainWindow::PartsHost::refresh(bool forced) { window_.refresh(forced); }

EvaluationRequest MainWindow::PartsHost::viewRequest() const { return window_.viewRequest(); }

bool MainWindow::PartsHost::backgroundWork() const { return window_.backgroundWork_; }

bool MainWindow::PartsHost::interactive() const { return window_.interactive_; }

bool MainWindow::PartsHost::windowShown() const { return window_.isVisible(); }

// The reference points into the window and must not be kept longer than the window lives.
const FileAsk& MainWindow::PartsHost::fileAsk() const { return window_.fileAsk_; }

// The window as a plain QObject, usable as a parent or as the context of a connection.
QObject* MainWindow::PartsHost::owner() { return &window_; }

void MainWindow::PartsHost::graphChanged() { window_.graphChanged(); }

void MainWindow::PartsHost::refreshUndoRedo() { window_.refreshUndoRedo(); }

void MainWindow::PartsHost::refreshTitle() { window_.refreshTitle(); }

void MainWindow::PartsHost::refreshHairColor() { window_.refreshHairColor(); }

void MainWindow::PartsHost::refreshSelection() { window_.refreshSelection(); }

void MainWindow::PartsHost::refreshSurfaces() { window_.refreshSurfaces(); }

void MainWindow::PartsHost::applyLook() { window_.applyLook(); }

void MainWindow::PartsHost::refreshOverlay() { window_.refreshOverlay(); }

void MainWindow::PartsHost::refreshDisplay() { window_.refreshDisplay(); }

void MainWindow::PartsHost::refreshCards() { window_.refreshCards(); }

void MainWindow::PartsHost::applyScene() { window_.applyScene(); }

void MainWindow::PartsHost::frameAll() { window_.frameAll(); }

SceneBounds MainWindow::PartsHost::sceneBounds() const { return window_.sceneBounds(); }

void MainWindow::PartsHost::showTime(double frame) { window_.showTime(frame); }

bool MainWindow::PartsHost::graphVisible() const { return window_.graphVisible(); }

void MainWindow::PartsHost::setGraphVisible(bool visible) { window_.setGraphVisible(visible); }

// Ownership of next moves through to the window, leaving the caller's pointer empty after the
// call. evaluated is passed on as a raw pointer and is not owned here.
void MainWindow::PartsHost::setDocument(std::unique_ptr<GroomDocument> next,
                                        const LoadedGroom* evaluated) {
    window_.setDocument(std::move(next), evaluated);
}

void MainWindow::PartsHost::showLandedDocument(const FirstEvaluation* evaluated) {
    window_.showLandedDocument(evaluated);
}

void MainWindow::PartsHost::toolWindowsFollowSave() { window_.toolWindowsFollowSave(); }

bool MainWindow::PartsHost::showMode(const QString& name) { return window_.showMode(name); }

void MainWindow::PartsHost::setRailLabels(bool pinned, bool persist) {
    window_.setRailLabels(pinned, persist);
}

// Writes the flag directly. It governs whether confirmDiscard and askReload ask, and whether
// showOpened records recent files.
void MainWindow::PartsHost::setInteractive(bool on) { window_.interactive_ = on; }

} // namespace velloran::app
