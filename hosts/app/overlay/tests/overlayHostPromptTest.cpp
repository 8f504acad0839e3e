/*
 * Shows prompts over an OverlayHost, answers them by click, by key or by call, and checks the
 * card, the focus and which action ran. A prompt shown over another replaces it, and widgets of
 * the replaced one may linger until their queued deletion runs, so the helpers look up the card
 * and its buttons anew and some tests flush deletions before they look. The rest covers what
 * surrounds the card: prompt numbers, dialogs that step aside, its place on the host and the
 * variant with a text field.
 */
#include "overlayHostFixture.h"

#include "app/ui/RoundButton.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <functional>

namespace velloran::app {
namespace {

using overlaytest::OverlayHostTest;

class overlayPrompts : public OverlayHostTest {
protected:
    QWidget* card() { return find<QWidget>("prompt"); }
    // Children are found in the order they were added, so an index here matches the order of the
    // buttons given to showPrompt.
    QList<RoundButton*> buttons() { return card()->findChildren<RoundButton*>(); }
    std::vector<QString> labels() {
        std::vector<QString> texts;
        for (RoundButton* button : buttons())
            texts.push_back(button->text());
        return texts;
    }
    void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

TEST_F(overlayPrompts, ShowsTitleTextAndButtonsFocusingTheLastPrimary) {
    host.showPrompt("Just so", "Nothing to answer", {});
    ASSERT_TRUE(host.promptShown());
    EXPECT_EQ(find<QLabel>("promptTitle")->text(), "Just so");
    EXPECT_EQ(find<QLabel>("promptText")->text(), "Nothing to answer");
    EXPECT_TRUE(buttons().isEmpty());
    EXPECT_EQ(card()->findChild<QLineEdit*>(), nullptr);

    host.showPrompt("Unsaved changes", "Save braids.groom?",
                    {{"Save", true, {}}, {"Discard", true, {}}, {"Cancel", false, {}}});
    flushDeletes();
    EXPECT_EQ(labels(), (std::vector<QString>{"Save", "Discard", "Cancel"}));
    for (RoundButton* button : buttons())
        EXPECT_TRUE(button->isVisible()) << "shown over a shown prompt";
    EXPECT_EQ(card()->findChildren<QLabel*>().size(), 2) << "the first prompt's labels are gone";
    // Save and Discard are both primary, at 0 and 1, and the later one gets the focus.
    // focusWidget() names it even if the window is not active.
    EXPECT_EQ(host.focusWidget(), buttons()[1]) << "the later primary";
    EXPECT_EQ(buttons()[1]->focusPolicy(), Qt::StrongFocus);
}

TEST_F(overlayPrompts, ClickPromptButtonOnlyHitsAShownLabel) {
    int runs = 0;
    host.showPrompt("Q", "?", {{"Yes", true, [&] { ++runs; }}});
    EXPECT_FALSE(host.clickPromptButton("No"));
    EXPECT_TRUE(host.promptShown());
    EXPECT_EQ(runs, 0);

    bool hiddenWhenRun = false;
    // The action looks at the host while it runs, which shows that the card is already gone by
    // then. An action can therefore show a prompt of its own without having it hidden afterwards.
    host.showPrompt("Q", "?", {{"Yes", true, [&] {
                                    ++runs;
                                    hiddenWhenRun = !host.promptShown();
                                }}});
    EXPECT_TRUE(host.clickPromptButton("Yes"));
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(hiddenWhenRun) << "the card is hidden before the action runs";
    EXPECT_FALSE(host.promptShown());
    EXPECT_FALSE(host.clickPromptButton("Yes")) << "hidden";
    EXPECT_EQ(runs, 1);
}

TEST_F(overlayPrompts, AnActionMayShowTheNextPromptAndRunsToItsEnd) {
    bool finished = false;
    host.showPrompt("First", "?", {{"Next", true, [&] {
                                        host.showPrompt("Second", "!", {{"Done", true, {}}});
                                        finished = true;
                                    }}});
    // A simulated mouse click, so the button is still handling its own release when the action
    // replaces the card. The button and the stored action both have to outlive that; finished is
    // set after the replacement to prove it.
    auto* next = buttons().front();
    QTest::mouseClick(next, Qt::LeftButton, {}, next->rect().center());
    EXPECT_TRUE(finished);
    flushDeletes();
    ASSERT_TRUE(host.promptShown());
    EXPECT_EQ(find<QLabel>("promptTitle")->text(), "Second");
    EXPECT_EQ(labels(), std::vector<QString>{"Done"});
}

// Whoever hides a prompt by its number hides that prompt only: a later one waits for its answer.
TEST_F(overlayPrompts, APromptsNumberHidesThatPromptOnly) {
    const int first = host.showPrompt("First", "?", {{"Yes", true, {}}});
    ASSERT_TRUE(host.promptShown(first));
    const int second = host.showPrompt("Second", "!", {{"Done", true, {}}});
    EXPECT_NE(first, second);
    EXPECT_FALSE(host.promptShown(first));
    EXPECT_TRUE(host.promptShown(second));
    // The second prompt has replaced the first, so this number matches nothing that is shown and
    // the call changes nothing.
    host.hidePrompt(first);
    ASSERT_TRUE(host.promptShown());
    EXPECT_EQ(find<QLabel>("promptTitle")->text(), "Second");
    host.hidePrompt(second);
    EXPECT_FALSE(host.promptShown());
    EXPECT_FALSE(host.promptShown(second));
}

// The window manager keeps a window's dialogs above it: one over the prompt steps aside until
// the prompt is answered, unless the answer closed the window; one beside it, and a window of
// its own the shown window can be raised above, stay.
TEST_F(overlayPrompts, ADialogOverThePromptStepsAsideUntilItIsAnswered) {
    host.move(0, 0);
    const QPoint middle = host.mapToGlobal(host.rect().center());
    const auto windowAt = [&](Qt::WindowType type, QPoint centre) {
        auto* other = new QWidget(&host, type);
        other->resize(300, 200);
        other->move(centre - QPoint(150, 100));
        other->show();
        return other;
    };
    QWidget* over = windowAt(Qt::Dialog, middle);
    // Its centre lies 400 beyond the host's right edge and it is 300 wide, so its left edge is 250
    // clear of the host, which was moved to the origin.
    QWidget* beside = windowAt(Qt::Dialog, {host.width() + 400, middle.y()});
    QWidget* ownWindow = windowAt(Qt::Window, middle);
    // Cancel comes first because its round brings the dialog back, ready for the next one. After
    // Close the host is hidden and the dialog stays hidden, which is why it is shown by hand
    // below.
    const struct {
        const char* answer;
        std::function<void()> action;
        bool back;
    } answers[] = {{"Cancel", {}, true}, {"Close", [&] { host.hide(); }, false}};
    for (const auto& a : answers) {
        SCOPED_TRACE(a.answer);
        host.show();
        host.showPrompt("Q", "?", {{a.answer, true, a.action}});
        EXPECT_FALSE(over->isVisible());
        EXPECT_TRUE(beside->isVisible());
        EXPECT_TRUE(ownWindow->isVisible());
        ASSERT_TRUE(host.clickPromptButton(a.answer));
        EXPECT_EQ(over->isVisible(), a.back);
    }
    host.show();
    over->show();
    host.showPrompt("Q", "?", {{"Cancel", true, {}}});
    ASSERT_FALSE(over->isVisible());
    host.hidePrompt();
    EXPECT_TRUE(over->isVisible()) << "hidden by its owner";
}

TEST_F(overlayPrompts, WidthAndPlaceFollowTheHost) {
    struct Case {
        QSize host;
        int width;
    };
    // A 400 wide host gives the card 352, which leaves 24 on each side; a 200 wide one gives it
    // the full 200, and on a 1000 wide one it stops at 440.
    for (const Case& c : {Case{{200, 200}, 200}, Case{{400, 600}, 352}, Case{{1000, 800}, 440}}) {
        host.resize(c.host);
        host.showPrompt("Unsaved changes", "Save the groom before closing it?",
                        {{"Save", true, {}}, {"Cancel", false, {}}});
        EXPECT_EQ(card()->width(), c.width) << c.host.width();
        EXPECT_EQ(card()->x(), (c.host.width() - c.width) / 2);
        // The card sits 40 above the middle, but no higher than 72. A card 200 high would be at y
        // 260 on an 800 high host, and on a 300 high one at 72 instead of 10.
        EXPECT_EQ(card()->y(), std::max((c.host.height() - card()->height()) / 2 - 40, 72));
        EXPECT_EQ(card()->height(), card()->heightForWidth(c.width)) << "the wrapped content";
    }
    host.resize(1000, 300);
    QApplication::processEvents();
    EXPECT_EQ(card()->height(), card()->heightForWidth(440));
    EXPECT_EQ(card()->y(), 72) << "a resize places the shown card again";
}

TEST_F(overlayPrompts, TextPromptTrimsAcceptsOnReturnAndClosesOnEscape) {
    std::vector<QString> done;
    const auto keep = [&](const QString& text) { done.push_back(text); };
    host.showTextPrompt("Rename", "New name", "  word  ", "Rename", keep);
    auto* line = find<QLineEdit>("promptLine");
    EXPECT_EQ(labels(), (std::vector<QString>{"Cancel", "Rename"}));
    EXPECT_EQ(find<QWidget>("prompt")->height(), find<QWidget>("prompt")->heightForWidth(440))
        << "measured with the field";
    for (RoundButton* button : buttons())
        EXPECT_EQ(button->height(), 36);
    EXPECT_EQ(host.focusWidget(), line);
    // The field keeps the spaces it was given and selects the whole text; they are trimmed when
    // the prompt is accepted, so done receives "word".
    EXPECT_EQ(line->selectedText(), "  word  ");
    line->ensurePolished();
    EXPECT_EQ(line->font().family(), theme::monoFont(13, 500).family());
    EXPECT_EQ(line->font().pixelSize(), 13);
    host.clickPromptButton("Rename");
    EXPECT_EQ(done, std::vector<QString>{"word"});
    EXPECT_FALSE(host.promptShown());

    host.showTextPrompt("Rename", "New name", "clump", "Rename", keep);
    line = find<QLineEdit>("promptLine");
    QTest::keyClick(line, Qt::Key_Return);
    EXPECT_EQ(done, (std::vector<QString>{"word", "clump"}));
    EXPECT_FALSE(host.promptShown());

    host.showTextPrompt("Rename", "New name", "curl", "Rename", keep);
    // Removes the fields of the prompts before this one, so promptLine can only be the current
    // field.
    flushDeletes();
    QTest::keyClick(find<QLineEdit>("promptLine"), Qt::Key_Escape);
    EXPECT_FALSE(host.promptShown());
    host.showTextPrompt("Rename", "New name", "curl", "Rename", keep);
    host.clickPromptButton("Cancel");
    EXPECT_EQ(done.size(), 2u) << "Escape and Cancel call nothing";

    // Escape on another object the host watches is left to it.
    host.showTextPrompt("Rename", "New name", "curl", "Rename", keep);
    QLineEdit elsewhere;
    elsewhere.setObjectName("elsewhere");
    elsewhere.installEventFilter(&host);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent runs the host's filter on a field that is not the prompt's. The filter has to look
    // at the watched object as well as the key, or Escape in an unrelated field would close the
    // prompt.
    QApplication::sendEvent(&elsewhere, &escape);
    EXPECT_TRUE(host.promptShown());
}

} // namespace
} // namespace velloran::app
