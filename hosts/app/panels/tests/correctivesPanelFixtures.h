#pragma once

#include "app/document/GroomDocument.h"
#include "app/panels/CorrectivesPanel.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/tests/qtPrinters.h"
#include "guides/Correctives.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace velloran::app::paneltest {

// A new groom on a grid scalp with three primary guides, at `fps` frames per second, whose graph
// is the default one plus the Sculpt nodes S1 (its edits hold 3 guides) and S2 (none).
std::unique_ptr<GroomDocument> correctivesDocument(double fps = 24.0);

// A layer of that name with the defaults.
CorrectiveLayer correctiveLayer(const std::string& name);

// The panel's signals as texts, in the order they came: "edited", "target", "message <text>".
class CorrectivesSignalLog {
public:
    explicit CorrectivesSignalLog(CorrectivesPanel& panel);
    QStringList take();

private:
    QStringList events_;
};

// What the brush session was last handed as its corrective target.
struct CorrectiveTarget {
    bool on = false;
    double time = 0.0;
    int frame = 0;
    std::string layer;
    bool operator==(const CorrectiveTarget&) const = default;
};
void PrintTo(const CorrectiveTarget& target, std::ostream* out);

// The correctives groom at 24 fps in a shown 340 x 600 panel with a default brush session.
class CorrectivesPanelTest : public ::testing::Test {
protected:
    CorrectivesPanelTest();

    // Writes the section through the document (one step) and refreshes the panel.
    void writeSection(const std::string& text);
    void writeLayers(const std::vector<CorrectiveLayer>& layers);
    // The layers the document holds.
    Correctives storedLayers() const;
    // The texts of the tree row's three columns.
    QStringList rowTexts(int row) const;
    QStringList targetEntries() const;
    // The labels of the undo steps up to the undo position.
    std::vector<std::string> undoLabels() const;
    CorrectiveTarget sessionTarget() const;

    QTreeWidget* tree() const;
    QTreeWidgetItem* row(int index) const;
    template <typename T>
    T* child(const char* name) const {
        T* found = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no child " << name;
        return found;
    }

    std::unique_ptr<GroomDocument> document = correctivesDocument();
    BrushSession session;
    CorrectivesPanel panel;
    CorrectivesSignalLog log{panel};
};

} // namespace velloran::app::paneltest
