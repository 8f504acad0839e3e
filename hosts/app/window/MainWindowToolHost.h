#pragma once

#include "app/tools/ToolWindowHost.h"

namespace velloran::app {

class MainWindow;

// The main window as the host of its tool windows: each call is the window's own command or
// state, so that the tool windows need nothing else of it.
class MainWindowToolHost final : public ToolWindowHost {
public:
    explicit MainWindowToolHost(MainWindow& window) : window_(window) {}

    const SessionLender& lender() const override;
    QString lastMessage() const override;
    bool interactive() const override;
    const FileAsk& fileAsk() const override;
    bool transferGroom(const QString& meshPath, const TransferOptions& options,
                       bool projectMaps) override;
    bool cancelBusy() override;
    void save() override;
    bool readMarkers(const QString& path, std::vector<MarkerPair>& pairs) override;

private:
    MainWindow& window_;
};

} // namespace velloran::app
