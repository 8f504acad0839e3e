#pragma once

#include "graph/EvalContext.h"
#include "graph/PortValue.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
}

// Groom files the Reference tests point at, written by the project's writer.
namespace velloran::optest {

// Registers "ReferenceProbe" (once): a source node of two strands of three points, rooted at
// (0.25, 0.25) of triangles 0 and 1 of the graph's "scalp" (at (i, 0, 0) without one) and
// growing down 0.5 per point. Its "timed" param (0 or 1) makes its key read the time; from the
// time "failFrom" on (when above 0) it throws.
void registerReferenceProbe();

// How often a ReferenceProbe has evaluated in this process.
int probeEvaluations();

// A fresh folder under the system's temporary folder, removed with the object.
class GroomFolder {
public:
    GroomFolder();
    ~GroomFolder();
    GroomFolder(const GroomFolder&) = delete;
    GroomFolder& operator=(const GroomFolder&) = delete;

    // The absolute path of a file in the folder.
    std::string path(const std::string& name) const;
    // Writes a groom whose graph is one ReferenceProbe (timed or not) on this scalp (may be
    // null); returns its path.
    std::string writeProbe(const std::string& name, std::shared_ptr<ScalpMesh> scalp = {},
                           bool timed = false) const;
    // Writes a groom whose graph is one timed ReferenceProbe that throws from the time
    // `failFrom` (seconds) on; returns its path.
    std::string writeFailingProbe(const std::string& name, double failFrom) const;
    // Writes a groom whose graph is one Reference to `target` (as typed); returns its path.
    std::string writeReference(const std::string& name, const std::string& target) const;

private:
    std::filesystem::path folder_;
};

// A Reference evaluated with the context: its two outputs.
std::vector<PortValue> evaluateReference(const std::string& path, const std::string& bind,
                                         const EvalContext& context = {},
                                         const std::vector<PortValue>& inputs = {});

} // namespace velloran::optest
