#pragma once

#include <QWidget>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace velloran::app {

class TrimmedSpinBox;

// Where a mappable number parameter takes its value from: the number editor it is given, a
// painted map, a texture file, a colour set, an expression or a field port, with the channel
// and the range a map's 0 and 1 become. It reads and writes the parameter's JSON value (a
// number, a map reference or {"expression": text}); setters emit nothing.
class MapSourceEditor : public QWidget {
    Q_OBJECT

public:
    // Also the source box's row and the page shown.
    enum class Source { Number, PaintedMap, TextureFile, ColorSet, Expression, Port };
    Q_ENUM(Source)

    struct CatalogMap {
        std::string name;
        // "vertices", "texture" or "guides".
        std::string kind;
        // The image path a value names a "texture" map by; empty for the other kinds.
        std::string image;
        // 4 for a colour map.
        int channels = 1;
    };

    struct Catalog {
        std::vector<CatalogMap> maps;
        std::vector<std::string> colorSets;
    };

    // The number editor (not null) becomes the first page.
    MapSourceEditor(QWidget* valueWidget, QWidget* parent = nullptr);

    // Refills the map and colour-set boxes, keeping their choices; a chosen map that the
    // catalogue no longer has stays chosen, marked missing.
    void setCatalog(const Catalog& catalog);
    // Shows the value; `exposed` shows the port page, fed by `feedingNode` when not empty.
    void setValue(const nlohmann::json& value, bool exposed, const std::string& feedingNode);
    // The value to store: the map reference the pages make (else the last one accepted) for a
    // map source, the last number received for Number and Port.
    nlohmann::json value() const;
    Source source() const { return source_; }

signals:
    // The user changed the map reference, or left the port for a map source.
    void mapEdited();
    // The user chose Number; the receiver stores the number editor's value.
    void sourceChanged(velloran::app::MapSourceEditor::Source source);
    // The user chose the port (true) or left it (false).
    void portRequested(bool exposed);

private:
    const CatalogMap* findMap(const std::string& name) const;
    Source sourceOf(const nlohmann::json& value) const;
    std::optional<nlohmann::json> sourceValue() const;
    void syncPages();
    void chooseSource(int row);
    void resetPage(Source source);
    void pageEdited();
    void showMapName(const std::string& name);

    QWidget* valueWidget_ = nullptr;
    Catalog catalog_;
    Source source_ = Source::Number;
    nlohmann::json mapValue_;
    nlohmann::json numberValue_;
    QComboBox* sourceBox_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QComboBox* mapBox_ = nullptr;
    QLineEdit* textureEdit_ = nullptr;
    QComboBox* colorSetBox_ = nullptr;
    QLineEdit* expressionEdit_ = nullptr;
    QLabel* portLabel_ = nullptr;
    QWidget* rangeRow_ = nullptr;
    QComboBox* channelBox_ = nullptr;
    TrimmedSpinBox* minBox_ = nullptr;
    TrimmedSpinBox* maxBox_ = nullptr;
    bool updating_ = false;
};

} // namespace velloran::app
