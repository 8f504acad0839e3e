#pragma once

#include "app/lookdev/LookSettings.h"
#include "app/lookdev/SurfaceMaterial.h"
#include "app/overlay/GroomColor.h"
#include "app/overlay/RGB.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/Segmented.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;

namespace velloran::app {

class ColorEditor;
class RoundButton;
class ValueSlider;

// The glass card of the Look mode: the groom's HairColor node, the viewport hair material and
// surfaces (Material), the lighting (Lighting) and the render quality (Render), on three pages.
// The card holds copies of the records, edits them in place and reports each user edit by
// exactly one signal; the setters show a record and emit nothing. It never touches the document:
// the host answers the signals and pushes the records back.
class LookCard : public GlassPanel {
    Q_OBJECT

public:
    // The record a row edits.
    enum class Target { Material = 0, Lighting = 1, Surface = 2 };

    // One scene surface as the host lists it: the scalp first, then the props and eyes.
    struct SurfaceEntry {
        QString label;
        SurfaceMaterial material;
    };

    explicit LookCard(QWidget* parent = nullptr);
    ~LookCard() override;

    void setMaterial(const HairMaterial& material);
    void setLighting(const LightingSetup& lighting);
    // Keeps the surface combo's index while it is in range.
    void setSurfaces(const std::vector<SurfaceEntry>& surfaces);
    void setGroomColor(const GroomColor& color);
    // 0 Material, 1 Lighting, 2 Render; any other page hides every page.
    void setPage(int page);
    // Shows or hides the "More settings" container.
    void setExpanded(bool on);
    // The height sizeHint stays within; 0 or less: none.
    void setMaxHeight(int height);

    // 272 wide; the visible page, the tabs and 48 high, within the height limit.
    QSize sizeHint() const override;

    const HairMaterial& material() const { return material_; }
    const LightingSetup& lighting() const { return lighting_; }
    const GroomColor& groomColor() const { return groomColor_; }
    const std::vector<SurfaceEntry>& surfaces() const { return surfaces_; }
    bool expanded() const { return expanded_; }

signals:
    // The order fixes the meta-object indexes 0 to 7, which hosts and tests rely on.
    void materialEdited();
    void lightingEdited();
    void surfaceEdited(int index, const velloran::app::SurfaceMaterial& material);
    void moreRequested();
    void groomColorEdited(const std::string& param, double value, bool live);
    void groomSwatchChosen(const std::string& preset);
    void groomModeChosen(const std::string& mode);
    void groomColorPicked(const std::string& param, const velloran::app::RGB& color, bool live);

private:
    struct KindRow {
        QWidget* widget;
        int mask;
    };
    struct LightRow {
        QWidget* widget = nullptr;
        QCheckBox* enabled = nullptr;
        ValueSlider* azimuth = nullptr;
        ValueSlider* elevation = nullptr;
        ValueSlider* intensity = nullptr;
        ColorEditor* color = nullptr;
        QCheckBox* shadows = nullptr;
    };
    using Refreshers = std::vector<std::function<void()>>;

    // Pages, in construction order.
    QWidget* addPage();
    void buildGroomColor(QBoxLayout* layout);
    void buildHairMaterial(QBoxLayout* layout);
    void buildSurfaces(QBoxLayout* layout);
    void buildLighting(QBoxLayout* layout);
    void buildLightRow(QBoxLayout* layout, int index);
    void buildRender(QBoxLayout* layout);

    // Generic rows; `name` is the control's object name.
    ValueSlider* slider(QBoxLayout* layout, const char* name, const QString& caption,
                        const QColor& fill, double min, double max, int decimals,
                        std::function<double()> get, std::function<void(double)> set, Target target,
                        int kindMask);
    ColorEditor* color(QBoxLayout* layout, const char* name, const QString& caption,
                       std::function<RGB()> get, std::function<void(const RGB&)> set, Target target,
                       int kindMask);
    QLabel* header(QBoxLayout* layout, const QString& text, int kindMask, Target target);
    Segmented* segmentedRow(const char* name, const QStringList& labels, QWidget* parent,
                            const QString& toolTip);
    QComboBox* comboRow(const char* name, QWidget* parent, const QStringList& items,
                        const QString& toolTip);
    // A caption and a colour editor 112 wide in one row widget.
    QWidget* colorRowWidget(QBoxLayout* layout, const QString& caption, ColorEditor** editor);

    // Rows bound to a record field through a pointer to its member.
    ValueSlider* materialSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                const QColor& fill, double min, double max, int decimals,
                                float HairMaterial::*field, bool setsPigmentSource = false);
    ColorEditor* materialColor(QBoxLayout* layout, const char* name, const QString& caption,
                               Vec3f HairMaterial::*field);
    ValueSlider* lightingSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                const QColor& fill, double min, double max, int decimals,
                                float LightingSetup::*field);
    ValueSlider* surfaceSlider(QBoxLayout* layout, const char* name, const QString& caption,
                               const QColor& fill, double min, double max, int decimals,
                               float SurfaceMaterial::*field, int kindMask);
    ColorEditor* surfaceColor(QBoxLayout* layout, const char* name, const QString& caption,
                              Vec3f SurfaceMaterial::*field, int kindMask);
    ValueSlider* meanFreePathSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                    const QColor& fill, float Vec3f::*component);

    // The HairColor rows: they edit the node's values, or without a node the fallback.
    ValueSlider* groomSlider(QBoxLayout* layout, const QString& caption, const QColor& fill,
                             const std::string& param, float GroomColor::*field,
                             std::function<void(double)> fallback);
    ColorEditor* groomColorRow(QBoxLayout* layout, const QString& caption, const std::string& param,
                               RGB GroomColor::*field);
    void groomSliderMoved(ValueSlider* slider, const std::string& param, float GroomColor::*field,
                          const std::function<void(double)>& fallback, bool live);

    // A bound row stored its value: clears the record's preset name and emits its signal.
    void markEdited(Target target);
    // Shows the held records in every control but the surface rows; emits nothing.
    void refresh();
    void refreshSurface();
    void updateGroomColor();
    // Rings the swatch of the groom's pigment while it has a HairColor node, else of the
    // viewport material's preset.
    void showSwatchRing();
    void fillLightRows();
    void editLight(int index, bool refreshAfter, bool angleEdited);
    void applyMaterialPreset(const std::string& name);
    void applyLightingPreset(const std::string& name);
    void showPage(int page);
    // The entry the surface combo selects; null without one.
    SurfaceMaterial* currentSurface();
    // Writes check states with the guard set, whatever it was.
    void uncheckAll(const std::vector<QAbstractButton*>& buttons);

    HairMaterial material_;
    LightingSetup lighting_;
    GroomColor groomColor_;
    std::vector<SurfaceEntry> surfaces_;

    Segmented* tabs_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* content_ = nullptr;
    QWidget* materialPage_ = nullptr;
    QWidget* lightingPage_ = nullptr;
    QWidget* renderPage_ = nullptr;
    QWidget* moreBox_ = nullptr;
    RoundButton* moreButton_ = nullptr;
    bool expanded_ = false;
    int maxHeight_ = 0;

    std::vector<QAbstractButton*> swatchButtons_;
    std::vector<std::string> swatchNames_;
    std::vector<QAbstractButton*> lightingPresetButtons_;
    std::vector<std::string> lightingPresetNames_;
    std::vector<LightRow> lightRows_;
    std::vector<KindRow> kindRows_;
    Refreshers materialRefreshers_;
    Refreshers lightingRefreshers_;
    Refreshers surfaceRefreshers_;
    bool updating_ = false;

    // The HairColor part.
    Segmented* groomMode_ = nullptr;
    QWidget* groomColorRow_ = nullptr;
    ColorEditor* groomColorEditor_ = nullptr;
    QWidget* groomTipColorRow_ = nullptr;
    ColorEditor* groomTipColorEditor_ = nullptr;
    ValueSlider* groomMelanin_ = nullptr;
    ValueSlider* groomRedness_ = nullptr;
    ValueSlider* groomRoughness_ = nullptr;
    ValueSlider* groomTipStrength_ = nullptr;
    ValueSlider* groomHueRandom_ = nullptr;
    ValueSlider* groomSaturationRandom_ = nullptr;
    QLabel* groomHint_ = nullptr;

    // The surfaces.
    QComboBox* surfaceBox_ = nullptr;
    QComboBox* surfacePresetBox_ = nullptr;
    QComboBox* surfaceKindBox_ = nullptr;
};

} // namespace velloran::app
