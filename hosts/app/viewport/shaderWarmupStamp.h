#pragma once

#include <QString>

namespace velloran::app {

// A small file that says the driver's shader cache holds look-dev's shaders for the renderer
// its text names (LookdevShaderWarmup): warm starts read it and skip the warm-up.

// Whether the file at path holds exactly this text; false when it is missing or unreadable.
bool shaderStampMatches(const QString& path, const QString& text);
// Writes the text whole or not at all, making the folder; false when it cannot be written.
bool writeShaderStamp(const QString& path, const QString& text);

} // namespace velloran::app
