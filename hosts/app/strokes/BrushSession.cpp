/*
 * Turns pointer input into brush tool strokes on the open document's host and redraws the overlay
 * after a press or a move. setDocument and setView must have supplied a host and a sized view
 * before press accepts a stroke. Tool calls that press, drag, release or pick run through guarded,
 * which turns a thrown std::exception into text in the shared error field and cancels the stroke.
 * The corrective target is kept here as well as in the host, so it outlives a change of document.
 */
#include "app/strokes/BrushSession.h"

#include "app/document/GroomDocument.h"
#include "session/EvaluationRequest.h"
#include "session/GroomSession.h"

#include <exception>
#include <utility>

namespace velloran::app {

BrushSession::BrushSession() = default;

BrushSession::~BrushSession() = default;

void BrushSession::setDocument(GroomDocument* d) {
    // The cancel needs the host the stroke began on, so it comes before that host is replaced
    // below.
    if (tool.active)
        tool.cancel(host.get());
    document = d;
    host = d ? std::make_unique<DocumentStrokeHost>(*d) : nullptr;
    if (host)
        host->setShot(correctiveOn, correctiveTime, correctiveFrame, std::string(correctiveLayer));
    clearOverlay();
    error.clear();
}

void BrushSession::setView(const ToolView& projection, const Vec3f& viewPivot, int width,
                           int height) {
    viewWidth = width;
    viewHeight = height;
    pivot = viewPivot;
    view = projection;
}

void BrushSession::setCorrectiveTarget(bool on, double time, int frame, const std::string& layer) {
    // A request without a layer name counts as off, and the stored name is then emptied too. The
    // stored values let setDocument hand the same target to a later host.
    correctiveOn = on && !layer.empty();
    correctiveTime = time;
    correctiveFrame = frame;
    correctiveLayer = correctiveOn ? layer : std::string();
    if (host)
        host->setShot(correctiveOn, correctiveTime, correctiveFrame, std::string(correctiveLayer));
}

std::array<float, 2> BrushSession::viewPoint(PointerPoint point) const {
    // With a view 600 high, a pointer at y 10 becomes 590.
    return {static_cast<float>(point.x), static_cast<float>(viewHeight - point.y)};
}

bool BrushSession::guarded(const char* name, const std::function<void()>& call) {
    try {
        call();
        // Success clears the error of an earlier call, so a caller that wants to add its own
        // message sets it after guarded returns.
        error.clear();
        return true;
    } catch (const std::exception& failure) {
        tool.cancel(host.get());
        error = std::string(name) + ": " + failure.what();
        return false;
    }
}

bool BrushSession::press(PointerPoint point, float pressure, unsigned modifiers) {
    if (!host) {
        error = "no groom open to brush";
        return false;
    }
    if (!view.hasSize) {
        error = "no view to brush in";
        return false;
    }
    // Refused at the press: a stroke shows its edit live and only commits at its release.
    if (std::string refused = document->refusedEdit(); !refused.empty()) {
        error = std::move(refused);
        return false;
    }
    const std::array<float, 2> p = viewPoint(point);
    guarded("press", [&] {
        tool.press(*host, view, p[0], p[1], pressure, static_cast<int32_t>(modifiers));
    });
    // guarded leaves the error empty exactly when the tool's press did not throw. The overlay is
    // redrawn either way.
    const bool started = error.empty();
    rebuildOverlay(point, false);
    return started;
}

void BrushSession::move(PointerPoint point, float pressure) {
    if (!host)
        return;
    const std::array<float, 2> p = viewPoint(point);
    guarded("drag", [&] { tool.move(*host, view, p[0], p[1], pressure); });
    rebuildOverlay(point, false);
}

StrokeRelease BrushSession::release() {
    if (!host)
        return StrokeRelease::none;
    StrokeRelease result = StrokeRelease::none;
    if (!guarded("release", [&] { result = tool.release(*host, view); }))
        return StrokeRelease::none;
    return result;
}

void BrushSession::cancelStroke() {
    if (tool.active)
        tool.cancel(host.get());
}

int BrushSession::pickLevel(PointerPoint point) {
    if (!host || !view.hasSize)
        return -2;
    const std::array<float, 2> p = viewPoint(point);
    // Stays -2 unless the tool's pick returns a level.
    int level = -2;
    if (!guarded("pick", [&] { level = tool.pick(*host, view, p[0], p[1]); }))
        return -2;
    return level;
}

std::vector<std::string> BrushSession::takeMessages() {
    if (!host)
        return {};
    std::vector<std::string> messages = std::move(host->messages);
    // A moved-from vector has no promised content, so it is emptied explicitly.
    host->messages.clear();
    return messages;
}

void BrushSession::previewFrame(const EvaluationRequest& request) {
    if (!document)
        return;
    GroomSession* session = document->readableSession("the brush's preview");
    if (!session)
        return;
    // The density is set on a copy, as the caller's request is const.
    EvaluationRequest scaled = request;
    scaled.strokeDensity = sculptDensity;
    session->previewFrame(scaled);
}

bool BrushSession::strokeAlong(const std::vector<PointerPoint>& points, float pressure,
                               unsigned modifiers) {
    if (points.empty() || !press(points.front(), pressure, modifiers))
        return false;
    for (std::size_t i = 1; i < points.size(); ++i)
        move(points[i], pressure);
    // Read while the stroke is still open, before the release. A release that throws leaves the
    // error set, so the result is false even when something had changed.
    const bool changed = tool.strokeChanged();
    release();
    return changed && error.empty();
}

std::shared_ptr<const GuideHierarchy> BrushSession::sculptedGuides() const {
    return host ? host->sculptedGuides() : nullptr;
}

} // namespace velloran::app
