#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

class QWidget;

namespace velloran::app {

// Text changes its ground by at most this much (of 255, in any channel) where it cannot be read.
inline constexpr int illegibleContrast = 3;
// Text drawn legibly spans at least this much (of 255, in some channel) inside its widget.
inline constexpr int legibleContrast = 40;
// A painted control (a slider, a curve, a swatch) differs from a bare ground by this much.
inline constexpr int drawnContrast = 8;

// The largest channel difference between the two pictures inside a panel's rounded shape:
// `panel` in the pictures' pixels, without its corners of `radius` and its one-pixel rim, where
// the ground blends with what lies around it. Taken with and without something under the
// panel, it is how much of that shows through.
int shownThrough(const QImage& with, const QImage& without, const QRect& panel, int radius);

// Expects nothing under `panel` to show through it in `image`, a picture of `grabbed` (which
// holds the panel) over a flat `ground`: inside its rounded shape of `radius` the picture is the
// panel drawn over that ground, within illegibleContrast.
void expectNothingShowsThrough(const QImage& image, const QWidget* grabbed, QWidget* panel,
                               const QColor& ground, int radius, const char* name);

// The largest channel difference between any two pixels of the image inside `area`.
int contrastInside(const QImage& image, const QRect& area);

// Expects `root` and every widget inside it that is shown whole to be drawn where the layout
// put it in `image`, a picture of `grabbed` (which holds `root`) taken at `origin` of it: a
// widget showing text (labels, buttons, fields, boxes) spans legibleContrast inside its
// geometry, any other painted control drawnContrast. Plain containers and scroll bars are left
// out. `name` labels the failures.
void expectDrawnWhereLaidOut(const QImage& image, const QWidget* grabbed, const QWidget* root,
                             const char* name, QPoint origin = QPoint());

} // namespace velloran::app
