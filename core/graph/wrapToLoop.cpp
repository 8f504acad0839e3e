#include "graph/wrapToLoop.h"

#include <cmath>

namespace velloran {

double wrapToLoop(double t, double now, double start, double end) {
    const double len = end - start;
    if (!(len > 0.0) || now < start || t >= start)
        return t;
    const double wrapped = t + std::ceil((start - t) / len) * len;
    return wrapped >= end ? wrapped - len : wrapped;
}

} // namespace velloran
