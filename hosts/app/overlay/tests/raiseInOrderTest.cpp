/*
 * Checks raiseInOrder against plain QWidget::raise calls on a second, identical set of siblings:
 * the final stacking has to match, and stacking changes may occur only when the order really has
 * to change.
 */
#include "app/overlay/raiseInOrder.h"

#include "StackingCounter.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

// Four named sibling widgets, bottom to top, and a timer (no widget) made after them.
struct Siblings {
    QWidget parent;
    std::map<char, QWidget*> widgets;

    explicit Siblings(const std::string& order) {
        for (const char name : order) {
            auto* widget = new QWidget(&parent);
            widget->setObjectName(QString(QChar(name)));
            widgets[name] = widget;
        }
        // As the last child, the timer makes sure that the end of the child list is not mistaken
        // for the topmost widget.
        new QTimer(&parent);
        parent.resize(100, 100);
        parent.show();
    }

    std::vector<QWidget*> named(const std::string& names) {
        std::vector<QWidget*> list;
        for (const char name : names)
            list.push_back(widgets.at(name));
        return list;
    }

    // Qt keeps sibling widgets in the child list from bottom to top, so the list order is the
    // stacking order.
    std::string stack() const {
        std::string names;
        for (const QObject* child : parent.children())
            if (child->isWidgetType())
                names += child->objectName().toStdString();
        return names;
    }
};

TEST(RaiseInOrder, StacksAsRaisingEachInTurnAndMovesNothingAlreadyOnTop) {
    struct Case {
        std::string start;
        std::string raised;
        bool moves;
    };
    // Being on top is not enough, the order counts too: "dc" moves because d lies above c, and
    // "bd" moves because c lies between them.
    const Case cases[] = {
        {"abcd", "cd", false}, {"abcd", "d", false},   {"abcd", "bcd", false},
        {"abcd", "dc", true},  {"abcd", "bd", true},   {"abcd", "a", true},
        {"abcd", "", false},   {"dcba", "abcd", true}, {"abcd", "abcd", false},
    };
    for (const Case& c : cases) {
        Siblings ours(c.start);
        Siblings theirs(c.start);
        // Installed once the siblings are built and shown, so that only the work of raiseInOrder
        // is counted.
        StackingCounter counter;
        for (const auto& [name, widget] : ours.widgets)
            widget->installEventFilter(&counter);
        raiseInOrder(ours.named(c.raised));
        for (QWidget* widget : theirs.named(c.raised))
            widget->raise();
        EXPECT_EQ(ours.stack(), theirs.stack()) << c.start << " raising " << c.raised;
        EXPECT_EQ(counter.changes > 0, c.moves) << c.start << " raising " << c.raised;
    }
}

} // namespace
} // namespace velloran::app
