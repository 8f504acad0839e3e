#pragma once

namespace velloran {

// The frame t read from the same phase of the loop [start, end) when it lies before the loop's
// start; t itself when the loop is empty (end <= start), `now` is before the start or t is not.
double wrapToLoop(double t, double now, double start, double end);

} // namespace velloran
