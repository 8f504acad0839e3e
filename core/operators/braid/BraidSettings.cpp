/*
 * Copies a node's parameters into one plain struct, so that code working per strand or per point
 * looks up no names. Numbers are narrowed to float and ramps are put in key order on the way.
 */
#include "operators/braid/BraidSettings.h"

#include "graph/ParamSet.h"

namespace velloran {

namespace {

float number(const ParamSet& params, const char* name, double fallback) {
    return static_cast<float>(params.getNumber(name, fallback));
}

Ramp sortedRamp(const ParamSet& params, const char* name, const Ramp& fallback) {
    Ramp ramp = params.getRamp(name, fallback);
    // Sorts a local copy, leaving the ramp held by the parameters as it was.
    ramp.sortKeys();
    return ramp;
}

} // namespace

BraidSettings readBraidSettings(const ParamSet& params) {
    BraidSettings s;
    BraidWeave& w = s.weave;
    w.style = parseBraidStyle(params.getString("style", "three"));
    // Needs the style parsed first: a request of 0, the fallback here, means the style's own
    // number of sections.
    w.sections = braidSections(w.style, params.getInt("sections", 0));
    // Kept as a sign because the weave multiplies a lobe's depth by it, which swaps over and
    // under.
    w.dutchSign = params.getBool("dutch", false) ? -1.0f : 1.0f;
    w.depth = number(params, "depth", 1.0);
    w.phase = number(params, "phase", 0.0);
    w.sectionTwist = number(params, "sectionTwist", 0.0);
    w.crossingsProfile = sortedRamp(params, "crossingsProfile", Ramp(1.0f));
    s.width = number(params, "width", 0.12);
    s.widthProfile = sortedRamp(params, "widthProfile", Ramp(1.0f));
    s.crossings = number(params, "crossings", 2.5);
    s.lobeFill = number(params, "lobeFill", 0.6);
    s.region = number(params, "region", 0.25);
    s.gather = number(params, "gather", 0.15);
    s.tail = number(params, "tail", 0.12);
    s.strays = number(params, "strays", 0.03);
    s.fuzz = number(params, "fuzz", 0.02);
    s.feed = params.getBool("feed", false);
    s.feedDistance = number(params, "feedDistance", 0.25);
    s.feedUntil = number(params, "feedUntil", 1.0);
    s.endAtPath = params.getBool("endAtPath", true);
    s.alongScalp = params.getBool("alongScalp", true);
    s.seed = params.getInt("seed", 0);
    return s;
}

} // namespace velloran
