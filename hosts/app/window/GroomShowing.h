#pragma once

#include <memory>

namespace velloran::app {

class GroomDocument;
struct FirstEvaluation;
struct LoadedGroom;

// How a part puts another groom on show in the window, or tells it the shown groom was saved.
// The main window gives one; tests give their own. User-interface thread only.
class GroomShowing {
public:
    virtual ~GroomShowing() = default;

    // Shows another document or none (null), landing the runners first. `evaluated`: its first
    // evaluation, shown instead of evaluating again.
    virtual void setDocument(std::unique_ptr<GroomDocument> next, const LoadedGroom* evaluated) = 0;
    // After the lender replaced the groom in place: the lists, the timeline, the first result.
    virtual void showLandedDocument(const FirstEvaluation* evaluated) = 0;
    // The tool windows' questions about the groom that no longer hold after a save are withdrawn.
    virtual void toolWindowsFollowSave() = 0;
};

} // namespace velloran::app
