/*
 * Builds the scrolling form of display controls and words the GPU preview's tool tip. The
 * constructor first makes small helpers that create, name and add a row, then calls them from top
 * to bottom, so the order of the calls is the order on screen. Some start values come from
 * DisplaySettings, the others are constants. Nothing is connected here: the controls are kept in
 * members or can be found by object name. showPreviewSpeed writes to the preview's check box, so
 * the constructor calls it after making that box.
 */
#include "app/window/DisplayPage.h"

#include "app/overlay/readoutRuns.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/window/pointBudgetText.h"
#include "app/window/previewPathTimes.h"
#include "display/DisplaySettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace velloran::app {

QString DisplayPage::gpuPreviewTip() {
    return tr("Slider, seed and profile drags of Noise, Curl, Width, Clump, Length and "
              "Interpolate, and brush dabs, previewed by the GPU (Direct3D 11, OpenGL); the "
              "release commits on the CPU");
}

void DisplayPage::showPreviewSpeed(const PreviewPathTimes& times) {
    // Starts from the plain tip each time, so an earlier warning goes away once the times no
    // longer call for it.
    QString tip = gpuPreviewTip();
    if (previewSlowerThanCpu(times)) {
        // Figures are quoted when both the preview and the CPU have been timed: 40, 12 and 5 read
        // as "40.0 ms", "12.0 ms" and "5.0". Without them the verdict cannot rest on a comparison,
        // and the text names the software rasteriser instead.
        if (times.previewFrameMs > 0.0 && times.cpuEvaluateMs > 0.0)
            tip += tr(". On this device the preview is slower than the CPU: a frame it drew took "
                      "%1 ms, the CPU evaluated the same change in %2 ms and drew it in %3; "
                      "drags are faster with it off")
                       .arg(QString::number(times.previewFrameMs, 'f', 1),
                            QString::number(times.cpuEvaluateMs, 'f', 1),
                            QString::number(times.plainFrameMs, 'f', 1));
        else
            tip += tr(". On this device a CPU rasteriser runs the preview's kernels, on the cores "
                      "the CPU evaluates on: drags are faster with it off");
    }
    // Rich text, so that the tip wraps instead of running across the screen.
    gpuPreviewCheck_->setToolTip(QStringLiteral("<p>%1</p>").arg(tip.toHtmlEscaped()));
}

DisplayPage::DisplayPage(const DisplaySettings& display, bool gpuPreviewOn, QWidget* parent)
    : QScrollArea(parent) {
    setObjectName("displayPage");
    // The content follows the page's width, and with the horizontal scroll bar off anything wider
    // would be cut off. That is why long rows wrap and wide fields below are told to ignore their
    // natural width.
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    auto* form = new QFormLayout(content);
    form->setContentsMargins(0, 0, 8, 0);
    // The panel is narrower than the widest label beside the scale button: that row wraps.
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The scroll area takes ownership of `content`, which has no parent until now. Qt wants the
    // layout installed before this call; rows added to it later still show.
    setWidget(content);

    // Returns the widget with its own type, so a new control can be named and stored in one
    // expression. An empty tip sets none.
    auto named = [](auto* widget, const char* name, const QString& tip) {
        widget->setObjectName(QLatin1String(name));
        if (!tip.isEmpty())
            widget->setToolTip(tip);
        return widget;
    };
    auto slider = [&](const char* name, const QString& caption, const QString& tip,
                      const QColor& fill) {
        auto* made = named(new ValueSlider(content), name, tip);
        made->setCaption(caption);
        made->setStacked(true);
        made->setFill(fill);
        // Added without a label, so the slider spans both columns; its caption is its own. Check
        // boxes and combos put their label in the left column.
        form->addRow(made);
        return made;
    };
    auto check = [&](const char* name, const QString& label, const QString& tip, bool on) {
        auto* box = named(new QCheckBox(content), name, tip);
        // Set while the page is still being built, so no outside slot hears of this first change.
        box->setChecked(on);
        form->addRow(label, box);
        return box;
    };
    auto combo = [&](const char* name, const QString& label, const QString& tip, bool fitted) {
        auto* box = named(new QComboBox(content), name, tip);
        // A fitted combo asks for room for about 8 characters instead of its longest entry, so
        // long names cannot widen the page.
        if (fitted) {
            box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            box->setMinimumContentsLength(8);
        }
        form->addRow(label, box);
        return box;
    };

    densitySlider_ =
        slider("densitySlider", tr("Preview density"),
               tr("The preview density: the fraction of the strands evaluated and drawn"),
               theme::purple());
    // The floor is 0.001 rather than 0, so some strands remain: of 100000, about 100.
    densitySlider_->setLimits(0.001, 1.0);
    densitySlider_->setRange(0.001, 1.0);
    // Three decimals, as with two the floor of 0.001 would read as 0.00.
    densitySlider_->setDecimals(3);
    densitySlider_->setStep(0.01);
    densitySlider_->setValue(1.0);
    pointBudgetSlider_ =
        slider("pointBudgetSlider", tr("Point budget"), pointBudgetToolTip(), theme::purple());
    pointBudgetSlider_->setInteger(true);
    // The limits reach 500 times past the range set next; on the page's other sliders the two
    // agree.
    pointBudgetSlider_->setLimits(0.0, 1000000.0);
    pointBudgetSlider_->setRange(0.0, 2000.0);
    pointBudgetSlider_->setStep(50.0);
    pointBudgetSlider_->setFormatter(pointBudgetText);
    pointBudgetSlider_->setValue(300.0);
    lookdevCheck_ = check("lookdevCheck", tr("Lookdev"),
                          tr("The strands as shaded ribbons under the look's material and lights "
                             "(off: lines)"),
                          true);
    gpuPreviewCheck_ = check("gpuPreviewCheck", tr("GPU preview"), QString(), gpuPreviewOn);
    // The box was made without a tip because this sets it; it must come after the line above, as
    // it writes through gpuPreviewCheck_.
    showPreviewSpeed(PreviewPathTimes{});

    colorModeCombo_ = combo(
        "colorModeCombo", tr("Strand colors"),
        tr("What colors the strands: the look (lit), a color set of the scalp at the root, a "
           "per-strand channel over the range below (a ramp from blue to red), a random color per "
           "strand, the clump each strand belongs to, or how dense the strands are"),
        true);
    const QString modes[] = {tr("Solid / lit"), tr("Color set"), tr("Attribute"),
                             tr("Random"),      tr("Clump"),     tr("Density")};
    // Each entry carries its position as data, 0 for "Solid / lit" to 5 for "Density", so a mode
    // inserted in the middle would renumber those after it. The bound 6 must match the array.
    for (int mode = 0; mode < 6; ++mode)
        colorModeCombo_->addItem(modes[mode], mode);
    colorSourceCombo_ =
        combo("colorSourceCombo", tr("Source"),
              tr("The color set or the strand channel read (clumpId, melanin, length...)"), true);
    // Editable, so that a name missing from the list can be typed; no entries are added here.
    colorSourceCombo_->setEditable(true);
    auto* range = named(new QWidget(content), "colorRange",
                        tr("The attribute's values shown from blue (min) to red (max)"));
    auto* rangeLayout = new QHBoxLayout(range);
    rangeLayout->setContentsMargins(0, 0, 0, 0);
    // Runs over the members' addresses, so both are made alike and are set before they are named
    // below. Without keyboard tracking, typing 250 reports 250 once it is finished, not 2, 25 and
    // 250. The ignored width matters as the range would ask for room for -1000000.000 twice in one
    // row.
    for (QDoubleSpinBox** spin : {&colorMinSpin_, &colorMaxSpin_}) {
        *spin = new QDoubleSpinBox(range);
        (*spin)->setRange(-1000000.0, 1000000.0);
        (*spin)->setDecimals(3);
        (*spin)->setKeyboardTracking(false);
        (*spin)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        rangeLayout->addWidget(*spin);
    }
    colorMinSpin_->setObjectName("colorMinSpin");
    colorMaxSpin_->setObjectName("colorMaxSpin");
    // The spin boxes round to their three decimals, so 0.12345 shows and reads back as 0.123.
    colorMinSpin_->setValue(display.colorMin);
    colorMaxSpin_->setValue(display.colorMax);
    form->addRow(tr("Range"), range);

    guidesCheck_ = check("guidesCheck", tr("Guides"), {}, display.showGuides);
    tubesCheck_ = check("tubesCheck", tr("Tubes"),
                        tr("Each guide's tube, the volume its children and Interpolate's Fill "
                           "Tubes fill: its shape and sections along it"),
                        display.showTubes);
    guidePointsCombo_ =
        combo("guidePointsCombo", tr("Guide points"), tr("The guides' points as dots"), false);
    guidePointsCombo_->addItems({tr("No dots"), tr("Roots and tips"), tr("Every point")});
    // The stored number is the index itself: 0 no dots, 1 roots and tips, 2 every point. The
    // entries must be added first, and their order has to stay in step with the setting.
    guidePointsCombo_->setCurrentIndex(display.guidePoints);
    guideWidthSlider_ = slider("guideWidthSlider", tr("Guide width"), {}, theme::emerald());
    guideWidthSlider_->setLimits(1.0, 12.0);
    guideWidthSlider_->setRange(1.0, 12.0);
    guideWidthSlider_->setDecimals(1);
    guideWidthSlider_->setStep(0.5);
    guideWidthSlider_->setValue(display.guideWidth);

    litLinesCheck_ =
        check("litLinesCheck", tr("Lit lines"),
              tr("The line path's Kajiya-Kay shading (lookdev off)"), display.litLines);
    widthCoverageCheck_ = check(
        "widthCoverageCheck", tr("Width coverage"),
        tr("The line path's strands a pixel wide, each point covering the share of the pixel its "
           "width covers: tapered tips fade, thin strands read light, dense hair builds up (off: "
           "opaque lines)"),
        display.widthCoverage);
    coverageDensityCheck_ = check(
        "coverageDensityCheck", tr("Coverage at full density"),
        tr("Width coverage at the render's density: a thinned preview's strands each cover what "
           "the strands they stand for would, so the preview reads as dense as the render"),
        display.coverageAtFullDensity);
    clumpLodCheck_ = check(
        "clumpLodCheck", tr("Clump LOD"),
        tr("Level of detail for the line path's strands: each clump draws as few of its strands "
           "as cover its pixels, each standing for the rest, and a clump thinner than a pixel as "
           "one line; chosen by the camera's distance (the same while it orbits). Off: every "
           "strand"),
        display.clumpLod);

    scalpCheck_ = check("scalpCheck", tr("Scalp"), {}, true);
    // Left without entries, like colorSourceCombo_; being fitted, it keeps its width when they are
    // filled in.
    scalpMapCombo_ =
        combo("scalpMapCombo", tr("Map on scalp"),
              tr("A painted map drawn on the scalp: a vertex map's values, a guide "
                 "layer blended between the guides, a texture at the scalp's vertices"),
              true);
    scalpMapChannelCombo_ = combo("scalpMapChannelCombo", tr("Map channel"),
                                  tr("A color map shown in color, or one channel as gray"), false);
    // Not passed through tr(), so the channel letters are the same in any language. They carry no
    // data: the index tells them apart, 0 for rgb and 1 to 4 for r, g, b and a.
    scalpMapChannelCombo_->addItems({QStringLiteral("rgb"), QStringLiteral("r"),
                                     QStringLiteral("g"), QStringLiteral("b"),
                                     QStringLiteral("a")});
    cardsViewCheck_ =
        check("cardsViewCheck", tr("Card view"),
              tr("The Cards nodes' cards instead of the strands (when the graph has a Cards node)"),
              false);
    // Starts off and greyed out; whoever finds a Cards node in the graph has to enable it.
    cardsViewCheck_->setEnabled(false);

    scaleSourceCombo_ = combo(
        "scaleSourceCombo", tr("Scale source"),
        tr("What the groom's scale follows (it grows with its scalp like a child object: lengths, "
           "widths, clumps and guide shapes scale with it, densities thin so the strand count "
           "stays). Surface Area: the scalp's surface area (a remodel to another size scales the "
           "groom). Transform Only: the scalp's transform in Maya (here, the scale the groom "
           "opened with: remodels and other scalps leave it). Surface Area survives Freeze "
           "Transformations; Transform Only survives remodelling. Off: sizes in scene units"),
        false);
    // The data equals the position for now. Code that reads the data rather than the index keeps
    // working if the entries are reordered.
    scaleSourceCombo_->addItem(tr("Surface Area"), 0);
    scaleSourceCombo_->addItem(tr("Transform Only"), 1);
    scaleSourceCombo_->addItem(tr("Off"), 2);
    auto* scaleRow = new QWidget(content);
    auto* scaleLayout = new QHBoxLayout(scaleRow);
    scaleLayout->setContentsMargins(0, 0, 0, 0);
    // The text is a starting value: it reads 1.00x until the label is given the groom's real
    // scale.
    groomScaleLabel_ = named(
        new QLabel(QStringLiteral("1.00x"), scaleRow), "groomScaleLabel",
        tr("What the groom is scaled by with its scalp: 1.00x at the size it was groomed at"));
    scaleReference_ =
        named(new QPushButton(tr("Set Scale Reference"), scaleRow), "setScaleReference",
              tr("Make the scalp's size now the groom's 1x: the groom keeps "
                 "the sizes its params say at this size"));
    // The label keeps its natural width, and the button's stretch of 1 takes what is left of the
    // row.
    scaleLayout->addWidget(groomScaleLabel_, 0);
    scaleLayout->addWidget(scaleReference_, 1);
    form->addRow(tr("Groom scale"), scaleRow);
}

} // namespace velloran::app
