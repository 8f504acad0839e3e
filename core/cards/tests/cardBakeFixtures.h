#pragma once

#include "strands/CardMesh.h"
#include "strands/StrandSet.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace velloran::fixtures {

// Twelve straight strands along +y from y = 0 to 1, four per card, x spread over +-0.05; ids
// 100 + index, widths 0.02, roots on triangle 0.
StrandSet bakeStrands();

// Three straight cards (width 0.2, along +y) over four strands each of bakeStrands: card 0 in
// the lower left quarter of the atlas, card 1 in the upper right, card 2 sharing card 0's cell.
CardMesh bakeCards();

// bakeStrands carrying bakeCards (with node name "Cards").
std::shared_ptr<const StrandSet> strandsWithCards();

// A fresh folder per test, removed afterwards.
class BakeFolderTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // The folder's path + "/" + name.
    std::string path(const std::string& name) const;

    std::filesystem::path folder;
};

std::vector<uint8_t> fileBytes(const std::string& path);

} // namespace velloran::fixtures
