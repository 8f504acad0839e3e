#pragma once

#include "app/document/GroomDocument.h"
#include "file/GroomFile.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace velloran::app::documenttest {

// The guide data of the export grooms on the 4 x 4 grid: three primary guides of five points
// (ids 1 to 3), a primary guide of a single point (id 4) and, with `children`, a child group
// holding two guides (ids 11 and 12) under guide 1.
std::string exportGuidesText(bool children);

// The export groom: the 4 x 4 grid scalp, those guides and the default graph with the
// ExportProbe "probe" (of these params) between "resample" and "output".
GroomFile exportGroomFile(const nlohmann::json& probeParams = nlohmann::json::object(),
                          bool childGuides = false);

// The simulation groom: the export groom (a still probe) whose guides reach "interpolate"
// through Simulate nodes of these names, chained in order, each of these params.
GroomFile simulationGroomFile(const std::vector<std::string>& names,
                              const nlohmann::json& params = nlohmann::json::object());

// A document of the file, saved at `path` as far as it knows (never written; empty: never
// saved).
std::unique_ptr<GroomDocument> documentOf(GroomFile file, const std::string& path = {});

} // namespace velloran::app::documenttest
