#pragma once

#include <cstddef>

namespace velloran::app {

class MainWindow;
class SessionLender;

// The strands of the groom's last result; 0 without a groom.
std::size_t shownStrandCount(const MainWindow& window);

// Of the groom the budget thinned for its preview; 0 when it showed every strand.
std::size_t evaluatedStrandCount(const MainWindow& window);

// A commit has started on the commit runner and not landed (a stroke's warm-up apart).
bool commitInFlight(const SessionLender& lender);

// Nothing of the groom's is on a worker or waits to land: no long command, load, commit,
// warm-up or dab.
bool backgroundWorkLanded(const SessionLender& lender);

} // namespace velloran::app
