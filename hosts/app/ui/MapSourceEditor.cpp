/*
 * Lets the user pick where a parameter's value comes from and converts between that choice and its
 * JSON. setValue classifies a value through sourceOf and fills the matching page; edits go the
 * other way, from chooseSource or pageEdited through sourceValue into mapValue_, and are announced
 * by signals without the JSON, which value() then supplies. updating_ is raised while code changes
 * the boxes, so that their change signals are not taken for user edits. mapValue_ and numberValue_
 * are kept apart, so a visit to Number leaves the last map reference in place.
 */
#include "app/ui/MapSourceEditor.h"

#include "app/ui/TrimmedSpinBox.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace velloran::app {
namespace {

using nlohmann::json;

// A member that is not a string counts as absent.
std::optional<std::string> stringMember(const json& object, const char* key) {
    const auto member = object.find(key);
    if (member == object.end() || !member->is_string())
        return std::nullopt;
    return member->get<std::string>();
}

// Reads `min` and `max`, whose fallbacks of 0 and 1 leave a map unscaled; a missing member or one
// of another type yields the fallback.
double numberMember(const json& object, const char* key, double fallback) {
    const auto member = object.find(key);
    return member != object.end() && member->is_number() ? member->get<double>() : fallback;
}

QString styledColor(const QColor& color) {
    return QStringLiteral("color: %1;").arg(color.name(QColor::HexRgb));
}

TrimmedSpinBox* rangeBox(double value, const QString& tip, QWidget* parent) {
    auto* box = new TrimmedSpinBox(parent);
    box->setRange(-1000000, 1000000);
    // The spin box rounds to three decimals and clamps to its range, so a stored `min` of 0.12345
    // comes back from value() as 0.123.
    box->setDecimals(3);
    // Without tracking, typing 0.25 reports one change, on Enter or loss of focus, and not one for
    // each digit.
    box->setKeyboardTracking(false);
    box->setValue(value);
    box->setToolTip(tip);
    // The text of the range's ends would make each box some 90 px wide at least; the row must
    // fit the parameter panel.
    box->setMinimumWidth(56);
    return box;
}

} // namespace

MapSourceEditor::MapSourceEditor(QWidget* valueWidget, QWidget* parent)
    : QWidget(parent), valueWidget_(valueWidget) {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* firstRow = new QHBoxLayout;
    firstRow->setContentsMargins(0, 0, 0, 0);
    firstRow->setSpacing(6);
    sourceBox_ = new QComboBox(this);
    sourceBox_->setObjectName(QStringLiteral("mapSource"));
    // At least 96 wide, and wide enough for its longest item in the style sheet's padding.
    sourceBox_->setMinimumWidth(96);
    // The rows must follow the order of Source, since chooseSource casts the row to it: row 3,
    // "Color set", is Source::ColorSet.
    sourceBox_->addItems({tr("Value"), tr("Painted map"), tr("Texture file"), tr("Color set"),
                          tr("Expression"), tr("Port")});
    sourceBox_->setToolTip(
        tr("Where the value comes from: a number, a map painted on this groom, an image at the "
           "scalp's UVs, a color set of the scalp mesh, an expression of u, v and the strand's "
           "channels, or a field port the graph wires"));
    firstRow->addWidget(sourceBox_);
    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("mapPages"));
    firstRow->addWidget(pages_, 1);
    outer->addLayout(firstRow);

    // The pages follow the order of Source too, because syncPages uses source_ as the page index;
    // a new source needs its row and its page at the same position. The stack becomes the value
    // widget's parent.
    pages_->addWidget(valueWidget_);
    mapBox_ = new QComboBox(pages_);
    mapBox_->setObjectName(QStringLiteral("mapName"));
    // Map and colour-set names are the user's: long ones are elided, not let widen the 300 px
    // parameter panel.
    mapBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    mapBox_->setMinimumContentsLength(8);
    pages_->addWidget(mapBox_);
    textureEdit_ = new QLineEdit(pages_);
    textureEdit_->setObjectName(QStringLiteral("mapTexture"));
    textureEdit_->setPlaceholderText(tr("image file"));
    pages_->addWidget(textureEdit_);
    colorSetBox_ = new QComboBox(pages_);
    colorSetBox_->setObjectName(QStringLiteral("mapColorSet"));
    colorSetBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    colorSetBox_->setMinimumContentsLength(8);
    pages_->addWidget(colorSetBox_);
    expressionEdit_ = new QLineEdit(pages_);
    expressionEdit_->setObjectName(QStringLiteral("mapExpression"));
    expressionEdit_->setPlaceholderText(tr("0.5 + 0.5 * sin(u * 6.2832)"));
    expressionEdit_->setFont(theme::monoFont(12, 500));
    pages_->addWidget(expressionEdit_);
    portLabel_ = new QLabel(pages_);
    portLabel_->setObjectName(QStringLiteral("mapPort"));
    portLabel_->setStyleSheet(styledColor(theme::textDim()));
    portLabel_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    portLabel_->setMinimumWidth(40);
    pages_->addWidget(portLabel_);

    rangeRow_ = new QWidget(this);
    rangeRow_->setObjectName(QStringLiteral("mapRange"));
    rangeRow_->hide();
    auto* range = new QHBoxLayout(rangeRow_);
    range->setContentsMargins(0, 0, 0, 0);
    range->setSpacing(6);
    channelBox_ = new QComboBox(rangeRow_);
    channelBox_->setObjectName(QStringLiteral("mapChannel"));
    // The texts are what the value stores, so they are not translated.
    channelBox_->addItems({QStringLiteral("r"), QStringLiteral("g"), QStringLiteral("b"),
                           QStringLiteral("a"), QStringLiteral("luminance")});
    channelBox_->setToolTip(tr("The channel read of a color map or image"));
    range->addWidget(channelBox_);
    auto* rangeLabel = new QLabel(tr("range"), rangeRow_);
    rangeLabel->setStyleSheet(styledColor(theme::textMuted()));
    range->addWidget(rangeLabel);
    minBox_ = rangeBox(0, tr("What the map's 0 becomes"), rangeRow_);
    minBox_->setObjectName(QStringLiteral("mapMin"));
    range->addWidget(minBox_, 1);
    maxBox_ = rangeBox(1, tr("What the map's 1 becomes"), rangeRow_);
    maxBox_->setObjectName(QStringLiteral("mapMax"));
    range->addWidget(maxBox_, 1);
    outer->addWidget(rangeRow_);

    // Connected only after the boxes are filled: the first item added to an empty combo box
    // becomes current, which would otherwise call the slots during construction.
    connect(sourceBox_, &QComboBox::currentIndexChanged, this, &MapSourceEditor::chooseSource);
    for (QComboBox* box : {mapBox_, colorSetBox_, channelBox_})
        connect(box, &QComboBox::currentIndexChanged, this, &MapSourceEditor::pageEdited);
    for (QLineEdit* edit : {textureEdit_, expressionEdit_})
        connect(edit, &QLineEdit::editingFinished, this, &MapSourceEditor::pageEdited);
    for (TrimmedSpinBox* box : {minBox_, maxBox_})
        connect(box, &QDoubleSpinBox::valueChanged, this, &MapSourceEditor::pageEdited);
    syncPages();
}

// The pointer goes into catalog_, so it holds only until setCatalog replaces the list. The first
// of several maps with one name wins; null means the catalogue has no such map.
const MapSourceEditor::CatalogMap* MapSourceEditor::findMap(const std::string& name) const {
    for (const CatalogMap& map : catalog_.maps)
        if (map.name == name)
            return &map;
    return nullptr;
}

// The order of the tests decides: an object with both "expression" and "texture" is an expression.
// A colour set or texture counts as a painted map when the catalogue lists it as one, so
// {"texture": "d.png"} is TextureFile unless a "texture" map has the image d.png. Set the
// catalogue before the value it is to judge, as setCatalog does not classify again.
MapSourceEditor::Source MapSourceEditor::sourceOf(const json& value) const {
    if (!value.is_object())
        return Source::Number;
    if (stringMember(value, "expression"))
        return Source::Expression;
    if (stringMember(value, "guide"))
        return Source::PaintedMap;
    if (const auto colorSet = stringMember(value, "colorSet")) {
        for (const CatalogMap& map : catalog_.maps)
            if (map.kind == "vertices" && map.name == *colorSet)
                return Source::PaintedMap;
        return Source::ColorSet;
    }
    if (const auto texture = stringMember(value, "texture")) {
        for (const CatalogMap& map : catalog_.maps)
            if (map.kind == "texture" && map.image == *texture)
                return Source::PaintedMap;
        return Source::TextureFile;
    }
    return Source::Number;
}

// Builds the reference from the page of source_. It gives nothing for Number and Port, and nothing
// while the page is incomplete (no map chosen, blank text); callers then fall back on mapValue_ or
// leave it as it is.
std::optional<json> MapSourceEditor::sourceValue() const {
    json reference = json::object();
    switch (source_) {
    case Source::PaintedMap: {
        const std::string name = mapBox_->currentData().toString().toStdString();
        if (name.empty())
            return std::nullopt;
        // The map's kind decides the member written. A "texture" map named density with image
        // d.png becomes {"texture": "d.png"} plus channel and range, the path standing in for the
        // name; a "vertices" map keeps "colorSet" and its name.
        std::string key = "colorSet";
        std::string written = name;
        for (const CatalogMap& map : catalog_.maps) {
            if (map.name != name)
                continue;
            if (map.kind == "guides") {
                key = "guide";
            } else if (map.kind == "texture") {
                key = "texture";
                written = map.image;
            }
        }
        // A guide layer the catalogue does not list (yet) stays a guide layer.
        if (key == "colorSet" && mapValue_.is_object() && stringMember(mapValue_, "guide") == name)
            key = "guide";
        reference[key] = written;
        break;
    }
    case Source::TextureFile: {
        const QString path = textureEdit_->text().trimmed();
        if (path.isEmpty())
            return std::nullopt;
        reference["texture"] = path.toStdString();
        break;
    }
    case Source::ColorSet: {
        const QString name = colorSetBox_->currentText();
        if (name.isEmpty())
            return std::nullopt;
        reference["colorSet"] = name.toStdString();
        break;
    }
    case Source::Expression: {
        const QString text = expressionEdit_->text().trimmed();
        if (text.isEmpty())
            return std::nullopt;
        // An expression has no channel or range, so it returns before they are added.
        return json{{"expression", text.toStdString()}};
    }
    case Source::Number:
    case Source::Port:
        return std::nullopt;
    }
    // The channel is written even while syncPages keeps its box hidden, as for a map with one
    // channel; it is then whatever the box last held.
    reference["component"] = channelBox_->currentText().toStdString();
    reference["min"] = minBox_->value();
    reference["max"] = maxBox_->value();
    return reference;
}

// Brings the boxes and pages into line with source_, and must run after a change of source_ or of
// the chosen map. The guard restores the former value of updating_, so nesting it in another
// guarded block does no harm.
void MapSourceEditor::syncPages() {
    const QScopedValueRollback<bool> guard(updating_, true);
    sourceBox_->setCurrentIndex(static_cast<int>(source_));
    pages_->setCurrentIndex(static_cast<int>(source_));
    const bool ranged = source_ == Source::PaintedMap || source_ == Source::TextureFile ||
                        source_ == Source::ColorSet;
    rangeRow_->setVisible(ranged);
    bool channels = ranged;
    // A painted map shows the channel box only when the catalogue gives it 4 channels; one marked
    // missing is not found, so it shows none.
    if (source_ == Source::PaintedMap) {
        const CatalogMap* map = findMap(mapBox_->currentData().toString().toStdString());
        channels = map && map->channels == 4;
    }
    channelBox_->setVisible(channels);
}

// In each branch the state is changed and the pages synced before a signal goes out, so a slot
// that reads source() or value() sees the new choice.
void MapSourceEditor::chooseSource(int row) {
    if (updating_)
        return;
    const auto chosen = static_cast<Source>(row);
    if (source_ == Source::Port && chosen != Source::Port) {
        // The pages keep what they held before the port.
        source_ = chosen;
        syncPages();
        // Receivers learn that the port is gone before they are told to store a value. mapEdited
        // follows even if the page is blank; value() then gives mapValue_.
        emit portRequested(false);
        if (chosen == Source::Number)
            emit sourceChanged(Source::Number);
        else
            emit mapEdited();
        return;
    }
    source_ = chosen;
    if (chosen == Source::Port) {
        syncPages();
        emit portRequested(true);
        return;
    }
    if (chosen == Source::Number) {
        syncPages();
        emit sourceChanged(Source::Number);
        return;
    }
    // The page is kept only if the last accepted reference is of this source: going from an
    // expression to Number and back finds the text again, while a first visit to PaintedMap starts
    // at the first map listed.
    if (chosen != sourceOf(mapValue_))
        resetPage(chosen);
    syncPages();
    if (std::optional<json> reference = sourceValue()) {
        mapValue_ = std::move(*reference);
        emit mapEdited();
    }
}

// The guard keeps these changes from pageEdited, which would emit mapEdited before chooseSource
// does.
void MapSourceEditor::resetPage(Source source) {
    const QScopedValueRollback<bool> guard(updating_, true);
    switch (source) {
    case Source::PaintedMap:
        if (mapBox_->count() > 0)
            mapBox_->setCurrentIndex(0);
        break;
    case Source::ColorSet:
        if (colorSetBox_->count() > 0)
            colorSetBox_->setCurrentIndex(0);
        break;
    case Source::TextureFile:
        textureEdit_->clear();
        break;
    case Source::Expression:
        expressionEdit_->clear();
        break;
    case Source::Number:
    case Source::Port:
        break;
    }
}

// A page that gives no reference, such as a cleared expression, leaves mapValue_ alone and emits
// nothing. Otherwise the pages are synced before the signal, since another map can have other
// channels.
void MapSourceEditor::pageEdited() {
    if (updating_)
        return;
    std::optional<json> reference = sourceValue();
    if (!reference)
        return;
    mapValue_ = std::move(*reference);
    syncPages();
    emit mapEdited();
}

// Looks the map up by item data, the bare name, because the shown text has the kind added. Callers
// must hold updating_, or the selection would count as a user edit.
void MapSourceEditor::showMapName(const std::string& name) {
    const QString data = QString::fromStdString(name);
    int index = mapBox_->findData(data);
    if (index < 0) {
        mapBox_->addItem(tr("%1  (missing)").arg(data), data);
        index = mapBox_->count() - 1;
    }
    mapBox_->setCurrentIndex(index);
}

void MapSourceEditor::setCatalog(const Catalog& catalog) {
    catalog_ = catalog;
    {
        const QScopedValueRollback<bool> guard(updating_, true);
        // Both choices are read before clear() drops them. The map's is its bare name, so a map
        // whose kind changes, and its shown text with it, stays chosen.
        const QString rememberedMap = mapBox_->currentData().toString();
        const QString rememberedSet = colorSetBox_->currentText();
        mapBox_->clear();
        for (const CatalogMap& map : catalog_.maps)
            mapBox_->addItem(tr("%1  (%2%3)")
                                 .arg(QString::fromStdString(map.name),
                                      QString::fromStdString(map.kind),
                                      map.channels == 4 ? tr(", color") : QString()),
                             QString::fromStdString(map.name));
        colorSetBox_->clear();
        for (const std::string& name : catalog_.colorSets)
            colorSetBox_->addItem(QString::fromStdString(name));
        // A choice the new catalogue lacks stays chosen, as setValue shows it: falling back to
        // the first entry would rebind the parameter at its next edit.
        if (!rememberedMap.isEmpty())
            showMapName(rememberedMap.toStdString());
        if (!rememberedSet.isEmpty()) {
            if (colorSetBox_->findText(rememberedSet) < 0)
                colorSetBox_->addItem(rememberedSet);
            colorSetBox_->setCurrentIndex(colorSetBox_->findText(rememberedSet));
        }
    }
    // The channel box follows the chosen map's channels.
    syncPages();
}

// Loads the value into the page of its source. A number replaces only numberValue_ and an object
// only mapValue_, so the other stays for a later return; a value that is neither, such as null,
// changes neither.
void MapSourceEditor::setValue(const json& value, bool exposed, const std::string& feedingNode) {
    {
        const QScopedValueRollback<bool> guard(updating_, true);
        if (value.is_object()) {
            mapValue_ = value;
            source_ = sourceOf(value);
            const QString component =
                QString::fromStdString(stringMember(value, "component").value_or("r"));
            channelBox_->setCurrentIndex(std::max(channelBox_->findText(component), 0));
            minBox_->setValue(numberMember(value, "min", 0));
            maxBox_->setValue(numberMember(value, "max", 1));
            switch (source_) {
            case Source::PaintedMap: {
                std::string name;
                // For {"texture": "d.png"} this takes the path first; the search below then puts
                // the map's name in its place, as the box is keyed by name.
                for (const char* key : {"guide", "colorSet", "texture"})
                    if (const auto text = stringMember(value, key))
                        name = *text;
                // A texture path that is a painted map's image names that map.
                if (const auto texture = stringMember(value, "texture"))
                    for (const CatalogMap& map : catalog_.maps)
                        if (map.kind == "texture" && map.image == *texture) {
                            name = map.name;
                            break;
                        }
                showMapName(name);
                break;
            }
            case Source::ColorSet: {
                // The dereference holds because sourceOf returns ColorSet only when this member is
                // a string; the texture and expression cases rely on the same.
                const QString name = QString::fromStdString(*stringMember(value, "colorSet"));
                if (colorSetBox_->findText(name) < 0)
                    colorSetBox_->addItem(name);
                colorSetBox_->setCurrentIndex(colorSetBox_->findText(name));
                break;
            }
            case Source::TextureFile:
                textureEdit_->setText(QString::fromStdString(*stringMember(value, "texture")));
                break;
            case Source::Expression:
                expressionEdit_->setText(
                    QString::fromStdString(*stringMember(value, "expression")));
                break;
            case Source::Number:
            case Source::Port:
                break;
            }
        } else {
            source_ = Source::Number;
            if (value.is_number())
                numberValue_ = value;
        }
        // Applied last, over the source found above, so the pages are already filled when the user
        // leaves the port.
        if (exposed)
            source_ = Source::Port;
        portLabel_->setText(feedingNode.empty()
                                ? tr("a Field port on the node: wire it in the graph")
                                : tr("fed by %1").arg(QString::fromStdString(feedingNode)));
    }
    syncPages();
}

// The number is null JSON until setValue has received one. While a map page is incomplete, the
// result can belong to another source than the one shown.
nlohmann::json MapSourceEditor::value() const {
    if (source_ == Source::Number || source_ == Source::Port)
        return numberValue_;
    if (std::optional<json> reference = sourceValue())
        return *reference;
    return mapValue_;
}

} // namespace velloran::app
