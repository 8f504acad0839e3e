// The card's generic rows and the bindings of rows to record fields.
#include "app/overlay/LookCard.h"

#include "app/overlay/rgbConversions.h"
#include "app/ui/ColorEditor.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>

#include <utility>

namespace velloran::app {

// The layout is created on the page itself because the row builders take their parent from
// layout->parentWidget(). content_ must already have a layout, or adding the page would go through
// a null pointer.
QWidget* LookCard::addPage() {
    auto* page = new QWidget(content_);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 4, 0);
    layout->setSpacing(12);
    content_->layout()->addWidget(page);
    return page;
}

// The base of the slider rows. It binds a row in two directions: a user's move goes through set
// and markEdited, and a refresher brings get's value back into the row. The callbacks must stay
// valid as long as the row, so they should capture the card and a field pointer, not a local
// variable.
ValueSlider* LookCard::slider(QBoxLayout* layout, const char* name, const QString& caption,
                              const QColor& fill, double min, double max, int decimals,
                              std::function<double()> get, std::function<void(double)> set,
                              Target target, int kindMask) {
    auto* row = new ValueSlider(layout->parentWidget());
    row->setObjectName(QString::fromUtf8(name));
    row->setStacked(true);
    row->setCaption(caption);
    row->setRange(min, max);
    row->setFill(fill);
    row->setFormatter([decimals](double v) { return QString::number(v, 'f', decimals); });
    layout->addWidget(row);
    // A refresher calls setValue, which can come back here as valueChanged. Without the updating_
    // test, showing a record would write it again, rounded to the slider's range, and mark it as
    // edited.
    connect(row, &ValueSlider::valueChanged, this, [this, set, target](double v) {
        if (updating_)
            return;
        set(v);
        markEdited(target);
    });
    // The target picks the list the row is refreshed with, and it must name the record that get
    // reads. A row in the wrong list would keep showing an old value after its own record was
    // replaced.
    Refreshers& refreshers = target == Target::Material   ? materialRefreshers_
                             : target == Target::Lighting ? lightingRefreshers_
                                                          : surfaceRefreshers_;
    // Only the refresher needs get, so it is moved in here; set was copied into the handler above.
    refreshers.push_back([row, get = std::move(get)] { row->setValue(get()); });
    // Surface rows alone come and go with the selected surface's kind. refreshSurface() shows a
    // row when its mask shares a bit with the kind's mask, so a row with mask 3 shows for bit 1 or
    // bit 2.
    if (target == Target::Surface)
        kindRows_.push_back({row, kindMask});
    return row;
}

// Hands back two widgets: the whole row as the result, for hiding the caption along with the
// editor, and the editor through the pointer, which must not be null. The row is already in the
// layout on return.
QWidget* LookCard::colorRowWidget(QBoxLayout* layout, const QString& caption,
                                  ColorEditor** editor) {
    auto* row = new QWidget(layout->parentWidget());
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    auto* label = new QLabel(caption, row);
    label->setFont(theme::uiFont(13, 600));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(theme::textDim().name()));
    // Ignored lets the layout make the label narrower than its text, down to the 40 pixels below,
    // so a long translated caption can't widen the card.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(40);
    rowLayout->addWidget(label, 1);
    *editor = new ColorEditor(row);
    // As wide as its field needs for "#RRGGBB" in the card's font.
    (*editor)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    rowLayout->addWidget(*editor);
    layout->addWidget(row);
    return row;
}

// The colour counterpart of slider(), with the same two directions and the same choice of
// refresher list. Here get is copied into both lambdas, because the handler also compares the
// editor's colour with the record.
ColorEditor* LookCard::color(QBoxLayout* layout, const char* name, const QString& caption,
                             std::function<RGB()> get, std::function<void(const RGB&)> set,
                             Target target, int kindMask) {
    ColorEditor* editor = nullptr;
    QWidget* row = colorRowWidget(layout, caption, &editor);
    editor->setObjectName(QString::fromUtf8(name));
    connect(editor, &ColorEditor::edited, this, [this, editor, get, set, target](bool) {
        // The editor also reports a confirmed colour again when its field loses the focus: a
        // colour the record already holds is no edit.
        if (updating_ || editor->color() == get())
            return;
        set(editor->color());
        markEdited(target);
    });
    Refreshers& refreshers = target == Target::Material   ? materialRefreshers_
                             : target == Target::Lighting ? lightingRefreshers_
                                                          : surfaceRefreshers_;
    refreshers.push_back([editor, get] { editor->setColor(get()); });
    // The row is registered rather than the editor: hiding the editor alone would leave its
    // caption on the page.
    if (target == Target::Surface)
        kindRows_.push_back({row, kindMask});
    return editor;
}

// A heading follows the kind mask only with Target::Surface. With another target it stays visible
// whatever is selected, and its mask is ignored.
QLabel* LookCard::header(QBoxLayout* layout, const QString& text, int kindMask, Target target) {
    auto* label = new QLabel(text, layout->parentWidget());
    label->setFont(theme::uiFont(13, 800));
    label->setStyleSheet(QStringLiteral("color: %1; margin-top: 4px;").arg(theme::text().name()));
    layout->addWidget(label);
    if (target == Target::Surface)
        kindRows_.push_back({label, kindMask});
    return label;
}

// Makes and styles the strip but neither adds it to a layout nor binds it. The caller connects
// changed, pushes a refresher, adds the widget and, for a surface strip, registers its kind mask.
Segmented* LookCard::segmentedRow(const char* name, const QStringList& labels, QWidget* parent,
                                  const QString& toolTip) {
    auto* strip = new Segmented(parent);
    strip->setObjectName(QString::fromUtf8(name));
    std::vector<Segmented::Item> items;
    for (const QString& label : labels)
        items.push_back({label, theme::emerald(), theme::ink(), QString()});
    // The vector is given up here and must not be read afterwards.
    strip->setItems(std::move(items));
    strip->setBackground(theme::washLight());
    strip->setSegmentHeight(26);
    strip->setPadding(3);
    strip->setSegmentPadding(10);
    strip->setFontSize(12);
    strip->setStretch(true);
    if (!toolTip.isEmpty())
        strip->setToolTip(toolTip);
    return strip;
}

// Like segmentedRow(), this leaves the layout and the signals to the caller. The items go in
// before the caller can connect, so the selection Qt makes with the first item reaches no handler.
// The list may be empty and filled later.
QComboBox* LookCard::comboRow(const char* name, QWidget* parent, const QStringList& items,
                              const QString& toolTip) {
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromUtf8(name));
    box->addItems(items);
    if (!toolTip.isEmpty())
        box->setToolTip(toolTip);
    return box;
}

// The field pointer says which float of material_ the row edits, so one function serves them all.
// It is read through this at each call, so the row keeps working after material_ is assigned a
// whole new record.
ValueSlider* LookCard::materialSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                      const QColor& fill, double min, double max, int decimals,
                                      float HairMaterial::*field, bool setsPigmentSource) {
    return slider(
        layout, name, caption, fill, min, max, decimals,
        [this, field] { return double(material_.*field); },
        [this, field, setsPigmentSource](double v) {
            // Once a value has been changed by hand the record is no longer the preset it was
            // named after, so the name goes too. The pigment source, where asked for, is set in
            // the same step, so markEdited() runs with the three fields already agreeing.
            material_.*field = float(v);
            material_.name.clear();
            if (setsPigmentSource)
                material_.pigmentSource = 2;
        },
        Target::Material, 7);
}

// The record stores a Vec3f and the editor an RGB, so rgbOf and vec3fOf convert on the way out and
// in. As with the sliders, an edit drops the preset name.
ColorEditor* LookCard::materialColor(QBoxLayout* layout, const char* name, const QString& caption,
                                     Vec3f HairMaterial::*field) {
    return color(
        layout, name, caption, [this, field] { return rgbOf(material_.*field); },
        [this, field](const RGB& c) {
            material_.*field = vec3fOf(c);
            material_.name.clear();
        },
        Target::Material, 7);
}

// For the float fields of lighting_ only; fields of other types call slider() with their own
// conversion. An edit clears the setup's name, as it no longer matches a preset.
ValueSlider* LookCard::lightingSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                      const QColor& fill, double min, double max, int decimals,
                                      float LightingSetup::*field) {
    return slider(
        layout, name, caption, fill, min, max, decimals,
        [this, field] { return double(lighting_.*field); },
        [this, field](double v) {
            lighting_.*field = float(v);
            lighting_.name.clear();
        },
        Target::Lighting, 7);
}

// The lambdas ask currentSurface() each time instead of keeping a pointer. The selection changes,
// and setSurfaces() assigns the whole list anew, so a stored pointer could show the wrong surface
// or dangle.
ValueSlider* LookCard::surfaceSlider(QBoxLayout* layout, const char* name, const QString& caption,
                                     const QColor& fill, double min, double max, int decimals,
                                     float SurfaceMaterial::*field, int kindMask) {
    return slider(
        layout, name, caption, fill, min, max, decimals,
        [this, field] {
            // With no surface selected the row reads as 0, and the setter below writes nothing.
            const SurfaceMaterial* surface = currentSurface();
            return surface != nullptr ? double(surface->*field) : 0.0;
        },
        [this, field](double v) {
            if (SurfaceMaterial* surface = currentSurface())
                surface->*field = float(v);
        },
        Target::Surface, kindMask);
}

// Looks the surface up at each call for the same reason as surfaceSlider(). Black stands in when
// none is selected.
ColorEditor* LookCard::surfaceColor(QBoxLayout* layout, const char* name, const QString& caption,
                                    Vec3f SurfaceMaterial::*field, int kindMask) {
    return color(
        layout, name, caption,
        [this, field] {
            const SurfaceMaterial* surface = currentSurface();
            return surface != nullptr ? rgbOf(surface->*field) : RGB{0.0f, 0.0f, 0.0f};
        },
        [this, field](const RGB& c) {
            if (SurfaceMaterial* surface = currentSurface())
                surface->*field = vec3fOf(c);
        },
        Target::Surface, kindMask);
}

// Edits one axis of sssMeanFreePath: the component pointer chooses x, y or z, so three rows share
// the vector without touching each other's value. The range starts at 0.001, so the slider never
// writes zero, and three decimals make that smallest step readable. Mask 2 ties the rows to the
// subsurface group.
ValueSlider* LookCard::meanFreePathSlider(QBoxLayout* layout, const char* name,
                                          const QString& caption, const QColor& fill,
                                          float Vec3f::*component) {
    return slider(
        layout, name, caption, fill, 0.001, 2, 3,
        [this, component] {
            const SurfaceMaterial* surface = currentSurface();
            return surface != nullptr ? double(surface->sssMeanFreePath.*component) : 0.0;
        },
        [this, component](double v) {
            if (SurfaceMaterial* surface = currentSurface())
                surface->sssMeanFreePath.*component = float(v);
        },
        Target::Surface, 2);
}

} // namespace velloran::app
