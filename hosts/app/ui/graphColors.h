#pragma once

#include <QColor>

#include <string>

namespace velloran::app::theme {

// The node graph's colours from the theme's "graph" section, read on every call.

// "graph".key, else the fallback.
QColor graphColor(const char* key, const QColor& fallback);
QColor graphDriven();
QColor graphError();
QColor graphNote();
QColor graphReads();
QColor graphWarning();
QColor graphWrites();
QColor nodeBody();   // invalid when the theme has none
QColor nodeBorder(); // invalid when the theme has none
QColor nodeSelected();
double nodeCornerRadius();
// Headers tinted by the category colour rather than filled with it.
bool tintedHeaders();

// The colour of a node category id such as "deform" from "graph"."categories"; an id not in the
// table counts as "utility", and a category the theme leaves out has its built-in colour.
QColor nodeCategoryColor(const std::string& category);
// The colour of a port type name, any case, from "graph"."ports"; names that are no other port
// type (such as "curves") are "Curves". Invalid when the theme has none.
QColor portColor(const std::string& portType);

} // namespace velloran::app::theme
