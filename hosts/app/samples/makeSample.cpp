// velloran_make_sample <folder>: writes the bundled sample, head.obj and sample.groom, into the
// folder. scripts/make-sample runs it on hosts/app/samples.
#include "sampleGraph.h"
#include "sampleGuides.h"
#include "sampleHeadObj.h"

#include "app/meshfile/readMeshFile.h"
#include "file/writeGroomFile.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"

#include <cmath>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// Strands the sample grows, give or take the scatter's randomness.
constexpr double strandTarget = 20000.0;

void writeSample(const std::filesystem::path& folder) {
    using namespace velloran;
    const std::string meshPath = (folder / "head.obj").string();
    {
        std::ofstream obj(meshPath, std::ios::binary);
        obj << app::sampleHeadObj();
        if (!obj.flush())
            throw std::runtime_error("cannot write '" + meshPath + "'");
    }
    // The scalp as the application reads it, so the groom holds the very mesh it would open.
    const std::shared_ptr<const ScalpMesh> scalp = app::readObjMesh(meshPath);

    GroomFile groom;
    groom.scalp = std::make_shared<ScalpMesh>(*scalp);
    groom.source = "head.obj";
    // Two decimals, so the file does not change with the last bits of the area.
    const double density = std::round(100.0 * strandTarget / scalp->totalArea()) / 100.0;
    groom.graph = app::sampleGraph(density);
    groom.hierarchy = writeGuideHierarchy(app::sampleGuides());
    writeGroomFile((folder / "sample.groom").string(), groom);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: velloran_make_sample <folder>\n");
        return 2;
    }
    try {
        writeSample(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "velloran_make_sample: %s\n", error.what());
        return 1;
    }
    return 0;
}
