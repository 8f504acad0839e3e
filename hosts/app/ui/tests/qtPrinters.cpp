/*
 * Prints Qt values for GoogleTest, which finds these global overloads through argument-dependent
 * lookup.
 */
#include "qtPrinters.h"

void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

void PrintTo(const QColor& colour, std::ostream* out) {
    *out << (colour.isValid() ? colour.name(QColor::HexArgb).toStdString() : "invalid");
}
