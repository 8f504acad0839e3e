#pragma once

#include <QColor>
#include <QString>

#include <ostream>

// Qt values in failure messages: texts as UTF-8, colours as #aarrggbb or "invalid".
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(const QColor& colour, std::ostream* out);
