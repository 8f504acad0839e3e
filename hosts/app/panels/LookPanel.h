#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SurfaceMaterial.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLineEdit;

namespace velloran::app {

class ValueSlider;

// The "Look Settings" side panel: the complete form of the viewport's hair material, scene
// surfaces (with their texture files) and lighting. It holds its own copies of the records,
// edits them in place and reports each change by one signal; its setters show records pushed
// from elsewhere without a signal.
class LookPanel : public QWidget {
    Q_OBJECT

public:
    // One scene surface: its label in the surface list and its shading.
    struct SurfaceEntry {
        QString label;
        SurfaceMaterial material;
    };

    explicit LookPanel(QWidget* parent = nullptr);
    ~LookPanel() override;

    // Shows the record as it is, its name included; no signal.
    void setMaterial(const HairMaterial& material);
    void setLighting(const LightingSetup& setup);
    // The scalp first, then the props and eyes; the current surface stays when still listed.
    void setSurfaces(const std::vector<SurfaceEntry>& surfaces);

    // Replace the whole record with the named preset (scripted runs use them too) and emit
    // the record's signal; an unknown name gives what the preset functions give for it.
    void applyHairPreset(const QString& name);
    void applyLightingPreset(const QString& name);

    const HairMaterial& material() const { return material_; }
    const LightingSetup& lighting() const { return lighting_; }

signals:
    void materialChanged();
    void lightingChanged();
    void surfaceChanged(int index, const velloran::app::SurfaceMaterial& material);

private:
    enum class Target { Material = 0, Lighting = 1, Surface = 2 };

    struct KindRow {
        QWidget* widget;
        int mask;
    };

    struct LightRow {
        QCheckBox* enabled;
        ValueSlider* azimuth;
        ValueSlider* elevation;
        ValueSlider* intensity;
        QCheckBox* shadows;
        QWidget* row;
    };

    using Getter = std::function<double()>;
    using Setter = std::function<void(double)>;

    void buildHairGroup(QFormLayout* form);
    void buildSurfacesGroup(QFormLayout* form);
    void buildLightingGroup(QFormLayout* form);
    void addLightRow(QFormLayout* form, int index);
    void addColorTriple(QFormLayout* form, const char* name, const QString& caption,
                        Vec3f SurfaceMaterial::*field, int kindMask);

    // A stacked slider row (`name` its object name) bound to a record field through the getter
    // and setter; an edit writes the field, clears the target's preset selection and emits the
    // target's signal.
    ValueSlider* slider(QFormLayout* form, const char* name, const QString& caption, double min,
                        double max, double step, int decimals, Getter getter, Setter setter,
                        Target target, int kindMask);
    ValueSlider* materialSlider(QFormLayout* form, const char* name, const QString& caption,
                                double min, double max, double step, int decimals,
                                float HairMaterial::*field);
    ValueSlider* lightingSlider(QFormLayout* form, const char* name, const QString& caption,
                                double min, double max, double step, int decimals,
                                float LightingSetup::*field);
    ValueSlider* surfaceSlider(QFormLayout* form, const char* name, const QString& caption,
                               double min, double max, double step, int decimals,
                               float SurfaceMaterial::*field, int kindMask);
    QLineEdit* pathEdit(QFormLayout* form, const char* name, const QString& caption,
                        std::string SurfaceMaterial::*field, int kindMask);

    // The combo shows the preset of that name, or no selection when the name is empty or not
    // one of its items (a record named elsewhere): never a stale preset.
    static void showPresetName(QComboBox* combo, const std::string& name);
    void refreshMaterial();
    void refreshLighting();
    void refreshSurface();
    // Writes into light `index` only what the control changed, so that the other lights and the
    // light's other fields keep the record's values exactly.
    void lightRowEdited(int index, const QObject* control);

    SurfaceMaterial* currentSurface();
    void markSurfaceEdited();
    void applySurfacePreset(int index, const QString& name);

    HairMaterial material_;
    LightingSetup lighting_;
    std::vector<SurfaceEntry> surfaces_;
    bool updating_ = false;
    std::vector<std::function<void()>> materialRefreshers_;
    std::vector<std::function<void()>> lightingRefreshers_;
    std::vector<std::function<void()>> surfaceRefreshers_;
    std::vector<KindRow> kindRows_;
    QComboBox* hairPresetCombo_ = nullptr;
    QComboBox* pigmentCombo_ = nullptr;
    QComboBox* lightingPresetCombo_ = nullptr;
    QComboBox* environmentCombo_ = nullptr;
    QComboBox* toneMapCombo_ = nullptr;
    QComboBox* backgroundCombo_ = nullptr;
    QComboBox* qualityCombo_ = nullptr;
    QCheckBox* occlusionCheck_ = nullptr;
    QComboBox* surfaceCombo_ = nullptr;
    QComboBox* surfacePresetCombo_ = nullptr;
    QComboBox* kindCombo_ = nullptr;
    QFormLayout* surfaceForm_ = nullptr;
    std::vector<LightRow> lightRows_;
};

} // namespace velloran::app
