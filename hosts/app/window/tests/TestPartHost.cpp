/*
 * Backs the window's parts with a real session lender and a widget that stays hidden, so that a
 * test can drive them without a main window. Busy calls and document changes go through to the
 * lender, and the busy counters move only when a job really began or ended. Refusals are recorded
 * as messages.
 */
#include "TestPartHost.h"

#include "app/document/GroomDocument.h"
#include "app/lending/SessionLender.h"
#include "app/overlay/OverlayHost.h"
#include "app/viewport/Viewport.h"

#include <QWidget>

namespace velloran::app::windowtest {

TestPartHost::TestPartHost()
    : ask{[](const QString&, const QString&) { return QString(); },
          [](const QString&, const QString&, const QString&) { return QString(); }},
      window_(std::make_unique<QWidget>()),
      lender_(std::make_unique<SessionLender>(window_.get())) {
    views.viewport = new Viewport(window_.get());
    views.overlay = new OverlayHost(views.viewport, window_.get());
}

TestPartHost::~TestPartHost() = default;

void TestPartHost::show(std::unique_ptr<GroomDocument> groom) {
    // Not counted in replacements, so a test can open its groom this way and still expect that
    // count to be zero.
    lender_->replaceDocument(std::move(groom));
}

bool TestPartHost::refuseIfBusy(const QString& action, const QString& whileLoading) {
    const QString refusal = lender_->refusal(action, whileLoading);
    if (refusal.isEmpty())
        return false;
    report(refusal, true);
    return true;
}

bool TestPartHost::beginBusy(const QString& job, QWidget* cancel) {
    if (!lender_->beginCommand(job, cancel)) {
        report(lender_->refusal(job), true);
        return false;
    }
    ++begun;
    return true;
}

void TestPartHost::endBusy() {
    // A call with the session already free is not counted, which keeps ended comparable with
    // begun.
    if (lender_->sessionFree())
        return;
    lender_->endCommand();
    ++ended;
}

QObject* TestPartHost::owner() { return window_.get(); }

SceneBounds TestPartHost::sceneBounds() const {
    return lender_->document() ? lender_->document()->sceneBounds() : SceneBounds();
}

void TestPartHost::setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom*) {
    ++replacements;
    lender_->replaceDocument(std::move(next));
}

} // namespace velloran::app::windowtest
