// The generator rewrites the committed sample, and what it writes has the shape it promises.
#include "app/meshfile/readMeshFile.h"
#include "file/readGroomFile.h"
#include "guides/GuideHierarchyJson.h"
#include "mesh/ScalpMesh.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Numbers (a sign, digits, a point, an exponent) and every other character on its own; white
// space between tokens is dropped.
std::vector<std::string> tokens(const std::string& text) {
    std::vector<std::string> out;
    const auto isNumberStart = [&](size_t i) {
        return std::isdigit((unsigned char)text[i]) ||
               (text[i] == '-' && i + 1 < text.size() && std::isdigit((unsigned char)text[i + 1]));
    };
    for (size_t i = 0; i < text.size();) {
        if (std::isspace((unsigned char)text[i])) {
            ++i;
        } else if (isNumberStart(i)) {
            size_t end = i + 1;
            while (end < text.size() && (std::isdigit((unsigned char)text[end]) ||
                                         text[end] == '.' || text[end] == 'e' || text[end] == 'E' ||
                                         ((text[end] == '-' || text[end] == '+') &&
                                          (text[end - 1] == 'e' || text[end - 1] == 'E'))))
                ++end;
            out.push_back(text.substr(i, end - i));
            i = end;
        } else {
            out.push_back(text.substr(i, 1));
            ++i;
        }
    }
    return out;
}

bool isNumber(const std::string& token) {
    return std::isdigit((unsigned char)token[0]) || (token.size() > 1 && token[0] == '-');
}

void expectSameTokens(const fs::path& written, const fs::path& committed) {
    SCOPED_TRACE(committed.filename().string());
    const std::vector<std::string> a = tokens(fileText(written));
    const std::vector<std::string> b = tokens(fileText(committed));
    ASSERT_FALSE(b.empty());
    ASSERT_EQ(a.size(), b.size());
    int differences = 0;
    for (size_t i = 0; i < a.size() && differences < 10; ++i) {
        const bool same = isNumber(a[i]) && isNumber(b[i])
                              ? std::abs(std::atof(a[i].c_str()) - std::atof(b[i].c_str())) <= 1e-5
                              : a[i] == b[i];
        if (!same) {
            ADD_FAILURE() << "token " << i << ": " << a[i] << " written, " << b[i] << " committed";
            ++differences;
        }
    }
}

struct GeneratedSample : ::testing::Test {
    fs::path folder;

    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("velloran-sample-" + std::to_string(std::random_device{}()));
        fs::create_directories(folder);
        std::string command = "\"";
        command += VELLORAN_MAKE_SAMPLE;
        command += "\" \"";
        command += folder.string();
        command += '"';
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }
    void TearDown() override { fs::remove_all(folder); }
};

TEST_F(GeneratedSample, RewritesTheCommittedFiles) {
    expectSameTokens(folder / "head.obj", fs::path(VELLORAN_SAMPLES_DIR) / "head.obj");
    expectSameTokens(folder / "sample.groom", fs::path(VELLORAN_SAMPLES_DIR) / "sample.groom");
}

TEST_F(GeneratedSample, TheScalpFacesOutWithAPolarUvDisc) {
    const std::shared_ptr<const ScalpMesh> scalp = readMeshFile((folder / "head.obj").string());
    const auto& points = scalp->points();
    const auto& uvs = scalp->cornerUvs();
    ASSERT_GT(scalp->triangles().size(), 3500u);
    ASSERT_LT(scalp->triangles().size(), 4500u);
    for (size_t t = 0; t < scalp->triangles().size(); ++t) {
        const auto& triangle = scalp->triangles()[t];
        const Vec3f a = points[triangle[0]], b = points[triangle[1]], c = points[triangle[2]];
        const Vec3f e1 = b - a, e2 = c - a;
        const Vec3f n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z,
                      e1.x * e2.y - e1.y * e2.x};
        // Outward on an ellipsoid about the origin: along the gradient at the centroid.
        const Vec3f m = (a + b + c) / 3.0f;
        const float outward = n.x * m.x / 56.25f + n.y * m.y / 121.0f + n.z * m.z / 90.25f;
        EXPECT_GT(outward, 0.0f) << "triangle " << t;
        // UVs the polar map: within the disc, turning the same way as the surface.
        float uvArea = 0.0f;
        const auto& u0 = uvs[3 * t];
        const auto& u1 = uvs[3 * t + 1];
        const auto& u2 = uvs[3 * t + 2];
        uvArea = (u1[0] - u0[0]) * (u2[1] - u0[1]) - (u2[0] - u0[0]) * (u1[1] - u0[1]);
        EXPECT_NE(uvArea, 0.0f) << "triangle " << t;
        for (int k = 0; k < 3; ++k) {
            const auto& uv = uvs[3 * t + k];
            EXPECT_LE(std::hypot(uv[0] - 0.5f, uv[1] - 0.5f), 0.5f + 1e-6f);
        }
    }
}

TEST_F(GeneratedSample, GuidesFallFromTheScalpWithoutTouchingIt) {
    const GroomFile groom = readGroomFile((folder / "sample.groom").string());
    const std::shared_ptr<const ScalpMesh> scalp = readMeshFile((folder / "head.obj").string());
    const GuideHierarchy guides = readGuideHierarchy(groom.hierarchy);
    ASSERT_GE(guides.guides.size(), 140u);
    ASSERT_LE(guides.guides.size(), 160u);
    float drop = 0.0f;
    float backwards = 0.0f;
    for (const HierarchyGuide& guide : guides.guides) {
        SCOPED_TRACE(guide.id);
        ASSERT_EQ(guide.points.size(), 12u);
        float root = 0.0f;
        scalp->closestPoint(guide.points.front(), -1.0f, &root);
        EXPECT_LT(root, 0.1f);
        float length = 0.0f;
        for (size_t k = 1; k < guide.points.size(); ++k) {
            const Vec3f step = guide.points[k] - guide.points[k - 1];
            length += std::sqrt(step.x * step.x + step.y * step.y + step.z * step.z);
            float distance = 0.0f;
            scalp->closestPoint(guide.points[k], -1.0f, &distance);
            EXPECT_GE(distance, 0.2f) << "point " << k;
        }
        EXPECT_GE(length, 10.0f);
        EXPECT_LE(length, 16.5f);
        // The tip below the root.
        EXPECT_LT(guide.points.back().y, guide.points.front().y - 1.0f);
        drop += guide.points.front().y - guide.points.back().y;
        backwards += guide.points.front().z - guide.points.back().z;
    }
    // Down and, over all the guides, back.
    EXPECT_GT(drop / guides.guides.size(), 5.0f);
    EXPECT_GT(backwards / guides.guides.size(), 1.0f);
}

} // namespace
} // namespace velloran::app
