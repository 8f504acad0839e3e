// Tab through the rows, and the focus kept across a rows rebuild.
#include "app/panels/ParamPanel.h"

#include "app/panels/tabFields.h"
#include "app/ui/ValueSlider.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>

namespace velloran::app {
namespace {

// The field that holds the focus itself or through one of its parts.
std::vector<QWidget*>::const_iterator fieldHolding(const std::vector<QWidget*>& fields,
                                                   const QWidget* focus) {
    // The focus often sits on a child of a composite field, such as the line edit inside a combo
    // box, so ancestors count as well.
    return std::find_if(fields.begin(), fields.end(), [focus](const QWidget* field) {
        return field == focus || field->isAncestorOf(focus);
    });
}

} // namespace

// The order of this list is the Tab order: the header controls, then the fields of the rows.
// isVisibleTo(this) asks whether a control would show if the panel did, so the list does not
// depend on the panel itself being on screen.
std::vector<QWidget*> ParamPanel::tabFields() const {
    std::vector<QWidget*> fields;
    for (QWidget* header :
         {static_cast<QWidget*>(bypassBox_), static_cast<QWidget*>(evaluationBox_)})
        if (header->isVisibleTo(this) && header->isEnabled())
            fields.push_back(header);
    // The qualifier is needed, since the member of the same name hides the free function.
    const std::vector<QWidget*> rows = app::tabFields(*rowsLayout_, *this);
    fields.insert(fields.end(), rows.begin(), rows.end());
    return fields;
}

// focusedField and restoreFocus both count positions in this list, so an index saved by one is
// valid for the other only while both use it. An owner without a layout is itself the single
// field.
std::vector<QWidget*> ParamPanel::fieldsOf(QWidget* owner) const {
    if (const QLayout* layout = owner->layout())
        return app::tabFields(*layout, *this);
    if (owner->isVisibleTo(this) && owner->isEnabled())
        return {owner};
    return {};
}

bool ParamPanel::focusNextPrevChild(bool next) {
    const QWidget* focus = QApplication::focusWidget();
    // A field that hides or is disabled hands the focus on as Qt does; only Tab itself goes
    // by the rows.
    if (focus && focus->isVisible() && focus->isEnabled()) {
        const std::vector<QWidget*> fields = tabFields();
        const auto holding = fieldHolding(fields, focus);
        if (holding != fields.end()) {
            const std::size_t count = fields.size();
            const auto at = std::size_t(holding - fields.begin());
            // Wraps round at both ends. Adding count before subtracting keeps the unsigned value
            // from passing below zero: with 5 fields, going back from 0 gives (0 + 5 - 1) % 5 = 4.
            const std::size_t to = next ? (at + 1) % count : (at + count - 1) % count;
            focusField(fields[to], next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return QWidget::focusNextPrevChild(next);
}

// A slider is put into editing, where other fields only take the focus. Scrolling is limited to
// fields inside content_, because ensureWidgetVisible works on descendants of the scrolled widget.
void ParamPanel::focusField(QWidget* field, Qt::FocusReason reason) {
    if (auto* slider = qobject_cast<ValueSlider*>(field))
        slider->beginEdit();
    else
        field->setFocus(reason);
    if (content_->isAncestorOf(field))
        scroll_->ensureWidgetVisible(field);
}

// Describes the focus by owner name and field index, not by pointer, because a rebuild deletes the
// widgets. An empty owner means there is nothing to restore.
ParamPanel::FocusedField ParamPanel::focusedField() const {
    FocusedField found;
    const QWidget* focus = QApplication::focusWidget();
    if (!focus || !content_->isAncestorOf(focus))
        return found;
    QWidget* owner = nullptr;
    for (const Row& row : rows_)
        if (row.widget->isAncestorOf(focus)) {
            owner = row.widget;
            found.owner = row.name;
        }
    for (const Section& section : sections_)
        if (section.header && section.header == focus) {
            owner = section.header;
            found.owner = section.name;
            found.section = true;
        }
    if (!owner)
        return {};
    const std::vector<QWidget*> fields = fieldsOf(owner);
    const auto holding = fieldHolding(fields, focus);
    // found already carries the owner's name at this point, so a fresh value is returned to keep
    // the owner empty.
    if (holding == fields.end())
        return {};
    found.index = std::size_t(holding - fields.begin());
    // Focus on a part of a slider, and not on the slider itself, counts as its value being edited.
    found.editing = qobject_cast<const ValueSlider*>(*holding) && *holding != focus;
    return found;
}

void ParamPanel::restoreFocus(const FocusedField& focused) {
    if (focused.owner.empty())
        return;
    QWidget* owner = nullptr;
    if (focused.section) {
        for (const Section& section : sections_)
            if (section.name == focused.owner)
                owner = section.header;
    } else if (const Row* row = findRow(focused.owner)) {
        owner = row->widget;
    }
    if (!owner)
        return;
    const std::vector<QWidget*> fields = fieldsOf(owner);
    // The owner may have fewer fields after a rebuild than when the index was saved.
    if (focused.index >= fields.size())
        return;
    QWidget* field = fields[focused.index];
    // Going through focusField in both cases would open a slider for editing that had only held
    // the focus.
    if (focused.editing)
        focusField(field, Qt::OtherFocusReason);
    else
        field->setFocus(Qt::OtherFocusReason);
}

} // namespace velloran::app
