#include "app/window/MainWindow.h"

#include "app/panels/BrushPanel.h"
#include "app/viewport/Viewport.h"

#include <cmath>
#include <functional>
#include <optional>
#include <stdexcept>

namespace velloran::app {
namespace {

// A float that parses completely and is finite: "nan" and "inf" would reach the brush.
std::optional<float> brushFloat(const QString& value) {
    bool ok = false;
    const float number = value.toFloat(&ok);
    if (!ok || !std::isfinite(number))
        return std::nullopt;
    return number;
}

std::optional<bool> brushSwitch(const QString& value) {
    const QString word = value.toLower();
    if (word == u"1" || word == u"true" || word == u"on")
        return true;
    if (word == u"0" || word == u"false" || word == u"off")
        return false;
    return std::nullopt;
}

// Stores the float through `store`; false when it does not parse.
bool storeFloat(const QString& value, const std::function<void(float)>& store) {
    const std::optional<float> number = brushFloat(value);
    if (number)
        store(*number);
    return number.has_value();
}

bool storeSwitch(const QString& value, bool& target) {
    const std::optional<bool> on = brushSwitch(value);
    if (on)
        target = *on;
    return on.has_value();
}

} // namespace

bool MainWindow::setBrushSetting(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals <= 0) {
        report(tr("Expected name=value for the brush, got %1").arg(text), true);
        return false;
    }
    const QString name = text.left(equals).trimmed().toLower();
    const QString value = text.mid(equals + 1).trimmed();
    BrushToolSettings& settings = brushSession_.tool.settings;
    BrushParams& brush = settings.brush;
    bool stored = false;
    try {
        if (name == u"mode") {
            brushSession_.setMode(value.toStdString());
            stored = true;
        } else if (name == u"radius") {
            stored = storeFloat(value, [&](float v) { settings.radius = v; });
        } else if (name == u"strength") {
            stored = storeFloat(value, [&](float v) { brush.strength = v; });
        } else if (name == u"hardness") {
            // Unclamped here: the falloff clamps where it is used.
            stored = storeFloat(value, [&](float v) { brush.falloff.hardness = v; });
        } else if (name == u"strengthprofile") {
            settings.setStrengthProfile(value.toStdString());
            stored = true;
        } else if (name == u"falloffprofile") {
            settings.setFalloffProfile(value.toStdString());
            stored = true;
        } else if (name == u"symmetry") {
            settings.setSymmetry(value.toStdString());
            stored = true;
        } else if (name == u"symmetrycenter") {
            stored = storeFloat(value, [&](float v) { brush.symmetryCenter = v; });
        } else if (name == u"level") {
            bool ok = false;
            const int level = value.toInt(&ok, 10);
            if (ok)
                brush.level = level;
            stored = ok;
        } else if (name == u"group") {
            brush.group = value.toStdString();
            stored = true;
        } else if (name == u"pressure") {
            stored = storeSwitch(value, settings.pressure);
        } else if (name == u"maskbyscalp") {
            stored = storeSwitch(value, settings.frontFacingOnly);
        } else if (name == u"selectedonly") {
            stored = storeSwitch(value, settings.selectedOnly);
        } else if (name == u"collide") {
            stored = storeSwitch(value, brush.collide);
        } else if (name == u"stretch") {
            stored = storeSwitch(value, brush.stretch);
        } else if (name == u"sculptdensity") {
            stored = storeFloat(value, [&](float v) { brushSession_.sculptDensity = v; });
        } else if (name == u"length") {
            stored = storeFloat(value, [&](float v) { settings.newGuides.length = v; });
        } else if (name == u"spacing") {
            stored = storeFloat(value, [&](float v) { settings.newGuides.spacing = v; });
        } else if (name == u"solonewguides") {
            stored = storeSwitch(value, settings.newGuides.soloNewGuides);
        } else if (name == u"attribute") {
            brush.attribute = value.toStdString();
            stored = true;
        } else if (name == u"value") {
            stored = storeFloat(value, [&](float v) { brush.value = v; });
        }
    } catch (const std::invalid_argument& error) {
        report(tr("Cannot set the brush's %1: %2").arg(name, QString::fromUtf8(error.what())),
               true);
        return false;
    }
    if (!stored) {
        report(tr("Cannot set the brush's %1 to %2").arg(name, value), true);
        return false;
    }
    brushPanel_->refresh();
    viewport_->updateBrushOverlay();
    refreshOverlay();
    return true;
}

} // namespace velloran::app
