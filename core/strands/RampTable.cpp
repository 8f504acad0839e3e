#include "strands/RampTable.h"

namespace velloran {

RampTable::RampTable(const Ramp& ramp) : ramp_(ramp), slopes_(ramp.keys.size()) {
    for (std::size_t i = 0; i < slopes_.size(); ++i)
        slopes_[i] = ramp_.slope(i);
}

} // namespace velloran
