/*
 * Shows the graph editor inside a plain host window, brings it into a chosen state and saves a
 * picture of it, checking that what should be visible is drawn. The fixture's SetUp parents the
 * inherited view to the host, shows it and frames the graph; each test then changes the view
 * through its public calls and ends in grab. The pictures need the xcb platform and are skipped
 * elsewhere. Because the view fills the host from its origin, view coordinates serve directly as
 * image coordinates in the checks.
 */
#include "graphFixtures.h"

#include "../../ui/tests/screenshotChecks.h"
#include "app/graph/NodeGraphView.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/styleSheet.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QRegion>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace velloran::app {
namespace {

// A dark stand-in for the 3D viewport the editor floats over.
class ViewportStandIn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), ground()); }

public:
    // The painting and the check for things showing through panels both take the colour from here,
    // so they cannot drift apart.
    static QColor ground() { return QColor(52, 56, 64); }
};

// The three pictures of the graph editor for a person to look at, taken on the display (the xcb
// platform) with the application's style sheet, over a stand-in for the viewport.
class graphScreenshots : public graphtest::FixtureViewTest {
protected:
    void SetUp() override {
        // A skip in SetUp keeps the test body from running, but TearDown still runs, so that must
        // cope with a view that was never given to the host.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(1200, 720);
        view.setParent(&host);
        view.setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        // Framing comes last, when the view has its final size of 1200 x 720.
        view.frameAll();
    }

    void TearDown() override {
        // A QWidget deletes its children when it is destroyed, and the host, a member of the
        // derived fixture, goes before the inherited view. The view has to leave the host first.
        // The style sheet belongs to the whole application and is cleared for later tests.
        view.setParent(nullptr);
        qApp->setStyleSheet(QString());
    }

    // Grabs the host, with a popup window over it where it is shown, into
    // build/<preset>/screenshots/graph/<name>.png and checks that every node in view, every
    // control of the editor's own panels and every entry of the popup is drawn where it lies,
    // and that no node shows through a panel over it.
    void grab(const char* name, QMenu* popup = nullptr) {
        // A popup menu is a window of its own and is not part of the host's grab, so it is grabbed
        // separately and painted in at its place relative to the host.
        QImage image = host.grab().toImage();
        const QPoint popupAt =
            popup ? host.mapFromGlobal(popup->mapToGlobal(QPoint(0, 0))) : QPoint();
        if (popup) {
            QPainter painter(&image);
            painter.drawPixmap(popupAt, popup->grab());
        }
        // The checks below use widget coordinates as pixels, which holds only at a pixel ratio of
        // 1; at ratio 2 the grab would be 2400 x 1440.
        ASSERT_EQ(image.size(), QSize(1200, 720));
        QRegion covered =
            popup ? QRegion(popupAt.x(), popupAt.y(), popup->width(), popup->height()) : QRegion();
        for (GlassPanel* panel : view.findChildren<GlassPanel*>())
            if (panel->isVisible()) {
                covered += panel->geometry();
                expectNothingShowsThrough(image, &host, panel, ViewportStandIn::ground(),
                                          static_cast<int>(panel->radius()), name);
            }
        for (const NodeItem& node : view.state().nodes) {
            const QRect placed = view.nodeViewRect(node.name).toAlignedRect();
            // Nodes partly outside the picture or touched by a panel or the popup are left out,
            // since the contrast measured there could come from what covers them.
            if (image.rect().contains(placed) && !covered.intersects(placed)) {
                EXPECT_GE(contrastInside(image, placed), legibleContrast)
                    << name << ": node " << node.name << " is blank";
            }
        }
        expectDrawnWhereLaidOut(image, &host, &view, name);
        if (popup)
            for (QAction* action : popup->actions())
                if (action->isVisible() && !action->isSeparator()) {
                    // actionGeometry is relative to the menu, hence the shift by the popup's
                    // position. Separators were passed over because they carry no text to read.
                    const QRect entry = popup->actionGeometry(action);
                    EXPECT_GE(contrastInside(image, entry.translated(popupAt)), legibleContrast)
                        << name << ": the entry " << action->text().toStdString() << " is blank";
                }
        const QDir folder(QStringLiteral(VELLORAN_GRAPH_SCREENSHOTS));
        // Making the path "." creates the folder itself with any missing parents, and succeeds if
        // it is already there. The contrast checks above do not end the function when they fail,
        // so the picture of a failing state is still saved.
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
    }

    ViewportStandIn host;
};

TEST_F(graphScreenshots, ThePlainGraph) { grab("plain"); }

TEST_F(graphScreenshots, ABypassedNodeWithAMessageAndANote) {
    view.setNodeBypass("length", true);
    // "length" gets a message and a note, so both badges appear side by side, while "interpolate"
    // has only a note.
    view.setNodeMessages({{"length", "Length: nothing reaches this node"}});
    view.setNodeNotes({{"length", "reads the map 'density', which the groom lacks"},
                       {"interpolate", "no guides yet"}});
    // By the rules of evaluationTimeText these read "3.5 ms", "13 ms" and nothing.
    view.setNodeStats({{"interpolate", 3.456}, {"scatter", 12.6}, {"guides", 0.04}});
    view.setNodeEvaluation("script", "viewportOnly");
    view.setSelection({"interpolate", "length"});
    view.setViewNode("interpolate");
    grab("bypassed");
}

TEST_F(graphScreenshots, ThePopupOpenOnASearch) {
    view.selectNode("length");
    view.showAddNode(QPointF(760, 260));
    view.searchNodes(QStringLiteral("curl"));
    // This popup is part of the view, not a separate window, so the host's grab already holds it.
    grab("popup");
}

TEST_F(graphScreenshots, TheNodeMenu) {
    view.setSelection({"scatter", "interpolate"});
    const QPoint at = view.nodeViewRect("interpolate").center().toPoint();
    const std::unique_ptr<QMenu> menu = view.buildContextMenu(at);
    ASSERT_NE(menu, nullptr);
    // popup returns at once, unlike exec, so the test can go on to take the picture. The menu is
    // owned here and has to stay alive until grab is done.
    menu->popup(view.mapToGlobal(at));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu.get()));
    grab("nodeMenu", menu.get());
}

TEST_F(graphScreenshots, TheScriptEditorShowingAnErrorLine) {
    view.openScriptEditor("script");
    view.setScriptFieldText("script", QStringLiteral("per point {\n"
                                                     "    P += N * 0.1;\n"
                                                     "    P += * 2;\n"
                                                     "    width *= 0.5;\n"
                                                     "}\n"));
    // The third line, "P += * 2;", lacks a left operand for the "*". Without this error the
    // picture would not show the marked line it is meant for, so the test stops here if the script
    // is accepted.
    ASSERT_TRUE(view.applyScript().startsWith(QStringLiteral("line 3, column")));
    grab("scriptEditor");
}

TEST_F(graphScreenshots, TheSaveAsNodeForm) {
    view.showSaveNodeForm("group");
    view.setSaveNodeFormValue(QStringLiteral("author"), QStringLiteral("Ann Lee"));
    grab("saveNodeForm");
}

} // namespace
} // namespace velloran::app
