#pragma once

#include "app/document/GroomDocument.h"
#include "app/strokes/tests/brushSessionFixtures.h"

#include <memory>

namespace velloran::app::previewtest {

// The brush document on a chain the GPU runs from its Length on: scalp, scatter at `density`
// roots per unit area (the scalp has 4), resample to `points` points, guides, interpolate,
// length ("keep"), noise ("amplitude" 0), output; evaluated once.
std::unique_ptr<GroomDocument> previewDocument(const brushsessiontest::ScratchFolder& folder,
                                               double density, int points = 8, double keep = 1.0);

} // namespace velloran::app::previewtest
