/*
 * Builds the text of one node list row; a bypassed node "comb1" whose type label is "Comb" reads
 * "comb1  (Comb)  bypassed".
 */
#include "app/window/nodeListText.h"

#include "app/document/NodeSummary.h"
#include "graph/NodeTypeCatalog.h"

namespace velloran::app {

QString nodeListText(const NodeSummary& node) {
    QString text = QString::fromStdString(node.name) + QStringLiteral("  (") +
                   QString::fromStdString(nodeTypeLabel(node.type)) + QStringLiteral(")");
    if (node.bypass)
        text += QStringLiteral("  bypassed");
    return text;
}

} // namespace velloran::app
