#include "graphFixtures.h"

#include "app/graph/NodeGraphView.h"
#include "app/ui/styleSheet.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace velloran::app {
namespace {

// A dark stand-in for the 3D viewport the editor floats over.
class ViewportStandIn : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(52, 56, 64)); }
};

// The three pictures of the graph editor for a person to look at, taken on the display (the xcb
// platform) with the application's style sheet, over a stand-in for the viewport.
class graphScreenshots : public graphtest::FixtureViewTest {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "screenshots are taken on the display (QT_QPA_PLATFORM=xcb)";
        qApp->setStyleSheet(theme::styleSheet());
        host.resize(1200, 720);
        view.setParent(&host);
        view.setGeometry(host.rect());
        host.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        view.frameAll();
    }

    void TearDown() override {
        view.setParent(nullptr);
        qApp->setStyleSheet(QString());
    }

    // Grabs the host into build/<preset>/screenshots/graph/<name>.png and checks the picture
    // holds more than a background.
    void grab(const char* name) {
        const QImage image = host.grab().toImage();
        ASSERT_EQ(image.size(), QSize(1200, 720));
        std::set<QRgb> colours;
        for (int y = 0; y < image.height(); y += 7)
            for (int x = 0; x < image.width(); x += 7)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 40u) << name;
        const QDir folder(QStringLiteral(VELLORAN_GRAPH_SCREENSHOTS));
        ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
        EXPECT_TRUE(image.save(folder.filePath(QString::fromUtf8(name) + ".png")));
    }

    ViewportStandIn host;
};

TEST_F(graphScreenshots, ThePlainGraph) { grab("plain"); }

TEST_F(graphScreenshots, ABypassedNodeWithAMessageAndANote) {
    view.setNodeBypass("length", true);
    view.setNodeMessages({{"length", "Length: nothing reaches this node"}});
    view.setNodeNotes({{"length", "reads the map 'density', which the groom lacks"},
                       {"interpolate", "no guides yet"}});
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
    grab("popup");
}

} // namespace
} // namespace velloran::app
