/*
 * Walks the whole list without stopping at a match, so each later match replaces the one before
 * it.
 */
#include "app/window/lastNodeOfType.h"

#include "app/document/GroomDocument.h"

namespace velloran::app {

std::string lastNodeOfType(const GroomDocument* document, const std::string& type) {
    std::string found;
    if (document)
        for (const NodeSummary& node : document->nodes())
            if (node.type == type)
                found = node.name;
    return found;
}

} // namespace velloran::app
