#include "lookCardFixtures.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"

#include <QCheckBox>
#include <QComboBox>

#include <numeric>

namespace velloran::app::looktest {
namespace {

// Every control of every page, the card holding a node, three lights and three surfaces: one
// user edit gives exactly one signal (a HairColor slider's gesture: one live, one final).
class LookCardEveryControl : public LookCardTest {
protected:
    LookCardEveryControl() {
        GroomColor color;
        color.node = "hairColor1";
        card.setGroomColor(color);
        card.setSurfaces(threeSurfaces());
        card.setExpanded(true);
    }

    int signalTotal() {
        const SignalCounts counts = takeSignals();
        return std::accumulate(counts.begin(), counts.end(), 0,
                               [](int sum, const auto& entry) { return sum + entry.second; });
    }

    // The children of one page, by type.
    template <class T>
    QList<T*> on(const char* page) {
        return find<QWidget>(page)->findChildren<T*>();
    }
};

TEST_F(LookCardEveryControl, OneUserEditGivesOneSignal) {
    int controls = 0;
    const char* const pages[] = {"materialPage", "lightingPage", "renderPage"};
    for (int page = 0; page < 3; ++page) {
        card.setPage(page);
        relayout();
        ASSERT_EQ(takeSignals(), SignalCounts{});
        for (ValueSlider* row : on<ValueSlider>(pages[page])) {
            const std::string name = row->objectName().toStdString();
            typeValue(row, row->value() + (row->maximum() - row->minimum()) / 7);
            EXPECT_EQ(signalTotal(), name.rfind("groom_", 0) == 0 ? 2 : 1) << name;
            ++controls;
        }
        for (ColorEditor* editor : on<ColorEditor>(pages[page])) {
            const QString hex = editor->shownColor().name().toUpper() == QStringLiteral("#123456")
                                    ? QStringLiteral("#654321")
                                    : QStringLiteral("#123456");
            typeColor(editor, hex);
            EXPECT_EQ(signalTotal(), 1) << editor->objectName().toStdString();
            ++controls;
        }
        for (Segmented* strip : on<Segmented>(pages[page])) {
            pressSegment(strip, strip->current() == 0 ? 1 : 0);
            EXPECT_EQ(signalTotal(), 1) << strip->objectName().toStdString();
            ++controls;
        }
        for (QCheckBox* box : on<QCheckBox>(pages[page])) {
            box->click();
            EXPECT_EQ(signalTotal(), 1) << box->objectName().toStdString();
            ++controls;
        }
        for (QComboBox* box : on<QComboBox>(pages[page])) {
            const int other = box->currentIndex() == 1 ? 2 : 1;
            chooseItem(box, box->itemText(other));
            // Choosing which surface to edit edits nothing.
            EXPECT_EQ(signalTotal(), box->objectName() == QStringLiteral("surfaceList") ? 0 : 1)
                << box->objectName().toStdString();
            ++controls;
        }
    }
    // Every row of the three pages was reached, none skipped for want of a name or a page.
    EXPECT_GE(controls, 90);
}

} // namespace
} // namespace velloran::app::looktest
