/*
 * Wires the window's parts together: each gets references to the window's shared state and to the
 * sibling parts it drives.
 */
#include "app/window/WindowParts.h"

namespace velloran::app {

// Members are built in the order the header declares them, not in the order of this list. presets
// and picture are handed files and offscreen before those exist, so a part's constructor may keep
// such a reference but must not call through it. WindowHelp keeps helpSources and noticesFile by
// reference, so both must outlive the parts.
WindowParts::WindowParts(QWidget& window, LongCommandHost& host, WindowRefreshes& refreshes,
                         GroomShowing& showing, WindowModes& modes, WindowViews& views,
                         ShownState& shown, RefreshReadings& readings, const WindowActions& actions,
                         const HelpSources& helpSources, const QString& noticesFile,
                         BrushSession& brushSession, GpuLookPreview& gpuPreview,
                         bool& gpuPreviewChosen, std::unique_ptr<OffscreenView>& offscreenView,
                         TransferWindow* const& transferWindow)
    : presets(host, refreshes, actions, views, shown, files),
      picture(host, window, actions, views, offscreen, presets), exportCommand(host, views),
      readout(window, host.lender(), readings, shown, views), graphCommands(host, refreshes, views),
      help(host, window, views, helpSources, noticesFile),
      states(host, refreshes, modes, views, files, help), files(host, refreshes, showing, views),
      offscreen(host, refreshes, views, shown, readings, gpuPreview, offscreenView, viewSettings),
      props(host, refreshes, views, shown),
      viewSettings(host, refreshes, views, shown, brushSession, gpuPreview, gpuPreviewChosen,
                   readout),
      imageSave(host, views, readings, offscreen),
      transfer(host, refreshes, showing, readings, transferWindow),
      simulation(host, refreshes, views), cardBake(host, refreshes, views, shown),
      groomColorEdits(host, refreshes) {}

} // namespace velloran::app
