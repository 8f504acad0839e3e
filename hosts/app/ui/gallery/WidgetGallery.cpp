/*
 * Builds one window of widgets in preset states and paints a backdrop behind them. The free
 * functions each make one piece, a widget or a row layout, and the constructor places the pieces
 * in columns from left to right. Theme colours are read while the pieces are built and handed over
 * as values, whereas paintEvent reads its own at each paint, so the theme has to be set before the
 * window is constructed. Nothing is connected to a signal: the states come from setters and from
 * the enter events that showHovered sends.
 */
#include "WidgetGallery.h"

#include "app/ui/ColorEditor.h"
#include "app/ui/FitScrollArea.h"
#include "app/ui/FloatingPanel.h"
#include "app/ui/GlassPanel.h"
#include "app/ui/MapSourceEditor.h"
#include "app/ui/RampEditor.h"
#include "app/ui/RoundButton.h"
#include "app/ui/Segmented.h"
#include "app/ui/ShadowText.h"
#include "app/ui/ValueSlider.h"
#include "app/ui/brushColors.h"
#include "app/ui/styleSheet.h"
#include "app/ui/themeColors.h"
#include "app/ui/themeFonts.h"

#include <QApplication>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

#include <cmath>

namespace velloran::app {
namespace {

// Takes the bare file name, so "ui_sun" gives ":/velloran/icons/ui_sun.svg", a path in Qt's
// built-in resources.
QString iconPath(const char* name) {
    return QStringLiteral(":/velloran/icons/%1.svg").arg(QLatin1StringView(name));
}

// The look of a pointer over the widget, without a pointer.
void showHovered(QWidget* widget) {
    // One point serves as the local, window and global position, since there is no real pointer to
    // take them from.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // sendEvent delivers at once and does not take the event over, so it can live on the stack. No
    // leave event follows, so what the widget switches on at enter stays on for the painting.
    QApplication::sendEvent(widget, &enter);
}

// The parent owns the button; callers use the pointer only to set it up and lay it out.
RoundButton* iconButton(const char* icon, QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setIcon(iconPath(icon), 20);
    return button;
}

// A null icon is allowed and gives a pill with text alone.
RoundButton* pillButton(const QString& text, const char* icon, QWidget* parent) {
    auto* button = new RoundButton(parent);
    button->setText(text);
    if (icon)
        button->setIcon(iconPath(icon), 20);
    return button;
}

// One colour, picked by the group number, serves both the icon and the checked ring, so the tools
// of a group look related. The button comes back checkable but not checked; the rails decide which
// one is.
RoundButton* toolButton(const char* icon, int group, QWidget* parent) {
    auto* button = iconButton(icon, parent);
    const QColor color = theme::brushColor(group);
    button->setIconColors(color, Qt::white);
    // Alpha 0 makes the first fill fully transparent, so the surface under the button shows
    // through.
    button->setFill(QColor(0, 0, 0, 0), theme::washStrong());
    button->setCheckedRing(color, 2);
    button->setCheckable(true);
    return button;
}

// Tool buttons in their group colours with separators between the groups, one checked, one
// hovered.
GlassPanel* brushRail(QWidget* parent) {
    auto* rail = new GlassPanel(parent, 28);
    auto* layout = new QVBoxLayout(rail);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    // Rows of one group have to stay next to each other, because the loop compares a row only with
    // the one before it.
    const struct {
        const char* icon;
        int group;
    } tools[] = {{"velloran_place", 0},  {"velloran_draw", 0},  {"velloran_comb", 1},
                 {"velloran_length", 1}, {"velloran_curl", 1},  {"velloran_smooth", 1},
                 {"velloran_cut", 2},    {"velloran_paint", 3}, {"velloran_freeze", 4}};
    // Starts as the group of the first row, so that no gap is put above the first button.
    int previousGroup = 0;
    for (const auto& tool : tools) {
        // The groups run 0, 0, 1, 1, 1, 1, 2, 3, 4, which gives four gaps: before comb, cut, paint
        // and freeze.
        if (tool.group != previousGroup)
            layout->addSpacing(9);
        previousGroup = tool.group;
        RoundButton* button = toolButton(tool.icon, tool.group, rail);
        // The views compare the characters; a plain == on the two char pointers would compare
        // addresses.
        button->setChecked(QLatin1StringView(tool.icon) == QLatin1StringView("velloran_comb"));
        if (QLatin1StringView(tool.icon) == QLatin1StringView("velloran_curl"))
            showHovered(button);
        layout->addWidget(button);
    }
    return rail;
}

// Rail buttons with their labels shown: the checked one and a hovered one.
GlassPanel* labelledRail(QWidget* parent) {
    auto* rail = new GlassPanel(parent, 28);
    auto* layout = new QVBoxLayout(rail);
    layout->setContentsMargins(6, 8, 6, 8);
    layout->setSpacing(4);
    const struct {
        const char* icon;
        const char* title;
        bool checked;
    } tools[] = {{"velloran_comb", "Comb", true}, {"velloran_lift", "Lift", false}};
    for (const auto& tool : tools) {
        // Both rows use group 1, so the two buttons differ by state and not by colour.
        RoundButton* button = toolButton(tool.icon, 1, rail);
        button->setTitle(QString::fromLatin1(tool.title), 54, 1);
        button->setFixedSize(132, 44);
        button->setChecked(tool.checked);
        // The row that is not checked gets the hover, so each of the two states appears on its
        // own.
        if (!tool.checked)
            showHovered(button);
        layout->addWidget(button);
    }
    return rail;
}

// Each row pairs a theme colour with one that stands out against it: white with red and blue, ink
// with yellow and emerald. Keep the pairs together when changing either.
Segmented* modeTabs(QWidget* parent) {
    auto* tabs = new Segmented(parent);
    tabs->setItems({{QStringLiteral("Groom"), theme::red(), Qt::white, QStringLiteral("Guides")},
                    {QStringLiteral("Look"), theme::yellow(), theme::ink(), {}},
                    {QStringLiteral("Cards"), theme::emerald(), theme::ink(), {}},
                    {QStringLiteral("Export"), theme::blue(), Qt::white, {}}});
    return tabs;
}

// The buttons belong to the given parent, but the returned layout has no owner until the caller
// adds it to another layout. The parent must be the widget whose layout takes the row in. The same
// holds for pills and roundButtons.
QHBoxLayout* actionButtons(QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addWidget(iconButton("ui_undo", parent));
    row->addWidget(iconButton("ui_redo", parent));
    RoundButton* render = pillButton(QStringLiteral("Render"), "ui_sun", parent);
    const QColor accent = theme::renderAccent();
    // Some themes' accent is light: the label takes the colour that reads on it.
    const QColor onAccent = theme::readableText(accent);
    // Both arguments of each setter are the same colour, so the button looks alike whichever of
    // the two applies.
    render->setFill(accent, accent);
    render->setIconColors(onAccent, onAccent);
    render->setTextColors(onAccent, onAccent);
    row->addWidget(render);
    return row;
}

// Shows one state per pill: with dim text, plain, checked, hovered and disabled.
QHBoxLayout* pills(QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    RoundButton* graph = pillButton(QStringLiteral("Graph"), "ui_graph", parent);
    graph->setDimText(QStringLiteral("14 nodes"));
    row->addWidget(graph);
    row->addWidget(pillButton(QStringLiteral("Presets"), "ui_layers", parent));
    RoundButton* cards = pillButton(QStringLiteral("Cards"), "ui_cards", parent);
    cards->setCheckable(true);
    // Comes after setCheckable, as Qt's own buttons ignore setChecked while they are not
    // checkable.
    cards->setChecked(true);
    row->addWidget(cards);
    RoundButton* frame = pillButton(QStringLiteral("Frame"), "ui_frame", parent);
    showHovered(frame);
    row->addWidget(frame);
    RoundButton* exportButton = pillButton(QStringLiteral("Export"), "ui_export", parent);
    exportButton->setEnabled(false);
    row->addWidget(exportButton);
    // The stretch takes the spare width, so the pills keep their own size at the left.
    row->addStretch(1);
    return row;
}

// Five buttons at rest come first, then one each for checked, hovered and disabled, and last the
// logo in its own colours.
QHBoxLayout* roundButtons(QWidget* parent) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    for (const char* icon : {"ui_skip_back", "ui_play", "ui_skip_forward", "ui_menu", "ui_pen"})
        row->addWidget(iconButton(icon, parent));
    RoundButton* pause = iconButton("ui_pause", parent);
    pause->setCheckable(true);
    pause->setChecked(true);
    row->addWidget(pause);
    RoundButton* hovered = iconButton("ui_eye", parent);
    showHovered(hovered);
    row->addWidget(hovered);
    RoundButton* disabled = iconButton("ui_groups", parent);
    disabled->setEnabled(false);
    row->addWidget(disabled);
    RoundButton* logo = iconButton("ui_logo", parent);
    logo->setIconUntinted(true);
    row->addWidget(logo);
    row->addStretch(1);
    return row;
}

// Three runs of text in one widget, each with its own font and colours; a default QColor() is
// invalid and marks a colour left out. The figures are fixed text, not measurements, so the
// picture is the same on each run.
ShadowText* statusLine(QWidget* parent) {
    auto* status = new ShadowText(parent);
    const QFont font = theme::uiFont(13, 600);
    status->setRuns(
        {{QStringLiteral("12,800 strands, 40,960 points, 32 guides"), font, theme::text(),
          theme::emerald(), QColor(), 0},
         {QStringLiteral("GPU"), theme::uiFont(12, 700), theme::text(), QColor(),
          theme::washStrong(), 12},
         {QStringLiteral("evaluated in 12 ms"), font, theme::textSoft(), QColor(), QColor(), 12}});
    return status;
}

// Sets the caption only. The range, step and value stay at the slider's defaults unless the caller
// changes them, as brushBar does and the "Noise" row does not.
ValueSlider* besideSlider(const QString& caption, QWidget* parent) {
    auto* slider = new ValueSlider(parent);
    slider->setCaption(caption);
    return slider;
}

// The brush bar's row: radius and strength beside their captions, and the falloff choice.
GlassPanel* brushBar(QWidget* parent) {
    auto* bar = new GlassPanel(parent, 28);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(22, 12, 14, 12);
    layout->setSpacing(22);
    ValueSlider* radius = besideSlider(QStringLiteral("Radius"), bar);
    // The range goes in before the value, so that 60 is set against 5 to 400 and not against the
    // default range.
    radius->setRange(5, 400);
    radius->setStep(1);
    radius->setValue(60);
    radius->setValueWidth(46);
    radius->setFormatter(
        [](double v) { return QString::number(std::lround(v)) + QStringLiteral(" px"); });
    layout->addWidget(radius);
    ValueSlider* strength = besideSlider(QStringLiteral("Strength"), bar);
    strength->setRange(0, 2);
    strength->setStep(0.01);
    strength->setValue(0.35);
    strength->setFill(theme::yellow());
    strength->setValueWidth(40);
    // The value stays a fraction and only the text is a percentage: 0.35 reads "35%" and the upper
    // end, 2, reads "200%". Rounding matters, as 0.29 * 100 is slightly below 29 in floating point
    // and cutting it off would give 28.
    strength->setFormatter(
        [](double v) { return QString::number(std::lround(v * 100)) + QStringLiteral("%"); });
    layout->addWidget(strength);
    auto* falloff = new QHBoxLayout;
    falloff->setSpacing(4);
    for (const char* icon : {"ui_falloff_soft", "ui_falloff_linear", "ui_falloff_hard"}) {
        RoundButton* button = iconButton(icon, bar);
        button->setDiameter(32);
        button->setFill(QColor(0, 0, 0, 0), theme::washStrong());
        button->setCheckable(true);
        // True for one icon of the three, so the row shows a single choice.
        button->setChecked(QLatin1StringView(icon) == QLatin1StringView("ui_falloff_soft"));
        falloff->addWidget(button);
    }
    RoundButton* more = iconButton("ui_more", bar);
    more->setDiameter(32);
    falloff->addWidget(more);
    layout->addLayout(falloff);
    return bar;
}

// A parameter panel: stacked sliders (one being typed into), a strip of equal segments and a
// slider beside its caption, in a scroll area.
FloatingPanel* parameterPanel(QWidget* parent) {
    // Created without a parent because it is handed to the FitScrollArea below, which in turn goes
    // into the panel. The widgets inside are children of the content, not of the panel.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* mode = new Segmented(content);
    mode->setItems({{QStringLiteral("Strands"), theme::emerald(), theme::ink(), {}},
                    {QStringLiteral("Guides"), theme::emerald(), theme::ink(), {}},
                    {QStringLiteral("Both"), theme::emerald(), theme::ink(), {}}});
    mode->setBackground(theme::washLight());
    mode->setSegmentHeight(26);
    mode->setPadding(3);
    mode->setSegmentPadding(10);
    mode->setFontSize(12);
    mode->setStretch(true);
    layout->addWidget(mode);
    const struct {
        const char* caption;
        double value;
        QColor fill;
    } rows[] = {{"Amount", 0.65, theme::blue()},
                {"Tightness", 0.2, theme::blue()},
                {"Flyaways", 0.9, theme::red()}};
    // These sliders set no range, so their values are meant for the slider's default one.
    for (const auto& row : rows) {
        auto* slider = new ValueSlider(content);
        slider->setStacked(true);
        slider->setCaption(QString::fromLatin1(row.caption));
        slider->setFill(row.fill);
        slider->setValue(row.value);
        layout->addWidget(slider);
    }
    auto* count = new ValueSlider(content);
    count->setStacked(true);
    count->setCaption(QStringLiteral("Clumps"));
    count->setFill(theme::purple());
    count->setRange(0, 400);
    // Whole numbers from 0 to 400; both settings are in place before 120 is given.
    count->setInteger(true);
    count->setValue(120);
    layout->addWidget(count);
    auto* typed = new ValueSlider(content);
    typed->setStacked(true);
    typed->setCaption(QStringLiteral("Seed"));
    typed->setValue(0.4321);
    layout->addWidget(typed);
    // Leaves this slider in its typing state. It comes after the caption and the value, so both
    // are there when editing starts.
    typed->beginEdit();
    layout->addWidget(besideSlider(QStringLiteral("Noise"), content));
    layout->addStretch(1);
    auto* panel = new FloatingPanel(QStringLiteral("Clump"), theme::emerald(),
                                    new FitScrollArea(content), parent);
    // The same width as the panel editorPanel makes, so the two columns at the right match.
    panel->setFixedWidth(300);
    return panel;
}

QLabel* editorCaption(const QString& text, QWidget* parent) {
    auto* caption = new QLabel(text, parent);
    caption->setFont(theme::uiFont(12, 700));
    return caption;
}

// The value editors as a look panel holds them, in the application's style sheet: a colour, a
// ramp with a key above 1, a number mapped to a colour map's channel and one left a value.
FloatingPanel* editorPanel(QWidget* parent) {
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(editorCaption(QStringLiteral("Tip color"), content));
    auto* color = new ColorEditor(content);
    // The components are fractions of 1, not numbers up to 255.
    color->setColor({0.42f, 0.18f, 0.06f});
    layout->addWidget(color);
    layout->addSpacing(6);
    layout->addWidget(editorCaption(QStringLiteral("Width along the strand"), content));
    auto* ramp = new RampEditor(content);
    // Each pair is a position and a value, with the positions rising from 0 to 1; the second key,
    // 1.3 at 0.35, is the one above 1. parse throws on malformed text and nothing here catches it,
    // so the literal has to stay valid JSON.
    ramp->setValue(nlohmann::json::parse("[[0, 1], [0.35, 1.3], [0.7, 0.9], [1, 0.2]]"));
    layout->addWidget(ramp);
    layout->addSpacing(6);
    // Both map editors share this catalog. The "Frizz" value below refers to "tint" by name, so
    // rename the two together.
    const MapSourceEditor::Catalog catalog{
        {{"density", "vertices", "", 1}, {"tint", "vertices", "", 4}}, {"Cd"}};
    layout->addWidget(editorCaption(QStringLiteral("Frizz"), content));
    auto* mapped = new MapSourceEditor(new ValueSlider, content);
    mapped->setCatalog(catalog);
    // An object makes this a mapped value: channel "g" of "tint", with 0.25 and 1.5 as its limits.
    // The other editor gets a bare number instead.
    mapped->setValue(
        nlohmann::json::parse(R"({"colorSet": "tint", "component": "g", "min": 0.25, "max": 1.5})"),
        false, "");
    layout->addWidget(mapped);
    layout->addWidget(editorCaption(QStringLiteral("Clump size"), content));
    auto* value = new ValueSlider;
    // The slider and the editor around it are given the same 0.3; change both together.
    value->setValue(0.3);
    auto* plain = new MapSourceEditor(value, content);
    plain->setCatalog(catalog);
    plain->setValue(0.3, false, "");
    layout->addWidget(plain);
    layout->addStretch(1);
    auto* panel = new FloatingPanel(QStringLiteral("Hair look"), theme::yellow(),
                                    new FitScrollArea(content), parent);
    // Qt applies a widget's style sheet to its descendants too, so it reaches the editors in this
    // panel and leaves the rest of the window without it.
    panel->setStyleSheet(theme::styleSheet());
    panel->setFixedWidth(300);
    return panel;
}

} // namespace

// The pieces get this window as parent, so Qt deletes them with it, and the nested layouts pass to
// the root layout as they are added.
WidgetGallery::WidgetGallery(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("widgetGallery"));
    auto* root = new QHBoxLayout(this);
    root->setContentsMargins(24, 24, 24, 24);
    root->setSpacing(24);

    auto* rails = new QVBoxLayout;
    rails->setSpacing(16);
    // Left alignment keeps the rail at its own width; without it the rail would be stretched to
    // the column, which the 132 pixel buttons of the labelled rail make wider.
    rails->addWidget(brushRail(this), 0, Qt::AlignLeft);
    rails->addWidget(labelledRail(this), 0, Qt::AlignLeft);
    rails->addStretch(1);
    root->addLayout(rails);

    auto* middle = new QVBoxLayout;
    middle->setSpacing(18);
    auto* top = new QHBoxLayout;
    top->addWidget(modeTabs(this));
    // Pushes the action buttons to the right end while the tabs stay at the left.
    top->addStretch(1);
    top->addLayout(actionButtons(this));
    middle->addLayout(top);
    middle->addLayout(pills(this));
    middle->addLayout(roundButtons(this));
    middle->addWidget(statusLine(this));
    middle->addWidget(brushBar(this), 0, Qt::AlignLeft);
    middle->addStretch(1);
    // The only column with a stretch factor, so it takes the width the rails and the two fixed
    // panels leave over.
    root->addLayout(middle, 1);

    root->addWidget(parameterPanel(this));
    root->addWidget(editorPanel(this));
    // The window need not be shown to be drawn, so its size is set here; the gallery test expects
    // at least 1000 by 600.
    resize(1500, 660);
}

// Qt paints a widget before its children, so all of this lies beneath the pieces.
void WidgetGallery::paintEvent(QPaintEvent*) {
    // A stand-in for the 3D view the widgets float over: the background with soft light in
    // the palette's colours, so that translucent fills show.
    QPainter painter(this);
    // Runs straight down, as both x values are 0. lighter(130) makes the top 1.3 times as bright
    // as the bottom, though a pure black background would stay black.
    QLinearGradient sky(0, 0, 0, height());
    sky.setColorAt(0, theme::background().lighter(130));
    sky.setColorAt(1, theme::background());
    painter.fillRect(rect(), sky);
    // Centres and radii follow the window's size: at 1500 by 660 the first light sits at (525,
    // 363) with a radius of 330.
    const struct {
        QPointF centre;
        double radius;
        QColor color;
    } lights[] = {{QPointF(width() * 0.35, height() * 0.55), height() * 0.5, theme::blue()},
                  {QPointF(width() * 0.8, height() * 0.3), height() * 0.45, theme::red()},
                  {QPointF(width() * 0.55, height() * 0.95), height() * 0.4, theme::emerald()}};
    for (const auto& light : lights) {
        QRadialGradient glow(light.centre, light.radius);
        QColor inner = light.color;
        inner.setAlpha(90);
        QColor outer = light.color;
        // Both ends have the same colour and differ only in alpha, so the light fades out without
        // a change of hue.
        outer.setAlpha(0);
        glow.setColorAt(0, inner);
        glow.setColorAt(1, outer);
        // Filling the whole window leaves no edge: beyond the radius the gradient goes on with its
        // last stop, which is transparent.
        painter.fillRect(rect(), glow);
    }
}

} // namespace velloran::app
