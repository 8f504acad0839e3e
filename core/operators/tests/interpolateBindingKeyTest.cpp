/*
 * Checks that the binding key changes when an input changes and stays the same when none that
 * matters does. KeyInputs holds a complete set of inputs with defaults; a test alters one field of
 * a copy and compares the keys. Guide root positions are mixed in by a separate step,
 * guideRootKey, which takes the first key as its base.
 */
#include "operators/interpolate/interpolateBindingKey.h"

#include "guides/PartLines.h"
#include "operators/interpolate/InterpolateBindSettings.h"
#include "operators/interpolate/RegionSource.h"
#include "scalpFixtures.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace velloran {
namespace {

// The scalp and regions pointers, and parts within the settings, are not owned: what they point to
// must outlive the calls to key().
struct KeyInputs {
    std::vector<Vec3f> roots = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    std::vector<uint8_t> states = {2, 2, 1};
    InterpolateBindSettings settings;
    std::size_t guides = 10;
    const ScalpMesh* scalp = nullptr;
    const RegionSource* regions = nullptr;

    KeyInputs() {
        settings.neighbors = 3;
        settings.kept = 3;
        settings.candidates = 10;
    }
    uint64_t key() const {
        return interpolateBindingKey(roots, states, settings, guides, scalp, regions);
    }
};

TEST(interpolateBindingKey, ChangesWithEveryInputItCovers) {
    const auto scalp = optest::quadGrid(2, 2);
    PartLines parts;
    parts.contentKey = 77;
    RegionSource regions;
    regions.mapHash = 5;
    regions.rootColours = std::make_shared<const std::vector<Vec3f>>(3, Vec3f{1.0f, 0.0f, 0.0f});
    // The copy keeps the same mapHash and only its colours are replaced, so a key that covered the
    // map hash alone would not tell the two apart.
    RegionSource repainted = regions;
    repainted.rootColours = std::make_shared<const std::vector<Vec3f>>(3, Vec3f{0.0f, 1.0f, 0.0f});

    // Variant 0 keeps the defaults and serves as the baseline; variants 1 to 11 each change one
    // input. A new input needs a larger count here and a line below.
    std::vector<KeyInputs> variants(12);
    variants[1].roots[1].y = 0.5f;
    variants[2].states[2] = 0;
    variants[3].settings.kept = 2;
    variants[4].settings.single = true;
    variants[5].settings.candidates = 9;
    variants[6].settings.reach = 2.0f;
    variants[7].settings.power = 1.0f;
    variants[8].settings.parts = &parts;
    variants[9].guides = 11;
    variants[10].scalp = scalp.get();
    variants[11].regions = &regions;
    std::set<uint64_t> keys;
    for (const KeyInputs& v : variants)
        keys.insert(v.key());
    // The set drops duplicates, so its size reaches 12 only if no two variants share a key.
    EXPECT_EQ(keys.size(), variants.size());

    KeyInputs repaintedRoots;
    repaintedRoots.regions = &repainted;
    EXPECT_NE(repaintedRoots.key(), variants[11].key()) << "the colours under the roots";
    // Compared with variant 10, which has the same scalp, so that followSurface is the sole
    // difference.
    KeyInputs surface;
    surface.scalp = scalp.get();
    surface.settings.followSurface = true;
    EXPECT_NE(surface.key(), variants[10].key());
    KeyInputs surfaceWithoutScalp;
    surfaceWithoutScalp.settings.followSurface = true;
    EXPECT_EQ(surfaceWithoutScalp.key(), variants[0].key())
        << "the surface settings count only with the scalp";
    // A fresh object has its own vectors at other addresses, so equal keys show that the contents
    // are hashed and not the pointers to them.
    EXPECT_EQ(KeyInputs{}.key(), variants[0].key());
}

TEST(interpolateBindingKey, KeepsBindingsOfOtherGuideRootsApart) {
    const uint64_t key = KeyInputs{}.key();
    const std::vector<Vec3f> guides = {{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}};
    std::vector<Vec3f> moved = guides;
    // Even a shift of 0.001 in one coordinate must give another key.
    moved[1].z = 0.001f;
    EXPECT_NE(guideRootKey(key, guides), guideRootKey(key, moved));
    // With the guides equal, a different base key must still show in the result.
    EXPECT_NE(guideRootKey(key, guides), guideRootKey(key + 1, guides));
}

} // namespace
} // namespace velloran
