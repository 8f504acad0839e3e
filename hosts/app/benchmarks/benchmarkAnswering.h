#pragma once

#include "app/benchmarks/AnsweringPhases.h"

#include <QString>

#include <functional>

namespace velloran::app {

class MainWindow;

// The live benchmark's mode "answer" on the shown window: input waits while look-dev refines,
// while a parameter drags and while the view orbits, then the idle time. Returns at once; runs
// the phases on timers and calls `done` once with the line.
void benchmarkAnswering(MainWindow& window, const AnsweringPhases& phases,
                        const std::function<void(const QString&)>& done);

} // namespace velloran::app
