#include "session/GroomSession.h"

#include "graph/readGraphJson.h"

namespace velloran {

// The groom keeps the size it was made at: a scale factor of 1, the graph text parsed as it
// stands, no control scaled. Rescaling to a scalp of another size replaces these.

std::unique_ptr<GraphDocument> GroomSession::documentFromText(const std::string& text) const {
    return std::make_unique<GraphDocument>(parseGraphDocument(text));
}

void GroomSession::checkScale() {}

void GroomSession::touchScaleCheck() {}

void GroomSession::rescaleHierarchy() { scaledHierarchy_ = hierarchy_; }

std::map<std::string, float> GroomSession::scaledControls() const {
    std::map<std::string, float> controls = groom_.controls;
    for (auto& [name, value] : controls) {
        const auto factor = controlScales_.find(name);
        if (factor != controlScales_.end())
            value = static_cast<float>(value * factor->second);
    }
    return controls;
}

} // namespace velloran
