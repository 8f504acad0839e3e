#pragma once

#include "exchange/alembic/GeometryScope.h"
#include "exchange/alembic/ParamType.h"
#include "exchange/alembic/V2f.h"
#include "strands/Vec3f.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace velloran::abc {

namespace detail {
class WriterState;
struct WriterProperty;
} // namespace detail

// A geometry parameter being written: an array property (not indexed, array extent 1) with
// its type and scope in its metadata. Samples equal to the previous one are stored once.
class GeomParamWriter {
public:
    GeomParamWriter() = default;

    bool valid() const { return property_ != nullptr; }
    ParamType type() const { return type_; }

    // Adds the next sample; the span's element type must be the parameter's value type
    // (uint64_t, int32_t, uint32_t, float, V2f, Vec3f for V3f, N3f and C3f, std::string).
    // Throws AlembicError for another type or once the archive is closed.
    void set(std::span<const uint64_t> values);
    void set(std::span<const int32_t> values);
    void set(std::span<const uint32_t> values);
    void set(std::span<const float> values);
    void set(std::span<const V2f> values);
    void set(std::span<const Vec3f> values);
    void set(std::span<const std::string> values);

private:
    GeomParamWriter(std::shared_ptr<detail::WriterState> state, detail::WriterProperty* property,
                    ParamType type)
        : state_(std::move(state)), property_(property), type_(type) {}
    template <class T>
    void setValues(std::span<const T> values);

    std::shared_ptr<detail::WriterState> state_;
    detail::WriterProperty* property_ = nullptr;
    ParamType type_ = ParamType::Float;

    friend class GeomWriter;
};

} // namespace velloran::abc
