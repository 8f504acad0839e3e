#pragma once

#include "app/tools/FileAsk.h"
#include "app/tools/ToolWindowHost.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QObject;

namespace velloran::app::toolstest {

// A tool window host of a test's own: the groom shown through a lender of its own, and a last
// message, file asks and commands the test sets. Unset, every file ask is cancelled (an empty
// path), each command refuses (false) and saving changes nothing.
class TestToolHost final : public ToolWindowHost {
public:
    TestToolHost();
    ~TestToolHost() override;

    // Shows the groom (null: none), telling the tool windows as the main window's open does.
    void show(std::unique_ptr<GroomDocument> groom);
    // The lender itself, for the replacements a test makes beside show.
    SessionLender& ownLender() { return *lender_; }

    const SessionLender& lender() const override { return *lender_; }
    QString lastMessage() const override { return message; }
    bool interactive() const override { return interactiveRun; }
    const FileAsk& fileAsk() const override { return ask; }
    bool transferGroom(const QString& meshPath, const TransferOptions& options,
                       bool projectMaps) override;
    bool cancelBusy() override;
    void save() override;
    bool readMarkers(const QString& path, std::vector<MarkerPair>& pairs) override;

    QString message;
    bool interactiveRun = false;
    FileAsk ask;
    std::function<bool(const QString& meshPath, const TransferOptions& options, bool projectMaps)>
        transfer;
    std::function<bool()> cancel;
    std::function<void()> saving;
    std::function<bool(const QString& path, std::vector<MarkerPair>& pairs)> markers;

private:
    // Landings reach this thread through it; declared first, so that it outlives the lender.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<SessionLender> lender_;
};

} // namespace velloran::app::toolstest
