#include "app/lending/SessionLender.h"

#include "app/document/GroomDocument.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <cassert>
#include <utility>

namespace velloran::app {

SessionLender::SessionLender(QObject* context)
    : worker_(context), load_(context), occlusion_(context, [this] { emit occlusionLanded(); }) {}

SessionLender::~SessionLender() {
    // The workers read the document: each stops and is joined by its member's end, before the
    // document's.
    worker_.stop();
    load_.cancel();
}

GroomSession& SessionLender::session() const {
    assert(sessionFree() && "the window read the session while a command holds it");
    assert(document_);
    return document_->session();
}

void SessionLender::replaceDocument(std::unique_ptr<GroomDocument> next) {
    assert(sessionFree() && "the groom was replaced under a command holding its session");
    std::unique_ptr<GroomDocument> previous = std::exchange(document_, std::move(next));
    installEditGate();
    emit documentReplaced(previous.get(), document_.get());
}

void SessionLender::sessionReplaced() { emit documentReplaced(document_.get(), document_.get()); }

QString SessionLender::refusal(const QString& action, const QString& whileLoading) const {
    if (command_.busy())
        return tr("Wait for the %1 to finish (or Cancel it) before %2").arg(command_.job(), action);
    if (load_.running())
        return tr("Wait for the groom to be ready (or Cancel it) before %1")
            .arg(whileLoading.isEmpty() ? action : whileLoading);
    return {};
}

void SessionLender::installEditGate() {
    if (!document_)
        return;
    // A command holding the session keeps the window's input away by itself, and its own work
    // edits the document; a groom being made would throw the edit away when it lands.
    document_->editRefusal = [this] {
        return load_.running() ? refusal(tr("editing the groom")).toStdString() : std::string();
    };
}

void SessionLender::beginCommand(const QString& job, QWidget* cancel) {
    command_.begin(job, cancel);
}

bool SessionLender::endCommand() { return command_.end(); }

bool SessionLender::cancelCommand() {
    if (!command_.requestCancel())
        return false;
    worker_.stop();
    return true;
}

bool SessionLender::lend(BackgroundCommand::Work work, BackgroundCommand::Shown shown,
                         std::function<void()> landed) {
    assert(command_.busy() && "work lent the session without a command holding it");
    return worker_.start(std::move(work), std::move(shown), std::move(landed));
}

bool SessionLender::startLoad(GroomLoad::Make make, const EvaluationRequest& request,
                              const QString& action, GroomLoad::Landed landed) {
    if (!load_.start(std::move(make), request, std::move(landed)))
        return false;
    loadAction_ = action;
    return true;
}

void SessionLender::cancelLoad() { load_.cancel(); }

} // namespace velloran::app
