/*
 * Turns a node's JSON description into rows of editors and carries edits back to the document.
 * rebuildRows clears the old rows, buildRows makes a Row for the params through buildEditor and
 * placeRow, and layOutSections puts them on screen. While the rows stand, refreshValues and
 * showValue push document values into the existing editors. Edits travel the other way: an
 * editor's signal yields a value, often read by rowValue, and commitParam hands it to the
 * document. The building_ flag separates the two directions, because commitParam drops whatever
 * arrives while the panel itself is filling editors.
 */
#include "app/panels/ParamPanel.h"

#include "app/document/GroomDocument.h"
#include "app/panels/detail/ElidedLabel.h"
#include "app/panels/detail/colorStyle.h"
#include "app/panels/detail/jsonFields.h"
#include "app/panels/jsonPreview.h"
#include "app/panels/labelFromName.h"
#include "app/panels/paramSection.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/MapSourceEditor.h"
#include "app/ui/RampEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/TrimmedSpinBox.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "graph/NodeTypeCatalog.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace velloran::app {

namespace {

using nlohmann::json;

// The result refers into description or to a static empty array, so it must not outlive the
// description. A missing or non-array "params" gives the empty array, which lets callers loop
// without a check.
const json& paramsOf(const json& description) {
    static const json none = json::array();
    const json* params = detail::jsonField(description, "params");
    return params && params->is_array() ? *params : none;
}

// A port of another type, such as the ones the ramp and color editors handle with a check box,
// gets no context menu from buildRows.
bool offersValuePort(const json& param) {
    const json* port = detail::jsonField(param, "port");
    return port && detail::textField(*port, "type") == "Value";
}

// The three numbers of a value that is an array of three numbers.
std::optional<std::array<float, 3>> threeNumbers(const json& value) {
    if (!value.is_array() || value.size() != 3)
        return std::nullopt;
    std::array<float, 3> numbers{};
    for (std::size_t i = 0; i < 3; ++i) {
        // One bad element rejects the whole value: [1, "x", 0] gives nullopt, and a color editor
        // then keeps the color it had.
        if (!value[i].is_number())
            return std::nullopt;
        numbers[i] = value[i].get<float>();
    }
    return numbers;
}

// The catalog is a snapshot of the document's maps and color sets. showValue therefore builds a
// new one at each refresh of a map row, or the lists would go stale.
MapSourceEditor::Catalog mapCatalog(GroomDocument& document) {
    MapSourceEditor::Catalog catalog;
    for (const MapRow& map : document.maps())
        catalog.maps.push_back({map.name, map.kind, map.image, map.channels});
    catalog.colorSets = document.colorSetNames();
    return catalog;
}

QLabel* dimLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setStyleSheet(detail::colorStyle(theme::textDim()));
    return label;
}

} // namespace

// The order matters here. Focus is noted before the old widgets go and given back last, when the
// new editors exist and building_ is off again. Both ways out have to clear building_, since it is
// set by hand and a flag left on would make commitParam ignore later edits.
void ParamPanel::rebuildRows() {
    const FocusedField focused = focusedField();
    building_ = true;
    retireRows();
    rows_.clear();
    sections_.clear();
    rowsKey_.clear();
    noteLabel_->hide();
    errorLabel_->hide();

    // Holding the shared pointer for the whole function keeps the description alive while the
    // helpers use references into it.
    const std::shared_ptr<const json> description =
        document_ && !node_.empty() ? document_->nodeSpec(node_) : nullptr;
    const bool shown = description != nullptr;
    title_->setVisible(shown);
    // Hidden at first even for a shown node; showHeader brings it back when the node has text to
    // show.
    description_->setVisible(false);
    bypassBox_->setVisible(shown);
    evaluationBox_->setVisible(shown);
    placeholder_->setVisible(!shown);
    scroll_->setVisible(shown);
    upgradeButton_->hide();
    presetsButton_->hide();
    nodeType_.clear();

    if (!shown) {
        title_->setText(node_.empty() ? tr("No node") : QString::fromStdString(node_));
        bypassBox_->setEnabled(false);
        bypassBox_->setChecked(false);
        building_ = false;
        updateGeometry();
        return;
    }

    showHeader(*description);
    buildRows(*description);
    // Records the state that these rows were built from. It stays empty when no node is shown.
    rowsKey_ = rowsKey(*description);
    // The stretch takes the spare height, so a short list of rows stays at the top. It is a layout
    // item without a widget, which retireRows allows for.
    rowsLayout_->addStretch(1);
    applyVisibility();
    building_ = false;
    updateGeometry();
    restoreFocus(focused);
}

// Empties the rows layout, section headers included. Callers must also drop rows_ and sections_,
// which still hold pointers to the widgets removed here.
void ParamPanel::retireRows() {
    while (QLayoutItem* item = rowsLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // With no handler running, the widgets can go at once. Otherwise the signal being
            // handled may come from one of them, and deleting it would return control into a
            // destroyed object, so deletion waits for the event loop.
            if (handlersRunning_ == 0) {
                delete widget;
            } else {
                // Its editors may still signal before they go: nothing of theirs reaches the
                // rows that replace them.
                widget->disconnect(this);
                // Disconnecting the row widget covers its own signals alone. The editors are
                // descendants with their own connections, and findChildren reaches them at all
                // depths.
                for (QObject* child : widget->findChildren<QObject*>())
                    child->disconnect(this);
                // Until the deferred deletion happens the widget is still a child of the content
                // area, so it is hidden to keep it from showing among the new rows.
                widget->hide();
                widget->deleteLater();
            }
        }
        // takeAt passes ownership of the item to the caller. Deleting a layout item does not
        // delete its widget, which is why the two are handled separately.
        delete item;
    }
}

void ParamPanel::showHeader(const json& description) {
    // The rollback restores the earlier value instead of clearing the flag, so a call from within
    // rebuildRows leaves building_ on for the steps that follow.
    const QScopedValueRollback<bool> building(building_, true);
    const std::string type = detail::textField(description, "type");
    // A description with a "library" field carries its own label; other nodes get the label of
    // their type.
    const std::string typeLabel = detail::jsonField(description, "library")
                                      ? detail::textField(description, "label")
                                      : nodeTypeLabel(type);
    title_->setText(QStringLiteral("%1  (%2)")
                        .arg(QString::fromStdString(node_), QString::fromStdString(typeLabel)));
    // The upgrade button depends on this pair: saved 1 with newest 2 shows it, while 2 and 2 hides
    // it.
    const auto [saved, newest] = document_->nodeVersion(node_);
    if (saved < newest)
        upgradeButton_->setToolTip(
            tr("This %1 keeps the behaviour of version %2, as it was saved; %1 nodes are at "
               "version %3 now.\nUpgrade: it evaluates as new %1 nodes do (its result may "
               "change). One undo step.")
                .arg(QString::fromStdString(nodeTypeLabel(type)), QString::number(saved),
                     QString::number(newest)));
    upgradeButton_->setVisible(saved < newest);
    presetsButton_->setVisible(type == "Simulate");
    const QString about = QString::fromStdString(detail::textField(description, "description"));
    description_->setText(about);
    description_->setVisible(!about.isEmpty());
    rebuild();

    bypassBox_->setEnabled(true);
    for (const NodeSummary& summary : document_->nodes())
        if (summary.name == node_) {
            bypassBox_->setChecked(summary.bypass);
            // findData gives -1 for an evaluation that the box doesn't list, and the first entry
            // is then selected.
            const int index = evaluationBox_->findData(QString::fromStdString(summary.evaluation));
            evaluationBox_->setCurrentIndex(index < 0 ? 0 : index);
            break;
        }
}

// Builds a text that changes when the rows no longer fit: the description, then a line per param
// with its input state. A param "length" fed by "noise1" adds "length fed noise1"; without an
// input the word "fed" is left out.
std::string ParamPanel::rowsKey(const json& description) const {
    // With the replace handler, invalid UTF-8 in the description is substituted. The default
    // handler would throw from dump.
    std::string key = description.dump(-1, ' ', false, json::error_handler_t::replace);
    for (const json& param : paramsOf(description)) {
        const std::string name = detail::textField(param, "name");
        key += '\n' + name + (document_->paramHasInput(node_, name) ? " fed " : " ") +
               document_->paramInputSource(node_, name);
        // Params with a channel also add their current value, so renaming an attribute changes the
        // key. Moving an ordinary slider adds nothing at this step.
        if (!detail::textField(param, "channel").empty())
            key += ' ' + document_->paramValue(node_, name).dump();
    }
    return key;
}

// Updates the standing editors in place, which keeps focus and half-typed text that a rebuild
// would destroy. The building_ flag is on because setting a value makes the widgets emit the same
// signals as a user's edit.
void ParamPanel::refreshValues(const json& description) {
    const QScopedValueRollback<bool> building(building_, true);
    const QWidget* focus = QApplication::focusWidget();
    // The flow report is fetched when the first attribute row needs it and then shared by the
    // remaining rows of this refresh.
    std::optional<json> flowEntry;
    for (Row& row : rows_) {
        // The param under a drag or live edit is left alone, so that a refresh in mid-gesture
        // doesn't move the editor under the user's hand.
        if ((dragActive_ || liveEditActive_) && row.name == gestureParam_)
            continue;
        // Text being typed stays until the field commits it.
        if (focus && row.widget->isAncestorOf(focus)) {
            const auto* edit = qobject_cast<const QLineEdit*>(focus);
            // A line edit is skipped when it holds typed changes, but a focused spin box is
            // skipped in any case, as its modified state isn't looked at here.
            if ((edit && edit->isModified()) || qobject_cast<const QAbstractSpinBox*>(focus))
                continue;
        }
        for (const json& param : paramsOf(description))
            if (detail::textField(param, "name") == row.name) {
                showValue(row, param, document_->paramValue(node_, row.name));
                break;
            }
        if (row.editorKind == "attributeWrites" || row.editorKind == "attributeReads") {
            if (!flowEntry) {
                const json flow = document_->channelFlow();
                const json* entry = detail::jsonField(flow, node_.c_str());
                flowEntry = entry && entry->is_object() ? *entry : json::object();
            }
            refreshAttributeRow(row, *flowEntry);
        }
    }
    // The new values may satisfy or break "showWhen" conditions, so visibility is worked out again
    // after the values are in.
    applyVisibility();
}

// Puts a document value into whichever editor the row has. The slider comes first without
// returning, so a map row whose first editor is a slider has both its slider and its source
// selector updated.
void ParamPanel::showValue(Row& row, const json& param, const json& value) {
    QWidget* first = row.editors.empty() ? nullptr : row.editors.front();
    if (auto* slider = qobject_cast<ValueSlider*>(first)) {
        // This return also leaves the map source of the same row untouched until the slider edit
        // is over.
        if (slider->editing())
            return;
        // The slider shows the stored value times the row's scale. With a scale of 100, a float of
        // 0.25 appears as 25, and rowValue divides it back to 0.25. A value that isn't a number
        // falls back to the param's default, then to 0.
        const json* fallback = detail::numberField(param, "default");
        slider->setValue((value.is_number() ? value.get<double>()
                          : fallback        ? fallback->get<double>()
                                            : 0.0) *
                         row.scale);
    }
    if (row.mapSource) {
        row.mapSource->setCatalog(mapCatalog(*document_));
        row.mapSource->setValue(value, document_->paramHasInput(node_, row.name),
                                document_->paramInputSource(node_, row.name));
        return;
    }
    if (row.rampEditor) {
        // An equal value is not set again, which spares the ramp editor a needless reset.
        if (row.rampEditor->value() != value)
            row.rampEditor->setValue(value);
        return;
    }
    if (row.colorEditor) {
        if (const std::optional<std::array<float, 3>> numbers = threeNumbers(value))
            row.colorEditor->setColor(*numbers);
        return;
    }
    const std::string& kind = row.editorKind;
    if (auto* box = qobject_cast<QCheckBox*>(first); box && kind == "bool") {
        box->setChecked(value.is_boolean() && value.get<bool>());
    } else if (auto* choice = qobject_cast<QComboBox*>(first); choice && kind == "enum") {
        // The box isn't editable, so a text outside its choices leaves the current selection as it
        // is.
        if (value.is_string())
            choice->setCurrentText(QString::fromStdString(value.get<std::string>()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(first); edit && kind == "string") {
        const QString text =
            value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
        // Setting the same text again would still move the cursor to the end and clear the field's
        // undo history.
        if (edit->text() != text)
            edit->setText(text);
    } else if (kind == "vec3") {
        // Unlike a color, a vector is judged per element: [1, "x", 3] shows 1, 0 and 3. A value
        // that isn't an array of three shows three zeros.
        for (std::size_t i = 0; i < row.editors.size() && i < 3; ++i)
            if (auto* number = qobject_cast<QDoubleSpinBox*>(row.editors[i]))
                number->setValue(value.is_array() && value.size() == 3 && value[i].is_number()
                                     ? value[i].get<double>()
                                     : 0.0);
    } else if (auto* preview = qobject_cast<QLabel*>(first); preview && kind == "label") {
        preview->setText(jsonPreview(value));
        preview->setToolTip(
            QString::fromStdString(value.dump(2, ' ', false, json::error_handler_t::replace)));
    }
}

// Makes the rows in the order of the params and lays them out at the end. nodeType_ is set first
// because the skip test below and the memory of collapsed sections both depend on it.
void ParamPanel::buildRows(const json& description) {
    nodeType_ = detail::textField(description, "type");
    const json& params = paramsOf(description);
    const std::vector<std::string> groups = namedParamGroups(params);
    // Headers for groups need at least two groups. If "Shape" is the sole group, its params join
    // the unnamed section at the top, where a header would separate nothing.
    const bool namedGroups = groups.size() >= 2;
    // The report is worked out from the whole graph: only for a node with attribute rows.
    std::optional<json> flowEntry;

    for (const json& param : params) {
        Row row;
        row.name = detail::textField(param, "name");
        row.kind = detail::textField(param, "kind");
        // The "definition" of these two node types gets no row here, so findRow has nothing to
        // return for it.
        if ((nodeType_ == "Compound" || nodeType_ == "Script") && row.name == "definition")
            continue;
        row.section = paramSection(param, namedGroups);
        if (const json* showWhen = detail::jsonField(param, "showWhen"))
            row.showWhen = *showWhen;
        const json value = document_->paramValue(node_, row.name);
        const QString about = QString::fromStdString(detail::textField(param, "description"));
        const bool hasInput = document_->paramHasInput(node_, row.name);
        const std::string inputSource = document_->paramInputSource(node_, row.name);
        const std::string channel = detail::textField(param, "channel");
        if (!flowEntry && row.kind == "string" && (channel == "writes" || channel == "reads")) {
            const json flow = document_->channelFlow();
            const json* entry = detail::jsonField(flow, node_.c_str());
            flowEntry = entry && entry->is_object() ? *entry : json::object();
        }

        QWidget* editor = buildEditor(row, param, value, flowEntry ? *flowEntry : json::object(),
                                      hasInput, inputSource);
        // A read-only value keeps its full JSON as its tip; the caption has the help text.
        if (row.editorKind != "label") {
            if (channel == "writes")
                editor->setToolTip(
                    tr("Writes an attribute (a value per strand, read by name downstream).\n%1")
                        .arg(about));
            else if (channel == "reads")
                editor->setToolTip(tr("Reads an attribute written upstream.\n%1").arg(about));
            else
                editor->setToolTip(about);
        }
        // placeRow creates row.widget, so the port code below can't run before it.
        placeRow(row, editor, about);

        if (offersValuePort(param)) {
            // The menu handler captures copies of the name and the widget pointer. A reference to
            // the local row would dangle, since the row is moved into rows_ at the end of this
            // pass.
            const std::string name = row.name;
            QWidget* rowWidget = row.widget;
            rowWidget->setObjectName(QStringLiteral("paramRow_") + QString::fromStdString(name));
            rowWidget->setContextMenuPolicy(Qt::CustomContextMenu);
            connect(rowWidget, &QWidget::customContextMenuRequested, this,
                    [this, rowWidget, name](const QPoint& position) {
                        exposeMenu(rowWidget, name, position);
                    });
            // A linked input locks the editor and names its source beside it. An exposed input
            // with no link leaves the editor usable, as its value still counts, and just extends
            // the tip.
            if (hasInput && !inputSource.empty()) {
                editor->setEnabled(false);
                QLabel* fed =
                    dimLabel(tr("← set by %1").arg(QString::fromStdString(inputSource)), rowWidget);
                fed->setObjectName(QStringLiteral("paramFed_") + QString::fromStdString(name));
                rowWidget->layout()->addWidget(fed);
            } else if (hasInput) {
                editor->setToolTip(editor->toolTip() +
                                   tr("\nExposed as an input: a Value node linked to it sets it"));
            }
        }
        rows_.push_back(std::move(row));
    }
    // Sections are laid out after the loop because layOutSections works from the finished rows_.
    layOutSections(groups, namedGroups);
}

// Chooses the editor by kind and records the choice in row.editorKind, which placeRow and
// showValue rely on. The special cases must precede the general ones: mappable before plain
// numbers, attribute channels before choices, choices before free text, color before vec3.
// Whatever matches nothing becomes a read-only preview.
QWidget* ParamPanel::buildEditor(Row& row, const json& param, const json& value,
                                 const json& flowEntry, bool hasInput,
                                 const std::string& inputSource) {
    const std::string name = row.name;
    const std::string& kind = row.kind;
    const std::string channel = detail::textField(param, "channel");

    if (kind == "bool") {
        row.editorKind = "bool";
        auto* box = new QCheckBox(content_);
        box->setChecked(value.is_boolean() && value.get<bool>());
        // Handlers capture the param's name, not the Row, and look the row up when they need it;
        // the Row seen here moves into rows_ later.
        connect(box, &QCheckBox::toggled, this, [this, name](bool checked) {
            if (!building_)
                commitParam(name, checked, true);
        });
        row.editors.push_back(box);
        return box;
    }
    if ((kind == "int" || kind == "float") && detail::flagField(param, "mappable")) {
        row.editorKind = "map";
        // The slider needs a number even when the value is something else, such as a map. With a
        // default of 0.5 it starts at 0.5, ready for a switch back to a plain number.
        json number = value;
        if (!number.is_number()) {
            const json* fallback = detail::numberField(param, "default");
            number = fallback ? *fallback : json(0.0);
        }
        // The caption is empty because placeRow writes one above a map row. Plain int and float
        // rows pass their label here and get no caption from placeRow.
        QWidget* slider = numberEditor(row, param, number, QString());
        auto* source = new MapSourceEditor(slider, content_);
        source->setCatalog(mapCatalog(*document_));
        source->setValue(value, hasInput, inputSource);
        connect(source, &MapSourceEditor::mapEdited, this, [this, name, source] {
            if (!building_)
                commitParam(name, source->value(), true);
        });
        connect(source, &MapSourceEditor::sourceChanged, this,
                [this, name](MapSourceEditor::Source chosen) {
                    // Choosing Number emits no map value to store, so the slider's value is
                    // committed. The other sources report through mapEdited and portRequested.
                    if (building_ || chosen != MapSourceEditor::Source::Number)
                        return;
                    if (const Row* found = findRow(name))
                        commitParam(name, rowValue(*found), true);
                });
        connect(source, &MapSourceEditor::portRequested, this,
                [this, name](bool exposed) { portToggled(name, exposed); });
        row.mapSource = source;
        return source;
    }
    if (kind == "int" || kind == "float") {
        row.editorKind = kind;
        return numberEditor(row, param, value, labelFromName(name));
    }
    if (kind == "string" && (channel == "writes" || channel == "reads"))
        return attributeEditor(row, param, value, flowEntry);
    const json* choices = detail::jsonField(param, "choices");
    // An empty list of choices falls through to the text field, since a box without entries could
    // not be edited.
    if (kind == "string" && choices && choices->is_array() && !choices->empty()) {
        row.editorKind = "enum";
        auto* box = new QComboBox(content_);
        for (const json& choice : *choices)
            if (choice.is_string())
                box->addItem(QString::fromStdString(choice.get<std::string>()));
        if (value.is_string())
            box->setCurrentText(QString::fromStdString(value.get<std::string>()));
        connect(box, &QComboBox::currentTextChanged, this, [this, name](const QString& text) {
            if (!building_)
                commitParam(name, text.toStdString(), true);
        });
        row.editors.push_back(box);
        return box;
    }
    if (kind == "string") {
        row.editorKind = "string";
        auto* edit = new QLineEdit(content_);
        if (value.is_string())
            edit->setText(QString::fromStdString(value.get<std::string>()));
        // editingFinished comes with Return or loss of focus, so a typed name is committed as a
        // whole and not at each key.
        connect(edit, &QLineEdit::editingFinished, this, [this, name, edit] {
            if (!building_)
                commitParam(name, edit->text().toStdString(), true);
        });
        row.editors.push_back(edit);
        return edit;
    }
    if (kind == "vec3" && detail::textField(param, "unit") == "color")
        return colorEditorFor(row, param, value, hasInput, inputSource);
    if (kind == "vec3") {
        row.editorKind = "vec3";
        auto* boxes = new QWidget(content_);
        auto* layout = new QHBoxLayout(boxes);
        layout->setContentsMargins(0, 0, 0, 0);
        int decimals = 3;
        // The inner clamp works on the double, because converting a huge number such as 1e20 to
        // int is undefined. That input becomes 12, while -5 becomes -1 and then 0.
        if (const json* given = detail::numberField(param, "decimals"))
            decimals = std::clamp(int(std::clamp(given->get<double>(), -1.0, 12.0)), 0, 12);
        for (std::size_t i = 0; i < 3; ++i) {
            auto* box = new TrimmedSpinBox(boxes);
            box->setRange(-1e9, 1e9);
            box->setDecimals(decimals);
            box->setSingleStep(0.01);
            // Without keyboard tracking, typing 12.5 commits once when the entry is finished, not
            // for 1 and 12 on the way.
            box->setKeyboardTracking(false);
            box->setMinimumWidth(56);
            const bool given = value.is_array() && value.size() == 3 && value[i].is_number();
            box->setValue(given ? value[i].get<double>() : 0.0);
            connect(box, &QDoubleSpinBox::valueChanged, this, [this, name] {
                if (building_)
                    return;
                // A change in one box commits all three numbers, as rowValue gathers the whole
                // vector from the row's boxes.
                if (const Row* found = findRow(name))
                    commitParam(name, rowValue(*found), true);
            });
            layout->addWidget(box);
            row.editors.push_back(box);
        }
        return boxes;
    }
    if (kind == "ramp")
        return rampEditorFor(row, value, hasInput, inputSource);

    row.editorKind = "label";
    auto* preview = new detail::ElidedLabel(jsonPreview(value), content_);
    preview->setToolTip(QString::fromStdString(
        value.dump(2, ' ', false, nlohmann::json::error_handler_t::replace)));
    row.editors.push_back(preview);
    return preview;
}

// Stacks the ramp over its port check box and returns the wrapper. The ramp itself goes into
// row.rampEditor, where showValue and rowValue look for it; row.editors stays empty.
QWidget* ParamPanel::rampEditorFor(Row& row, const json& value, bool hasInput,
                                   const std::string& inputSource) {
    const std::string name = row.name;
    row.editorKind = "ramp";
    auto* wrapper = new QWidget(content_);
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* ramp = new RampEditor(wrapper);
    ramp->setValue(value);
    layout->addWidget(ramp);
    auto* portRow = new QHBoxLayout;
    portRow->setContentsMargins(0, 0, 0, 0);
    auto* port = new QCheckBox(tr("Curve port"), wrapper);
    port->setObjectName(QStringLiteral("curvePort_") + QString::fromStdString(name));
    // The initial state is set before the toggled signal is connected, so showing an existing port
    // doesn't call portToggled.
    port->setChecked(hasInput);
    port->setToolTip(tr("Expose the ramp as a Curve input on the node, for a Curve node to feed"));
    portRow->addWidget(port);
    portRow->addWidget(dimLabel(inputSource.empty()
                                    ? QString()
                                    : tr("fed by %1").arg(QString::fromStdString(inputSource)),
                                wrapper),
                       1);
    layout->addLayout(portRow);
    connect(ramp, &RampEditor::edited, this, [this, name](bool live) { editRampLive(name, live); });
    connect(port, &QCheckBox::toggled, this, [this, name](bool on) { portToggled(name, on); });
    row.rampEditor = ramp;
    return wrapper;
}

QWidget* ParamPanel::colorEditorFor(Row& row, const json& param, const json& value, bool hasInput,
                                    const std::string& inputSource) {
    const std::string name = row.name;
    row.editorKind = "color";
    auto* color = new ColorEditor(content_);
    if (const std::optional<std::array<float, 3>> numbers = threeNumbers(value))
        color->setColor(*numbers);
    connect(color, &ColorEditor::edited, this,
            [this, name](bool live) { editColorLive(name, live); });
    // Set before the early return, so both shapes of the row, the bare editor and the wrapped one
    // with a port, are read and refreshed in the same way.
    row.colorEditor = color;
    if (!detail::flagField(param, "colorField"))
        return color;

    auto* wrapper = new QWidget(content_);
    auto* layout = new QVBoxLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // Adding the editor to this layout makes it a child of the wrapper, so removing the wrapper
    // removes it too.
    layout->addWidget(color);
    auto* portRow = new QHBoxLayout;
    portRow->setContentsMargins(0, 0, 0, 0);
    auto* port = new QCheckBox(tr("Map port"), wrapper);
    port->setObjectName(QStringLiteral("colorPort_") + QString::fromStdString(name));
    port->setChecked(hasInput);
    port->setToolTip(tr("Expose the color as an input on the node, for a Map node's rgb output "
                        "to color each strand (times this color)"));
    portRow->addWidget(port);
    portRow->addWidget(dimLabel(inputSource.empty()
                                    ? QString()
                                    : tr("× %1").arg(QString::fromStdString(inputSource)),
                                wrapper),
                       1);
    layout->addLayout(portRow);
    connect(port, &QCheckBox::toggled, this, [this, name](bool on) { portToggled(name, on); });
    return wrapper;
}

// Creates the row widget in one of three shapes. Plain numbers fill it with the editor alone, tall
// editors get the caption above them, and the rest share a line with it.
void ParamPanel::placeRow(Row& row, QWidget* editor, const QString& description) {
    const std::string name = row.name;
    row.widget = new QWidget(content_);
    const std::string& kind = row.editorKind;
    if (kind == "int" || kind == "float") {
        auto* layout = new QVBoxLayout(row.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(editor);
        return;
    }
    auto* caption = new QLabel(labelFromName(name), row.widget);
    caption->setToolTip(description);
    caption->setStyleSheet(
        QStringLiteral("color: %1; font-weight: 600;").arg(theme::textDim().name(QColor::HexRgb)));
    if (kind == "map" || kind == "ramp" || kind == "color") {
        auto* layout = new QVBoxLayout(row.widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(4);
        if (kind == "map") {
            auto* top = new QHBoxLayout;
            top->setContentsMargins(0, 0, 0, 0);
            top->addWidget(caption, 1);
            auto* paint = new RoundButton(row.widget);
            paint->setObjectName(QStringLiteral("paintParam_") + QString::fromStdString(name));
            paint->setText(tr("Paint"));
            paint->setDiameter(22);
            paint->setRadius(8);
            paint->setPadding(10);
            paint->setFontSize(11);
            paint->setFontWeight(700);
            const QColor accent = theme::accent(theme::yellow());
            const QColor accentText = theme::accentText(theme::ink());
            paint->setFill(accent, accent);
            paint->setTextColors(accentText, accentText);
            paint->setToolTip(
                tr("Paint this param: a vertex map named after the node and param (white = its "
                   "value now, black = 0) feeds it, and the Paint brush paints it: strokes lower "
                   "it, Ctrl raises it (one undo step)"));
            connect(paint, &RoundButton::clicked, this, [this, name] {
                // The request may lead to the rows being rebuilt while this click is still
                // handled. The scope makes retireRows postpone deleting the button that sent it.
                const HandlerScope handler(*this);
                if (!building_ && document_ && !node_.empty())
                    emit paintParamRequested(node_, name);
            });
            top->addWidget(paint);
            layout->addLayout(top);
        } else {
            layout->addWidget(caption);
        }
        layout->addWidget(editor);
        return;
    }
    auto* layout = new QHBoxLayout(row.widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The fixed width lines up the editors of successive one-line rows in a column.
    caption->setFixedWidth(108);
    layout->addWidget(caption);
    layout->addWidget(editor, 1);
}

// Reads a row's editors back into JSON, the reverse of showValue. It tests row.kind, not
// editorKind, so a map row set to Number is read from its slider like any int or float.
nlohmann::json ParamPanel::rowValue(const Row& row) const {
    if (row.rampEditor)
        return row.rampEditor->value();
    if (row.colorEditor) {
        const std::array<float, 3> color = row.colorEditor->color();
        return json::array({color[0], color[1], color[2]});
    }
    if (row.mapSource && row.mapSource->source() != MapSourceEditor::Source::Number)
        return row.mapSource->value();
    QWidget* first = row.editors.empty() ? nullptr : row.editors.front();
    if (row.kind == "bool") {
        const auto* box = qobject_cast<const QCheckBox*>(first);
        return box && box->isChecked();
    }
    if (row.kind == "int" || row.kind == "float") {
        const auto* slider = qobject_cast<const ValueSlider*>(first);
        if (!slider)
            return nullptr;
        // The slider holds a double, so an int param is rounded to the nearest whole number: 2.6
        // is stored as 3.
        if (row.kind == "int")
            return std::lround(slider->value());
        return slider->value() / row.scale;
    }
    if (row.kind == "vec3") {
        json numbers = json::array();
        for (QWidget* editor : row.editors)
            if (const auto* box = qobject_cast<const QDoubleSpinBox*>(editor))
                numbers.push_back(box->value());
        // A vector is complete or null; two boxes never give a two-element array.
        return numbers.size() == 3 ? numbers : json();
    }
    if (row.kind == "string") {
        if (const auto* box = qobject_cast<const QComboBox*>(first))
            return box->currentText().toStdString();
        if (const auto* edit = qobject_cast<const QLineEdit*>(first))
            return edit->text().toStdString();
    }
    return nullptr;
}

// Shared way into the document for the editors' handlers. On success it updates visibility and
// emits edited; on refusal it emits the error and schedules a rebuild, so that the editor shows
// the document's value again.
void ParamPanel::commitParam(const std::string& name, const nlohmann::json& value, bool final) {
    if (building_ || !document_ || node_.empty())
        return;
    const HandlerScope handler(*this);
    if (const std::string error = document_->setParam(node_, name, value, final); !error.empty()) {
        // A refusal during a drag or live edit is also noted for the gesture as a whole, which
        // spans several commits.
        if (dragActive_ || liveEditActive_)
            gestureRefused_ = true;
        emit message(QString::fromStdString(error));
        scheduleRebuild();
        return;
    }
    // The new value may be what another row's "showWhen" or unit condition tests.
    applyVisibility();
    emit edited();
}

} // namespace velloran::app
