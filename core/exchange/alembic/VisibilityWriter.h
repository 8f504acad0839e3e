#pragma once

#include <cstdint>
#include <memory>

namespace velloran::abc {

namespace detail {
class WriterState;
struct WriterProperty;
} // namespace detail

// The "visible" property of an object: -1 deferred, 0 hidden, 1 visible per sample.
class VisibilityWriter {
public:
    VisibilityWriter() = default;

    bool valid() const { return property_ != nullptr; }
    // Adds the next sample. Throws AlembicError once the archive is closed.
    void set(int8_t visibility);

private:
    VisibilityWriter(std::shared_ptr<detail::WriterState> state, detail::WriterProperty* property)
        : state_(std::move(state)), property_(property) {}

    std::shared_ptr<detail::WriterState> state_;
    detail::WriterProperty* property_ = nullptr;

    friend class ObjectWriter;
};

} // namespace velloran::abc
