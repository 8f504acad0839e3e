/*
 * Converts transfer methods to and from their names, with the parser comparing against
 * transferMethodName so that each spelling is written once for both directions.
 */
#include "mesh/TransferMethod.h"

#include <stdexcept>

namespace velloran {

TransferMethod parseTransferMethod(const std::string& name) {
    // A new method must be added to this list and to the switch below; otherwise its name is
    // rejected here and it prints as "closest".
    for (TransferMethod method :
         {TransferMethod::closest, TransferMethod::bounds, TransferMethod::markersAlign,
          TransferMethod::markersWarp, TransferMethod::uv})
        if (name == transferMethodName(method))
            return method;
    throw std::invalid_argument("transfer method '" + name +
                                "': closest, bounds, markersAlign, markersWarp or uv");
}

const char* transferMethodName(TransferMethod method) {
    switch (method) {
    case TransferMethod::bounds:
        return "bounds";
    case TransferMethod::markersAlign:
        return "markersAlign";
    case TransferMethod::markersWarp:
        return "markersWarp";
    case TransferMethod::uv:
        return "uv";
    default:
        return "closest";
    }
}

bool usesMarkers(TransferMethod method) {
    return method == TransferMethod::markersAlign || method == TransferMethod::markersWarp;
}

} // namespace velloran
