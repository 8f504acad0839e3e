#pragma once

#include "file/GroomFile.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velloran::app::documenttest {

// The cards groom, in these units: the 4 x 4 grid scalp, the export grooms' three standing
// guides and the default graph with the Cards node "cards" (at most 6 cards, an atlas of 64)
// between "resample" and "output"; without `withCards`, the default graph alone.
GroomFile cardsGroomFile(const std::string& units = "cm", bool withCards = true);

// A progress callback's calls, answering false at call `stopAt` (0: never).
struct ProgressCalls {
    explicit ProgressCalls(std::size_t stop = 0) : stopAt(stop) {}

    std::function<bool(std::size_t, std::size_t)> callback();

    std::size_t stopAt;
    std::vector<std::pair<std::size_t, std::size_t>> calls;
};

// The files and folders under the folder, each as its path below it, sorted.
std::vector<std::string> entriesUnder(const std::string& folder);

} // namespace velloran::app::documenttest
