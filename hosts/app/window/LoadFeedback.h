#pragma once

#include <QElapsedTimer>
#include <QString>

#include <functional>

class QTimer;

namespace velloran::app {

class LongCommandHost;
struct WindowViews;

// What a user sees while another groom is made: the card saying that the groom shown stays,
// with its Cancel, a status line counting the seconds and the busy cursor. User-interface
// thread only.
class LoadFeedback {
public:
    LoadFeedback(LongCommandHost& host, WindowViews& views) : host_(host), views_(views) {}

    // `action` heads the card and the status line; `cancel` is the card's Cancel.
    void start(const QString& action, std::function<void()> cancel);
    // Card, ticking and cursor go (the card only while it is still on show); nothing when none
    // is shown.
    void end();

private:
    LongCommandHost& host_;
    WindowViews& views_;
    QTimer* ticker_ = nullptr;
    QElapsedTimer clock_;
    QString action_;
    // The card's prompt number.
    int card_ = 0;
};

} // namespace velloran::app
