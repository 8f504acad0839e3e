/*
 * Exercises what the host shows while its document name is empty, and which dropped files it
 * accepts. The tests drive the fixture's host through setters and synthetic mouse and drop events,
 * then read child widgets by object name and emissions through the spies. A click on a recent file
 * and an accepted drop both end in the fileDropped signal with a path. One table of drop cases
 * feeds both firstOpenableFile and the host's own event handling, which holds the two to the same
 * answers.
 */
#include "overlayHostFixture.h"

#include "app/overlay/droppedFile.h"
#include "app/ui/RoundButton.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMimeData>
#include <QPointer>
#include <QTest>

namespace velloran::app {
namespace {

using overlaytest::OverlayHostTest;

// Widgets are looked up anew on each call, because setRecentFiles replaces the recent buttons.
// Pointers from recentButtons must not be used after a later setRecentFiles.
class overlayEmptyState : public OverlayHostTest {
protected:
    QWidget* card() { return find<QWidget>("emptyCard"); }
    std::vector<RoundButton*> recentButtons() {
        // Replaced buttons wait for a deferred delete and can still be children of the card until
        // then. Flushing those deletes first keeps stale buttons out of the result.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<RoundButton*> buttons;
        for (RoundButton* button : card()->findChildren<RoundButton*>("recentFile"))
            buttons.push_back(button);
        return buttons;
    }
    // Qt keeps child widgets in stacking order, the last on top, so the last visible one found is
    // the topmost. The result is null when no child is visible.
    QWidget* topmostShownChild() {
        QWidget* top = nullptr;
        for (QObject* child : host.children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && widget->isVisible())
                top = widget;
        return top;
    }
};

TEST_F(overlayEmptyState, ShowsExactlyWithoutAGroomCentredOnTop) {
    ASSERT_TRUE(card()->isVisible());
    EXPECT_EQ(card()->pos(),
              QPoint((host.width() - card()->width()) / 2, (host.height() - card()->height()) / 2));
    EXPECT_EQ(topmostShownChild(), card());
    EXPECT_EQ(find<QLabel>("emptyHint")->text(),
              "Drop a .groom, .obj or .abc file on the window, or");
    openGroom();
    EXPECT_FALSE(card()->isVisible());
    // The mode changes while a groom is open and the card hidden, so the hint must already fit
    // Look mode when the card returns.
    host.setMode(OverlayHost::Mode::Look);
    host.setDocumentState({}, false);
    EXPECT_TRUE(card()->isVisible());
    EXPECT_EQ(topmostShownChild(), card());
    EXPECT_EQ(find<QLabel>("emptyHint")->text(),
              "Look mode lights the groom and sets its hair material. Open a groom, or make one "
              "on a mesh:");
    host.setMode(OverlayHost::Mode::Export);
    EXPECT_EQ(find<QLabel>("emptyHint")->text(),
              "Export mode writes the groom as Alembic, USD, Unreal or Unity strands, or cards. "
              "Open a groom first:");
    // A resize alone must centre the card again, with no mode or document change to trigger it.
    host.resize(900, 640);
    EXPECT_EQ(card()->pos(), QPoint((900 - card()->width()) / 2, (640 - card()->height()) / 2));
}

TEST_F(overlayEmptyState, CardButtonsRequestTheirCommand) {
    for (auto [name, signal] :
         {std::pair{"emptyOpen", "openRequested"}, std::pair{"emptyNew", "newRequested"},
          std::pair{"emptyPreset", "presetsRequested"}}) {
        auto* button = find<RoundButton>(name);
        QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
        // Comparing the whole map proves that the click emitted its own signal once and nothing
        // else. Taking the signals also empties the spies for the next button.
        EXPECT_EQ(takeSignals(), (overlaytest::SignalCounts{{signal, 1}})) << name;
    }
}

TEST_F(overlayEmptyState, KeepsFiveRecentFilesInOrder) {
    QStringList paths;
    for (int i = 0; i < 7; ++i)
        paths << QString("/grooms/take%1.groom").arg(i);
    // Of seven paths the first five stay, take0 to take4, in the order given. Each button shows
    // the bare file name and keeps the full path in its tooltip.
    host.setRecentFiles(paths);
    const auto buttons = recentButtons();
    ASSERT_EQ(buttons.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(buttons[size_t(i)]->text(), QString("take%1.groom").arg(i));
        EXPECT_EQ(buttons[size_t(i)]->toolTip(), paths[i]);
        EXPECT_TRUE(buttons[size_t(i)]->isVisible());
    }
    EXPECT_TRUE(find<QLabel>("recentLabel")->isVisible());
    EXPECT_EQ(card()->pos(),
              QPoint((host.width() - card()->width()) / 2, (host.height() - card()->height()) / 2))
        << "centred again with its new height";

    QTest::mouseClick(buttons[2], Qt::LeftButton, {}, buttons[2]->rect().center());
    // The signal carries the full path, here /grooms/take2.groom, not the shortened button text.
    EXPECT_EQ(spies["fileDropped"]->takeFirst().at(0).toString(), paths[2]);

    host.setRecentFiles({});
    EXPECT_TRUE(recentButtons().empty());
    EXPECT_FALSE(find<QLabel>("recentLabel")->isVisible());
}

TEST_F(overlayEmptyState, ALongNameIsElidedInTheMiddle) {
    const QString name = "hero_character_final_groom_with_braids_and_flyaways_version_42.groom";
    host.setRecentFiles({"/work/shots/" + name});
    const QString shown = recentButtons().at(0)->text();
    EXPECT_TRUE(shown.startsWith("hero_")) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("42.groom")) << shown.toStdString();
    // U+2026 is the ellipsis character. With the checks on both ends it shows that the cut falls
    // in the middle, so the version number and suffix stay readable.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_LE(QFontMetrics(theme::uiFont(13, 600)).horizontalAdvance(shown), 300);
}

TEST_F(overlayEmptyState, ARecentButtonMayReplaceTheButtonsFromItsOwnClick) {
    host.setRecentFiles({"/a/one.groom", "/a/two.groom"});
    // As the owner does: open the file, then hand the new list while the click is on.
    QObject::connect(&host, &OverlayHost::fileDropped, [this](const QString& path) {
        // This runs inside the clicked button's own mouse release, so deleting that button at once
        // would destroy an object whose event handler is still on the stack.
        host.setRecentFiles({path, "/a/one.groom", "/a/three.groom"});
    });
    // QPointer turns null when the button is destroyed, which lets the test tell a hidden button
    // from a deleted one.
    const QPointer<RoundButton> two = recentButtons().at(1);
    QTest::mouseClick(two, Qt::LeftButton, {}, two->rect().center());
    // The clicked button outlives its own click: out of sight, deleted once the click is over.
    ASSERT_FALSE(two.isNull());
    EXPECT_FALSE(two->isVisible());
    EXPECT_EQ(two->parentWidget()->layout()->indexOf(two), -1);
    // This call flushes the deferred delete, so the checks on the surviving button have to come
    // before it.
    const auto buttons = recentButtons();
    EXPECT_TRUE(two.isNull());
    ASSERT_EQ(buttons.size(), 3u);
    // The handler put the clicked path first, so the order is now two, one, three.
    EXPECT_EQ(buttons[0]->text(), "two.groom");
    EXPECT_EQ(buttons[2]->text(), "three.groom");
    for (RoundButton* button : buttons)
        EXPECT_TRUE(button->isVisible());
}

std::string describeUrls(const QList<QUrl>& urls) {
    QStringList texts;
    for (const QUrl& url : urls)
        texts << url.toString();
    return texts.join(' ').toStdString();
}

QList<QUrl> dropUrls(std::initializer_list<const char*> texts) {
    QList<QUrl> list;
    for (const char* text : texts)
        list << QUrl(QString::fromUtf8(text));
    return list;
}

// One drop and the local path expected from it.
struct DropCase {
    QList<QUrl> urls;
    QString opened; // empty: refused
};

// Suffixes match in any letter case, and the path keeps its own: MESH.OBJ comes back as written.
// The first openable file wins even behind a refused one, as head.obj does after readme.txt. A
// remote URL is refused despite its suffix, and neither a file named just "groom" nor a dot in a
// folder name counts as a suffix.
std::vector<DropCase> dropCases() {
    return {
        {dropUrls({"file:///shots/render.png"}), {}},
        {dropUrls({"file:///shots/MESH.OBJ"}), "/shots/MESH.OBJ"},
        {dropUrls({"file:///notes/readme.txt", "file:///shots/head.obj"}), "/shots/head.obj"},
        {dropUrls({"file:///a/first.groom", "file:///a/second.groom"}), "/a/first.groom"},
        {dropUrls({"file:///a/anim.Abc"}), "/a/anim.Abc"},
        {dropUrls({"https://example.com/remote.groom"}), {}},
        {dropUrls({"file:///a/groom"}), {}},
        {dropUrls({"file:///a.groom/notes"}), {}},
    };
}

TEST(droppedFile, FirstGroomObjOrAlembicByItsLastSuffix) {
    for (const DropCase& c : dropCases())
        EXPECT_EQ(firstOpenableFile(c.urls), c.opened) << describeUrls(c.urls);
}

class overlayDrops : public OverlayHostTest {
protected:
    // A drag entering the host, then its drop; whether the drop was accepted.
    bool dragAndDrop(const QList<QUrl>& urls) {
        // Both events only point to this data, so it has to outlive them.
        QMimeData data;
        data.setUrls(urls);
        const QPoint at(host.width() / 2, host.height() / 3);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&host, &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&host, &drop);
        // The drop is sent even after a refused enter, so both handlers are tested and must agree.
        EXPECT_EQ(enter.isAccepted(), drop.isAccepted()) << describeUrls(urls);
        return drop.isAccepted();
    }
};

TEST_F(overlayDrops, HandsOnTheFirstOpenableFileInEveryMode) {
    // Qt delivers drag and drop events only to widgets that accept drops.
    EXPECT_TRUE(host.acceptDrops());
    for (bool open : {false, true})
        for (OverlayHost::Mode mode : {OverlayHost::Mode::Groom, OverlayHost::Mode::Look,
                                       OverlayHost::Mode::Cards, OverlayHost::Mode::Export}) {
            host.setDocumentState(open ? "braids.groom" : "", false);
            host.setMode(mode);
            for (const DropCase& c : dropCases()) {
                // Forgets whatever the setters or the previous case emitted, so the checks below
                // see this drop alone.
                takeSignals();
                EXPECT_EQ(dragAndDrop(c.urls), !c.opened.isEmpty()) << describeUrls(c.urls);
                if (c.opened.isEmpty()) {
                    EXPECT_EQ(takeSignals(), overlaytest::SignalCounts{});
                } else {
                    ASSERT_EQ(spies["fileDropped"]->size(), 1) << describeUrls(c.urls);
                    EXPECT_EQ(spies["fileDropped"]->takeFirst().at(0).toString(), c.opened);
                }
            }
        }
}

} // namespace
} // namespace velloran::app
