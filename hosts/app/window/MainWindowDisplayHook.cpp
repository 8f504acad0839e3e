/*
 * Applies one textual display setting, mostly by moving the control a user would move, so that the
 * control's own handler does the storing and redrawing. The text is parsed into a name and a
 * value, check boxes are looked up in a table, and other names go through a chain of branches.
 * Readers and branches share one `valid` flag, which decides at the end between success and a
 * single report.
 */
#include "app/window/DisplayPage.h"
#include "app/window/MainWindow.h"
#include "app/window/ScriptedInput.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

#include <algorithm>
#include <variant>

namespace velloran::app {

bool MainWindow::setDisplay(const QString& setting) {
    const std::variant<DisplaySetting, QString> parsed = parseDisplaySetting(setting);
    if (const QString* message = std::get_if<QString>(&parsed)) {
        report(*message, true);
        return false;
    }
    const auto& [name, value] = std::get<DisplaySetting>(parsed);

    // The control takes what the reading gives before validity is looked at, as a user's
    // entry would; its own handler stores the value and refreshes.
    bool valid = true;
    const struct {
        const char* key;
        QCheckBox* box;
    } switches[] = {{"guides", views_.displayPage->guidesCheck()},
                    {"tubes", views_.displayPage->tubesCheck()},
                    {"widthcoverage", views_.displayPage->widthCoverageCheck()},
                    {"coveragedensity", views_.displayPage->coverageDensityCheck()},
                    {"clumplod", views_.displayPage->clumpLodCheck()},
                    {"cardsview", views_.displayPage->cardsViewCheck()}};
    const auto switchOf = [&]() -> QCheckBox* {
        for (const auto& entry : switches)
            if (name == QLatin1String(entry.key))
                return entry.box;
        return nullptr;
    };
    // Null for a name outside the table, which then falls through to the branches below.
    if (QCheckBox* box = switchOf()) {
        box->setChecked(readDisplaySwitch(value, valid));
    } else if (name == u"colormode") {
        // The mode number doubles as the combo's index, so the combo's items must keep the order
        // strandColorMode counts in; a negative mode leaves the choice alone.
        const int mode = strandColorMode(value);
        if (mode < 0)
            valid = false;
        else
            views_.displayPage->colorModeCombo()->setCurrentIndex(mode);
    } else if (name == u"colorsource") {
        views_.displayPage->colorSourceCombo()->setEditText(value);
    } else if (name == u"colormin") {
        views_.displayPage->colorMinSpin()->setValue(readDisplayNumber(value, valid));
    } else if (name == u"colormax") {
        views_.displayPage->colorMaxSpin()->setValue(readDisplayNumber(value, valid));
    } else if (name == u"clumploderror") {
        // No page control is moved for this value, so no handler redraws and the call below has
        // to.
        shown_.display.clumpLodError = readClumpLodError(value, valid);
        refreshDisplay();
    } else if (name == u"guidepoints") {
        views_.displayPage->guidePointsCombo()->setCurrentIndex(readGuidePoints(value, valid));
    } else if (name == u"scalpmap") {
        const int item = views_.displayPage->scalpMapCombo()->findData(
            value, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An unknown map gives -1: it is reported, yet the combo still moves to entry 0. An empty
        // value that matches no entry also lands on entry 0 but counts as valid.
        if (item < 0 && !value.isEmpty())
            valid = false;
        views_.displayPage->scalpMapCombo()->setCurrentIndex(std::max(item, 0));
    } else if (name == u"scalpmapchannel") {
        const int item = views_.displayPage->scalpMapChannelCombo()->findText(
            value, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // Unlike the map above, an unknown channel leaves the combo where it was.
        if (item < 0)
            valid = false;
        else
            views_.displayPage->scalpMapChannelCombo()->setCurrentIndex(item);
    } else if (name == u"lookdev") {
        parts_.viewSettings.setLookdev(readDisplaySwitch(value, valid));
    } else if (name == u"scalp") {
        views_.displayPage->scalpCheck()->setChecked(readDisplaySwitch(value, valid));
    } else {
        valid = false;
    }
    if (valid)
        return true;
    report(tr("Cannot set the display's %1 to %2").arg(name, value), true);
    return false;
}

} // namespace velloran::app
