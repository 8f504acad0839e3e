#pragma once

#include <QString>
#include <QWidget>

#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace velloran::app {

class BrushSession;
class ColorEditor;
class GroomDocument;
struct MapRow;
class RoundButton;
class ValueSlider;

// The Maps panel: the groom's painted maps (vertex maps, texture maps, guide layers) in a list,
// the rename row, the "New map" form (a blank map, or one for a setting asked of the main window),
// the "Paint" group that points the brush session's Paint brush at a map, and "Show on scalp".
// It mirrors the document under `updating`, so filling its own widgets never issues a command,
// emits a signal or writes the brush; every failure leaves as a text through `message`.
class MapsPanel : public QWidget {
    Q_OBJECT

public:
    explicit MapsPanel(QWidget* parent = nullptr);
    ~MapsPanel() override;

    // Not owned; null shows nothing and disables the panel. Refreshes.
    void setDocument(GroomDocument* document);
    GroomDocument* shownDocument() const { return document; }
    // Not owned; may be null. Nothing else happens.
    void setBrushSession(BrushSession* session);
    // The list, the setting choices and the selection-dependent controls from the document;
    // the selection is kept by name, else the first map.
    void refresh();
    // Makes the first map of that name current; an unknown name changes nothing.
    void selectMap(const std::string& name);
    // Empty when no map is current.
    std::string selectedMap() const;
    // Points the brush at the selected map with the panel's paint values: true, after
    // `brushChanged` and `paintRequested`, when it did.
    bool paintSelected();
    // The Value slider alone; the brush gets it at the next copy.
    void setPaintValue(double value);

signals:
    // A map was made, renamed or removed.
    void edited();
    // The brush is set up to paint the selected map.
    void paintRequested();
    // The map drawn on the scalp changed.
    void displayChanged();
    // The paint values were copied into the brush.
    void brushChanged();
    // A command's failure text.
    void message(const QString& text);
    // Create with a setting chosen: the main window makes, links and paints its map.
    void paintParamRequested(const std::string& node, const std::string& param,
                             const std::string& kind);

private:
    // The list and display row (this panel's frame).
    void syncSelection();
    void showOnScalp(bool show);
    QString mapKindLabel(const std::string& kind) const;

    // The "New map" group and the rename row.
    QWidget* buildNewMapGroup(QWidget* parent);
    void refreshSettings();
    std::pair<std::string, std::string> chosenSetting() const;
    void syncNewMapForm();
    void applyKindRule();
    std::string createNewMap();
    std::string renameSelected(const QString& newName);
    std::string removeSelected();

    // The "Paint" group.
    QWidget* buildPaintGroup(QWidget* parent);
    void pushPaintSettings();
    // The note that painting writes the image shows for a texture map alone.
    void syncPaintNote(const MapRow* row);
    // The map chooser shows the list's current map (none: index -1), emitting nothing.
    void syncPaintMapChoice();
    void paintMapChosen(int index);
    // Emits a failure text through `message`; nothing for an empty one.
    void report(const std::string& failure);

    GroomDocument* document = nullptr;
    BrushSession* brushSession = nullptr;
    QListWidget* mapList = nullptr;
    QLabel* emptyLabel = nullptr;
    QComboBox* forBox = nullptr;
    QComboBox* settingBox = nullptr;
    QLineEdit* nameEdit = nullptr;
    QComboBox* kindBox = nullptr;
    QCheckBox* colorBox = nullptr;
    ValueSlider* fillSlider = nullptr;
    QSpinBox* resolutionBox = nullptr;
    QLineEdit* renameEdit = nullptr;
    QCheckBox* showBox = nullptr;
    QComboBox* channelBox = nullptr;
    QComboBox* paintMapBox = nullptr;
    ValueSlider* valueSlider = nullptr;
    ColorEditor* colorEditor = nullptr;
    ValueSlider* alphaSlider = nullptr;
    std::vector<QAbstractButton*> channelBoxes;
    QWidget* colorRow = nullptr;
    RoundButton* paintButton = nullptr;
    QLabel* paintNote = nullptr;
    QFormLayout* newMapForm = nullptr;
    QFormLayout* paintForm = nullptr;
    bool updating = false;
};

} // namespace velloran::app
