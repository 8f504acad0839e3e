/*
 * Gives a node's param an input port or takes it away, from a row's menu or from a port toggle.
 * Both ways go through exposeParam, which returns an error text, empty on success.
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"

#include <QMenu>
#include <QTimer>

namespace velloran::app {

void ParamPanel::exposeMenu(QWidget* rowWidget, const std::string& name, const QPoint& position) {
    if (!document_ || node_.empty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("exposeMenu"));
    menu.setToolTipsVisible(true);
    QAction* expose = menu.addAction(tr("Expose as Input"));
    expose->setCheckable(true);
    expose->setChecked(document_->paramHasInput(node_, name));
    expose->setToolTip(tr("A port on the node for a Value node (or an Expression set to give a "
                          "value) to set this param for the whole node"));
    // Closing the menu without a choice changes nothing. The document and node are tested again,
    // as they may have gone while it was open.
    if (runMenu(menu, rowWidget->mapToGlobal(position)) != expose || !document_ || node_.empty())
        return;
    // Choosing a checkable action flips it first, so isChecked() is already the wanted state: a
    // param that had a port gives false here.
    const std::string error = document_->exposeParam(node_, name, expose->isChecked());
    if (!error.empty())
        emit message(QString::fromStdString(error));
    // After the row's own signal has returned: the rebuild deletes the row.
    QTimer::singleShot(0, this, [this, exposed = error.empty()] {
        // The rows are rebuilt after an error as well, but edited() is sent only when the change
        // was made.
        scheduleRebuild();
        if (exposed)
            emit edited();
    });
}

void ParamPanel::portToggled(const std::string& name, bool on) {
    if (building_ || !document_ || node_.empty())
        return;
    const HandlerScope handler(*this);
    if (const std::string error = document_->exposeParam(node_, name, on); !error.empty()) {
        emit message(QString::fromStdString(error));
        // The toggle already shows the refused state; rebuilding returns it to the document's.
        scheduleRebuild();
        return;
    }
    emit edited();
}

} // namespace velloran::app
