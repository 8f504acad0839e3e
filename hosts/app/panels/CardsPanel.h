#pragma once

#include "app/ui/GlassPanel.h"

#include <QColor>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class QComboBox;
class QLabel;

namespace velloran {
struct CardsPreset;
} // namespace velloran

namespace velloran::app {

class FitScrollArea;
class GroomDocument;
class ProgressBar;
class RoundButton;
class Segmented;
class ValueSlider;

// The overlay's Cards panel: edits one Cards node of the graph (which node, a level-of-detail
// preset, six sliders and the atlas size), chooses what the viewport shows and starts and
// follows a bake of the card maps. It reads the document only in `refresh`; every edit goes
// through the document's commands, a slider drag as one undo step. Writing its own controls
// never edits or emits.
class CardsPanel : public GlassPanel {
    Q_OBJECT

public:
    struct SliderRow {
        std::string param;
        ValueSlider* slider = nullptr;
        bool integer = false;
        // The parameter's value when the current drag began; null between drags.
        nlohmann::json before;
    };

    explicit CardsPanel(QWidget* parent = nullptr);

    // Not owned, may be null; the first Cards node of its graph is chosen.
    void setDocument(GroomDocument* document);
    GroomDocument* shownDocument() const { return document; }
    // Reads the Cards nodes, the chosen node's settings and the stored bake into the controls.
    void refresh();
    // Emits nothing.
    void setShowCards(bool on);
    bool showsCards() const;
    bool showsMaps() const;
    // "12,345 cards · ..." in the hint line, the digits grouped the English way.
    void setStats(std::uint64_t cards, std::uint64_t triangles, std::uint64_t textures,
                  bool changedSinceBake);
    // The hint line while the cards are built, until setStats gives their figures.
    void showBuilding();
    void setBakeStatus(const QString& text);
    // The next bake's resolution: 0 for the node's own atlasSize.
    int atlasSize() const;
    float bakeScale() const { return 1.0f; }
    // While busy the bake button reads "Cancel" and emits only `bakeCancelRequested`, the
    // other controls are disabled and the progress bar shows.
    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // "Baking maps... n%" and the bar while busy; ignored otherwise.
    void setBakeProgress(std::size_t done, std::size_t total);

signals:
    void edited(bool live);
    void viewChanged();
    void bakeRequested();
    void addNodeRequested();
    void bakeCancelRequested();
    // "Open folder" under a stored bake: the absolute folder that holds it.
    void openBakeFolderRequested(const QString& folder);

private:
    void addSlider(const QString& caption, const std::string& param, double min, double max,
                   bool integer, const QColor& fill, const QString& toolTip);
    void sliderPressed(std::size_t row);
    void sliderChanged(std::size_t row, double value);
    void sliderReleased(std::size_t row);
    void applyPreset(const CardsPreset& preset);
    void atlasChosen(int index);
    void refreshBake();
    // Sized to the content after anything that may change its height.
    void fitContents();
    // A refused edit is shown where a failed preset shows its message.
    void showRefusal(const std::string& param, const std::string& message);

    GroomDocument* document = nullptr;
    std::string nodeName;
    bool syncing = false;
    QComboBox* nodeCombo = nullptr;
    RoundButton* addNodeButton = nullptr;
    Segmented* viewChoice = nullptr;
    RoundButton* mapsToggle = nullptr;
    Segmented* lodChoice = nullptr;
    std::vector<SliderRow> rows;
    QComboBox* atlasCombo = nullptr;
    QWidget* settings = nullptr;
    QLabel* hintLabel = nullptr;
    QComboBox* bakeSizeCombo = nullptr;
    RoundButton* bakeButton = nullptr;
    QLabel* bakeStatusLabel = nullptr;
    RoundButton* openBakeFolderButton = nullptr;
    // The stored bake's folder, absolute; empty without one.
    QString bakeFolder;
    QLabel* atlasPreview = nullptr;
    std::string lastPreviewPath;
    ProgressBar* bakeProgress = nullptr;
    FitScrollArea* scrollArea = nullptr;
    bool busy_ = false;
};

} // namespace velloran::app
