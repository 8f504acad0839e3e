#include "session/GroomSession.h"

namespace velloran {

// The strands stay where the groom stands on the current scalp: no rest pose is carried onto a
// moving scalp, so the graph sees the current scalp, guides and hierarchy.
void GroomSession::prepareFollow(std::vector<SessionMessage>&) { following_ = false; }

} // namespace velloran
