/*
 * Shows and takes away the signs of a load as one set: the card, the ticking status line and the
 * busy cursor. The running ticker is what marks them as shown, so each start needs its end before
 * the next one.
 */
#include "app/window/LoadFeedback.h"

#include "app/overlay/OverlayHost.h"
#include "app/window/LongCommandHost.h"
#include "app/window/MainWindow.h"
#include "app/window/WindowViews.h"

#include <QGuiApplication>
#include <QTimer>

#include <utility>

namespace velloran::app {

void LoadFeedback::start(const QString& action, std::function<void()> cancel) {
    if (!ticker_) {
        ticker_ = new QTimer(host_.owner());
        ticker_->setInterval(1000);
        QObject::connect(ticker_, &QTimer::timeout, host_.owner(), [this] {
            // Rounded to the nearest second: 1499 ms reads 1 s, 1500 ms reads 2 s.
            host_.note(MainWindow::tr("%1... %2 s")
                           .arg(action_, QString::number((clock_.elapsed() + 500) / 1000)));
        });
    }
    action_ = action;
    clock_.start();
    host_.note(action + QStringLiteral("..."));
    card_ = views_.overlay->showPrompt(
        action,
        MainWindow::tr("Reading the file and evaluating the groom. The groom shown stays "
                       "until the new one is ready; it cannot be edited meanwhile."),
        {{MainWindow::tr("Cancel"), false, std::move(cancel)}});
    ticker_->start();
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
}

void LoadFeedback::end() {
    // Override cursors stack, so a second end without this test would take off one that something
    // else had set.
    if (!ticker_ || !ticker_->isActive())
        return;
    ticker_->stop();
    QGuiApplication::restoreOverrideCursor();
    // A question asked over the card since stays for its answer.
    views_.overlay->hidePrompt(card_);
}

} // namespace velloran::app
