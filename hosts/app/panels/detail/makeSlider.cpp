/*
 * Creates one slider with the panels' common look, leaving its value and signals to the caller.
 */
#include "app/panels/detail/makeSlider.h"

#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"

namespace velloran::app::detail {

ValueSlider* makeSlider(const QString& caption, double min, double max, double step, int decimals,
                        QWidget* parent) {
    auto* s = new ValueSlider(parent);
    s->setStacked(true);
    s->setCaption(caption);
    s->setRange(min, max);
    // The limits repeat the range, so typing cannot go beyond what the track shows.
    s->setLimits(min, max);
    s->setStep(step);
    s->setDecimals(decimals);
    s->setFill(theme::blue());
    return s;
}

} // namespace velloran::app::detail
