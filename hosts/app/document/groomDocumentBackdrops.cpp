/*
 * Adds, removes and changes the backdrops kept in the graph's "backdrops" array, where a
 * backdrop's index is its place in the array. Each command first asks whether edits are refused
 * and returns that reason as its message; an empty message means no error. Most changes then go
 * through edit() under a label, with the lookup repeated on the JSON the edit is given. Moving or
 * resizing instead writes straight into graphJson and reports the change itself.
 */
#include "app/document/GroomDocument.h"

#include "app/document/backdropAt.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velloran::app {
namespace {

constexpr double minimumBackdropWidth = 120.0;
constexpr double minimumBackdropHeight = 80.0;

// The size at least the minimum; a non-finite size is the minimum.
double backdropExtent(double size, double minimum) {
    // The comparison alone would let infinity through. With the minimum 120, a width of 50 or NaN
    // gives 120 and 300 stays 300.
    return std::isfinite(size) && size > minimum ? size : minimum;
}

std::string noBackdrop(int index) { return "no backdrop " + std::to_string(index); }

// The backdrop an edit changes. The command found it before the edit, so a missing one is an
// error of the edit, not a crash.
nlohmann::json& editedBackdrop(nlohmann::json& graph, int index) {
    nlohmann::json* backdrop = backdropAt(graph, index);
    if (!backdrop)
        throw std::out_of_range(noBackdrop(index));
    return *backdrop;
}

} // namespace

std::string GroomDocument::addBackdrop(const std::string& title, double x, double y, double w,
                                       double h, int* index) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    int added = 0;
    std::string message = edit("add backdrop", [&](nlohmann::json& graph) {
        nlohmann::json& backdrops = graph["backdrops"];
        // A graph without backdrops has just been given a null member by the lookup above, and
        // push_back needs an array to hold the objects.
        if (!backdrops.is_array())
            backdrops = nlohmann::json::array();
        backdrops.push_back({{"title", title.empty() ? std::string("Backdrop") : title},
                             {"x", std::isfinite(x) ? x : 0.0},
                             {"y", std::isfinite(y) ? y : 0.0},
                             {"w", backdropExtent(w, minimumBackdropWidth)},
                             {"h", backdropExtent(h, minimumBackdropHeight)},
                             {"color", {70, 90, 120}}});
        // The new backdrop is the last one, so a third backdrop gets index 2. The caller's index
        // is written only once the edit has succeeded.
        added = static_cast<int>(backdrops.size()) - 1;
    });
    if (message.empty() && index)
        *index = added;
    return message;
}

std::string GroomDocument::removeBackdrop(int index) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!backdropAt(graphJson, index))
        return noBackdrop(index);
    return edit("delete backdrop", [&](nlohmann::json& graph) {
        // Called only for its check: a missing backdrop throws here, before anything is erased.
        editedBackdrop(graph, index);
        nlohmann::json& backdrops = graph.at("backdrops");
        backdrops.erase(static_cast<std::size_t>(index));
        // Removing the last backdrop takes the member away too, instead of leaving an empty array;
        // addBackdrop makes it again.
        if (backdrops.empty())
            graph.erase("backdrops");
    });
}

std::string GroomDocument::setBackdropColor(int index, int red, int green, int blue) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!backdropAt(graphJson, index))
        return noBackdrop(index);
    return edit("backdrop color", [&](nlohmann::json& graph) {
        nlohmann::json color = nlohmann::json::array();
        // Each channel is held to 0 to 255: 300 becomes 255 and -5 becomes 0.
        for (int channel : {red, green, blue})
            color.push_back(std::clamp(channel, 0, 255));
        editedBackdrop(graph, index)["color"] = std::move(color);
    });
}

std::string GroomDocument::setBackdropTitle(int index, const std::string& title) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    if (!backdropAt(graphJson, index))
        return noBackdrop(index);
    return edit("rename backdrop",
                [&](nlohmann::json& graph) { editedBackdrop(graph, index)["title"] = title; });
}

std::string GroomDocument::setBackdropRect(int index, double x, double y, double w, double h) {
    if (std::string refused = refusedEdit(); !refused.empty())
        return refused;
    // Unlike the other setters, this one treats a missing backdrop as nothing to do and returns
    // the empty message.
    nlohmann::json* backdrop = backdropAt(graphJson, index);
    if (!backdrop)
        return {};
    // A non-finite value would be written as null: the backdrop keeps what it had.
    if (std::isfinite(x))
        (*backdrop)["x"] = x;
    if (std::isfinite(y))
        (*backdrop)["y"] = y;
    if (std::isfinite(w))
        (*backdrop)["w"] = std::max(w, minimumBackdropWidth);
    if (std::isfinite(h))
        (*backdrop)["h"] = std::max(h, minimumBackdropHeight);
    // edit() is not used here, so both notices must be given by hand after the members are
    // written.
    graphChanged();
    markChangedOutsideHistory();
    return {};
}

} // namespace velloran::app
