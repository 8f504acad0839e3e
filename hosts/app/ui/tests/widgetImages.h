#pragma once

#include "qtPrinters.h"

#include <QColor>
#include <QImage>

#include <gtest/gtest.h>

class QWidget;

namespace velloran::app {

// The widget (and its children) painted into a transparent ARGB32 premultiplied image at ratio
// 1, as its own paint events draw it.
QImage renderToImage(QWidget& widget);

// Whether the colours agree within 2 of 255 in alpha and, where the expected alpha is at least
// 128, in each channel: below that the premultiplied bytes round channels by more than 2.
::testing::AssertionResult pixelNear(const QColor& actual, const QColor& expected);

// `top` composed over `bottom` (source over), as the painter blends them.
QColor over(const QColor& top, const QColor& bottom);

} // namespace velloran::app
