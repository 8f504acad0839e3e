/*
 * Scripts failures for named calls and finds the serial or GL name behind a Direct3D pointer. The
 * failure list sits in one process-wide object that layerHooks hands to every caller.
 */
#include "gpu/d3d11/GLDevice.h"

#include "gpu/d3d11/GLObjects.h"

#include <algorithm>

namespace velloran::gpu::d3d11 {

void LayerHooks::failCall(std::string operation, int nth, HRESULT code) {
    failures_.push_back({std::move(operation), nth, code});
}

void LayerHooks::clear() {
    failures_.clear();
    calls_.clear();
    violations_.clear();
}

// Counts down every entry for this operation. With nth 2 the first call returns S_OK, and the
// second returns the code and erases the entry. When two entries run out on the same call, the one
// added first decides.
HRESULT LayerHooks::enter(const std::string& operation) {
    HRESULT code = S_OK;
    for (Failure& failure : failures_) {
        if (failure.operation == operation && --failure.remaining == 0 && code == S_OK)
            code = failure.code;
    }
    std::erase_if(failures_, [](const Failure& failure) { return failure.remaining <= 0; });
    return code;
}

LayerHooks& layerHooks() {
    static LayerHooks hooks;
    return hooks;
}

uint64_t serialOf(IUnknown* object) {
    const auto* layerObject = dynamic_cast<const detail::LayerObject*>(object);
    return layerObject ? layerObject->serial() : 0;
}

uint32_t glNameOf(ID3D11Resource* resource) {
    if (const auto* buffer = dynamic_cast<const detail::GLBuffer*>(resource))
        return buffer->name();
    if (const auto* texture = dynamic_cast<const detail::GLTexture*>(resource))
        return texture->name();
    return 0;
}

} // namespace velloran::gpu::d3d11
