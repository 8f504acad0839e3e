#pragma once

#include <string>
#include <vector>

namespace velloran {

// One brush setting a host shows, with the label and tooltip of its control.
struct BrushSettingInfo {
    std::string key;
    std::string label;
    std::string tooltip;
};

// The 24 settings in catalogue order, built on first use (thread-safe) and read-only
// afterwards; references and pointers into it stay valid until exit.
const std::vector<BrushSettingInfo>& brushSettingCatalog();
// The row of exactly that key (case-sensitive), or null.
const BrushSettingInfo* brushSetting(const std::string& key);

} // namespace velloran
