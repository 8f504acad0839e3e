/*
 * Builds the host that the overlay tests share, records its signals and works out the layout it
 * should have. The spies are attached before the host is resized and shown, so signals from those
 * steps are counted by the first takeSignals. expectedLayout reads the host's current state, so
 * call it after the change under test.
 */
#include "overlayHostFixture.h"

#include "app/overlay/BrushBar.h"
#include "app/overlay/BrushRail.h"
#include "app/overlay/LookCard.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ShadowText.h"

#include <QApplication>
#include <QMetaMethod>
#include <QTest>

namespace velloran::app::overlaytest {

// The header declares viewport before host, so the pointer is set by the time host is built from
// it.
OverlayHostTest::OverlayHostTest(QSize size) : viewport(new QWidget), host(viewport) {
    viewport->setObjectName("viewportStandIn");
    const QMetaObject& meta = OverlayHost::staticMetaObject;
    // Starting at methodOffset leaves out signals inherited from the base classes. Spies are keyed
    // by bare name, so overloads would share one entry.
    for (int i = meta.methodOffset(); i < meta.methodCount(); ++i)
        if (meta.method(i).methodType() == QMetaMethod::Signal)
            spies[meta.method(i).name().toStdString()] =
                std::make_unique<QSignalSpy>(&host, meta.method(i));
    host.resize(size);
    host.show();
    QApplication::processEvents();
}

OverlayHostTest::~OverlayHostTest() = default;

SignalCounts OverlayHostTest::takeSignals() {
    SignalCounts counts;
    for (auto& [name, spy] : spies) {
        if (!spy->isEmpty())
            counts[name] = static_cast<int>(spy->size());
        // Clearing drops the recorded arguments too; read those from `spies` first.
        spy->clear();
    }
    return counts;
}

void OverlayHostTest::openGroom(const QString& name, bool modified) {
    host.setDocumentState(name, modified);
}

theme::OverlayLayout OverlayHostTest::expectedLayout() {
    BrushRail* rail = host.brushRail();
    theme::OverlayHints hints;
    hints.size = host.size();
    hints.railButtons = rail->itemCount();
    hints.railGroups = rail->groupBreakCount();
    // This count and the widths added below are literals, not read from the host, so they must
    // change along with its controls.
    hints.panelButtons = 7;
    hints.titleSize = QSize(find<ShadowText>("documentTitle")->sizeHint().width() + 90, 36);
    hints.modeTabsWidth = find<Segmented>("modeTabs")->sizeHint().width();
    hints.actionsWidth = find<RoundButton>("renderButton")->sizeHint().width() + 104;
    hints.brushBarWidth = host.brushBar()->sizeHint().width();
    hints.brushReadoutSize = find<ShadowText>("brushReadout")->sizeHint();
    hints.lookCardHeight = host.lookCard()->sizeHint().height();
    hints.graphButtonSize = find<RoundButton>("graphButton")->sizeHint();
    // isVisibleTo ignores whether the host itself is on screen.
    hints.presetsWidth = find<RoundButton>("presetsButton")->sizeHint().width() +
                         (find<RoundButton>("closeGraphButton")->isVisibleTo(&host) ? 52 : 0);
    hints.moveBarClear = host.mode() == OverlayHost::Mode::Groom;
    hints.railLabelWidth = rail->labelsPinned() ? rail->expandedWidth() : 0;
    hints.refinementSize = find<ShadowText>("refineReadout")->sizeHint();
    return theme::layoutOverlay(hints, theme::OverlayMetrics{});
}

void OverlayHostTest::pressTab(int index) {
    auto* tabs = find<Segmented>("modeTabs");
    // Segment rectangles are in the strip's own coordinates, as QTest expects. The index must name
    // an existing segment.
    const QPoint centre = tabs->segmentRects()[static_cast<size_t>(index)].center();
    QTest::mousePress(tabs, Qt::LeftButton, {}, centre);
    QTest::mouseRelease(tabs, Qt::LeftButton, {}, centre);
}

} // namespace velloran::app::overlaytest
