/*
 * Compares a units name with four fixed names and falls back to centimetres, so an unknown or
 * empty name raises no error.
 */
#include "exchange/metersPerUnit.h"

namespace velloran {

double metersPerUnit(const std::string& units) {
    if (units == "m")
        return 1.0;
    if (units == "mm")
        return 0.001;
    if (units == "in")
        return 0.0254;
    if (units == "ft")
        return 0.3048;
    return 0.01;
}

} // namespace velloran
