// velloran_make_sample <folder>: writes the bundled sample, head.obj and sample.groom, into the
// folder. scripts/make-sample runs it on hosts/app/samples.
#include "sampleGraph.h"
#include "sampleGuides.h"
#include "sampleHeadObj.h"
#include "sampleParts.h"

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
constexpr double strandTarget = 13000.0;

// The area of the head inside the hairline: its triangles whose corners lie on the hair's disc
// of the map.
double hairArea(const velloran::ScalpMesh& head) {
    double area = 0.0;
    const auto& points = head.points();
    const auto& uvs = head.cornerUvs();
    for (size_t t = 0; t < head.triangles().size(); ++t) {
        bool inside = true;
        for (int k = 0; k < 3; ++k)
            inside = inside && std::hypot(uvs[3 * t + k][0] - 0.5, uvs[3 * t + k][1] - 0.5) <=
                                   velloran::app::sampleHairlineUvRadius + 1e-6;
        if (!inside)
            continue;
        const auto& triangle = head.triangles()[t];
        const velloran::Vec3f e1 = points[triangle[1]] - points[triangle[0]];
        const velloran::Vec3f e2 = points[triangle[2]] - points[triangle[0]];
        area += 0.5 * velloran::length(velloran::cross(e1, e2));
    }
    return area;
}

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
    const double density = std::round(100.0 * strandTarget / hairArea(*scalp)) / 100.0;
    groom.graph = app::sampleGraph(density);
    groom.hierarchy = writeGuideHierarchy(app::sampleGuides());
    groom.parts = app::sampleParts(*scalp);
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
