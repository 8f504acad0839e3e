#pragma once

#include "session/SessionSimulation.h"

#include <QString>

#include <string>

namespace velloran::app {

// How a simulation run or bake ended: the run's record (a run), the first file written (a
// bake), or why it failed.
struct SimulationOutcome {
    SimulationResult run;
    std::string bakedFile;
    // Empty when the command ran to its end or was stopped.
    QString error;
};

} // namespace velloran::app
