#pragma once

#include <utility>

namespace velloran::gpu::d3d11 {

// Owns one reference to a reference-counted Direct3D object and releases it when dropped.
// `put` hands the address of the held pointer to a Create* or Get* call, which fills it with a
// reference of its own.
template <class T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already holds.
    explicit Ref(T* adopted) : object_(adopted) {}
    Ref(const Ref& other) : object_(other.object_) {
        if (object_)
            object_->AddRef();
    }
    Ref(Ref&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
    Ref& operator=(Ref other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~Ref() { reset(); }

    // A new reference to an object someone else holds.
    static Ref shared(T* object) {
        if (object)
            object->AddRef();
        return Ref(object);
    }

    T* get() const { return object_; }
    T* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    T** put() {
        reset();
        return &object_;
    }
    void reset() {
        if (object_)
            std::exchange(object_, nullptr)->Release();
    }

private:
    T* object_ = nullptr;
};

} // namespace velloran::gpu::d3d11
