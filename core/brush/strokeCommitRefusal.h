#pragma once

#include "brush/StrokeEdit.h"

#include <string>

namespace velloran {

class StrokeHost;

// "the stroke was not committed: " and the read error of the first section the edit changes
// whose stored text could not be read, or "": replacing such a section would lose what the
// file holds.
std::string strokeCommitRefusal(const StrokeHost& host, const StrokeEdit& edit);
// The same for one section a stroke is about to rewrite.
std::string strokeCommitRefusal(const StrokeHost& host, StrokeSection section);

} // namespace velloran
