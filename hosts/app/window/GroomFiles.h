#pragma once

#include "app/lending/GroomLoad.h"
#include "app/window/LoadFeedback.h"

#include <QString>

#include <functional>
#include <string>

namespace velloran::app {

class GroomDocument;
class GroomShowing;
class LongCommandHost;
class WindowRefreshes;
struct WindowViews;

// The window's grooms as files: open, a new groom on a mesh, reload, save and save as, the
// graph read from a file, the unsaved-changes prompt and the recent files. With background work
// another groom is made on a worker, the groom shown staying until it is ready. It reaches the
// window through its host. User-interface thread only.
class GroomFiles {
public:
    GroomFiles(LongCommandHost& host, WindowRefreshes& refreshes, GroomShowing& showing,
               WindowViews& views)
        : host_(host), refreshes_(refreshes), showing_(showing), views_(views) {}

    // A ".groom" path (any case) opens; any other starts a new groom on the mesh. False,
    // reporting why, when busy or the file cannot be read; the previous document, its undo list
    // and the window stay as they were.
    bool openPath(const QString& path);
    // Opens the document's file again; false, reporting it, when it was never saved.
    bool reload();
    // Without a path, save as. Failures are reported; the groom stays modified.
    void save();
    // Runs `continuation` at once, or from the modeless prompt's "Save" (once saved) or
    // "Discard" when an interactive run has unsaved changes; `action` ends its question.
    // Refused, reporting why, while another groom is being made or a long command runs. The
    // question goes with the groom it names: withdrawn once that groom is replaced, saved or
    // saved under another name.
    void confirmDiscard(const QString& action, std::function<void()> continuation);
    // A close or a quit: stops the groom being made, whose landing would replace the groom asked
    // about, then asks as confirmDiscard does. When the groom named is replaced or saved before
    // the answer, the groom then shown is asked about, or `leave` runs when it has no unsaved
    // changes.
    void confirmLeaving(const QString& action, std::function<void()> leave);
    // The lender replaced the groom (or its session): the question about it goes.
    void groomReplaced();
    // Replaces the graph with the file's, emptying the undo list; files over the preset text
    // limit are refused unread.
    bool loadGraph(const QString& path);
    bool saveTo(const QString& path);
    // Save, always asking for the path.
    void saveAs();
    // Ask (after the unsaved-changes prompt) for a groom or a mesh, then open it.
    void chooseOpen();
    void chooseMesh();
    // File > Reload from File: reloads, asking first in an interactive run when there are
    // unsaved changes.
    void askReload();
    // A new groom on the mesh; `afterLanding` runs once it is shown.
    bool newGroom(const QString& meshPath, std::function<void()> afterLanding = {});
    // Drops the groom being made; the shown one stays.
    void cancelLoad();

private:
    // The unsaved-changes question on show and the groom it names, as that was when asked.
    struct AskedGroom {
        int prompt = 0;
        const GroomDocument* document = nullptr;
        std::string path;
        // A close's or a quit's, asked again about the groom shown after it.
        bool leaving = false;
        QString action;
        std::function<void()> continuation;
    };
    void askUnsaved(const QString& action, std::function<void()> continuation, bool leaving);
    // A save may leave the question naming a groom no longer shown as it was.
    void followSave();
    // A close's question is asked again.
    void withdrawQuestion();

    // How a groom is made: the command's words, the making itself (any thread), and what the
    // window does when it failed or once the groom is shown.
    struct GroomMaking {
        QString action;
        GroomLoad::Make make;
        std::function<void(const QString& error)> failed;
        std::function<void()> landed;
    };
    // openPath's other way.
    bool openGroom(const QString& path);
    // Adds a file opened or saved as to the recent files in an interactive run and shows the
    // list.
    void showOpened(const QString& path);
    bool makeGroom(const GroomMaking& making);
    bool startLoad(const GroomMaking& making);
    void landLoad(const GroomMaking& making, LoadedGroom loaded);

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    GroomShowing& showing_;
    WindowViews& views_;
    LoadFeedback loadFeedback_{host_, views_};
    AskedGroom asked_;
};

} // namespace velloran::app
