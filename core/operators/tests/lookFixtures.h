#pragma once

#include "graph/EvalContext.h"
#include "graph/GraphInputs.h"
#include "graph/MapCatalogEntry.h"
#include "strands/StrandSet.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velloran {
class ScalpMesh;
}

// Scalps, images, feathers and contexts the tests of the colour nodes share.
namespace velloran::looktest {

// The unit square in the xy plane as two triangles, its UVs equal to x and y, with the colour
// set "paint" holding (x, y, 0.5) at each corner.
std::shared_ptr<const ScalpMesh> uvScalp();

// `count` strands of `points` points (wavyStrands) rooted on uvScalp: strand i at barycentric
// (u, v) of triangle i % 2 spread over the square.
std::shared_ptr<StrandSet> rootedStrands(uint64_t count, uint64_t points);

// A temporary folder removed with its files when the value goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string path(const std::string& name) const;
    // An RGBA PNG of 4 x 4 pixels, row-major from the top row; returns its path.
    std::string writePng(const std::string& name, const std::array<uint8_t, 64>& pixels) const;

private:
    std::filesystem::path folder_;
};

// A 4 x 4 RGBA image whose pixel (x, y) is (60 x, 60 y, 200, alpha).
std::array<uint8_t, 64> gradientPixels(uint8_t alpha);

// A context whose graph inputs hold the scalp (may be null) and a "maps" catalogue, its warnings
// collected.
struct LookContext {
    GraphInputs inputs;
    MessageSink sink;
    EvalContext context;

    explicit LookContext(std::shared_ptr<const ScalpMesh> scalp,
                         std::map<std::string, MapCatalogEntry> maps = {});
    LookContext(const LookContext&) = delete;
    LookContext& operator=(const LookContext&) = delete;

    std::vector<std::string> warnings() const { return sink.texts(); }
};

// One barb of a feather as FeatherChannels reads it.
struct Barb {
    float vaneU;
    float vaneTipU;
    float vaneTipV;
    float side;
    float featherId;
};

// Strands of `points` points each carrying the barbs' feather channels, roots off the scalp.
std::shared_ptr<StrandSet> featherStrands(const std::vector<Barb>& barbs, uint64_t points);

// Checks the registered colour node: its entry (category "color", no label, listed), role
// "color", the one "strands" input, the "out" output, the common "affect" parameter and the
// graph inputs its defaults read.
void expectColorNode(const std::string& type, const std::string& description,
                     const std::string& keywords, const std::vector<std::string>& graphInputs);

// Whether both sets hold the named channel (per point when perPoint) bit for bit equal.
bool sameChannel(const StrandSet& a, const StrandSet& b, const std::string& name, bool perPoint);

} // namespace velloran::looktest
