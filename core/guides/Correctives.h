#pragma once

#include "strands/Vec3f.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace velloran {

class GuideHierarchy;
class ScalpMesh;

// One key of a layer's weight curve.
struct CorrectiveWeightKey {
    double time = 0.0; // seconds
    float weight = 1.0f;

    bool operator==(const CorrectiveWeightKey&) const = default;
};

// Offsets for some guides that fix a shot, with a weight over time. An offset (x, y, z) of
// point i stands for s (x N + y B + z T) in the point's frame, s the hierarchy's width scale.
struct CorrectiveLayer {
    std::string name;
    double time = 0.0;    // seconds: the key time of full weight
    double fadeIn = 0.5;  // seconds before it over which the weight rises from 0
    double fadeOut = 0.5; // seconds after it over which the weight falls to 0
    bool holdBefore = false;
    bool holdAfter = false;
    float weight = 1.0f;
    bool enabled = true;
    int32_t slot = -1; // the host weight slot followed; -1 for none
    // Replaces weight, time, fades and holds when not empty; sorted by time, then weight.
    std::vector<CorrectiveWeightKey> weightCurve;
    // Per guide one offset per point from the root; only the prefix common with the guide acts.
    std::map<uint64_t, std::vector<Vec3f>> offsets;

    bool operator==(const CorrectiveLayer&) const = default;

    // The layer's weight at the time in seconds: 0 when disabled.
    float weightAt(double seconds) const;
};

// The corrective layers of a groom, in the order they are stored and shown.
struct Correctives {
    std::vector<CorrectiveLayer> layers;

    bool operator==(const Correctives&) const = default;

    // The first layer of exactly that name, or null.
    const CorrectiveLayer* find(const std::string& name) const;
    CorrectiveLayer* find(const std::string& name);
    // True when no layer holds an offsets entry (also without layers).
    bool empty() const;
    // Adds every weighted layer's offsets to the guides the hierarchy knows, root level first,
    // re-deriving descendants after each level so children follow corrected parents. Guides in
    // `skip` (may be null) keep their points. Never fails.
    void blendAt(GuideHierarchy& guides, double seconds, const ScalpMesh* scalp,
                 const std::unordered_set<uint64_t>* skip) const;
    // Rewrites the named layer's offsets (appending a layer of that name keyed at the time when
    // none has it) so that blendAt at the time gives the edited guides: level by level from the
    // root, each changed guide measured against `base` blended with its parents corrected and its
    // own offsets left out, less what the other weighted layers add. A guide changed when a point
    // of it moved more than 1e-4 of the blended guide's length. Returns the rewritten ids, level
    // by level, ascending within one. Throws std::invalid_argument "corrective layer '<name>' has
    // no weight on this frame: raise its weight (and key it) to sculpt here", changing nothing.
    std::vector<uint64_t> applyShot(const std::string& name, const GuideHierarchy& base,
                                    const GuideHierarchy& edited, double seconds,
                                    const ScalpMesh* scalp);

    // The section text read: a blank text has no layers. A null number reads as its field's
    // default (an offset component 0, a curve key's time 0 and weight 1). Throws
    // std::invalid_argument "correctives: <reason>".
    static Correctives fromJson(std::string_view text);
    // The compact section text; no layers give {"layers":[]}.
    static std::string toJson(const Correctives& correctives);
};

// Every layer with a slot of 0 or more takes the slot's weight at every time: weight from the
// function, both holds on, no curve.
void applySlotWeights(std::vector<CorrectiveLayer>& layers,
                      const std::function<float(int32_t)>& slotWeight);

} // namespace velloran
