/*
 * Edits the definition of a script node in a panel that floats over the graph view. Opening or
 * creating a node builds the panel from the document's definition. Typing starts a timer, and when
 * it runs out the fields are written into a copy of the definition, which the document takes or
 * answers with an error text. Saving goes through the same step first. The fields, labels and
 * timer are children of the panel and are replaced with it, while closing merely hides it.
 */
#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/detail/jsonFields.h"
#include "app/graph/scriptErrorLine.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace velloran::app {

namespace {

// Long enough that a typed word is checked once, short enough to feel live.
constexpr int scriptCheckPauseMs = 300;

// The inverse of scriptWritesOf for plain names: ["P", "width"] becomes "P, width". Entries that
// are not strings are skipped, so they do not come back when the field is applied.
QString scriptWritesText(const nlohmann::json& definition) {
    QStringList names;
    if (const nlohmann::json* writes = graphjson::arrayField(definition, "writes"))
        for (const nlohmann::json& name : *writes)
            if (name.is_string())
                names.push_back(QString::fromStdString(name.get<std::string>()));
    return names.join(QStringLiteral(", "));
}

// The comma-separated parts, trimmed, the empty ones dropped.
nlohmann::json scriptWritesOf(const QString& text) {
    // Made an array up front, so an empty field gives [] and not null.
    nlohmann::json writes = nlohmann::json::array();
    for (const QString& part : text.split(QLatin1Char(',')))
        if (const QString name = part.trimmed(); !name.isEmpty())
            writes.push_back(name.toStdString());
    return writes;
}

QLabel* scriptEditorLabel(const QString& text, int size, int weight, const QColor& color,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::uiFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

} // namespace

void NodeGraphView::openScriptEditor(const std::string& node) {
    if (!document_ || state_.nodeIndex(node) < 0)
        return;
    // Checked before the pending change is applied, so asking for a node without a definition
    // object leaves the open editor as it was.
    const nlohmann::json definition = document_->param(node, "definition");
    if (!definition.is_object())
        return;
    // A change typed just before another editor opens is applied, not lost with its panel.
    applyPendingScript();
    // Applying the pending change can reload the graph, so the node is looked up a second time.
    // The definition is read again too: when the editor reopens on the same node, the copy above
    // may predate the change just applied.
    if (state_.nodeIndex(node) < 0)
        return;
    buildScriptEditor(node, document_->param(node, "definition"));
}

void NodeGraphView::buildScriptEditor(const std::string& node, const nlohmann::json& definition) {
    // Deleting the panel deletes its child widgets and timer as well. The map holds plain pointers
    // to those fields, so it is emptied in the same breath.
    delete scriptEditor_;
    scriptFields_.clear();
    scriptNode_ = node;

    scriptEditor_ = new GlassPanel(this, 14);
    scriptEditor_->setObjectName(QStringLiteral("scriptNodeEditor"));
    scriptEditor_->setColor(theme::sheetFill());
    auto* layout = new QVBoxLayout(scriptEditor_);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);

    layout->addWidget(scriptEditorLabel(tr("Script node %1").arg(QString::fromStdString(node)), 14,
                                        800, theme::text(), scriptEditor_));
    QLabel* help = scriptEditorLabel(
        tr("Live: each change is checked after a pause and the node takes it when it checks. Its "
           "params show in the param panel; Save to Library shares it with Maya and Blender."),
        11, 500, theme::textMuted(), scriptEditor_);
    help->setWordWrap(true);
    layout->addWidget(help);

    auto* label = new QLineEdit(QString::fromStdString(graphjson::textField(definition, "label")),
                                scriptEditor_);
    label->setObjectName(QStringLiteral("scriptNodeLabel"));
    label->setPlaceholderText(tr("Label (the name menus show)"));
    auto* writes = new QLineEdit(scriptWritesText(definition), scriptEditor_);
    writes->setObjectName(QStringLiteral("scriptNodeWrites"));
    writes->setPlaceholderText(tr("What it writes: P, width, color, channel.name"));
    writes->setToolTip(tr("The outputs the script may assign"));
    auto* code = new QPlainTextEdit(scriptEditor_);
    code->setObjectName(QStringLiteral("scriptNodeCode"));
    code->setPlainText(QString::fromStdString(graphjson::textField(definition, "script")));
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(11);
    code->setFont(fixed);
    code->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A tab is as wide as four spaces of the fixed font; the stop distance is in pixels, so it
    // must be measured after the font is chosen.
    code->setTabStopDistance(4 * QFontMetricsF(fixed).horizontalAdvance(QLatin1Char(' ')));
    code->setMinimumHeight(260);
    layout->addWidget(label);
    layout->addWidget(writes);
    layout->addWidget(code, 1);
    // These keys are the ones scriptFieldText and setScriptFieldText look up. The widgets are
    // stored by a common base and cast back there, which is how a line edit and the code field
    // share one map.
    scriptFields_ = {{QStringLiteral("label"), label},
                     {QStringLiteral("writes"), writes},
                     {QStringLiteral("script"), code}};

    scriptErrors_ = new QLabel(scriptEditor_);
    scriptErrors_->setObjectName(QStringLiteral("scriptNodeErrors"));
    scriptErrors_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::graphError().name()));
    scriptErrors_->setWordWrap(true);
    scriptStatus_ = scriptEditorLabel(QString(), 11, 500, theme::textMuted(), scriptEditor_);
    scriptStatus_->setObjectName(QStringLiteral("scriptNodeStatus"));
    scriptStatus_->setWordWrap(true);
    layout->addWidget(scriptErrors_);
    layout->addWidget(scriptStatus_);

    auto* buttons = new QHBoxLayout();
    auto* close = new QPushButton(tr("Close"), scriptEditor_);
    close->setObjectName(QStringLiteral("scriptNodeClose"));
    auto* saveNew = new QPushButton(tr("Save as New"), scriptEditor_);
    saveNew->setObjectName(QStringLiteral("scriptNodeSaveNew"));
    saveNew->setToolTip(
        tr("Write it as a new node of your node library (an id the library does not have)"));
    auto* save = new QPushButton(tr("Save to Library"), scriptEditor_);
    save->setObjectName(QStringLiteral("scriptNodeSave"));
    save->setToolTip(tr("Write it to your node library, one version up when the library has it"));
    buttons->addWidget(close);
    buttons->addStretch(1);
    buttons->addWidget(saveNew);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    scriptTimer_ = new QTimer(scriptEditor_);
    scriptTimer_->setSingleShot(true);
    scriptTimer_->setInterval(scriptCheckPauseMs);
    // Starting a running timer begins its pause anew: keys at 0, 200 and 400 ms lead to one check
    // at 700 ms.
    const auto restart = [this] { scriptTimer_->start(); };
    connect(label, &QLineEdit::textEdited, scriptTimer_, restart);
    connect(writes, &QLineEdit::textEdited, scriptTimer_, restart);
    // Unlike textEdited, textChanged also fires when code sets the text. Connecting it after the
    // fields were filled keeps the opening of the editor from counting as a change.
    connect(code, &QPlainTextEdit::textChanged, scriptTimer_, restart);
    connect(scriptTimer_, &QTimer::timeout, this, [this] { applyScript(); });
    connect(saveNew, &QPushButton::clicked, this, [this] { saveScriptVersion(true); });
    connect(save, &QPushButton::clicked, this, [this] { saveScriptVersion(false); });
    connect(close, &QPushButton::clicked, this, &NodeGraphView::closeScriptEditor);

    // At most 560 wide, with 10 left free on either side of a narrow view: a view 1000 wide gets a
    // panel of 560 at x 430, one 400 wide a panel of 380 at x 10.
    const int panelWidth = std::min(width() - 20, 560);
    const int panelHeight =
        std::min(std::max(scriptEditor_->sizeHint().height(), 480), height() - 20);
    scriptEditor_->resize(panelWidth, panelHeight);
    scriptEditor_->move(std::max(width() - panelWidth - 10, 0), 10);
    scriptEditor_->show();
    scriptEditor_->raise();
    code->setFocus();
}

// Writes the fields into the node and returns an empty text on success, else the reason. Both the
// timer and saveScriptVersion come through here.
QString NodeGraphView::applyScript() {
    if (!isScriptEditorOpen() || !document_ || state_.nodeIndex(scriptNode_) < 0)
        return tr("no script node editor is open");
    // A direct call does the work of the waiting check, so that check is called off.
    scriptTimer_->stop();
    // Starting from the node's present definition keeps its other entries, such as the version, as
    // they are; three keys are overwritten.
    nlohmann::json definition = document_->param(scriptNode_, "definition");
    if (!definition.is_object())
        return tr("%1 is not a script node").arg(QString::fromStdString(scriptNode_));
    const nlohmann::json before = definition;
    definition["label"] = scriptFieldText(QStringLiteral("label")).trimmed().toStdString();
    definition["writes"] = scriptWritesOf(scriptFieldText(QStringLiteral("writes")));
    definition["script"] = scriptFieldText(QStringLiteral("script")).toStdString();
    // Text that equals what the node already has is not sent to the document and counts as
    // success. Typing a wrong letter and deleting it again therefore clears the error through the
    // call below.
    const QString error =
        definition == before
            ? QString()
            : QString::fromStdString(document_->setScriptDefinition(scriptNode_, definition));
    showScriptError(error);
    if (!error.isEmpty()) {
        scriptStatus_->setText(tr("Not applied: the node keeps its last script that checked."));
        return error;
    }
    reload();
    emit edited();
    scriptStatus_->setText(tr("Applied: the node runs this script."));
    return QString();
}

// An active timer means a change that has not been checked yet; without one there is nothing to
// apply.
void NodeGraphView::applyPendingScript() {
    if (scriptTimer_ && scriptTimer_->isActive())
        applyScript();
}

void NodeGraphView::showScriptError(const QString& error) {
    if (auto* code = qobject_cast<QPlainTextEdit*>(scriptFields_[QStringLiteral("script")]))
        markScriptErrorLine(*code, error);
    scriptErrors_->setText(error);
}

QString NodeGraphView::saveScriptVersion(bool asNew) {
    if (!isScriptEditorOpen() || !document_)
        return tr("no script node editor is open");
    // The document saves the node and not the fields, so the fields are applied first. A script
    // that fails its check stops the save here, with its error already shown.
    if (QString error = applyScript(); !error.isEmpty())
        return error;
    std::string path;
    const QString error =
        QString::fromStdString(document_->saveScriptNode(scriptNode_, asNew, &path));
    if (!error.isEmpty()) {
        // Set directly and not through showScriptError: the apply above has removed any line mark,
        // and a failed save should not bring one back.
        scriptErrors_->setText(error);
        return error;
    }
    reload();
    emit edited();
    // Read back from the document after the save, so the status names the version the node has
    // now.
    const int version =
        graphjson::intField(document_->param(scriptNode_, "definition"), "version", 1);
    const QString status =
        tr("Saved version %1 to %2").arg(QString::number(version), QString::fromStdString(path));
    scriptStatus_->setText(status);
    emit message(status);
    return QString();
}

void NodeGraphView::closeScriptEditor() {
    if (!scriptEditor_)
        return;
    // Must come before hide(), because applyScript refuses to work once the panel is hidden. A
    // change that fails its check does not keep the panel open.
    applyPendingScript();
    // The Close button that leads here is a child of the panel, so deleting the panel now would
    // destroy the button during its own signal.
    scriptEditor_->hide();
    setFocus();
}

// An unknown key gives an empty text, the same as an empty field.
QString NodeGraphView::scriptFieldText(const QString& key) const {
    const auto found = scriptFields_.find(key);
    if (found == scriptFields_.end())
        return {};
    if (const auto* line = qobject_cast<const QLineEdit*>(found->second))
        return line->text();
    if (const auto* code = qobject_cast<const QPlainTextEdit*>(found->second))
        return code->toPlainText();
    return {};
}

void NodeGraphView::setScriptFieldText(const QString& key, const QString& text) {
    const auto found = scriptFields_.find(key);
    if (found == scriptFields_.end())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(found->second)) {
        line->setText(text);
        // setText does not emit textEdited, so it is emitted by hand to start the check as typing
        // would. The code field needs no such help, as setPlainText emits textChanged.
        emit line->textEdited(text);
    } else if (auto* code = qobject_cast<QPlainTextEdit*>(found->second)) {
        code->setPlainText(text);
    }
}

QString NodeGraphView::scriptErrorsText() const {
    return isScriptEditorOpen() ? scriptErrors_->text() : QString();
}

bool NodeGraphView::isScriptEditorOpen() const {
    // isHidden() tells whether the panel itself was hidden, so an open editor still counts as open
    // while the view around it is not on screen.
    return scriptEditor_ && !scriptEditor_->isHidden();
}

// Returns the new node's name, or an empty string when there is no document or it refuses the
// node.
std::string NodeGraphView::newScriptNode(const QPointF& viewPoint) {
    if (!document_)
        return {};
    // A NaN x stands for "no point given" and puts the node at the centre: (400, 300) in a view of
    // 800 x 600.
    const QPointF place =
        std::isnan(viewPoint.x()) ? QPointF(width() * 0.5, height() * 0.5) : viewPoint;
    const QPointF scene = state_.toScene(place);
    std::string name;
    const std::string result = document_->addScriptNode(float(scene.x()), float(scene.y()), &name);
    if (!result.empty()) {
        emit message(QString::fromStdString(result));
        return {};
    }
    // The reload has to come first: openScriptEditor looks the node up in the view's state, which
    // does not know a node just added to the document.
    reload();
    selectNode(name);
    emit edited();
    openScriptEditor(name);
    return name;
}

} // namespace velloran::app
