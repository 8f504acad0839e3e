#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace velloran {
struct MarkerPair;
struct TransferOptions;
enum class TransferMethod : int32_t;
} // namespace velloran

namespace velloran::app {

class GroomDocument;
class GroomShowing;
class LongCommandHost;
class TransferWindow;
class WindowRefreshes;
struct RefreshReadings;
struct TransferOutcome;

// The window's groom transfer onto another mesh, as a long command with the Transfer window's
// button as its Cancel, and the marker files it reads. It reaches the window
// through its host. User-interface thread only.
class TransferCommand {
public:
    TransferCommand(LongCommandHost& host, WindowRefreshes& refreshes, GroomShowing& showing,
                    RefreshReadings& readings, TransferWindow* const& transferWindow)
        : host_(host), refreshes_(refreshes), showing_(showing), readings_(readings),
          transferWindow_(transferWindow) {}

    // Moves the groom onto the mesh and points every view at it; false, reporting why, when no
    // groom is open, while busy, or when the mesh cannot be read or the transfer fails. With
    // background work the mesh is read and the groom moved on a worker under the busy guard
    // (true once started; the Transfer window's Transfer button is its Cancel), the groom
    // shown staying as it is until the moved one lands.
    bool transferGroom(const QString& meshPath, const TransferOptions& options, bool projectMaps);
    // Replaces `pairs` with the file's; false, reporting why, leaving them otherwise.
    bool readMarkers(const QString& path, std::vector<MarkerPair>& pairs);

private:
    // A moved groom into the document and every view, or the reason it did not move reported.
    bool land(const QString& meshPath, TransferMethod method, TransferOutcome& outcome);
    // The end of a background transfer: dropped when cancelled or the groom was replaced.
    void finish(const GroomDocument* target, const QString& meshPath, TransferMethod method,
                TransferOutcome& outcome);

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    GroomShowing& showing_;
    RefreshReadings& readings_;
    // Null until the window made it.
    TransferWindow* const& transferWindow_;
};

} // namespace velloran::app
