#pragma once

#include "app/document/GroomDocument.h"
#include "app/panels/GuidesPanel.h"
#include "app/ui/tests/qtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidgetItem;

namespace velloran::app::paneltest {

// A new groom on a 6 x 6 grid scalp (x and z from 0 to 1, normals up) with the default graph
// and: the group tuft listed first, a child of tail, without guides; the root group body with
// 3 guides of 5 points; tail with 1; body_children, under body, with a child of each of body's
// first 2 guides; the parts "crown" and "nape"; 12 flow arrows. The fixture's own steps are
// in the undo list.
std::unique_ptr<GroomDocument> guidesFixtureDocument();

// The signals of a guides panel as texts, in the order they came: "edited", "display",
// "message <text>".
class GuidesSignalLog {
public:
    explicit GuidesSignalLog(GuidesPanel& panel);
    QStringList take();
    const QStringList& events() const { return events_; }

private:
    QStringList events_;
};

// The fixture document in a guides panel, bound and shown.
class GuidesPanelTest : public ::testing::Test {
protected:
    GuidesPanelTest();

    // The guides of the document's current hierarchy, held until the next call.
    const GuideHierarchy& guides() const;
    // The group's guide ids; fails the test when there is no such group.
    std::vector<uint64_t> guidesOf(const std::string& group) const;
    // The labels of the undo steps up to the undo position.
    std::vector<std::string> undoLabels() const;
    // The tree row of the group, or null.
    QTreeWidgetItem* row(const std::string& group) const;
    QPushButton* button(const char* name) const;
    // The groom as text: guide, part and flow sections.
    std::string groomText() const;

    std::unique_ptr<GroomDocument> document = guidesFixtureDocument();
    GuidesPanel panel;
    GuidesSignalLog log{panel};

private:
    mutable std::shared_ptr<const GuideHierarchy> held_;
};

} // namespace velloran::app::paneltest
