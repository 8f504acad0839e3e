#pragma once

#include "session/SessionSimulation.h"

#include <QString>

#include <string>

namespace velloran::app {

// "Simulated <frames> frames in <s> s (<ms> ms a frame)", or the "Stopped after ..." form that
// says the frames made stay in the cache; 0.0 ms a frame when none was simulated.
QString simulationRunMessage(const SimulationResult& run);
// "Baked the simulation to frame <frame>: <file>", the frame in its shortest form.
QString simulationBakeMessage(double frame, const std::string& firstFile);
// Whether a run's progress after `done` of `total` frames redraws the timeline's marks: every
// fourth frame and the last.
bool marksSimulationFrame(int done, int total);

} // namespace velloran::app
