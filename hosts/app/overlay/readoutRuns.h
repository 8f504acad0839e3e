#pragma once

#include "app/ui/ShadowText.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace velloran::app {

// The Display panel's Point budget slider's tool tip, which the readout repeats.
QString pointBudgetToolTip();
// A point budget in thousands, short: "300k", "2.5M".
QString pointBudgetWords(double thousands);

// The strands of the brush readout, numbers grouped in English: "17,684 strands", or when the
// preview shows fewer than the groom's `fullStrands` (0: as many as shown) "17,684 of 20,008
// strands shown", followed by " · point budget 300k" with a budget (in thousands) above 0.
QString strandsReadoutText(std::uint64_t strands, std::uint64_t fullStrands,
                           double budgetThousands);

// What the brush readout's time measures: a brush dab, once a stroke has made one, else the
// groom's evaluation.
enum class ReadoutTime { evaluation, dab };

// The brush readout: the strands as strandsReadoutText, the time "per evaluation" or "per dab"
// and, when the tag is not empty, a pill of the tag's colour naming how the viewport draws.
std::vector<ShadowText::Run> brushReadoutRuns(std::uint64_t strands, double ms, ReadoutTime time,
                                              const QString& tag, const QColor& tagColor,
                                              std::uint64_t fullStrands = 0,
                                              double budgetThousands = 0.0);

// The refine readout: samples so far of the target while refining, else the frame time.
std::vector<ShadowText::Run> refineReadoutRuns(bool refining, int samples, int targetSamples,
                                               double frameMs);

} // namespace velloran::app
