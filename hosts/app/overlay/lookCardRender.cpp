// The Render page: refinement, its samples, the resolution scale and the interactive quality.
#include "app/overlay/LookCard.h"

#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QBoxLayout>
#include <QLabel>

#include <cmath>

namespace velloran::app {

// Both segmented strips are wired here by hand: a changed handler writes the lighting record and
// emits lightingEdited, and a refresher shows the record again when it was set from elsewhere. The
// sliders get the same wiring from slider().
void LookCard::buildRender(QBoxLayout* layout) {
    QWidget* page = layout->parentWidget();
    // The mask 7 has no effect with Target::Lighting, since header() registers only surface rows
    // for hiding by kind.
    header(layout, tr("Quality"), 7, Target::Lighting);
    Segmented* quality = segmentedRow(
        "render_quality", {tr("Interactive"), tr("Refine")}, page,
        tr("Refine: once nothing moves, the viewport keeps accumulating jittered frames "
           "(anti-aliasing, exact strand transparency, every environment light, softer shadows) "
           "until the image converges"));
    // updating_ is true while the card fills its own controls, so a signal raised by that is not
    // taken for a user's edit.
    connect(quality, &Segmented::changed, this, [this](int index) {
        if (updating_)
            return;
        lighting_.quality = index != 0 ? 1 : 0;
        emit lightingEdited();
    });
    // A stored value other than 1 shows as the first segment, so an unexpected number still
    // selects something.
    lightingRefreshers_.push_back(
        [this, quality] { quality->setCurrent(lighting_.quality == 1 ? 1 : 0); });
    layout->addWidget(quality);

    // refineSamples is an integer, so it can't go through lightingSlider(), which takes a pointer
    // to a float field. Rounding matters: a slider value of 63.9999 stores 64, where a plain cast
    // would store 63.
    slider(
        layout, "render_refineSamples", tr("Refine samples"), theme::emerald(), 1, 256, 0,
        [this] { return double(lighting_.refineSamples); },
        [this](double v) { lighting_.refineSamples = static_cast<int32_t>(std::lround(v)); },
        Target::Lighting, 7);
    lightingSlider(layout, "render_resolutionScale", tr("Resolution scale"), theme::blue(), 0.25, 2,
                   2, &LightingSetup::resolutionScale);

    header(layout, tr("Interactive quality"), 7, Target::Lighting);
    Segmented* interactive = segmentedRow(
        "render_interactiveQuality", {tr("Adaptive"), tr("Full")}, page,
        tr("Adaptive: while the camera, a slider or a stroke moves, the frames draw at a "
           "resolution scaled down until one fits in a display's refresh, the full picture back "
           "once nothing moves. Full: every frame as the idle one"));
    connect(interactive, &Segmented::changed, this, [this](int index) {
        if (updating_)
            return;
        lighting_.interactiveQuality = index != 0 ? 1 : 0;
        emit lightingEdited();
    });
    lightingRefreshers_.push_back([this, interactive] {
        interactive->setCurrent(lighting_.interactiveQuality == 1 ? 1 : 0);
    });
    layout->addWidget(interactive);

    auto* note = new QLabel(tr("Render (top right) refines from a clean slate; the line at the "
                               "bottom right counts the frames."),
                            page);
    note->setWordWrap(true);
    note->setFont(theme::uiFont(12, 500));
    note->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textMuted().name()));
    layout->addWidget(note);
    // The stretch takes the spare height, so the rows stay together at the top of the page.
    layout->addStretch(1);
}

} // namespace velloran::app
