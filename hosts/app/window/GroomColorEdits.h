#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace velloran::app {

class LongCommandHost;
class WindowRefreshes;

// The Look card's edits of the groom's colour, made on its last HairColor node: a drag is one
// undo step from its start's value, a refused value is reported and the card shows the node's
// values again. Nothing without a groom or such a node. User-interface thread only.
class GroomColorEdits {
public:
    GroomColorEdits(LongCommandHost& host, WindowRefreshes& refreshes)
        : host_(host), refreshes_(refreshes) {}

    // `live`: a drag's step; its release (or a single edit) is not live.
    void edited(const std::string& param, const nlohmann::json& value, bool live);
    void modeChosen(const std::string& mode);
    void swatchChosen(const std::string& preset);
    // A drag is under way.
    bool dragging() const { return dragging_; }
    // True once after an edit here: the hair it lands with keeps look-dev on show, not the lines
    // standing in for an edit.
    bool takeLanding();

private:
    // Reports the refusal and shows the node's values again; false for none.
    bool refused(const std::string& error);
    // The drag's live values as one undo step; false, reporting it, when refused.
    bool recordDrag(const std::string& node, const std::string& param);

    LongCommandHost& host_;
    WindowRefreshes& refreshes_;
    bool dragging_ = false;
    bool landing_ = false;
    nlohmann::json before_;
};

} // namespace velloran::app
