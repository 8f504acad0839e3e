#include "session/GroomSession.h"

namespace velloran {

// No simulation is stepped: Simulate nodes read no "sim:" input and simulate live.
void GroomSession::prepareSimulations(double, std::vector<SessionMessage>&) {}

} // namespace velloran
