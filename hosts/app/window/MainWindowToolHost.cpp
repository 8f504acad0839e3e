/*
 * Forwards the tool windows' requests to the main window, its lender or its transfer and file
 * parts, and hands their answers back unchanged, keeping no state but the window reference, so the
 * window must outlive this host.
 */
#include "app/window/MainWindowToolHost.h"

#include "app/window/MainWindow.h"

namespace velloran::app {

const SessionLender& MainWindowToolHost::lender() const { return window_.lender(); }

QString MainWindowToolHost::lastMessage() const { return window_.lastMessage(); }

bool MainWindowToolHost::interactive() const { return window_.interactive(); }

const FileAsk& MainWindowToolHost::fileAsk() const { return window_.fileAsk(); }

bool MainWindowToolHost::transferGroom(const QString& meshPath, const TransferOptions& options,
                                       bool projectMaps) {
    return window_.parts().transfer.transferGroom(meshPath, options, projectMaps);
}

// Asks the same lender that lender() hands out, so a tool window cancels whatever command runs
// there.
bool MainWindowToolHost::cancelBusy() { return window_.lender().cancelCommand(); }

void MainWindowToolHost::save() { window_.parts().files.save(); }

bool MainWindowToolHost::readMarkers(const QString& path, std::vector<MarkerPair>& pairs) {
    return window_.parts().transfer.readMarkers(path, pairs);
}

} // namespace velloran::app
