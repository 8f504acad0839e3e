#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace velloran::abc {

class CurvesWriter;
class MeshWriter;
class VisibilityWriter;
class XformWriter;

namespace detail {
class WriterState;
struct WriterObject;
} // namespace detail

// A handle on an object being written; copies refer to the same object. A default handle is
// invalid. Every call throws AlembicError "cannot write '<path>': ..." once the archive is
// closed.
class ObjectWriter {
public:
    ObjectWriter() = default;

    bool valid() const { return object_ != nullptr; }
    const std::string& name() const;
    const std::string& fullName() const;

    // A child object of the kind, named `name` (not empty, no '/', unique among its siblings),
    // whose properties use the time sampling of that index. Throws AlembicError for a bad name
    // or an unknown sampling.
    XformWriter addXform(const std::string& name, uint32_t timeSamplingIndex);
    CurvesWriter addCurves(const std::string& name, uint32_t timeSamplingIndex);
    MeshWriter addMesh(const std::string& name, uint32_t timeSamplingIndex);

    // The object's "visible" property (one int8 per sample) in the object's time sampling.
    // Throws AlembicError when the object already has one.
    VisibilityWriter addVisibility();

protected:
    ObjectWriter(std::shared_ptr<detail::WriterState> state, detail::WriterObject* object)
        : state_(std::move(state)), object_(object) {}
    detail::WriterObject& object() const;

    std::shared_ptr<detail::WriterState> state_;
    detail::WriterObject* object_ = nullptr;

    friend class ArchiveWriter;
};

} // namespace velloran::abc
