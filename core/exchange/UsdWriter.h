#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace velloran {

struct InstancePrototype;
struct ScaleMesh;
class ScalpMesh;
class StrandSet;

namespace detail {
struct UsdWriterState;
struct UsdWriterAccess;
} // namespace detail

// Settings of one USD export, copied by the writer.
struct UsdWriterOptions {
    double framesPerSecond = 24.0; // also the layer's time codes per second
    double metersPerUnit = 0.01;
    std::string upAxis = "Y";
    std::string source; // what was exported, appended to the layer's doc string when not empty
    // Scales as 0 one mesh "scales", 1 one point instancer "scaleInstances", 2 both, else neither.
    int32_t scalesMode = 0;
    // The mesh of a prototype that is not built in, or null; asked only while closing.
    std::function<const InstancePrototype*(const std::string&)> prototypeResolver;
};

// Writes a groom, frame by frame, into one USD text layer (.usda) without a USD library. The
// first frame fixes the prims and attributes; each attribute's time samples are spooled to
// "<target>.spool<N>" while frames come in, and close writes the layer to a temporary beside it,
// stitches the spools in and moves it over the target, which never holds a partial layer.
// One thread at a time; writers with different targets are independent. Throws UsdError.
class UsdWriter {
public:
    // targetPath in UTF-8; rootName made a legal prim name, "groom" when empty. Throws
    // UsdError "cannot write '<targetPath>'" when the folder takes no temporary file.
    UsdWriter(const std::string& targetPath, const std::string& rootName,
              const UsdWriterOptions& options = {});
    // Closes the writer when still open, so the frames completed so far reach the target;
    // swallows a failing close after removing the spool and temporary files.
    ~UsdWriter();
    UsdWriter(const UsdWriter&) = delete;
    UsdWriter& operator=(const UsdWriter&) = delete;

    // Adds one frame at time code `frame` (finite and greater than the previous frame, else
    // "frames must increase" and nothing changes); scalp, when given, supplies root UVs; scales,
    // when given, the frame's scales mesh.
    // Throws "writeFrame after close", or "cannot write '<spool>'" when a spool cannot be
    // created or written: the failed frame is dropped, the layer keeps the frames before it,
    // and every later call throws that message again.
    void writeFrame(double frame, const StrandSet& strands, const ScalpMesh* scalp,
                    const ScaleMesh* scales = nullptr);

    // Writes the layer of the complete frames and replaces the target; every call after the
    // first returns at once. Spool files are removed whatever happens. Throws "cannot write
    // '<target>'" or "cannot replace '<target>': <reason>", the target then untouched by it.
    void close();

private:
    friend struct detail::UsdWriterAccess;
    std::unique_ptr<detail::UsdWriterState> state_;
};

} // namespace velloran
