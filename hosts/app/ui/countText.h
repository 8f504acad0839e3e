#pragma once

#include <QString>

namespace velloran::app {

// The noun that agrees with the count: `one` for exactly 1, else `many` ("frame", "frames").
QString countNoun(unsigned long long count, const QString& one, const QString& many);
// The count and its agreeing noun: "1 frame", "0 frames", "2 frames".
QString countText(unsigned long long count, const QString& one, const QString& many);

} // namespace velloran::app
