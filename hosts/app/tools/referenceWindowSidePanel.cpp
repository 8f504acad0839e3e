/*
 * Builds the side panel's controls and gives their values to the rest of the window. Buttons and
 * the focal box lead to the edit methods or generate, while the display controls just ask the
 * photo view to paint again, and the painting code then reads the settings through the small
 * methods at the end. The photo view has to exist before the panel is built, because several
 * connections use it as their receiver. Those small methods in turn need the panel, as they
 * dereference its widgets unchecked.
 */
#include "app/tools/ReferenceWindow.h"

#include "app/tools/PhotoView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace velloran::app {

void ReferenceWindow::addHeading(QVBoxLayout* layout, const QString& text) {
    auto* heading = new QLabel(text);
    heading->setStyleSheet("font-weight: bold; letter-spacing: 1px;");
    layout->addWidget(heading);
}

// The widgets are made without a parent; they get one when their layout becomes part of content's
// layout. From then on content owns them, and the members set here are plain pointers that stay
// good only as long as it lives.
void ReferenceWindow::buildSidePanel(QWidget* content) {
    auto* panel = new QVBoxLayout(content);
    panel->setContentsMargins(0, 0, 4, 0);
    panel->setSpacing(6);

    addHeading(panel, tr("LANDMARKS"));
    landmarkLabel = new QLabel;
    landmarkLabel->setWordWrap(true);
    panel->addWidget(landmarkLabel);
    pairList = new QTreeWidget;
    pairList->setObjectName("referencePairList");
    // The labels create the four columns, so they have to come before the resize modes that name
    // columns 0 to 3.
    pairList->setHeaderLabels({tr("#"), tr("Photo"), tr("Mesh"), tr("Error")});
    pairList->setRootIsDecorated(false);
    pairList->setMinimumHeight(90);
    pairList->setMaximumHeight(170);
    // By default the last column would take the spare width; with that off, the Mesh column gets
    // it and Error stays as narrow as its text.
    pairList->header()->setStretchLastSection(false);
    pairList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    pairList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    pairList->header()->setSectionResizeMode(2, QHeaderView::Stretch);
    pairList->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
    panel->addWidget(pairList);

    auto* focalRow = new QHBoxLayout;
    keepFocalBox = new QCheckBox(tr("Keep focal length"));
    keepFocalBox->setObjectName("referenceKeepFocal");
    keepFocalBox->setToolTip(
        tr("Solve the position and rotation only (else 6+ pairs solve the focal length too)"));
    // The setting changes what the solve may alter, so a toggle goes the same way as a marker
    // edit: solve, store, redraw.
    connect(keepFocalBox, &QCheckBox::toggled, this, [this] { markersChanged(true); });
    focalRow->addWidget(keepFocalBox);
    focalRow->addStretch(1);
    auto* clearButton = new QPushButton(tr("Clear"));
    clearButton->setObjectName("referenceClearLandmarks");
    connect(clearButton, &QPushButton::clicked, this, [this] { clearLandmarks(); });
    focalRow->addWidget(clearButton);
    panel->addLayout(focalRow);

    auto* overlayForm = new QFormLayout;
    overlayCombo = new QComboBox;
    overlayCombo->setObjectName("referenceOverlay");
    // The item order is the meaning of overlayMode: meshOverlay treats 0 as outline and 2 as off.
    // The items are added before the connection is made, since the first one moves the current
    // index from -1 to 0 and would otherwise trigger the handler during the build.
    overlayCombo->addItems({tr("Outline"), tr("Wireframe"), tr("Off")});
    overlayCombo->setToolTip(tr("The mesh drawn over the photo through the solved camera"));
    connect(overlayCombo, &QComboBox::currentIndexChanged, this, [this] {
        // Dropping the key makes the next meshOverlay call build the lines anew; the update then
        // brings that call about.
        meshOverlayKey.reset();
        photoView->update();
    });
    overlayForm->addRow(tr("Mesh over photo"), overlayCombo);
    opacitySlider = new QSlider(Qt::Horizontal);
    opacitySlider->setObjectName("referenceOpacity");
    opacitySlider->setRange(0, 100);
    // Set before the connection, so the starting value asks for no repaint. 70 reads as 0.7 in
    // overlayOpacity.
    opacitySlider->setValue(70);
    // The photo view is the receiver here, so the connection ends with it and the handler cannot
    // run on a deleted view.
    connect(opacitySlider, &QSlider::valueChanged, photoView, [this] { photoView->update(); });
    overlayForm->addRow(tr("Opacity"), opacitySlider);
    panel->addLayout(overlayForm);

    addHeading(panel, tr("FLOW AND MASK"));
    flowLabel = new QLabel;
    flowLabel->setWordWrap(true);
    panel->addWidget(flowLabel);
    auto* clearRow = new QHBoxLayout;
    auto* clearArrows = new QPushButton(tr("Clear Arrows"));
    clearArrows->setObjectName("referenceClearArrows");
    connect(clearArrows, &QPushButton::clicked, this, [this] { clearFlowArrows(); });
    clearRow->addWidget(clearArrows);
    auto* clearTouchUps = new QPushButton(tr("Clear Touch-ups"));
    clearTouchUps->setObjectName("referenceClearTouchUps");
    connect(clearTouchUps, &QPushButton::clicked, this, [this] { clearMaskStrokes(); });
    clearRow->addWidget(clearTouchUps);
    clearRow->addStretch(1);
    panel->addLayout(clearRow);
    auto* boxRow = new QHBoxLayout;
    maskTintBox = new QCheckBox(tr("Mask tint"));
    maskTintBox->setObjectName("referenceMaskTint");
    maskTintBox->setToolTip(tr("Tint the hair mask the guides are grown in (automatic and "
                               "refined, with the touch-ups)"));
    // No key is dropped for this box: analysis checks the box itself and reuses a preview whose
    // inputs have not changed.
    connect(maskTintBox, &QCheckBox::toggled, photoView, [this] { photoView->update(); });
    boxRow->addWidget(maskTintBox);
    flowFieldBox = new QCheckBox(tr("Flow field"));
    flowFieldBox->setObjectName("referenceFlowField");
    flowFieldBox->setToolTip(
        tr("The strand directions read from the photo (with the arrows), as short lines"));
    connect(flowFieldBox, &QCheckBox::toggled, photoView, [this] { photoView->update(); });
    boxRow->addWidget(flowFieldBox);
    boxRow->addStretch(1);
    panel->addLayout(boxRow);
    auto* brushForm = new QFormLayout;
    brushSlider = new QSlider(Qt::Horizontal);
    brushSlider->setObjectName("referenceBrush");
    brushSlider->setRange(2, 120);
    brushSlider->setValue(14);
    brushForm->addRow(tr("Brush"), brushSlider);
    panel->addLayout(brushForm);

    addHeading(panel, tr("GENERATE"));
    auto* generateForm = new QFormLayout;
    symmetryCombo = new QComboBox;
    symmetryCombo->setObjectName("referenceSymmetry");
    // The first text is shown and translated; the second is the item's data, which generate hands
    // to parseReferenceSymmetry. The data must therefore stay untranslated and in a form that
    // parser knows.
    const std::pair<QString, QString> symmetries[] = {{tr("Auto"), "auto"},
                                                      {tr("None"), "none"},
                                                      {tr("World X"), "x"},
                                                      {tr("Topology"), "topology"}};
    for (const auto& [text, data] : symmetries)
        symmetryCombo->insertItem(symmetryCombo->count(), QIcon(), text, data);
    generateForm->addRow(tr("Symmetry"), symmetryCombo);
    guideCountSpin = new QSpinBox;
    guideCountSpin->setObjectName("referenceGuideCount");
    // The range is set before the value, because a spin box clamps to the range it has, and its
    // default maximum of 99 would cut 300 down.
    guideCountSpin->setRange(10, 20000);
    guideCountSpin->setValue(300);
    generateForm->addRow(tr("Guide count"), guideCountSpin);
    maxLengthSpin = new QDoubleSpinBox;
    maxLengthSpin->setObjectName("referenceMaxLength");
    maxLengthSpin->setRange(0.0, 100000.0);
    maxLengthSpin->setDecimals(2);
    maxLengthSpin->setValue(0.0);
    // The special text replaces the number at the minimum, so Auto stands for 0, and 0 is what
    // generate and analysis pass on as the maximum length.
    maxLengthSpin->setSpecialValueText(tr("Auto"));
    // The preview depends on this length, so the next analysis call computes it again, also after
    // a failure. This does not ask for a repaint by itself.
    connect(maxLengthSpin, &QDoubleSpinBox::valueChanged, this, [this] { analysisKey.reset(); });
    generateForm->addRow(tr("Max length"), maxLengthSpin);
    panel->addLayout(generateForm);
    generateButton = new QPushButton(tr("Generate"));
    generateButton->setObjectName("referenceGenerate");
    generateButton->setDefault(true);
    generateButton->setToolTip(tr("Grow guides from the lined-up photos into the fromReference "
                                  "group (again: replaced)"));
    // The result can be ignored here, since generate puts both success and failure into the
    // message label.
    connect(generateButton, &QPushButton::clicked, this, [this] { generate(); });
    panel->addWidget(generateButton);
    panel->addStretch(1);
}

// The index counts in the order the items were added: 0 outline, 1 wireframe, 2 off.
int ReferenceWindow::overlayMode() const { return overlayCombo->currentIndex(); }

// Turns the slider's 0 to 100 into 0.0 to 1.0.
double ReferenceWindow::overlayOpacity() const { return opacitySlider->value() / 100.0; }

bool ReferenceWindow::maskTintShown() const { return maskTintBox->isChecked(); }

bool ReferenceWindow::flowFieldShown() const { return flowFieldBox->isChecked(); }

// The slider's own number, from 2 to 120, without any scaling to the photo's size.
double ReferenceWindow::brushSize() const { return brushSlider->value(); }

} // namespace velloran::app
