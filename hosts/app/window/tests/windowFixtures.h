#pragma once

#include "app/document/GroomDocument.h"
#include "file/NamedMeshes.h"

#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

class QColor;
class QImage;
class QWidget;

namespace velloran {
enum class TransferMethod : int32_t;
}

namespace velloran::app {
class MainWindow;
class ReferenceWindow;
class TransferWindow;
} // namespace velloran::app

namespace velloran::app::windowtest {

// The fixture groom on a unit square scalp: 12 guides, a Scatter on a 30 x 50 grid (1500
// strands) interpolated from them, its Length "length", resampled to 32 points, then the
// WindowProbe "probe" (left out when `withProbe` is false, as the GPU preview does not run it)
// and the HairColor "color" before the output. Untitled unless `path` is given; the scene's
// own named meshes are `meshes`.
std::unique_ptr<GroomDocument> fixtureGroom(const std::string& path = {}, bool withProbe = true,
                                            NamedMeshes meshes = {});

// The fixture groom without its probe, a Noise "noise" between the resample and the colour.
std::unique_ptr<GroomDocument> noiseGroom();

// The "WindowProbe" node type (registered by fixtureGroom): passes its strands through, after
// sleeping its "waitMs" and waiting while probes are held (HeldProbes); its "level" only changes
// its key, "readsTime" puts the frame in its key (the groom reads the time), "fail" makes it
// throw `probeFailure`. "WindowGuideProbe" does the same on guides. Each instance checks in its
// destructor that no probe evaluation runs.
inline constexpr const char* probeFailure = "the window probe failed";
// Probe evaluations begun since the process started.
extern std::atomic<int> probeRuns;
// Probe evaluations running now, and whether a probe was destroyed while one ran.
extern std::atomic<int> probesRunning;
extern std::atomic<bool> probeDestroyedWhileRunning;
// The thread the last probe evaluation ran on.
extern std::atomic<std::thread::id> lastProbeThread;

// While one lives, every probe evaluation away from the thread that made it waits in the probe
// until a pass lets it through, its evaluation is cancelled or the object goes, so that a test
// acts while an evaluation is under way, whatever the machine's speed. An evaluation on the
// making thread is never held.
class HeldProbes {
public:
    HeldProbes();
    ~HeldProbes();
    HeldProbes(const HeldProbes&) = delete;
    HeldProbes& operator=(const HeldProbes&) = delete;

    // Lets that many more probe evaluations through.
    void pass(int evaluations);
    // The passes not yet taken.
    int passesLeft() const;
};

// The fixture groom with its probe reading the time: the timeline shows, and each frame
// evaluates the probe again.
std::unique_ptr<GroomDocument> animatedGroom();
// The animated groom simulating live: its guides pass a WindowGuideProbe "guideProbe" that reads
// the time into the Simulate "simulate" before the Interpolate, so that each simulated frame runs
// that probe and each evaluation the strands' probe.
std::unique_ptr<GroomDocument> animatedSimulationGroom();

// A long command as the export runs one, but leaving background work where it is: refused
// while busy, then its steps between beginBusy and endBusy, each step's progress callback
// processing events for up to 5 ms. `step` answers false to end the command early.
void runTestCommand(MainWindow& window, QWidget* cancel, const std::function<bool()>& step);

// Pixels of the image that differ from the colour by more than a little in some channel.
int pixelsOtherThan(const QImage& image, const QColor& colour);

// The texts the window noted or reported while `run` ran, in order, from its standard error
// lines ("Velloran: " and the text).
QStringList reportedLines(const std::function<void()>& run);

// Triggers the window's menu entry of that object name as a click on it does (nothing while it
// is disabled); fails the test when the window has no such entry.
void chooseEntry(MainWindow& window, const char* name);

// Fills the presets menu as its opening does, then triggers its entry of that object name as a
// click does; false, triggering nothing, while the entry is disabled.
bool choosePresetsEntry(MainWindow& window, const char* name);

// Chooses Tools > Transfer Groom to Scalp, or Guides from Photos, as a click does, and returns
// the window it shows (made by the first choice); null before any was made.
TransferWindow* chooseTransferWindow(MainWindow& window);
ReferenceWindow* chooseReferenceWindow(MainWindow& window);

// The open groom's file text, to tell whether a command changed the groom.
std::string groomText(const MainWindow& window);

// The window's transfer onto the mesh with the options of the method alone.
bool transferGroom(MainWindow& window, const QString& meshPath, TransferMethod method,
                   bool projectMaps);

// Processes events until the window's background transfer ended, for up to 20 s.
bool transferLanded(const MainWindow& window);

// Processes events until the window landed one more commit than `before`; no time limit.
void waitForCommitLanding(MainWindow& window, uint64_t before);

} // namespace velloran::app::windowtest
