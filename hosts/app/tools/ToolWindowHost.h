#pragma once

#include <QString>

#include <vector>

namespace velloran {
struct MarkerPair;
struct TransferOptions;
} // namespace velloran

namespace velloran::app {

struct FileAsk;
class GroomDocument;
class SessionLender;

// What a tool window needs of the window it works for: the groom shown, whose every replacement
// the lender signals (documentReplaced, which each tool window follows itself), the last status
// message, how to ask for files, and the few commands a tool window runs. The main window gives
// one; tests give their own. User-interface thread only.
class ToolWindowHost {
public:
    virtual ~ToolWindowHost() = default;

    // Holds the groom shown and tells who holds its session.
    virtual const SessionLender& lender() const = 0;
    // The groom shown; null without one.
    GroomDocument* document() const;
    // The text last noted or reported on the status line.
    virtual QString lastMessage() const = 0;
    // A run that is neither unattended nor a benchmark: a question may wait for its answer.
    virtual bool interactive() const = 0;
    virtual const FileAsk& fileAsk() const = 0;

    // Moves the groom onto the mesh; false, saying why in lastMessage, when refused or failed.
    // True once started when it runs in the background: the host then tells the transfer window
    // its start and end.
    virtual bool transferGroom(const QString& meshPath, const TransferOptions& options,
                               bool projectMaps) = 0;
    // Stops the long command running; false when none runs.
    virtual bool cancelBusy() = 0;
    // Saves the groom, asking for a path when it has none; it stays modified when not saved.
    virtual void save() = 0;
    // Replaces `pairs` with the marker file's; false, saying why in lastMessage, leaving them.
    virtual bool readMarkers(const QString& path, std::vector<MarkerPair>& pairs) = 0;
};

} // namespace velloran::app
