/*
 * Polls from a timer, because a modal dialog's exec() blocks its caller: call this first, then
 * open the dialog, whose event loop fires the timer.
 */
#include "whileTheDialogIsOpen.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QTimer>

namespace velloran::app::uitest {

void whileTheDialogIsOpen(const std::function<void(QDialog&)>& inside) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, inside] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !QTest::qWaitForWindowExposed(dialog))
            return;
        // Stopped before `inside` runs, so that an event loop in there cannot fire it again.
        poll->stop();
        poll->deleteLater();
        inside(*dialog);
        dialog->reject();
    });
    poll->start(20);
}

} // namespace velloran::app::uitest
