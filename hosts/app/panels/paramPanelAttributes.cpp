/*
 * Builds and refreshes the parameter rows that name a strand attribute: a line edit where the
 * param writes one, an editable drop-down where it reads one. attributeEditor makes the row and
 * stores its kind in editorKind, which showAttributeNote and refreshAttributeRow go by afterwards.
 * The handlers compare the entered name with the one the row was built with, and commit and
 * schedule a rebuild only when the two differ.
 */
#include "app/panels/ParamPanel.h"

#include "app/panels/attributeChoices.h"
#include "app/panels/attributeNote.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/detail/jsonFields.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <utility>
#include <vector>

namespace velloran::app {
namespace {

// The count is compared first, which keeps choices[i] in range. Text and name are both compared,
// in order, because the same name can come with a different text.
bool listsChoices(const QComboBox& box, const std::vector<AttributeChoice>& choices) {
    if (box.count() != int(choices.size()))
        return false;
    for (int i = 0; i < box.count(); ++i)
        if (box.itemText(i) != choices[size_t(i)].text ||
            box.itemData(i).toString() != choices[size_t(i)].name)
            return false;
    return true;
}

void listChoices(QComboBox& box, const std::vector<AttributeChoice>& choices) {
    for (const AttributeChoice& choice : choices)
        box.addItem(choice.text, choice.name);
}

} // namespace

QWidget* ParamPanel::attributeEditor(Row& row, const nlohmann::json& param,
                                     const nlohmann::json& value, const nlohmann::json& flowEntry) {
    const bool writing = detail::textField(param, "channel") == "writes";
    // A value that is not a string, null included, is shown as an empty name.
    const std::string current = value.is_string() ? value.get<std::string>() : std::string();
    // The lambdas below outlive this call, so they capture this copy by value and not the Row
    // reference.
    const std::string name = row.name;

    auto* container = new QWidget(content_);
    auto* layout = new QVBoxLayout(container);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* badgeRow = new QHBoxLayout;
    badgeRow->setContentsMargins(0, 0, 0, 0);
    badgeRow->setSpacing(6);
    auto* badge = new QLabel(writing ? tr("Writes") : tr("Reads"), container);
    badge->setObjectName(QStringLiteral("attributeUse"));
    const QColor badgeColor = writing ? theme::graphWrites() : theme::graphReads();
    badge->setStyleSheet(QStringLiteral("QLabel { background: %1; color: %2; border-radius: 6px; "
                                        "padding: 1px 6px; font-weight: 700; }")
                             .arg(badgeColor.name(QColor::HexRgb),
                                  theme::readableText(badgeColor).name(QColor::HexRgb)));
    badge->setToolTip(
        writing ? tr("Writes the attribute named here: a value per strand that nodes after it "
                     "read by name. A name a node upstream writes is overwritten from here on.")
                : tr("Reads the attribute named here, written by a node upstream (the list shows "
                     "those reaching this node and which node writes each). A name that does not "
                     "reach this node is ignored."));
    badgeRow->addWidget(badge, 0);

    QWidget* nameEditor = nullptr;
    if (writing) {
        auto* edit = new QLineEdit(QString::fromStdString(current), container);
        edit->setPlaceholderText(tr("none (no attribute)"));
        connect(edit, &QLineEdit::editingFinished, this, [this, name, current, edit] {
            if (building_)
                return;
            const std::string typed = edit->text().trimmed().toStdString();
            // editingFinished also fires when the field merely loses the focus; without this test,
            // leaving it untouched would commit the same name and rebuild the rows.
            if (typed == current)
                return;
            commitParam(name, typed, true);
            scheduleRebuild();
        });
        nameEditor = edit;
    } else {
        auto* box = new QComboBox(container);
        box->setEditable(true);
        // By default Return would add the typed text to the list as an item of its own, and the
        // list would no longer be the one attributeChoices gave.
        box->setInsertPolicy(QComboBox::NoInsert);
        listChoices(*box, attributeChoices(flowEntry));
        // Filling an empty box selects its first item. The selection is cleared before the text is
        // set, so that the box shows the stored name even when no choice has it.
        box->setCurrentIndex(-1);
        box->setEditText(QString::fromStdString(current));
        box->lineEdit()->setPlaceholderText(tr("none"));
        box->setToolTip(tr("Attributes reaching this node, each with the node that writes it "
                           "last; type any other name"));
        connect(box, &QComboBox::activated, this, [this, name, current, box](int index) {
            if (building_)
                return;
            // The item's text is meant for reading and its data holds the bare attribute name.
            // Picking an item puts the text into the edit field, so it is replaced by the name
            // that gets committed.
            const QString picked = box->itemData(index).toString();
            box->setEditText(picked);
            commitAttributeName(name, current, picked.toStdString());
        });
        connect(box->lineEdit(), &QLineEdit::editingFinished, this, [this, name, current, box] {
            if (building_)
                return;
            QString typed = box->currentText().trimmed();
            // The field can hold the full text of a choice, for instance after the box completed
            // it. Such a text is turned back into the choice's name, the first item winning; other
            // text is taken as the name itself.
            for (int i = 0; i < box->count(); ++i)
                if (box->itemText(i) == typed) {
                    typed = box->itemData(i).toString();
                    break;
                }
            commitAttributeName(name, current, typed.toStdString());
        });
        nameEditor = box;
    }
    nameEditor->setObjectName(QStringLiteral("attributeName"));
    row.editors.push_back(nameEditor);
    badgeRow->addWidget(nameEditor, 1);
    layout->addLayout(badgeRow);

    row.editorKind = writing ? "attributeWrites" : "attributeReads";
    // The note needs the two steps before it: it reads row.editorKind to choose its wording and
    // finds its container through row.editors.
    showAttributeNote(row, flowEntry);
    return container;
}

// Brings the row's note in line with flowEntry, and may be called again at any time after the row
// is built. The label exists only while there is text to show; its tooltip is set once, its text
// and colour on each call.
void ParamPanel::showAttributeNote(Row& row, const nlohmann::json& flowEntry) {
    const bool writing = row.editorKind == "attributeWrites";
    const AttributeNote note =
        writing ? attributeWriteNote(flowEntry, row.name) : attributeReadNote(flowEntry, row.name);
    if (note.text.isEmpty()) {
        // The exchange leaves row.note null, so that a later call makes a new label and does not
        // write to a deleted one. Deleting null does nothing, which covers a row without a note.
        delete std::exchange(row.note, nullptr);
        return;
    }
    if (!row.note) {
        // The editor's parent is the container from attributeEditor, whose vertical layout places
        // the note below the badge and the editor.
        QWidget* container = row.editors.front()->parentWidget();
        row.note = new QLabel(container);
        row.note->setObjectName(QStringLiteral("attributeNote"));
        row.note->setWordWrap(true);
        if (writing)
            row.note->setToolTip(
                tr("A node upstream already writes this attribute: from here on the strands carry "
                   "this node's, so nodes after it read this one. Give each node its own name "
                   "(chained Clumps: lockId, then clumpId) unless replacing it is what you want."));
        container->layout()->addWidget(row.note);
        // A child made after its row was shown stays hidden until shown itself.
        row.note->show();
    }
    row.note->setText(note.text);
    row.note->setStyleSheet(
        detail::colorStyle(note.warning ? theme::graphWarning() : theme::graphNote()));
}

// Updates a row in place, without replacing its editor. Only a reading row has a list to bring up
// to date; the note is refreshed for both kinds.
void ParamPanel::refreshAttributeRow(Row& row, const nlohmann::json& flowEntry) {
    if (row.editorKind == "attributeReads")
        if (auto* box = qobject_cast<QComboBox*>(row.editors.front())) {
            const std::vector<AttributeChoice> choices = attributeChoices(flowEntry);
            if (!listsChoices(*box, choices)) {
                // clear() empties the edit field as well, so the text is saved first and put back
                // at the end. A name still being typed thus survives a change of the list.
                const QString typed = box->currentText();
                box->clear();
                listChoices(*box, choices);
                box->setCurrentIndex(-1);
                box->setEditText(typed);
            }
        }
    showAttributeNote(row, flowEntry);
}

// Shared by picking an item and by finishing typing. An unchanged name ends here, without a commit
// or a rebuild.
void ParamPanel::commitAttributeName(const std::string& param, const std::string& current,
                                     const std::string& name) {
    if (name == current)
        return;
    commitParam(param, name, true);
    scheduleRebuild();
}

} // namespace velloran::app
