/*
 * Finds the ready-made error text for a name that expressions do not support. The lookup goes
 * through two constant tables, first the names with a message of their own, then the surface
 * derivatives, which share one message. A name in neither table gives an empty view.
 */
#include "expression/detail/expressionNames.h"

namespace velloran::detail {

std::string_view compatibilityMessage(std::string_view name) {
    struct Entry {
        std::string_view name;
        std::string_view message;
    };
    // Static tables of string literals, so the returned view stays valid after the call.
    static constexpr Entry entries[] = {
        {"Nref", "XGen's $Nref (the reference normal) has no Velloran equivalent: $N is the "
                 "scalp's normal"},
        {"Nrefg", "XGen's $Nrefg (the reference normal) has no Velloran equivalent: $N is the "
                  "scalp's normal"},
        {"cWidth", "XGen's $cWidth has no Velloran equivalent: the Width node sets the width, and "
                   "no variable reads it"},
        {"cDepth", "XGen's $cDepth (a card's depth) has no Velloran equivalent"},
        {"aCount", "XGen's $aCount (archives) has no Velloran equivalent"},
        {"descId",
         "XGen's $descId has no Velloran equivalent (an expression belongs to one groom)"},
        {"patchId", "XGen's $patchId has no Velloran equivalent (a groom has one scalp): $faceId "
                    "is the root's triangle"},
        {"objectId", "XGen's $objectId has no Velloran equivalent (a groom has one scalp): "
                     "$faceId is the root's triangle"},
        {"Cs", "XGen's $Cs (the region color) has no Velloran equivalent: read a painted map with "
               "cmap(\"name\")"},
        {"As", "XGen's $As (the region alpha) has no Velloran equivalent: read a painted map with "
               "map(\"name\")"},
        {"DESC", "${DESC} means something only inside an XGen map path, "
                 "map('${DESC}/paintmaps/name/')"},
    };
    static constexpr std::string_view derivatives =
        "XGen's surface derivatives ($dPdu, $dPdv) are not available: build a direction from $N, "
        "e.g. cross($N, [0, 1, 0])";
    static constexpr std::string_view derivativeNames[] = {
        "dPdu", "dPdv", "dPdug", "dPdvg", "dPduref", "dPdvref", "dPdurefg", "dPdvrefg"};
    // The whole name must match, case included: "Cs" finds its message, "cs" does not, and "Nrefg"
    // needs an entry besides "Nref".
    for (const Entry& entry : entries)
        if (entry.name == name)
            return entry.message;
    for (std::string_view derivative : derivativeNames)
        if (derivative == name)
            return derivatives;
    // Names in compatibilityAliases end here too, as they have a target instead of a message. The
    // caller has to tell an empty view apart from an error text.
    return {};
}

} // namespace velloran::detail
