/*
 * Drives a shown ColorEditor through its own child widgets and checks that the linear colour it
 * stores, the hex text and swatch it shows, and the signals it emits agree. The fixture records
 * each signal as "live" or "done" in log and the colour at that moment in colors, so the two lists
 * grow in step. Tests that set up a state by typing clear log before the part they check. Dialogs
 * are deleted through posted events, which the tests have to deliver themselves.
 */
#include "widgetImages.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/RoundButton.h"
#include "images/sampleEncodings.h"

#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// An editor on screen, recording its signals.
class ColorEditorTest : public ::testing::Test {
protected:
    ColorEditorTest() {
        editor.resize(240, 30);
        editor.show();
        // The colour is read while the signal is being delivered, so colors[i] is what a listener
        // sees at signal i, not what the editor ends up with.
        QObject::connect(&editor, &ColorEditor::edited, [this](bool live) {
            log.push_back(live ? "live" : "done");
            colors.push_back(editor.color());
        });
    }

    // Found by object name: if the editor names its child otherwise, this is null and the tests
    // that use it at once crash.
    QLineEdit* field() const { return editor.findChild<QLineEdit*>(QStringLiteral("colorText")); }
    RoundButton* swatch() const {
        return editor.findChild<RoundButton*>(QStringLiteral("colorSwatch"));
    }

    // The old text is selected so that the keys replace it; "#FFFFFF" already fills the field's 7
    // characters and would leave no room. Return then finishes the edit.
    void type(const QString& text) {
        field()->selectAll();
        QTest::keyClicks(field(), text);
        QTest::keyClick(field(), Qt::Key_Return);
    }

    // Relies on the click returning while the dialog is still open; the result is null when none
    // was opened.
    QColorDialog* openDialog() {
        QTest::mouseClick(swatch(), Qt::LeftButton);
        return editor.findChild<QColorDialog*>();
    }

    // The swatch's fill where no label or ring covers it.
    QColor swatchCentre() {
        const QImage image = renderToImage(editor);
        return image.pixelColor(swatch()->geometry().center());
    }

    ColorEditor editor;
    std::vector<std::string> log;
    std::vector<std::array<float, 3>> colors;
};

std::array<float, 3> linearOf(int r, int g, int b) {
    return {srgbToLinear(float(r) / 255.0f), srgbToLinear(float(g) / 255.0f),
            srgbToLinear(float(b) / 255.0f)};
}

TEST_F(ColorEditorTest, ANewEditorIsWhite) {
    EXPECT_EQ(field()->text(), QStringLiteral("#FFFFFF"));
    EXPECT_EQ(editor.color(), (std::array<float, 3>{1, 1, 1}));
    EXPECT_EQ(editor.shownColor(), QColor(255, 255, 255));
    EXPECT_EQ(field()->maxLength(), 7);
    EXPECT_TRUE(pixelNear(swatchCentre(), QColor(255, 255, 255)));
}

TEST_F(ColorEditorTest, TypedColoursAreStoredLinearAndShownInUpperCaseHex) {
    // Besides six digits, the cases cover lower case, a colour name, and a leading space with the
    // three-digit form, where "#0f0" widens to "#00FF00".
    const struct {
        const char* typed;
        const char* shown;
        std::array<float, 3> linear;
    } cases[] = {
        {"#808080", "#808080", {0.2158605f, 0.2158605f, 0.2158605f}},
        {"#abcdef", "#ABCDEF", linearOf(0xab, 0xcd, 0xef)},
        {"red", "#FF0000", {1, 0, 0}},
        {" #0f0", "#00FF00", {0, 1, 0}},
        {"#000000", "#000000", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        // Both lists start empty for each case, as the checks below expect a single signal and
        // read its colour at index 0.
        log.clear();
        colors.clear();
        type(QString::fromLatin1(c.typed));
        EXPECT_EQ(field()->text(), QString::fromLatin1(c.shown));
        ASSERT_EQ(log, std::vector<std::string>{"done"});
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(editor.color()[i], c.linear[i], 1e-7f) << i;
            EXPECT_EQ(colors[0][i], editor.color()[i]);
        }
        EXPECT_TRUE(pixelNear(swatchCentre(), QColor::fromString(QLatin1StringView(c.shown))));
    }
}

TEST_F(ColorEditorTest, TextThatIsNoColourIsReplacedWithoutASignal) {
    // A start other than the initial white tells restoring the last colour apart from falling back
    // to the default.
    type(QStringLiteral("#123456"));
    log.clear();
    for (const char* typed : {"zzz", "#12345", " ", "#GGGGGG"}) {
        SCOPED_TRACE(typed);
        type(QString::fromLatin1(typed));
        EXPECT_EQ(field()->text(), QStringLiteral("#123456"));
        EXPECT_EQ(editor.color(), linearOf(0x12, 0x34, 0x56));
    }
    EXPECT_TRUE(log.empty());
}

// The field finishes an edit again when it loses focus: a colour that did not change since is no
// second edit, nor is Return on the colour as it stands.
TEST_F(ColorEditorTest, FinishingTheSameColourAgainIsNoEdit) {
    // QLineEdit also finishes an edit on losing focus, which needs an active window; without the
    // wait, clearFocus() might test nothing.
    editor.activateWindow();
    field()->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    ASSERT_TRUE(field()->hasFocus());
    type(QStringLiteral("#c4ad90"));
    field()->clearFocus();
    field()->setFocus();
    QTest::keyClick(field(), Qt::Key_Return);
    type(QStringLiteral("#C4AD90"));
    field()->clearFocus();
    EXPECT_EQ(log, std::vector<std::string>{"done"});
    EXPECT_EQ(editor.color(), linearOf(0xc4, 0xad, 0x90));
}

TEST_F(ColorEditorTest, EveryEightBitColourTypedComesBackAsTyped) {
    for (int v = 0; v < 256; ++v) {
        // 37 is odd, so v * 37 modulo 256 takes each value once and all three channels run through
        // 0 to 255. For v = 10 the text is "#0AF572".
        const QString typed = QStringLiteral("#%1%2%3")
                                  .arg(v, 2, 16, QLatin1Char('0'))
                                  .arg(255 - v, 2, 16, QLatin1Char('0'))
                                  .arg((v * 37) % 256, 2, 16, QLatin1Char('0'))
                                  .toUpper();
        field()->setText(typed);
        // setText() does not emit editingFinished, so it is emitted by hand.
        emit field()->editingFinished();
        ASSERT_EQ(field()->text(), typed);
        ASSERT_EQ(editor.shownColor(), QColor::fromString(typed));
    }
}

TEST_F(ColorEditorTest, SetColorKeepsTheValueAndShowsItClampedSilently) {
    editor.setColor({2, 0, 0});
    EXPECT_EQ(editor.color(), (std::array<float, 3>{2, 0, 0}));
    EXPECT_EQ(field()->text(), QStringLiteral("#FF0000"));
    EXPECT_TRUE(pixelNear(swatchCentre(), QColor(255, 0, 0)));
    // Per channel: -1 is clamped to 00, 0.2158605 is 0x80, and 0.5 becomes 0.7354 in sRGB, times
    // 255 about 187.5, shown as BC.
    editor.setColor({-1, 0.2158605f, 0.5f});
    EXPECT_EQ(field()->text(), QStringLiteral("#0080BC"));
    EXPECT_EQ(editor.color(), (std::array<float, 3>{-1, 0.2158605f, 0.5f}));
    EXPECT_TRUE(log.empty());
}

TEST_F(ColorEditorTest, TheDialogDrivesTheColourLiveAndAcceptingFinishesIt) {
    editor.setColor(linearOf(0x20, 0x40, 0x60));
    QColorDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->testOption(QColorDialog::DontUseNativeDialog));
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog->currentColor(), QColor(0x20, 0x40, 0x60));
    EXPECT_TRUE(log.empty());

    dialog->setCurrentColor(QColor(10, 20, 30));
    dialog->setCurrentColor(QColor(200, 100, 50));
    EXPECT_EQ(field()->text(), QStringLiteral("#C86432"));
    dialog->accept();
    EXPECT_EQ(log, (std::vector<std::string>{"live", "live", "done"}));
    EXPECT_EQ(colors[0], linearOf(10, 20, 30));
    EXPECT_EQ(colors[1], linearOf(200, 100, 50));
    EXPECT_EQ(colors[2], linearOf(200, 100, 50));
    EXPECT_EQ(field()->text(), QStringLiteral("#C86432"));
    // No event loop runs here, so the deferred deletion has to be delivered before the dialog can
    // be seen to be gone.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(editor.findChild<QColorDialog*>(), nullptr);
}

TEST_F(ColorEditorTest, RejectingRestoresTheColourFromBeforeAndFinishesEvenUnchanged) {
    // A red of 2 does not fit the dialog's range, so getting it back exactly shows that the editor
    // kept its own value.
    editor.setColor({2, 0.5f, 0});
    QColorDialog* dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->setCurrentColor(QColor(0, 0, 255));
    EXPECT_EQ(field()->text(), QStringLiteral("#0000FF"));
    dialog->reject();
    EXPECT_EQ(log, (std::vector<std::string>{"live", "done"}));
    EXPECT_EQ(editor.color(), (std::array<float, 3>{2, 0.5f, 0}));
    EXPECT_EQ(colors[1], (std::array<float, 3>{2, 0.5f, 0}));
    EXPECT_EQ(field()->text(), QStringLiteral("#FFBC00"));
    EXPECT_TRUE(pixelNear(swatchCentre(), QColor(255, 0xBC, 0)));

    log.clear();
    // Removes the rejected dialog first; otherwise openDialog() could find that one instead of the
    // new one.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    dialog->reject();
    EXPECT_EQ(log, std::vector<std::string>{"done"});
}

} // namespace
} // namespace velloran::app
