/*
 * Squares and adds the values front to back; an empty span gives 0.
 */
#include "reference/sumOfSquares.h"

namespace velloran {

double sumOfSquares(std::span<const double> values) {
    double sum = 0.0;
    for (double value : values)
        sum += value * value;
    return sum;
}

} // namespace velloran
