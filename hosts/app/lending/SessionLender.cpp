/*
 * Owns the window's document and decides who may touch its session while long work runs. A command
 * goes through beginCommand, lend and endCommand, and its work carries a per-thread mark that lets
 * it past the gate installed on the document. Loads, occlusion casts and commit and dab
 * evaluations go to helpers of their own. Grooms no longer needed are passed to the background
 * release, and an access refused because the session is lent is reported as a slip.
 */
#include "app/lending/SessionLender.h"

#include "app/document/GroomDocument.h"
#include "app/lending/LentWork.h"
#include "session/GroomScene.h"
#include "session/GroomSession.h"

#include <QtGlobal>

#include <cstdlib>
#include <mutex>
#include <utility>

namespace velloran::app {
namespace {

// Guards the handler below, which all lenders share.
std::mutex slipMutex;
SessionLender::SlipHandler slipHandler;

void reportSlip(const QString& what) {
    SessionLender::SlipHandler handler;
    {
        std::lock_guard lock(slipMutex);
        // Copied under the lock and called outside it, so that a handler may itself call
        // setSlipHandler without deadlock.
        handler = slipHandler;
    }
    if (handler) {
        handler(what);
        return;
    }
    qCritical("%s", qUtf8Printable(what));
    // A user's run goes on without the read; a test run stops where the slip is.
    if (qEnvironmentVariableIsSet("VELLORAN_SLIPS_ABORT"))
        std::abort();
}

} // namespace

SessionLender::SessionLender(QObject* context)
    : worker_(context), load_(context,
                              [this](std::unique_ptr<GroomDocument> dropped) {
                                  released_.release(std::move(dropped));
                              }),
      occlusion_(context, [this] { emit occlusionLanded(); }) {}

SessionLender::~SessionLender() {
    // The workers read the document: each stops and is joined by its member's end, before the
    // document's.
    worker_.stop();
    load_.cancel();
}

void SessionLender::setSlipHandler(SlipHandler handler) {
    std::lock_guard lock(slipMutex);
    slipHandler = std::move(handler);
}

GroomSession* SessionLender::session() const {
    return document_ ? document_->readableSession("the window") : nullptr;
}

// The thread doing the lent work sees the session as present; for other threads it is away until
// it is free again.
bool SessionLender::lentAway() const { return !LentWork::active() && !sessionFree(); }

void SessionLender::replaceDocument(std::unique_ptr<GroomDocument> next) {
    if (!sessionFree()) {
        reportSlip(QStringLiteral("the groom was replaced under the %1: the replacement was "
                                  "refused")
                       .arg(command_.job()));
        released_.release(std::move(next));
        return;
    }
    // The old document stays alive through the signal, so that directly connected listeners can
    // still use the pointer they are given; it is released only after that.
    std::unique_ptr<GroomDocument> previous = std::exchange(document_, std::move(next));
    // Comes before the signal, so that listeners meet a document that already has its gate.
    installGate();
    emit documentReplaced(previous.get(), document_.get());
    // A large groom takes long to free: not on the window's thread.
    released_.release(std::move(previous));
}

// Passes the same document twice, which lets a listener tell this from a swap by comparing the
// two.
void SessionLender::sessionReplaced() { emit documentReplaced(document_.get(), document_.get()); }

void SessionLender::startCommitEvaluation(std::shared_ptr<DetachedEvaluation> job) {
    commitRunner_.start(std::move(job));
}

std::shared_ptr<DetachedEvaluation> SessionLender::takeCommitEvaluation() {
    return commitRunner_.takeResult();
}

void SessionLender::startDabEvaluation(std::shared_ptr<DetachedEvaluation> job) {
    dabRunner_.start(std::move(job));
}

std::shared_ptr<DetachedEvaluation> SessionLender::takeDabEvaluation() {
    return dabRunner_.takeResult();
}

void SessionLender::setEvaluationThreads(uint64_t threads) {
    commitRunner_.threadCount = threads;
    dabRunner_.threadCount = threads;
}

void SessionLender::castOcclusion(std::vector<OcclusionQueue::Job> jobs, bool background) {
    occlusion_.cast(std::move(jobs), background);
}

// An empty answer means the action may go ahead. The command is checked first, so its message wins
// when a load runs as well. With job "export" and action "saving" it reads "Wait for the export to
// finish (or Cancel it) before saving"; whileLoading replaces the action's words only in the
// load's message.
QString SessionLender::refusal(const QString& action, const QString& whileLoading) const {
    if (command_.busy())
        return tr("Wait for the %1 to finish (or Cancel it) before %2").arg(command_.job(), action);
    if (load_.running())
        return tr("Wait for the groom to be ready (or Cancel it) before %1")
            .arg(whileLoading.isEmpty() ? action : whileLoading);
    return {};
}

void SessionLender::installGate() {
    if (!document_)
        return;
    // The lent work passes first, reading nothing the window's thread writes; everything else
    // is refused while a command holds the session (its worker reads the groom) or another
    // groom is made (its landing would throw the edit away).
    document_->editRefusal = [this] {
        if (LentWork::active())
            return std::string();
        return refusal(tr("editing the groom")).toStdString();
    };
    // Asked anew at each call, so the answer follows the calling thread and the command's state at
    // that moment.
    document_->sessionLentAway = [this] { return lentAway(); };
    document_->reportSlip = [this](const char* reader) {
        reportSlip(QStringLiteral("%1 read the groom while the %2 holds it: the read was refused")
                       .arg(QString::fromUtf8(reader), command_.job()));
    };
}

bool SessionLender::beginCommand(const QString& job, QWidget* cancel) {
    // The worker counts as well as the guard, because lend ignores the answer of start and would
    // lose its work if another still ran.
    if (command_.busy() || worker_.running())
        return false;
    command_.begin(job, cancel);
    return true;
}

bool SessionLender::endCommand() {
    // The guard is idle before the signal goes out, so listeners can find it free; the caller gets
    // the close request back and has to act on it.
    const bool closeAsked = command_.end();
    emit commandEnded();
    return closeAsked;
}

bool SessionLender::cancelCommand() {
    if (!command_.requestCancel())
        return false;
    // Two flags are set: the guard's, for code that polls it, and the worker's, which makes its
    // progress answer false. Without lent work the second has no effect, since the next start
    // clears it.
    worker_.stop();
    return true;
}

void SessionLender::lend(BackgroundCommand::Work work, BackgroundCommand::Shown shown,
                         std::function<void()> landed) {
    // beginCommand found the worker free, and nothing else starts it.
    worker_.start(
        [work = std::move(work)](const BackgroundCommand::Progress& progress) {
            // Set inside the work because the mark is per thread; set in lend itself, it would
            // mark the calling thread instead of the worker.
            const LentWork lent;
            work(progress);
        },
        std::move(shown), std::move(landed));
}

bool SessionLender::startLoad(GroomLoad::Make make, const EvaluationRequest& request,
                              const QString& action, GroomLoad::Landed landed) {
    // A refused start returns before loadAction_ is written, so the words of the load already
    // under way are kept.
    if (!load_.start(std::move(make), request, std::move(landed)))
        return false;
    loadAction_ = action;
    return true;
}

void SessionLender::cancelLoad() { load_.cancel(); }

} // namespace velloran::app
