/*
 * Shared helpers for tests of a LookCard: they record its signals, lay it out at its full size and
 * operate its controls through mouse and key events. The constructor attaches a spy to each signal
 * before the card is first laid out and shown; takeSignals and arguments then read those spies.
 * The input helpers return nothing, so a test acts first and then looks at what the card emitted.
 */
#include "lookCardFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLayout>
#include <QLineEdit>
#include <QMetaMethod>
#include <QTest>

#include <algorithm>

namespace velloran::app::looktest {

LookCardTest::LookCardTest() {
    const QMetaObject& meta = LookCard::staticMetaObject;
    // Starting at methodOffset() leaves out signals inherited from the base classes. Names and
    // spies are filled together, so one index serves both.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
        const QMetaMethod method = meta.method(i);
        if (method.methodType() != QMetaMethod::Signal)
            continue;
        signalNames.push_back(method.name().toStdString());
        spies.push_back(std::make_unique<QSignalSpy>(&card, method));
    }
    relayout();
    card.show();
    QApplication::processEvents();
}

LookCardTest::~LookCardTest() = default;

ValueSlider* LookCardTest::slider(const char* name) { return find<ValueSlider>(name); }

// Silent signals get no entry, so an empty result means that nothing was emitted. Reading clears
// the spies: call arguments() before this, not after.
SignalCounts LookCardTest::takeSignals() {
    SignalCounts counts;
    for (std::size_t i = 0; i < spies.size(); ++i) {
        if (!spies[i]->isEmpty())
            counts[signalNames[i]] = static_cast<int>(spies[i]->size());
        spies[i]->clear();
    }
    return counts;
}

QList<QList<QVariant>> LookCardTest::arguments(const char* signal) const {
    const auto at = std::find(signalNames.begin(), signalNames.end(), signal);
    EXPECT_NE(at, signalNames.end()) << signal;
    // EXPECT_NE does not stop the function, so the end iterator must be caught before it is used
    // as an index.
    if (at == signalNames.end())
        return {};
    return *spies[static_cast<std::size_t>(at - signalNames.begin())];
}

void LookCardTest::relayout() {
    card.setMaxHeight(0);
    card.resize(card.sizeHint());
    QApplication::processEvents();
    // The scroll area lays its content out on the resize; make sure the rows took their place.
    if (card.layout() != nullptr)
        card.layout()->activate();
    QApplication::processEvents();
}

void LookCardTest::drag(ValueSlider* slider, double from, double to, int moves) {
    const QRect track = slider->trackRect();
    // Maps a value to a pixel on the track: with left 10, width 200 and range 0..1, 0.25 lands on
    // x 60. The range must not be empty.
    const auto xOf = [&](double v) {
        const double t = (v - slider->minimum()) / (slider->maximum() - slider->minimum());
        return static_cast<int>(std::lround(track.left() + t * track.width()));
    };
    const int y = track.center().y();
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(from), y));
    for (int i = 1; i <= moves; ++i) {
        // Evenly spaced, ending on the target: 0 to 1 in 4 moves visits 0.25, 0.5, 0.75 and 1.
        const double v = from + (to - from) * i / moves;
        QTest::mouseMove(slider, QPoint(xOf(v), y));
    }
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(xOf(to), y));
}

void LookCardTest::typeValue(ValueSlider* slider, double value) {
    slider->beginEdit();
    slider->setEditText(QString::number(value, 'g', 10));
    // Looked up only after beginEdit(), when the editor is expected to exist. A failed ASSERT
    // leaves this helper, not the calling test.
    auto* editor = slider->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Return);
}

void LookCardTest::pressSegment(Segmented* strip, int index) {
    // Taken once, so press and release hit the same point even if the press changes the strip.
    const std::vector<QRect> rects = strip->segmentRects();
    ASSERT_LT(index, static_cast<int>(rects.size()));
    QTest::mousePress(strip, Qt::LeftButton, Qt::NoModifier, rects[std::size_t(index)].center());
    QTest::mouseRelease(strip, Qt::LeftButton, Qt::NoModifier, rects[std::size_t(index)].center());
}

void LookCardTest::chooseItem(QComboBox* box, const QString& text) {
    // findText() matches the whole text, case included, and gives -1 when there is none.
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

void LookCardTest::typeColor(ColorEditor* editor, const QString& hex) {
    auto* field = editor->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
    // With the old text selected, the first key replaces it instead of adding to it.
    field->selectAll();
    QTest::keyClicks(field, hex);
    QTest::keyClick(field, Qt::Key_Return);
}

// Asks relative to the card, so the answer does not depend on the card itself being on screen.
bool LookCardTest::shown(const QWidget* widget) const { return widget->isVisibleTo(&card); }

// Each preset's kind is overwritten, giving 1, 0, 2 in list order, so a position cannot stand in
// for a kind.
std::vector<LookCard::SurfaceEntry> threeSurfaces() {
    SurfaceMaterial scalp = surfaceMaterialPreset("scalp");
    scalp.kind = 1;
    SurfaceMaterial prop = surfaceMaterialPreset("plastic");
    prop.kind = 0;
    SurfaceMaterial eye = surfaceMaterialPreset("eye brown");
    eye.kind = 2;
    return {{QStringLiteral("Scalp"), scalp},
            {QStringLiteral("Prop: chair"), prop},
            {QStringLiteral("Eye: left"), eye}};
}

} // namespace velloran::app::looktest
