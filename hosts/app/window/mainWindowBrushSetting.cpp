/*
 * Sets one brush option from a scripted text. The text is parsed into a setting or a refusal; a
 * setting goes to the brush tool or, when the tool does not take it, to the brush session. The
 * panel and overlays are refreshed last, so a refused text or value returns before reaching them.
 */
#include "app/window/MainWindow.h"

#include "app/panels/BrushPanel.h"
#include "app/viewport/Viewport.h"
#include "brush/ScriptedBrushSetting.h"

#include <stdexcept>
#include <string>
#include <variant>

namespace velloran::app {

bool MainWindow::setBrushSetting(const QString& text) {
    const std::variant<ScriptedBrushSetting, std::string> read =
        readScriptedBrushSetting(text.toStdString());
    if (const std::string* refusal = std::get_if<std::string>(&read)) {
        report(QString::fromStdString(*refusal), true);
        return false;
    }
    const ScriptedBrushSetting& setting = std::get<ScriptedBrushSetting>(read);
    try {
        // The two the brush session holds.
        if (!applyScriptedBrushSetting(brushSession_.tool.settings, setting)) {
            // The tool did not take the key, so it is the session's: the mode goes through
            // setMode, while the density is written straight from the float already parsed.
            if (setting.key == "mode")
                brushSession_.setMode(setting.value);
            else
                brushSession_.sculptDensity = std::get<float>(setting.read);
        }
    } catch (const std::invalid_argument& error) {
        report(tr("Cannot set the brush's %1: %2")
                   .arg(QString::fromStdString(setting.name), QString::fromUtf8(error.what())),
               true);
        return false;
    }
    views_.brushPanel->refresh();
    views_.viewport->updateBrushOverlay();
    refreshOverlay();
    return true;
}

} // namespace velloran::app
