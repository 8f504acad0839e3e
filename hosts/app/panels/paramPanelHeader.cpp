/*
 * Fills the panel's message labels and carries out its header actions: bypass, evaluation mode,
 * node upgrade and simulate presets. Each action asks the document for the change and gets back an
 * error text, empty on success. An error is passed on through message(), while a success ends in
 * edited().
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/nodeNoteText.h"
#include "app/panels/resolutionNoteOf.h"
#include "app/ui/RoundButton.h"
#include "simulation/simulatePresets.h"

#include <QComboBox>
#include <QLabel>
#include <QMenu>

namespace velloran::app {

void ParamPanel::rebuild() {
    // Both texts stay empty without a document or a node, which hides the two labels below.
    std::string error;
    std::string note;
    if (document_ && !node_.empty()) {
        error = lastTextForNode(document_->messages(), node_);
        note = nodeNoteText(lastTextForNode(document_->nodeNotes(), node_),
                            resolutionNoteOf(document_->graphJson, node_));
    }
    noteLabel_->setText(QStringLiteral("ⓘ ") + QString::fromStdString(note));
    noteLabel_->setVisible(!note.empty());
    const QString errorText = QString::fromStdString(error);
    errorLabel_->setText(QStringLiteral("⚠ ") + errorText);
    errorLabel_->setToolTip(errorText);
    errorLabel_->setVisible(!error.empty());
    fitMessageHeights();
}

void ParamPanel::bypassToggled(bool checked) {
    if (building_ || !document_ || node_.empty())
        return;
    if (const std::string error = document_->setBypass(node_, checked); !error.empty()) {
        emit message(QString::fromStdString(error));
        // The box already shows the refused state, so the rows are rebuilt to bring back what the
        // document holds.
        scheduleRebuild();
        return;
    }
    emit edited();
}

void ParamPanel::evaluationChosen(int index) {
    // A combo box reports index -1 when nothing is selected; no mode belongs to it.
    if (building_ || !document_ || node_.empty() || index < 0)
        return;
    const std::string mode = evaluationBox_->itemData(index).toString().toStdString();
    if (const std::string error = document_->setEvaluation(node_, mode); !error.empty()) {
        emit message(QString::fromStdString(error));
        scheduleRebuild();
        return;
    }
    emit edited();
}

void ParamPanel::upgradeClicked() {
    if (!document_ || node_.empty())
        return;
    if (const std::string error = document_->upgradeNode(node_); !error.empty()) {
        emit message(QString::fromStdString(error));
        return;
    }
    // An upgrade can change which params the node has, so a success rebuilds the rows; after an
    // error they stay as they are.
    scheduleRebuild();
    emit edited();
}

void ParamPanel::presetsClicked() {
    if (!document_ || node_.empty())
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("simulatePresetsMenu"));
    menu.setToolTipsVisible(true);
    for (const SimulatePreset& preset : simulatePresets()) {
        QAction* action = menu.addAction(QString::fromStdString(preset.label));
        action->setToolTip(QString::fromStdString(preset.description));
        // The label is only for display. The preset's name travels in the action's data and is
        // what applySimulatePreset receives.
        action->setData(QString::fromStdString(preset.name));
    }
    const QAction* chosen =
        runMenu(menu, presetsButton_->mapToGlobal(presetsButton_->rect().bottomLeft()));
    // The document or the node may have gone while the menu was open, so both are tested again
    // before use.
    if (!chosen || !document_ || node_.empty())
        return;
    if (const std::string error =
            document_->applySimulatePreset(node_, chosen->data().toString().toStdString());
        !error.empty()) {
        emit message(QString::fromStdString(error));
        return;
    }
    // The chosen action belongs to the local menu, so its text has to be read before this method
    // returns.
    emit notice(tr("%1: %2 settings").arg(QString::fromStdString(node_), chosen->text()));
    scheduleRebuild();
    emit edited();
}

} // namespace velloran::app
