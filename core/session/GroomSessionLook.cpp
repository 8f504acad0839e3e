/*
 * Reads the hair look, typed or as JSON, from the live graph.
 */
#include "session/GroomSession.h"

#include "session/graphHairLook.h"

namespace velloran {

HairLook GroomSession::hairLook() const { return graphHairLook(liveGraph_.get()); }

std::string GroomSession::hairLookJson() const { return graphHairLookJson(liveGraph_.get()); }

} // namespace velloran
