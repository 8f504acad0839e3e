#pragma once

#include <QColor>

namespace velloran::app::theme {

// The colour roles of the widgets, read from the current theme on every call. In glass themes
// the surface and text roles are fixed translucent or neutral colours that suit panels over the
// 3D view (or the caller's fallback where one is taken); other themes read them from "ui".

// Palette colours; invalid when the theme has none.
QColor red();
QColor yellow();
QColor blue();
QColor emerald();
QColor white();
QColor purple();
QColor emeraldDim(); // emerald with alpha 56

// Surfaces and text, with a glass value.
QColor background();
QColor panelFill();
QColor floatingFill();
QColor sheetFill();
QColor panelOutline(); // invalid in glass themes: no outline is drawn
QColor text();
QColor textSoft();
QColor textDim();
QColor textMuted();
QColor blueLight();
QColor emeraldLight();
QColor redLight();
QColor renderAccent();
QColor linkColor();
QColor selectedFill(const QColor& fallback);
QColor selectedText(const QColor& fallback);
QColor accent(const QColor& fallback);
QColor accentText(const QColor& fallback);
QColor errorColor();

// The same in every theme.
QColor raisedFill();
QColor hoverFill();
QColor warning();
// The one colour of "ui"."sliders"; the fallback unless it holds exactly one that resolves.
QColor sliderColor(const QColor& fallback);
QColor ink(); // dark text for light backgrounds
QColor washFaint();
QColor washLight();
QColor washSoft();
QColor trackColor();
QColor washStrong();
// Ink on a light background (luma above 0.6), else white.
QColor readableText(const QColor& background);

// a + (b - a) t on each of red, green and blue; opaque.
QColor mix(const QColor& a, const QColor& b, double t);

} // namespace velloran::app::theme
