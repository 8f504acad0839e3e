#pragma once

#include "app/panels/ExportPanel.h"
#include "app/ui/tests/qtPrinters.h"

#include <QComboBox>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace velloran::app::paneltest {

// The card-preset folders pointed at empty scratch folders for the fixture's life, so that no
// test reads or writes the user's presets.
class ScratchCardPresetFolders {
public:
    ScratchCardPresetFolders();
    ~ScratchCardPresetFolders();
    QString userFolder() const { return user.path(); }

private:
    QTemporaryDir search;
    QTemporaryDir user;
};

// A new export panel over scratch preset folders.
class ExportPanelTest : public ::testing::Test {
protected:
    ExportPanelTest();

    template <typename T>
    T* child(const char* name) const {
        auto* found = panel->findChild<T*>(QString::fromUtf8(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Clicks the named button as a user does.
    void click(const char* name);
    // Picks the combo's item of that text as a user does; false when it has none.
    bool choose(QComboBox* combo, const QString& text);
    // The chooser's item texts.
    QStringList presetItems() const;
    // A sync of the groom at that path: open, frame 1, static.
    void syncGroom(const QString& path);

    ScratchCardPresetFolders folders;
    std::unique_ptr<ExportPanel> panel;
};

} // namespace velloran::app::paneltest
