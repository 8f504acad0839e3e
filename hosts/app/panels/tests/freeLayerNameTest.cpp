/*
 * Checks the two functions that pick an unused name for a new layer, each against a table of layer
 * lists and expected names. freeLayerName hands back the base itself while that is free, whereas
 * numberedLayerName expects a number in each of its cases.
 */
#include "app/panels/freeLayerName.h"

#include "guides/Correctives.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

Correctives layersNamed(std::initializer_list<const char*> names) {
    Correctives correctives;
    for (const char* name : names) {
        CorrectiveLayer layer;
        layer.name = name;
        correctives.layers.push_back(layer);
    }
    return correctives;
}

TEST(freeLayerName, AppendsTheFirstFreeNumberWithoutASeparator) {
    struct Case {
        Correctives layers;
        const char* base;
        const char* name;
    };
    // The lowest gap is filled: with layer, layer1 and layer3 taken the answer is layer2. Digits
    // at the end of the base are not counted up, so shot36 becomes shot362, not shot37. Names
    // compare by case.
    for (const Case& c :
         {Case{layersNamed({}), "layer", "layer"}, Case{layersNamed({"layer"}), "layer", "layer1"},
          Case{layersNamed({"layer", "layer1", "layer3"}), "layer", "layer2"},
          Case{layersNamed({"shot36", "shot361"}), "shot36", "shot362"},
          Case{layersNamed({"Layer"}), "layer", "layer"},
          Case{layersNamed({"shot-12"}), "shot-12", "shot-121"}}) {
        EXPECT_EQ(freeLayerName(c.layers, c.base), c.name) << c.base;
    }
}

TEST(numberedLayerName, AppendsTheFirstFreeNumberFrom1) {
    struct Case {
        Correctives layers;
        const char* name;
    };
    // A taken bare "layer" makes no difference here: both first cases give layer1.
    for (const Case& c : {Case{layersNamed({}), "layer1"}, Case{layersNamed({"layer"}), "layer1"},
                          Case{layersNamed({"layer1", "layer3"}), "layer2"},
                          Case{layersNamed({"Layer1"}), "layer1"}}) {
        EXPECT_EQ(numberedLayerName(c.layers, "layer"), c.name) << c.name;
    }
}

} // namespace
} // namespace velloran::app
