/*
 * Keeps the groom's sizes in step with the scalp. The setters store a reference, mode or transform
 * and call checkScaleReference, which derives one length factor from areas or transforms. A
 * changed factor is applied to the graph document, the control scales and the guide widths, while
 * the stored groom text and controls stay unscaled. Each new factor therefore starts from the
 * original sizes and does not build up on the last.
 */
#include "session/GroomSession.h"

#include "graph/controlScaleFactors.h"
#include "graph/readGraphJson.h"
#include "graph/scaleGraphText.h"
#include "guides/GuideHierarchy.h"
#include "mesh/ScalpMesh.h"

#include <charconv>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {

namespace {

// Relative tolerance: factors within 0.01 percent of each other count as equal.
constexpr double kScaleTolerance = 0.0001;

// A positive finite value, else 0 (none).
double sanitisedScale(double value) { return value > 0.0 && std::isfinite(value) ? value : 0.0; }

// Fixed-point digits that do not follow the process locale.
std::string fixedText(double value, int decimals) {
    // Room for the largest double, which has 309 digits before the point, plus the few decimals
    // used here.
    char digits[400];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, decimals);
    return written.ec == std::errc{} ? std::string(digits, written.ptr) : std::string("?");
}

std::string rescaleMessage(double percent, double factor) {
    // Kept as short as a message line allows.
    std::string text = "Velloran: the scalp's area changed " + fixedText(percent, 0) +
                       "%: the groom scaled x" + fixedText(factor, 2) +
                       ". Set Scale Reference to keep its sizes.";
    if (text.size() > 199)
        text.resize(199);
    return text;
}

} // namespace

// A factor of exactly 1 skips scaleGraphText; checkScaleReference snaps nearly equal factors to 1,
// which makes this exact test useful.
std::unique_ptr<GraphDocument> GroomSession::documentFromText(const std::string& text,
                                                              double factor) const {
    auto document = std::make_unique<GraphDocument>(parseGraphDocument(text));
    if (factor == 1.0)
        return document;
    return std::make_unique<GraphDocument>(parseGraphDocument(scaleGraphText(text, factor)));
}

void GroomSession::checkScaleReference() {
    double area = groom_.scalp ? groom_.scalp->restArea() : 0.0;
    if (!(area > 0.0) || !std::isfinite(area))
        area = 0.0;
    scalpArea_ = area;
    // The first usable area stays as the reference for grooms that set none of their own.
    if (firstScalpArea_ <= 0.0)
        firstScalpArea_ = area;
    const double reference = groom_.scaleReference > 0.0 ? groom_.scaleReference : firstScalpArea_;
    const bool valid = area > 0.0 && reference > 0.0;

    double factor = 1.0;
    switch (groom_.scaleSource) {
    case ScaleMode::area:
        if (!valid)
            return;
        // Area grows with the square of length, so a scalp of area 4 against a reference of 1
        // gives a factor of 2.
        factor = std::sqrt(area / reference);
        break;
    case ScaleMode::transform:
        if (scaleTransform_ > 0.0) {
            const double transformReference = scaleTransformReference();
            if (!(transformReference > 0.0))
                return;
            // A transform is already a length scale, so the plain ratio is used: 3 against 1.5
            // gives 2.
            factor = scaleTransform_ / transformReference;
        } else {
            // Without a transform the area stands in for it, but only until a first check has been
            // recorded. Later area changes then leave the factor alone.
            if (scaleChecked_ || !valid)
                return;
            factor = std::sqrt(area / reference);
        }
        break;
    // With scaling off the factor stays 1, which returns an already scaled groom to its own size.
    default:
        break;
    }
    if (!std::isfinite(factor) || !(factor > 0.0) || std::abs(factor - 1.0) < kScaleTolerance)
        factor = 1.0;

    const double previousArea = checkedArea_;
    const double previousTransform = checkedTransform_;
    const bool previouslyChecked = scaleChecked_;
    // Recorded even if the factor turns out unchanged, so the next check compares with the latest
    // area and transform. The earlier values were copied above for the message.
    if (groom_.scaleSource != ScaleMode::off) {
        checkedArea_ = area;
        checkedTransform_ = scaleTransform_;
        scaleChecked_ = true;
    }
    // Measured against the factor now in force: going from 2 back to 1 is a change of 0.5.
    const double change = factor / scaleFactor_;
    if (std::abs(change - 1.0) < kScaleTolerance)
        return;

    // Everything the new factor needs is built first: a graph that cannot be rescaled leaves
    // the groom at its old size as a whole instead of with mismatched scales.
    std::unique_ptr<GraphDocument> document;
    std::map<std::string, double> controlScales;
    try {
        if (document_ && graphNote_.empty())
            document = documentFromText(groom_.graph, factor);
        controlScales = controlScaleFactors(groom_.graph, factor);
    } catch (const std::exception& error) {
        pendingMessages_.push_back(
            {std::string("the groom could not be rescaled: ") + error.what(), true});
        return;
    }

    // The message is for an area that changed by itself after an earlier check. The first check
    // and changes that come with a new transform stay silent.
    if (groom_.scaleSource == ScaleMode::area && valid && previouslyChecked && previousArea > 0.0) {
        const double relative = std::abs(area / previousArea - 1.0);
        // The floor of 1e-12 keeps the threshold above zero when the previous transform was 0.
        const bool transformMoved = std::abs(scaleTransform_ - previousTransform) >
                                    std::max(std::abs(previousTransform), 1e-12) * kScaleTolerance;
        if (relative > kScaleTolerance && !transformMoved) {
            scaleMessage_ = rescaleMessage(relative * 100.0, change);
            ++scaleMessageSerial_;
        }
    }
    // The factor must be stored before applyScale, which reads it for the guide widths.
    scaleFactor_ = factor;
    controlScales_ = std::move(controlScales);
    if (document)
        installDocument(std::move(document));
    applyScale();
}

// Accepts the current transform as already seen, so the next area check does not take it for a
// move.
void GroomSession::touchScaleCheck() {
    if (scaleChecked_)
        checkedTransform_ = scaleTransform_;
}

void GroomSession::setScaleReference(double area) {
    // Negative, infinite and NaN values become 0, which clears the reference and brings back the
    // first area seen.
    area = sanitisedScale(area);
    if (area == groom_.scaleReference)
        return;
    groom_.scaleReference = area;
    checkScaleReference();
}

void GroomSession::setScaleMode(ScaleMode mode) {
    if (mode == groom_.scaleSource)
        return;
    groom_.scaleSource = mode;
    checkScaleReference();
}

void GroomSession::setScaleTransform(double scale) {
    scale = sanitisedScale(scale);
    if (scale == scaleTransform_)
        return;
    scaleTransform_ = scale;
    if (firstScaleTransform_ <= 0.0)
        firstScaleTransform_ = scale;
    // Only this mode derives the factor from the transform; in the others the new value is just
    // kept for later checks.
    if (groom_.scaleSource == ScaleMode::transform)
        checkScaleReference();
}

void GroomSession::setScaleTransformReference(double scale) {
    scale = sanitisedScale(scale);
    if (scale == groom_.scaleTransformReference)
        return;
    groom_.scaleTransformReference = scale;
    checkScaleReference();
}

double GroomSession::scaleTransformReference() const {
    return groom_.scaleTransformReference > 0.0 ? groom_.scaleTransformReference
                                                : firstScaleTransform_;
}

// Starts over from the current hierarchy, then lets applyScale swap in a scaled copy if the widths
// need it.
void GroomSession::rescaleHierarchy() {
    scaledHierarchy_ = hierarchy_;
    applyScale();
}

// The shared hierarchy is never changed: a different width scale goes onto a copy. If the scale
// already matches, the original itself is used.
void GroomSession::applyScale() {
    std::shared_ptr<const GuideHierarchy> scaled = hierarchy_;
    const auto factor = static_cast<float>(scaleFactor_);
    if (hierarchy_ && hierarchy_->widthScale() != factor) {
        auto copy = std::make_shared<GuideHierarchy>(*hierarchy_);
        copy->setWidthScale(factor);
        scaled = std::move(copy);
    }
    // Compares pointers, so the revision rises only when another object takes its place.
    if (scaled == scaledHierarchy_)
        return;
    scaledHierarchy_ = std::move(scaled);
    ++hierarchyRevision_;
}

// Works on a copy of the groom's controls. A control of 2 with a factor of 1.5 comes out as 3, and
// one without a factor keeps its value.
std::map<std::string, float> GroomSession::scaledControls() const {
    std::map<std::string, float> controls = groom_.controls;
    for (auto& [name, value] : controls) {
        const auto factor = controlScales_.find(name);
        if (factor != controlScales_.end())
            value = static_cast<float>(value * factor->second);
    }
    return controls;
}

// Moves the scalp's points without changing their number; null rest points mean the rest shape
// stays. Throws if there is no scalp or the count differs.
void GroomSession::updateScalpPoints(std::vector<Vec3f> points,
                                     const std::vector<Vec3f>* restPoints) {
    if (!groom_.scalp)
        throw std::runtime_error("updateScalpPoints: the session has no scalp");
    const ScalpMesh& scalp = *groom_.scalp;
    if (points.size() != scalp.points().size())
        throw std::invalid_argument("updateScalpPoints: " + std::to_string(points.size()) +
                                    " points for a scalp of " +
                                    std::to_string(scalp.points().size()));
    const bool restChanged = restPoints && *restPoints != scalp.restPoints();
    // Identical points return before setScalp is called. The comparison has to come before the
    // points are moved away below.
    if (!restChanged && points == scalp.points())
        return;
    auto moved = std::make_shared<ScalpMesh>(scalp.withPoints(std::move(points)));
    if (restChanged)
        moved->setRestPoints(*restPoints);
    setScalp(std::move(moved));
}

} // namespace velloran
