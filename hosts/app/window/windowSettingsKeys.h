#pragma once

#include <QStringView>

namespace velloran::app {

// The main window's settings, in start-up's QSettings.

// The groom and mesh files opened last, most recent first.
inline constexpr QStringView recentFilesSettingsKey = u"recentFiles";
inline constexpr int recentFilesKept = 8;

// Whether the overlay's rails show their names beside the icons all the time.
inline constexpr QStringView railLabelsSettingsKey = u"ui/railLabels";

// The memory bound of a groom's undo history, in megabytes (undoMemorySetting.h).
inline constexpr QStringView undoMemorySettingsKey = u"edit/undoMemoryMB";

// The Display panel's Lookdev choice, as the user last clicked it.
inline constexpr QStringView lookdevSettingsKey = u"display/lookdev";
// The Display panel's GPU preview choice, as the user last clicked it.
inline constexpr QStringView gpuPreviewSettingsKey = u"display/gpuPreview";

} // namespace velloran::app
