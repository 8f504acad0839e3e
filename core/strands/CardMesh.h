#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velloran {

class StrandSet;

// The hair cards of a groom: the card records, the names of the Cards nodes they came from, the
// atlas settings and the mesh buffers drawn from them. Attached to a strand set as shared const;
// copied and moved member by member.
struct CardMesh {
    // One card. Positions: rowPoints, spinePoints, rootPoints; directions: the sides, normals and
    // volume normals of rows and spine. A rigid motion moves the first and turns the second.
    struct Card {
        uint32_t firstVertex = 0;
        int32_t rows = 0;
        std::array<float, 4> cell{0.0f, 0.0f, 1.0f, 1.0f}; // uMin, vMin, uMax, vMax
        std::vector<Vec3f> rowPoints;
        std::vector<Vec3f> rowSides;
        std::vector<Vec3f> rowNormals;
        std::vector<Vec3f> rowVolumeNormals;
        std::vector<Vec3f> spinePoints;
        std::vector<Vec3f> spineSides;
        std::vector<Vec3f> spineNormals;
        std::vector<Vec3f> spineVolumeNormals;
        std::vector<float> spineWidths;
        float widthOverride = 0.0f;
        std::vector<float> rowWidths;
        // Indices into `strands`, else into the set the mesh rides on; ascending.
        std::vector<uint64_t> strandIndices;
        int32_t group = -1;
        int32_t layer = 0;
        bool flyaway = false;
        int32_t braid = -1;
        int32_t featherIndex = -1;
        bool folded = false;
        float foldOffset = 0.0f;
        std::vector<float> rowFoldSlopesPositive;
        std::vector<float> rowFoldSlopesNegative;
        std::vector<float> spineFoldSlopesPositive;
        std::vector<float> spineFoldSlopesNegative;
        int32_t widthSegments = 1;
        float curvature = 0.0f;
        std::vector<Vec3f> rootPoints;
        int32_t textureOwner = -1;
        bool mirrored = false;
        std::vector<Vec3f> colorSamples;
        std::vector<Vec3f> ownerColorSamples;
        std::array<float, 2> edgeIridescence{0.0f, 0.0f};
        int32_t nodeIndex = 0;
        // Null: the strand set the mesh rides on.
        std::shared_ptr<const StrandSet> strands;
    };

    std::vector<Vec3f> positions;
    std::vector<Vec3f> normals;
    std::vector<float> texU;
    std::vector<float> texV;
    std::vector<Vec3f> tints;
    std::vector<float> vertexIridescence;
    std::vector<int32_t> quads;
    std::vector<Card> cards;
    std::vector<std::string> nodeNames;
    float spacing = 0.004f;
    int32_t atlasSize = 0;
};

} // namespace velloran
