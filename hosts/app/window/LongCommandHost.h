#pragma once

#include "app/window/StatusSink.h"
#include "session/EvaluationRequest.h"

class QObject;
class QWidget;

namespace velloran::app {

struct FileAsk;
class GroomDocument;
class SessionLender;

// What a part that starts or lands work (files, export, bake, simulation, transfer, images)
// needs of the window: the lender, the busy guard around a long command, the view's refresh and
// how the run was started; the parts that edit the groom shown read it here too. The main window
// gives one; tests give their own. User-interface thread only.
class LongCommandHost : public StatusSink {
public:
    // Holds the groom shown and lends it to one command at a time.
    virtual SessionLender& lender() = 0;
    // The groom shown; null without one.
    GroomDocument* document();
    // True, reporting the lender's refusal, while a long command holds the session or another
    // groom is being made (`whileLoading` names the action then, when given).
    virtual bool refuseIfBusy(const QString& action, const QString& whileLoading = {}) = 0;
    // Lends the session to the command after the window's pending input is applied; false,
    // reporting why, when another still holds it. `cancel`: the button that cancels it.
    virtual bool beginBusy(const QString& job, QWidget* cancel) = 0;
    virtual void endBusy() = 0;
    // Lands the runners' pending jobs, then one refresh, before a command takes the session.
    virtual void landPending() = 0;
    // `forced`: evaluates now, without the status or GPU-reason report.
    virtual void refresh(bool forced) = 0;
    // What the view evaluates as it stands.
    virtual EvaluationRequest viewRequest() const = 0;
    // On: long commands run on a worker while the window answers Cancel.
    virtual bool backgroundWork() const = 0;
    // A run that is neither unattended nor a benchmark: a question may wait for its answer.
    virtual bool interactive() const = 0;
    // Whether the window is on screen, so that events may be handled while a command runs.
    virtual bool windowShown() const = 0;
    virtual const FileAsk& fileAsk() const = 0;
    // What the part's timers, runs and connections belong to, so that they go with the window.
    virtual QObject* owner() = 0;
};

} // namespace velloran::app
