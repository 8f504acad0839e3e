#pragma once

namespace velloran {

// The falloff of a guide weight: 0 for a base not above 0, base² for power 2 exactly (the
// default, without a pow call), else base^power.
float weightPower(float base, float power);

} // namespace velloran
