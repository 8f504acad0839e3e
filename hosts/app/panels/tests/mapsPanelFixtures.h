#pragma once

#include "app/document/GroomDocument.h"
#include "app/panels/MapsPanel.h"
#include "app/strokes/BrushSession.h"
#include "app/ui/tests/qtPrinters.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace velloran::app {
class RoundButton;
class ValueSlider;
} // namespace velloran::app

namespace velloran::app::paneltest {

// A fresh folder under the temporary directory, removed with the object.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    std::string file(const std::string& name) const { return (path_ / name).generic_string(); }

private:
    std::filesystem::path path_;
};

// The maps groom, saved as folder/maps.groom and opened: an 8 x 8 grid scalp with UVs, three
// primary guides, the graph Scalp1 -> Scatter1 -> Length1 -> Output, and the maps "density"
// (vertices, filled 0.5), "tint" (a 64 px colour texture) and the guide layer "clump".
std::unique_ptr<GroomDocument> mapsDocument(const ScratchFolder& folder);

// The panel's signals as texts, in the order they came: "edited", "paint", "display", "brush",
// "message <text>", "param <node>.<param> <kind>".
class MapsSignalLog {
public:
    explicit MapsSignalLog(MapsPanel& panel);
    QStringList take();

private:
    QStringList events_;
};

// The maps groom in a shown 380 x 900 panel with a default brush session.
class MapsPanelTest : public ::testing::Test {
protected:
    MapsPanelTest();

    // The panel's child of that object name; fails the test when there is none.
    template <typename T>
    T* child(const char* name) const {
        T* found = panel.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << "no child " << name;
        return found;
    }
    // The list's item texts, top to bottom.
    QStringList listTexts() const;
    // The combo box's item texts.
    static QStringList itemTexts(const QComboBox& box);
    // The labels of the undo steps up to the undo position.
    std::vector<std::string> undoLabels() const;
    // Clicks the panel button of that object name.
    void click(const char* name) const;
    // Whether the widget's form row label is shown (with the panel).
    bool rowLabelShown(QWidget* field) const;

    ScratchFolder folder;
    std::unique_ptr<GroomDocument> document = mapsDocument(folder);
    BrushSession session;
    MapsPanel panel;
    MapsSignalLog log{panel};
};

} // namespace velloran::app::paneltest
