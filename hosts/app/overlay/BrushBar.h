#pragma once

#include "app/ui/GlassPanel.h"

#include <string>

class QLabel;

namespace velloran::app {

class RoundButton;
class ValueSlider;

// The glass bar under the viewport that edits the current brush's radius, strength, falloff,
// symmetry and pen pressure. It holds a copy of the settings: an edit changes the copy and
// emits `edited`; the owner reads it back with `settings` and applies it to the brush.
class BrushBar : public GlassPanel {
    Q_OBJECT
public:
    struct Settings {
        std::string mode;
        float radius = 60;     // screen pixels
        float strength = 1.0f; // 1 shows as 100%
        float falloff = 0.5f;  // the hardness: below 0.25 soft, below 0.75 linear, else hard
        int symmetry = -1;     // -1 off, 0 World X, 1 World Y, 2 World Z, 3 Topology
        bool pressure = true;
    };

    explicit BrushBar(QWidget* parent = nullptr);
    ~BrushBar() override;

    // Shows the settings; emits nothing.
    void setSettings(const Settings& settings);
    const Settings& settings() const { return settings_; }

signals:
    // live: the value is still changing (a drag); false once the edit is complete.
    void edited(bool live);
    void moreRequested();

private:
    void refresh();
    QString planeName(int plane) const;

    Settings settings_;
    QLabel* dot_ = nullptr;
    QLabel* title_ = nullptr;
    ValueSlider* radiusSlider_ = nullptr;
    ValueSlider* strengthSlider_ = nullptr;
    RoundButton* falloffButton_ = nullptr;
    RoundButton* symmetryButton_ = nullptr;
    RoundButton* penButton_ = nullptr;
    RoundButton* moreButton_ = nullptr;
    int lastSymmetry_ = 0;
    bool syncing_ = false;
};

// The falloff a click on the falloff button moves to: soft to linear to hard to soft.
float nextFalloff(float falloff);
// The icon name of a falloff: "falloff_soft", "falloff_linear" or "falloff_hard".
QString falloffIcon(float falloff);

} // namespace velloran::app
