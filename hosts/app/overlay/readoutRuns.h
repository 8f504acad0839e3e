#pragma once

#include "app/ui/ShadowText.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <vector>

namespace velloran::app {

// The brush readout: the strand count grouped in English, the dab time and, when the tag is
// not empty, a pill of the tag's colour naming how the viewport draws.
std::vector<ShadowText::Run> brushReadoutRuns(std::uint64_t strands, double dabMs,
                                              const QString& tag, const QColor& tagColor);

// The refine readout: samples so far of the target while refining, else the frame time.
std::vector<ShadowText::Run> refineReadoutRuns(bool refining, int samples, int targetSamples,
                                               double frameMs);

} // namespace velloran::app
