#include "app/graph/NodeGraphView.h"

#include "app/document/GroomDocument.h"
#include "app/graph/detail/jsonFields.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/graphColors.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"
#include "graph/NodeTypeCatalog.h"
#include "graph/checkNodeId.h"
#include "graph/libraryReference.h"
#include "graph/nodeFolders.h"
#include "graph/nodeIdFrom.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace velloran::app {

namespace {

// "myFrizz" reads "My Frizz": the first letter raised, a space before every later capital.
QString labelFromNodeName(const std::string& name) {
    QString label;
    const QString text = QString::fromStdString(name);
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (i == 0)
            label += text[i].toUpper();
        else {
            if (text[i].isUpper())
                label += QLatin1Char(' ');
            label += text[i];
        }
    }
    return label;
}

QLabel* saveNodeFormLabel(const QString& text, int size, int weight, const QColor& color,
                          QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(theme::uiFont(size, weight));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(color.name()));
    return label;
}

QLineEdit* saveNodeFormLine(const QString& placeholder, const std::string& text, QWidget* parent) {
    auto* line = new QLineEdit(QString::fromStdString(text), parent);
    line->setPlaceholderText(placeholder);
    line->setFont(theme::uiFont(13, 500));
    return line;
}

} // namespace

void NodeGraphView::showSaveNodeForm(const std::string& node) {
    if (!document_ || state_.nodeIndex(node) < 0)
        return;
    delete saveNodeForm_;
    saveNodeFields_.clear();
    saveNodeTarget_ = node;

    const nlohmann::json header = document_->libraryEntry(node);
    saveNodeIdFixed_ = header.is_object();
    nlohmann::json definition = document_->param(node, "definition");
    if (!definition.is_object())
        definition = nlohmann::json();
    saveNodeStoredVersion_ = header.is_object() ? graphjson::intField(header, "version", 0) : 0;

    saveNodeForm_ = new GlassPanel(this, 14);
    saveNodeForm_->setObjectName(QStringLiteral("saveNodeForm"));
    saveNodeForm_->setColor(theme::sheetFill());
    auto* layout = new QVBoxLayout(saveNodeForm_);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(6);
    layout->addWidget(saveNodeFormLabel(tr("Save %1 as a node").arg(QString::fromStdString(node)),
                                        14, 800, theme::text(), saveNodeForm_));
    QLabel* note = saveNodeFormLabel(tr("To your node library (%1): Add Node lists it in every "
                                        "groom, in Maya and Blender too.")
                                         .arg(QString::fromStdString(userNodeFolder())),
                                     11, 500, theme::textMuted(), saveNodeForm_);
    note->setWordWrap(true);
    layout->addWidget(note);

    QLineEdit* label = saveNodeFormLine(tr("Label (the name menus show)"),
                                        graphjson::textField(definition, "label"), saveNodeForm_);
    if (label->text().isEmpty())
        label->setText(labelFromNodeName(node));
    auto* category = new QComboBox(saveNodeForm_);
    category->setEditable(true);
    category->addItem(tr("My Nodes"));
    for (const auto& [id, title] : nodeCategories())
        category->addItem(QString::fromStdString(title));
    const std::string storedCategory = graphjson::textField(definition, "category");
    category->setCurrentText(storedCategory.empty() ? tr("My Nodes")
                                                    : QString::fromStdString(storedCategory));
    category->setToolTip(tr("Where Add Node lists it: a built-in category, or type your own"));
    QLineEdit* description =
        saveNodeFormLine(tr("What it does, in a line"),
                         graphjson::textField(definition, "description"), saveNodeForm_);
    QLineEdit* author = saveNodeFormLine(tr("Author (optional)"),
                                         graphjson::textField(definition, "author"), saveNodeForm_);
    QLineEdit* id = saveNodeFormLine(
        tr("Id: yourname.node_name, never changed once shared"),
        header.is_object() ? graphjson::textField(header, "id") : std::string(), saveNodeForm_);
    auto* version = new QSpinBox(saveNodeForm_);
    version->setRange(1, 1000000);
    version->setPrefix(tr("Version "));
    QLineEdit* license =
        saveNodeFormLine(tr("License (optional: CC0-1.0, CC-BY-4.0, your own words)"),
                         graphjson::textField(definition, "license"), saveNodeForm_);
    saveNodeFields_ = {{QStringLiteral("label"), label},
                       {QStringLiteral("category"), category},
                       {QStringLiteral("description"), description},
                       {QStringLiteral("author"), author},
                       {QStringLiteral("id"), id},
                       {QStringLiteral("version"), version},
                       {QStringLiteral("license"), license}};
    for (const char* key :
         {"label", "category", "description", "author", "id", "version", "license"}) {
        QWidget* field = saveNodeFields_[QString::fromLatin1(key)];
        QString name = QString::fromLatin1(key);
        name[0] = name[0].toUpper();
        field->setObjectName(QStringLiteral("saveNode") + name);
        layout->addWidget(field);
    }

    saveNodeError_ = new QLabel(saveNodeForm_);
    saveNodeError_->setObjectName(QStringLiteral("saveNodeError"));
    saveNodeError_->setWordWrap(true);
    saveNodeError_->setStyleSheet(QStringLiteral("color: %1;").arg(theme::graphError().name()));
    layout->addWidget(saveNodeError_);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton(tr("Cancel"), saveNodeForm_);
    cancel->setObjectName(QStringLiteral("saveNodeCancel"));
    auto* save = new QPushButton(tr("Save"), saveNodeForm_);
    save->setObjectName(QStringLiteral("saveNodeSave"));
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    layout->addLayout(buttons);

    connect(label, &QLineEdit::textEdited, this, &NodeGraphView::refreshSaveNodeProposals);
    connect(author, &QLineEdit::textEdited, this, &NodeGraphView::refreshSaveNodeProposals);
    connect(id, &QLineEdit::editingFinished, this, &NodeGraphView::refreshSaveNodeProposals);
    connect(id, &QLineEdit::textEdited, this, [this] { saveNodeIdFixed_ = true; });
    connect(save, &QPushButton::clicked, this, [this] { saveNodeFromForm(); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        saveNodeForm_->hide();
        setFocus();
    });
    refreshSaveNodeProposals();

    saveNodeForm_->resize(360, saveNodeForm_->sizeHint().height());
    const int x = (width() - saveNodeForm_->width()) / 2;
    const int y = (height() - saveNodeForm_->height()) / 3;
    saveNodeForm_->move(x < 1 ? 0 : x, y < 1 ? 0 : y);
    saveNodeForm_->show();
    saveNodeForm_->raise();
    label->setFocus();
}

void NodeGraphView::refreshSaveNodeProposals() {
    auto* id = qobject_cast<QLineEdit*>(saveNodeFields_[QStringLiteral("id")]);
    auto* version = qobject_cast<QSpinBox*>(saveNodeFields_[QStringLiteral("version")]);
    if (!id || !version)
        return;
    if (!saveNodeIdFixed_)
        id->setText(QString::fromStdString(
            nodeIdFrom(saveNodeFormValue(QStringLiteral("label")).toStdString(),
                       saveNodeFormValue(QStringLiteral("author")).toStdString())));
    const std::optional<LibraryNode> known = findLibraryNode(id->text().trimmed().toStdString());
    version->setValue(std::max(known ? known->version : 0, saveNodeStoredVersion_) + 1);
}

QString NodeGraphView::saveNodeFromForm() {
    if (!isSaveNodeFormOpen() || !document_)
        return tr("no Save as Node form is open");
    const auto value = [this](const char* key) {
        return saveNodeFormValue(QString::fromLatin1(key)).trimmed().toStdString();
    };
    nlohmann::json header = {{"version", saveNodeFormValue(QStringLiteral("version")).toInt()}};
    for (const char* key : {"label", "category", "description", "author", "id", "license"})
        header[key] = value(key);
    if (header["category"] == tr("My Nodes").toStdString())
        header["category"] = "";
    std::string error = checkNodeId(header["id"].get<std::string>());
    std::string path;
    if (error.empty())
        error = document_->saveLibraryNode(saveNodeTarget_, header, &path);
    if (!error.empty()) {
        saveNodeError_->setText(QString::fromStdString(error));
        return QString::fromStdString(error);
    }
    saveNodeForm_->hide();
    reload();
    emit edited();
    emit message(tr("Saved %1 to %2")
                     .arg(QString::fromStdString(header["label"].get<std::string>()),
                          QString::fromStdString(path)));
    setFocus();
    return QString();
}

QString NodeGraphView::saveNodeFormValue(const QString& key) const {
    const auto found = saveNodeFields_.find(key);
    if (found == saveNodeFields_.end())
        return {};
    if (const auto* line = qobject_cast<const QLineEdit*>(found->second))
        return line->text();
    if (const auto* combo = qobject_cast<const QComboBox*>(found->second))
        return combo->currentText();
    if (const auto* spin = qobject_cast<const QSpinBox*>(found->second))
        return QString::number(spin->value());
    return {};
}

void NodeGraphView::setSaveNodeFormValue(const QString& key, const QString& text) {
    const auto found = saveNodeFields_.find(key);
    if (found == saveNodeFields_.end())
        return;
    if (auto* line = qobject_cast<QLineEdit*>(found->second)) {
        line->setText(text);
        emit line->textEdited(text);
    } else if (auto* combo = qobject_cast<QComboBox*>(found->second)) {
        combo->setCurrentText(text);
    } else if (auto* spin = qobject_cast<QSpinBox*>(found->second)) {
        spin->setValue(text.toInt());
    }
}

bool NodeGraphView::isSaveNodeFormOpen() const {
    return saveNodeForm_ && !saveNodeForm_->isHidden();
}

void NodeGraphView::saveNodeVersion(const std::string& node) {
    if (!document_)
        return;
    const nlohmann::json header = document_->libraryEntry(node);
    if (!header.is_object())
        return;
    const int version = std::max(graphjson::intField(header, "version", 0),
                                 graphjson::intField(header, "latest", 0)) +
                        1;
    std::string path;
    const std::string error = document_->saveLibraryNode(node, {{"version", version}}, &path);
    if (!error.empty()) {
        emit message(QString::fromStdString(error));
        return;
    }
    reload();
    emit edited();
    emit message(
        tr("Saved version %1 to %2").arg(QString::number(version), QString::fromStdString(path)));
}

} // namespace velloran::app
