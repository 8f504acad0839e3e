#pragma once

#include <memory>

namespace velloran {

class AlembicCurvesReader;
struct GuideSet;

// A new guide set from the curves at the time in seconds (positions blended between the two
// samples around it): per strand, in order, a guide with the strand's id, its points and, when
// the curves carry the point channel "wetness", that per-point attribute. Throws the reader's
// AlembicError.
std::shared_ptr<const GuideSet> readSimulationFrame(const AlembicCurvesReader& reader, double time);

} // namespace velloran
