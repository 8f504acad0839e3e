#pragma once

#include <QScrollArea>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace velloran {
struct DisplaySettings;
}

namespace velloran::app {

struct PreviewPathTimes;
class ValueSlider;

// The Display page of the side panels: how the groom is shown (preview density and point
// budget, look-dev, strand colours, guides, the line path's shading and coverage, the scalp and
// its map, the card view, the groom's scale). Only the controls, each named after its member
// for scripts and tests, set from the display settings; the window wires them.
class DisplayPage : public QScrollArea {
    Q_OBJECT

public:
    DisplayPage(const DisplaySettings& display, bool gpuPreviewOn, QWidget* parent = nullptr);

    ValueSlider* densitySlider() const { return densitySlider_; }
    ValueSlider* pointBudgetSlider() const { return pointBudgetSlider_; }
    QCheckBox* lookdevCheck() const { return lookdevCheck_; }
    QCheckBox* gpuPreviewCheck() const { return gpuPreviewCheck_; }
    QComboBox* colorModeCombo() const { return colorModeCombo_; }
    QComboBox* colorSourceCombo() const { return colorSourceCombo_; }
    QDoubleSpinBox* colorMinSpin() const { return colorMinSpin_; }
    QDoubleSpinBox* colorMaxSpin() const { return colorMaxSpin_; }
    QCheckBox* guidesCheck() const { return guidesCheck_; }
    QCheckBox* tubesCheck() const { return tubesCheck_; }
    QComboBox* guidePointsCombo() const { return guidePointsCombo_; }
    ValueSlider* guideWidthSlider() const { return guideWidthSlider_; }
    QCheckBox* litLinesCheck() const { return litLinesCheck_; }
    QCheckBox* widthCoverageCheck() const { return widthCoverageCheck_; }
    QCheckBox* coverageDensityCheck() const { return coverageDensityCheck_; }
    QCheckBox* clumpLodCheck() const { return clumpLodCheck_; }
    QCheckBox* scalpCheck() const { return scalpCheck_; }
    QComboBox* scalpMapCombo() const { return scalpMapCombo_; }
    QComboBox* scalpMapChannelCombo() const { return scalpMapChannelCombo_; }
    QCheckBox* cardsViewCheck() const { return cardsViewCheck_; }
    QComboBox* scaleSourceCombo() const { return scaleSourceCombo_; }
    QLabel* groomScaleLabel() const { return groomScaleLabel_; }
    QPushButton* scaleReference() const { return scaleReference_; }
    // The GPU preview switch's tool tip says, where the preview is slower than the CPU path on
    // this device, why a drag is slow with it on, with the times when both paths were timed.
    void showPreviewSpeed(const PreviewPathTimes& times);

private:
    // What the GPU preview switch previews.
    static QString gpuPreviewTip();

    ValueSlider* densitySlider_ = nullptr;
    ValueSlider* pointBudgetSlider_ = nullptr;
    QCheckBox* lookdevCheck_ = nullptr;
    QCheckBox* gpuPreviewCheck_ = nullptr;
    QComboBox* colorModeCombo_ = nullptr;
    QComboBox* colorSourceCombo_ = nullptr;
    QDoubleSpinBox* colorMinSpin_ = nullptr;
    QDoubleSpinBox* colorMaxSpin_ = nullptr;
    QCheckBox* guidesCheck_ = nullptr;
    QCheckBox* tubesCheck_ = nullptr;
    QComboBox* guidePointsCombo_ = nullptr;
    ValueSlider* guideWidthSlider_ = nullptr;
    QCheckBox* litLinesCheck_ = nullptr;
    QCheckBox* widthCoverageCheck_ = nullptr;
    QCheckBox* coverageDensityCheck_ = nullptr;
    QCheckBox* clumpLodCheck_ = nullptr;
    QCheckBox* scalpCheck_ = nullptr;
    QComboBox* scalpMapCombo_ = nullptr;
    QComboBox* scalpMapChannelCombo_ = nullptr;
    QCheckBox* cardsViewCheck_ = nullptr;
    QComboBox* scaleSourceCombo_ = nullptr;
    QLabel* groomScaleLabel_ = nullptr;
    QPushButton* scaleReference_ = nullptr;
};

} // namespace velloran::app
