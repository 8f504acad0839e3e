#pragma once

#include "exchange/UsdWriter.h"
#include "exchange/detail/UsdSampleSpool.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace velloran::detail {

inline constexpr const char* vertexInterpolation = "interpolation = \"vertex\"";
inline constexpr const char* uniformInterpolation = "interpolation = \"uniform\"";

// Everything a UsdWriter holds. The prims, attributes and spools are fixed by the first frame;
// the counts and times describe complete frames only.
struct UsdWriterState {
    std::filesystem::path targetPath;
    std::filesystem::path temporaryPath;
    std::string rootName;
    UsdWriterOptions options;
    std::vector<std::unique_ptr<UsdSampleSpool>> spools; // in creation order
    std::vector<std::string> strandChannelNames;
    std::vector<std::string> pointChannelNames;
    bool hasRootUVs = false;
    bool hasColors = false;
    std::size_t strandSpoolEnd = 0; // spools [0, strandSpoolEnd) belong to "strands"
    bool strandsHidden = false;
    std::vector<std::string> instancePrototypes; // empty: no "instances" prim
    std::size_t instancerSpoolEnd = 0;           // then "instances" up to here
    bool writeScaleMesh = false;
    std::size_t scaleMeshSpoolEnd = 0; // then "scales" up to here, "scaleInstances" after
    bool writeScaleInstances = false;
    std::vector<std::string> scalePrototypes;
    uint64_t frameCount = 0;
    double firstFrame = 0.0;
    double lastFrame = 0.0;
    bool closed = false;
    bool failed = false;
    std::string failure;             // the message of the failure that ended the frames
    std::vector<std::string> pieces; // block text, reused by every array sample

    // Creates the next spool, "<target>.spool<index>"; throws UsdError, the list unchanged.
    void addSpool(std::string declaration, std::string metadata);
    // Closes and deletes every spool file; never fails.
    void removeSpools() noexcept;
};

// Test access to a writer's spools.
struct UsdWriterAccess {
    static std::size_t spoolCount(UsdWriter& writer);
    static std::ostream& spoolStream(UsdWriter& writer, std::size_t index);
};

} // namespace velloran::detail
