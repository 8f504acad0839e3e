#pragma once

#include "app/ui/GlassPanel.h"
#include "cards/CardMapPreset.h"

#include <QString>

#include <array>
#include <cstdint>
#include <vector>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QVBoxLayout;

namespace velloran::app {

struct ExportOptions;
class FitScrollArea;
class ProgressBar;
class RoundButton;
class ValueSlider;

// Whether the key (compared exactly: callers lower-case user input first) is one of the export
// panel's six targets; its index goes to `index` when given.
bool isExportFormat(const QString& key, int* index = nullptr);
// The key of a target index ("alembic", "usd", "unreal", "cards", "unity", "maps"); empty
// outside 0 to 5.
QString exportFormatKey(int index);

// The glass panel of the overlay's Export mode: six targets with the options each reads, the
// card-map packing editor, the output path and the run state. It runs nothing and holds no
// document: the main window pushes the groom's state and an export's progress in, reads
// `options` and `outputPath` out, and hears every request as a signal. Its own writes into its
// controls (a sync, a preset applied) never mark the packing custom nor rewrite a user's path.
class ExportPanel : public GlassPanel {
    Q_OBJECT

public:
    explicit ExportPanel(QWidget* parent = nullptr);
    ~ExportPanel() override;

    // Every option from the controls, whatever the current target.
    ExportOptions options() const;
    // Index 0 to 5 into the target table; any other index changes nothing. Rewrites the output
    // path for the target and shows its sections.
    void setFormat(int index);
    int format() const { return target; }
    bool busy() const { return exporting; }

    // The output line's text without surrounding white space.
    QString outputPath() const;
    void setOutputPath(const QString& path);
    // The current target's extension ("gltf" for the cards while Binary .glb is off).
    QString fileExtension() const;
    // The open groom's state: the frame a static export writes, whether frame ranges apply,
    // the frame boxes and, for another groom file than the last one, a new output path.
    void syncDocument(bool hasGroom, double currentFrame, bool animated, double firstFrame,
                      double lastFrame, const QString& groomPath);
    // Export turns into Cancel, the bar shows from 0 and the target buttons are disabled.
    void setBusy(bool busy);
    // The bar follows done / total; while busy the status line names the frame, or the bake's
    // percentage for the cards and maps.
    void setProgress(uint64_t done, uint64_t total);
    // The message, an error or what an export wrote, stays until the target or the output path
    // changes, or an export starts: it belongs to them.
    void setStatus(const QString& text, bool error);

    // The card-map packing editor.
    // Lists the presets anew and applies the named one, else the first listed.
    void reloadPresets(const QString& name);
    // Fills the chooser and the packing from the listed preset of exactly that name; false,
    // nothing changed, when there is none.
    bool applyPreset(const QString& name);
    // The chooser shows "Custom" (unless the panel itself is writing the controls).
    void markCustom();
    void setFiles(const std::vector<CardMapFile>& files);
    void addFileRow(const CardMapFile& file);
    // "Add file": a file MapN with the channel depth; marks the packing custom.
    void addFile();
    // An index outside the rows changes nothing; else removes that row and marks custom.
    void removeFile(int row);
    // The preset the chooser, format, bit depth, normal convention and rows describe.
    CardMapPreset packingPreset() const;
    // Saves the packing under the trimmed name as a user preset and selects it; false, with
    // an error status and every control kept, when the name is blank or saving fails.
    bool savePreset(const QString& name);
    // Deletes the chosen user preset and applies the first built-in preset; nothing for a
    // built-in preset or "Custom".
    void deletePreset();

signals:
    void exportRequested();
    void cancelRequested();
    void browseRequested();
    void saveRequested();
    void saveAsRequested();

private:
    // One file of the packing editor.
    struct MapFileRow {
        QWidget* widget = nullptr;
        QLineEdit* name = nullptr;
        std::array<QComboBox*, 4> channels{};
        std::array<QCheckBox*, 4> inverted{};
        QComboBox* colorSpace = nullptr;
    };

    QLabel* makeCaption(const QString& text, QWidget* parent) const;
    QWidget* buildFrameRange(QWidget* parent);
    QWidget* buildEngineGroup(QWidget* parent);
    QWidget* buildUnrealGroup(QWidget* parent);
    QWidget* buildUnityGroup(QWidget* parent);
    QWidget* buildCardsGroup(QWidget* parent);
    QWidget* buildMapsGroup(QWidget* parent);
    void buildRunControls(QWidget* parent, QVBoxLayout* layout);
    // The packing editor's parts of the maps group.
    QWidget* buildPresetRow(QWidget* parent);
    QWidget* buildPackingArea(QWidget* parent);
    RoundButton* makeSmallButton(const QString& text, QWidget* parent) const;

    // Checks the target's button, shows its description and sections, fits the size.
    void refreshSections();
    void fillBitDepths(int keep);
    void fitToContents();
    void styleExportButton();
    // A status belongs to the target and path it was made for.
    void clearStatus();

    int target = 0;
    bool exporting = false;
    bool statusShown = false;
    std::array<RoundButton*, 6> formatButtons{};
    std::vector<MapFileRow> mapFileRows;
    std::vector<CardMapPreset> presets;
    bool presetGuard = false;
    double currentFrame = 1.0;
    QString groomName;
    // The groom path of the last sync.
    QString syncedPath;

    FitScrollArea* scrollArea = nullptr;
    QLabel* description = nullptr;
    QCheckBox* rangeBox = nullptr;
    QSpinBox* firstFrameBox = nullptr;
    QSpinBox* lastFrameBox = nullptr;
    QDoubleSpinBox* stepBox = nullptr;
    std::array<QLabel*, 3> frameCaptions{};
    QWidget* frameRange = nullptr;
    ValueSlider* densitySlider = nullptr;
    QWidget* engineGroup = nullptr;
    QCheckBox* groomGroupsBox = nullptr;
    QComboBox* shaftsBox = nullptr;
    QDoubleSpinBox* barbDensityBox = nullptr;
    QDoubleSpinBox* barbWidthBox = nullptr;
    QWidget* unrealGroup = nullptr;
    QCheckBox* guidesBox = nullptr;
    QCheckBox* featherGuidesBox = nullptr;
    QCheckBox* iridescenceBox = nullptr;
    QWidget* unityGroup = nullptr;
    QDoubleSpinBox* scaleBox = nullptr;
    QSpinBox* pointsBox = nullptr;
    QSpinBox* barbPointsBox = nullptr;
    QWidget* cardsGroup = nullptr;
    QComboBox* cardsResolutionBox = nullptr;
    QCheckBox* binaryGlbBox = nullptr;
    ValueSlider* occlusionSlider = nullptr;
    QWidget* mapsGroup = nullptr;
    QComboBox* presetBox = nullptr;
    RoundButton* deleteButton = nullptr;
    QLabel* presetDescription = nullptr;
    QComboBox* mapResolutionBox = nullptr;
    QComboBox* mapFormatBox = nullptr;
    QComboBox* bitDepthBox = nullptr;
    QSpinBox* paddingBox = nullptr;
    QComboBox* supersampleBox = nullptr;
    QCheckBox* advancedBox = nullptr;
    QWidget* packingArea = nullptr;
    QComboBox* normalBox = nullptr;
    QLineEdit* nameTemplateLine = nullptr;
    QVBoxLayout* fileRowsLayout = nullptr;
    QLineEdit* presetNameLine = nullptr;
    QLineEdit* outputLine = nullptr;
    RoundButton* exportButton = nullptr;
    ProgressBar* progressBar = nullptr;
    QLabel* statusLine = nullptr;
};

} // namespace velloran::app
