#pragma once

#include <QString>

#include <atomic>

class QWidget;

namespace velloran::app {

// The long command under way, if any: its job's words, the widget left live to cancel it, and
// whether a Cancel or a close came while it ran. The window's busy commands drive it; the
// window refuses other commands and input while it is busy. User-interface thread, except
// that a worker's progress reads the cancel flag.
class LongCommandGuard {
public:
    // Starts the job (its words end the refusal message) with the widget that stays live; an
    // earlier cancel or close is forgotten.
    void begin(const QString& job, QWidget* cancel);
    // Ends the job; true when a close came while it ran, for the caller to close now.
    bool end();
    // Asks the job to stop; false when none runs.
    bool requestCancel();
    // A close that waits for the job's end.
    void requestClose() { closeRequested_ = true; }

    bool busy() const { return !job_.isEmpty(); }
    // Empty while idle.
    const QString& job() const { return job_; }
    QWidget* cancelWidget() const { return cancelWidget_; }
    const std::atomic<bool>& cancelRequested() const { return cancelRequested_; }
    bool closeRequested() const { return closeRequested_; }

private:
    QString job_;
    QWidget* cancelWidget_ = nullptr;
    std::atomic<bool> cancelRequested_{false};
    bool closeRequested_ = false;
};

} // namespace velloran::app
