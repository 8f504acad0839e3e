#pragma once

#include "../../ui/tests/qtPrinters.h"
#include "app/overlay/OverlayHost.h"
#include "app/ui/OverlayLayout.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace velloran::app::overlaytest {

// Signal name to how often it was emitted, the signals never emitted left out.
using SignalCounts = std::map<std::string, int>;

// A host over a plain viewport widget, shown on the offscreen platform, with a spy on each of
// its signals.
class OverlayHostTest : public ::testing::Test {
protected:
    explicit OverlayHostTest(QSize size = QSize(1280, 720));
    ~OverlayHostTest() override;

    template <class T>
    T* find(const char* name) {
        T* child = host.findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    // The signals emitted since the last call (or the start), then forgets them.
    SignalCounts takeSignals();
    void openGroom(const QString& name = "braids.groom", bool modified = false);
    // What `theme::layoutOverlay` says for the host as it stands, from its children's hints.
    theme::OverlayLayout expectedLayout();
    void pressTab(int index);

    QWidget* viewport;
    OverlayHost host;
    std::map<std::string, std::unique_ptr<QSignalSpy>> spies;
};

} // namespace velloran::app::overlaytest
