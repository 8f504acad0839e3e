/*
 * Builds small strand sets whose colour, iridescence and wetness channels are present, absent or
 * of the wrong length, each paired with the answer expected for it. A case's callback fills its
 * channels through the two setters, and colorRuleStrands runs that callback on a fresh set, so a
 * test can loop over the table and compare its own result with hasColor.
 */
#pragma once

#include "strands/StrandSet.h"
#include "strands/tests/strandFixtures.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace velloran::app::hairtest {

// Replaces the channel's values, whatever their length: sets that break the one-value rule are
// what some of these cases need.
inline void setStrandValues(StrandSet& set, const std::string& name, std::vector<float> values) {
    // Adding comes first because the next line dereferences the channel it looks up; the 0.0f fill
    // is then replaced whole.
    set.addStrandChannel(name, 0.0f);
    *set.mutableStrandChannel(name) = std::move(values);
}
inline void setPointValues(StrandSet& set, const std::string& name, std::vector<float> values) {
    set.addPointChannel(name, 0.0f);
    *set.mutablePointChannel(name) = std::move(values);
}

// Strands of 3 and 2 points with the channels a case adds, and whether that hair needs colour
// texels.
struct ColorRuleCase {
    const char* name;
    std::function<void(StrandSet&)> addChannels;
    bool hasColor;
};

inline std::vector<ColorRuleCase> colorRuleCases() {
    // Strands of 3 and 2 points need 5 values per point or 2 per strand, so 4 fits neither. The
    // lambdas below copy these vectors because the returned cases outlive them.
    const std::vector<float> perPoint(5, 0.5f), perStrand(2, 0.5f), wrong(4, 0.5f);
    return {
        {"no channels", [](StrandSet&) {}, false},
        {"point red and green without blue",
         [=](StrandSet& s) {
             setPointValues(s, "colorR", perPoint);
             setPointValues(s, "colorG", perPoint);
         },
         false},
        {"three point colours",
         [=](StrandSet& s) {
             for (const char* c : {"colorR", "colorG", "colorB"})
                 setPointValues(s, c, perPoint);
         },
         true},
        {"point blue of the wrong length",
         [=](StrandSet& s) {
             setPointValues(s, "colorR", perPoint);
             setPointValues(s, "colorG", perPoint);
             setPointValues(s, "colorB", wrong);
         },
         false},
        {"strand colours only",
         [=](StrandSet& s) {
             // These have the right length, yet only colours per point call for colour texels;
             // wetness below counts in either form.
             for (const char* c : {"colorR", "colorG", "colorB"})
                 setStrandValues(s, c, perStrand);
         },
         false},
        {"iridescence", [=](StrandSet& s) { setPointValues(s, "iridescence", perPoint); }, true},
        {"iridescence of the wrong length",
         [=](StrandSet& s) { setPointValues(s, "iridescence", wrong); }, false},
        {"wetness per strand", [=](StrandSet& s) { setStrandValues(s, "wetness", perStrand); },
         true},
        {"wetness per point", [=](StrandSet& s) { setPointValues(s, "wetness", perPoint); }, true},
        {"wetness of neither length",
         [=](StrandSet& s) {
             setPointValues(s, "wetness", wrong);
             // One value for two strands, beside four for five points: neither wetness channel
             // fits.
             setStrandValues(s, "wetness", {0.5f});
         },
         false},
    };
}

inline StrandSet colorRuleStrands(const ColorRuleCase& c) {
    StrandSet set = testkit::indexedStrands({3, 2});
    c.addChannels(set);
    return set;
}

} // namespace velloran::app::hairtest
