/*
 * Drives a look panel through mouse and key events and counts the signals that come out of it. The
 * three spies collect from the moment the fixture is built until takeSignals reads and clears
 * them, so a test takes the signals once after its setup and again after the action it checks.
 * threeSurfaces supplies the records that the surface tests share.
 */
#include "lookPanelFixtures.h"

#include "app/ui/ValueSlider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QTest>

#include <cmath>

namespace velloran::app::looktest {

LookPanelTest::LookPanelTest() {
    panel.resize(380, 900);
    panel.show();
    relayout();
}

LookPanelTest::~LookPanelTest() = default;

SignalCounts LookPanelTest::takeSignals() {
    SignalCounts counts;
    const std::pair<const char*, QSignalSpy*> spies[] = {{"materialChanged", &materialSpy},
                                                         {"lightingChanged", &lightingSpy},
                                                         {"surfaceChanged", &surfaceSpy}};
    for (const auto& [name, spy] : spies) {
        // A silent signal gets no entry, so a test for silence compares with an empty map.
        if (!spy->isEmpty())
            counts[name] = static_cast<int>(spy->size());
        // Clearing also empties what surfaceChanges returns, so the arguments must be read before
        // this call.
        spy->clear();
    }
    return counts;
}

// Counts with a spy of its own on the slider, so a test can require one panel signal for each
// value change without knowing how many pixels or steps the track has.
int LookPanelTest::drag(ValueSlider* slider, double from, double to, int moves) {
    QSignalSpy changes(slider, &ValueSlider::valueChanged);
    const QRect track = slider->trackRect();
    const auto xOf = [&](double v) {
        // Share of the range, from 0 to 1. On a slider from 0 to 2 with a track 200 wide starting
        // at 10, the value 0.5 gives 0.25 and the pixel 60.
        const double t = (v - slider->minimum()) / (slider->maximum() - slider->minimum());
        return static_cast<int>(std::lround(track.left() + t * track.width()));
    };
    const int y = track.center().y();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(from), y));
    for (int i = 1; i <= moves; ++i)
        QTest::mouseMove(slider, QPoint(xOf(from + (to - from) * i / moves), y));
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(to), y));
    return static_cast<int>(changes.size());
}

void LookPanelTest::typeValue(ValueSlider* slider, double value) {
    slider->beginEdit();
    slider->setEditText(QString::number(value, 'g', 10));
    // Looked up only after beginEdit, which opens the inline editor. Return then commits the text.
    auto* editor = slider->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
}

void LookPanelTest::chooseItem(QComboBox* box, const QString& text) {
    // findText gives -1 for an unknown text. The ASSERT leaves only this helper, so the calling
    // test goes on after the failure.
    const int target = box->findText(text);
    ASSERT_GE(target, 0) << text.toStdString();
    ASSERT_TRUE(box->isEnabled()) << text.toStdString();
    // Picked from the popup list, as a user picks an item: one change, however far it is.
    box->showPopup();
    QAbstractItemView* list = box->view();
    list->setCurrentIndex(list->model()->index(target, box->modelColumn()));
    QTest::keyClick(list, Qt::Key_Return);
    QApplication::processEvents();
    ASSERT_EQ(box->currentIndex(), target) << text.toStdString();
}

void LookPanelTest::click(QWidget* box) {
    // In a left-to-right layout the check mark lies at the left edge. The middle of a wide box can
    // lie beyond its text, where a click does not toggle it.
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(8, box->height() / 2));
}

void LookPanelTest::relayout() {
    QApplication::processEvents();
    panel.layout()->activate();
    QApplication::processEvents();
}

// The order matters, since tests address the entries by index: 0 is the skin, 1 the prop and 2 the
// eye. The prop has an empty name, which the panel shows as no preset chosen.
std::vector<LookPanel::SurfaceEntry> threeSurfaces() {
    SurfaceMaterial scalp = surfaceMaterialPreset("skin");
    scalp.albedoMap = "textures/scalp_albedo.png";
    SurfaceMaterial prop = surfaceMaterialPreset("plastic");
    prop.roughness = 0.7f;
    prop.name.clear();
    SurfaceMaterial eye = surfaceMaterialPreset("eye blue");
    return {{QStringLiteral("Scalp"), scalp},
            {QStringLiteral("Hat"), prop},
            {QStringLiteral("Eye L"), eye}};
}

} // namespace velloran::app::looktest
