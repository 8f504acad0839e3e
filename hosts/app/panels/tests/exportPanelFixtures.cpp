/*
 * Implements the export panel fixture: it redirects the card-preset folders through environment
 * variables, then creates and shows the panel. Clicks and choices go through the widgets, so the
 * panel's own handlers run.
 */
#include "exportPanelFixtures.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QTest>

namespace velloran::app::paneltest {

// Environment variables apply to the whole process. The fixture declares the folders before the
// panel, so both are set by the time the panel is built.
ScratchCardPresetFolders::ScratchCardPresetFolders() {
    qputenv("VELLORAN_CARD_PRESET_PATH", search.path().toLocal8Bit());
    qputenv("VELLORAN_USER_CARD_PRESETS", user.path().toLocal8Bit());
}

ScratchCardPresetFolders::~ScratchCardPresetFolders() {
    qunsetenv("VELLORAN_CARD_PRESET_PATH");
    qunsetenv("VELLORAN_USER_CARD_PRESETS");
}

ExportPanelTest::ExportPanelTest() : panel(std::make_unique<ExportPanel>()) { panel->show(); }

void ExportPanelTest::click(const char* name) {
    auto* button = child<QAbstractButton>(name);
    ASSERT_NE(button, nullptr);
    // Lays out what was just shown, as the event loop does before a user can click.
    QCoreApplication::processEvents();
    ASSERT_TRUE(button->isVisible()) << name;
    QTest::mouseClick(button, Qt::LeftButton);
}

bool ExportPanelTest::choose(QComboBox* combo, const QString& text) {
    const int index = combo->findText(text);
    // findText returns -1 for an unknown text; setting that index would clear the choice.
    if (index < 0)
        return false;
    // What the popup's choice does to the box.
    combo->setCurrentIndex(index);
    return true;
}

QStringList ExportPanelTest::presetItems() const {
    auto* chooser = panel->findChild<QComboBox*>(QStringLiteral("mapPreset"));
    QStringList items;
    for (int i = 0; i < chooser->count(); ++i)
        items.push_back(chooser->itemText(i));
    return items;
}

void ExportPanelTest::syncGroom(const QString& path) {
    // The two frame-range ends are both 1, which fits a static groom.
    panel->syncDocument(true, 1.0, false, 1.0, 1.0, path);
}

} // namespace velloran::app::paneltest
