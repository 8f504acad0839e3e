/*
 * Adds optional curves to the brush panel, each a check box with a ramp editor below it. An empty
 * text means no curve, so the box is checked exactly when the stored text is not empty. User edits
 * go through applyCurve to the setter, and the functions in syncs carry the stored text back into
 * the widgets.
 */
#include "app/panels/BrushPanel.h"

#include "app/ui/RampEditor.h"
#include "brush/brushSettingCatalog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <utility>

namespace velloran::app {

void BrushPanel::curve(QGroupBox* box, const std::string& key, const char* defaultText,
                       std::function<std::string()> get,
                       std::function<void(const std::string&)> set) {
    const BrushSettingInfo* entry = brushSetting(key);
    auto* toggle = new QCheckBox(box);
    toggle->setObjectName(QString::fromStdString(key));
    auto* editor = new RampEditor(box);
    editor->setObjectName(QString::fromStdString(key + "Curve"));
    // This parse throws on bad input, so the default has to be valid JSON.
    editor->setValue(nlohmann::json::parse(defaultText));
    editor->hide();
    if (entry) {
        toggle->setToolTip(QString::fromStdString(entry->tooltip));
        editor->setToolTip(QString::fromStdString(entry->tooltip));
    }
    // The cast is unchecked: the caller must pass a box whose layout is a QFormLayout.
    auto* form = static_cast<QFormLayout*>(box->layout());
    form->addRow(QString::fromStdString(entry ? entry->label : key), toggle);
    form->addRow(editor);
    connect(toggle, &QCheckBox::toggled, this, [this, toggle, editor, set](bool on) {
        editor->setVisible(on);
        applyCurve(toggle, editor, set);
    });
    // A key being dragged writes nothing: the finished drag writes once.
    connect(editor, &RampEditor::edited, this, [this, toggle, editor, set](bool live) {
        if (!live)
            applyCurve(toggle, editor, set);
    });
    // The function outlives this call, so it holds its own getter and the widget pointers; it must
    // not run once the box is gone.
    syncs.push_back([toggle, editor, get = std::move(get)] {
        const std::string text = get();
        toggle->setChecked(!text.empty());
        editor->setVisible(!text.empty());
        if (text.empty())
            return;
        // The keys stay as they were for a text the editor cannot read.
        const nlohmann::json value = nlohmann::json::parse(text, nullptr, false);
        // With exceptions turned off, parse marks unreadable text as discarded instead of
        // throwing.
        if (!value.is_discarded())
            editor->setValue(value);
    });
}

void BrushPanel::applyCurve(const QCheckBox* box, const RampEditor* editor,
                            const std::function<void(const std::string&)>& set) {
    if (!writable())
        return;
    // Unchecking stores the empty text but leaves the editor's keys, so checking again writes the
    // same curve.
    const std::string text = box->isChecked() ? editor->value().dump() : std::string();
    try {
        set(text);
    } catch (const std::invalid_argument&) {
        // A curve the settings refuse keeps the previous one: nothing changed to announce.
        return;
    }
    emit settingsChanged();
}

} // namespace velloran::app
