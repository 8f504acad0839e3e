/*
 * Implements the compute part of a Direct3D 11 device context on top of OpenGL. The CSSet calls
 * turn interface pointers into the layer's own objects, check them and keep them in slots without
 * touching GL; Dispatch then binds every slot, runs the shader's program and issues a barrier.
 * Buffer updates, copies, maps and queries skip the slots and act at once on the object passed in.
 * Misuse is reported through layerHooks(), after which a call typically binds null, does nothing
 * or returns E_INVALIDARG. A shader must therefore be set before Dispatch, and a staging buffer
 * mapped before it is unmapped.
 */
#include "gpu/d3d11/GLContext.h"

#include <array>
#include <optional>
#include <string>

namespace velloran::gpu::d3d11::detail {

namespace {

// The GL bindings the kernels declare (core/gpu/kernels/LookHelpers.glsl) for t0-t8 and u0-u2;
// u3 is image unit 0 and b0 uniform block 0.
constexpr std::array<GLuint, 9> resourceBindings{1, 2, 3, 7, 8, 9, 10, 12, 13};
// The index is the u slot, so u1 goes to storage binding 5. These numbers and resourceBindings
// share GL's single set of shader storage bindings, so a number in both lists would make one slot
// overwrite the other.
constexpr std::array<GLuint, 3> bufferAccessBindings{4, 5, 6};
// Also fixes the size of access_, which has imageSlot + 1 entries, and has to stay equal to the
// size of bufferAccessBindings so that the image follows the buffers directly.
constexpr UINT imageSlot = 3;
constexpr GLuint imageUnit = 0;
constexpr GLuint constantsBinding = 0;

// Reporting does not replace handling: a caller that must not go on has to return or substitute
// null itself.
void violation(const char* operation, const std::string& problem) {
    layerHooks().violation(std::string(operation) + ": " + problem);
}

// An object the caller hands in, as the layer's class; null (with a violation) for a foreign one.
template <class Layer, class Interface>
Layer* layerObject(const char* operation, Interface* object) {
    auto* own = dynamic_cast<Layer*>(object);
    // A null object passes quietly because null is the normal way to clear a slot; callers that
    // need an object test the result themselves.
    if (object && !own)
        violation(operation, "the object was not made by this layer");
    return own;
}

// Getters follow the COM rule that the caller receives a reference of its own and releases it,
// hence the AddRef before the pointer is written. An empty Ref writes null.
template <class T, class Interface>
void handOut(const Ref<T>& object, Interface** to) {
    if (object)
        object->AddRef();
    *to = object.get();
}

// The bytes of a buffer `width` bytes wide that a box names (null: all of them), or none when
// the box is not a non-empty byte range within the buffer.
std::optional<ByteRange> boxRange(const D3D11_BOX* box, UINT width) {
    if (!box)
        return ByteRange{0, width};
    // A buffer counts as one row and one slice, so top and front must be 0 and bottom and back 1.
    // With a width of 64, left 16 and right 48 give offset 16 and size 32; left 48 and right 80
    // give none, and so does left equal to right.
    if (box->left >= box->right || box->right > width || box->top != 0 || box->bottom != 1 ||
        box->front != 0 || box->back != 1)
        return std::nullopt;
    return ByteRange{box->left, uint64_t{box->right} - box->left};
}

// The ranges are half-open, so neighbours do not overlap: for {0, 16} and {16, 16} the second test
// is 16 < 16, which is false.
bool overlap(ByteRange a, ByteRange b) {
    return a.offset < b.offset + b.size && b.offset < a.offset + a.size;
}

// Between calls, u0-u2 hold buffer views or nothing, u3 holds a texture view or nothing, and no
// resource sits in a t slot and a u slot at once. The setters establish this and bindSlots relies
// on it.
class GLContext final : public Object<ID3D11DeviceContext> {
public:
    explicit GLContext(SharedGLState state) : state_(std::move(state)) {}

    void CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassInstance* const* instances,
                     UINT instanceCount) override {
        constexpr const char* operation = "CSSetShader";
        layerHooks().record({.operation = operation});
        if (instances || instanceCount != 0)
            violation(operation, "class instances are not supported");
        // A null or foreign shader clears the slot, so a later Dispatch reports the missing shader
        // instead of running the previous one.
        shader_ = Ref<GLComputeShader>::shared(layerObject<GLComputeShader>(operation, shader));
    }

    void CSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) override {
        constexpr const char* operation = "CSSetConstantBuffers";
        layerHooks().record({.operation = operation});
        // A null array is treated as an array of nulls, which clears the named slots. The other
        // two slot setters do the same.
        for (UINT i = 0; i < count; ++i) {
            GLBuffer* buffer = layerObject<GLBuffer>(operation, buffers ? buffers[i] : nullptr);
            // Null is accepted for b1 and up, so a caller may clear a wider range than the layer
            // supports without a report.
            if (startSlot + i != 0) {
                if (buffer)
                    violation(operation, "only b0 is supported");
                continue;
            }
            if (buffer && !(buffer->desc().BindFlags & D3D11_BIND_CONSTANT_BUFFER)) {
                violation(operation, "the buffer lacks the constant buffer bind flag");
                // Null replaces the refused buffer and is still stored below, so the slot does not
                // keep its earlier buffer.
                buffer = nullptr;
            }
            constants_ = Ref<GLBuffer>::shared(buffer);
        }
    }

    void CSSetShaderResources(UINT startSlot, UINT count,
                              ID3D11ShaderResourceView* const* views) override {
        constexpr const char* operation = "CSSetShaderResources";
        layerHooks().record({.operation = operation});
        for (UINT i = 0; i < count; ++i) {
            const UINT slot = startSlot + i;
            auto* view = layerObject<GLShaderResourceView>(operation, views ? views[i] : nullptr);
            if (slot >= resources_.size()) {
                if (view)
                    violation(operation, "only t0-t8 are supported");
                continue;
            }
            // Access bindings win over reads here: if a buffer is bound at u0, setting a view of
            // it at t2 leaves t2 null. In the opposite order, evictResource clears t2 instead.
            if (view && boundForAccess(view->buffer())) {
                violation(operation, "the resource of t" + std::to_string(slot) +
                                         " is bound as an unordered access view; null is bound");
                view = nullptr;
            }
            resources_[slot] = Ref<GLShaderResourceView>::shared(view);
        }
    }

    void
    CSSetUnorderedAccessViews(UINT startSlot, UINT count, ID3D11UnorderedAccessView* const* views,
                              const UINT* /*initialCounts: raw views have no counters*/) override {
        constexpr const char* operation = "CSSetUnorderedAccessViews";
        layerHooks().record({.operation = operation});
        for (UINT i = 0; i < count; ++i) {
            const UINT slot = startSlot + i;
            auto* view = layerObject<GLUnorderedAccessView>(operation, views ? views[i] : nullptr);
            if (slot >= access_.size()) {
                if (view)
                    violation(operation, "only u0-u3 are supported");
                continue;
            }
            // Both sides must agree: a texture view at u1 gives false != true and a buffer view at
            // u3 gives true != false, so both are refused. A null view skips the test and clears
            // the slot.
            if (view && (slot == imageSlot) != (view->texture() != nullptr)) {
                violation(operation, "u0-u2 take buffer views and u3 a texture view");
                view = nullptr;
            }
            access_[slot] = Ref<GLUnorderedAccessView>::shared(view);
            // Runs only for a view that passed the checks, so a refused one leaves the t slots
            // untouched.
            if (view)
                evictResource(view->resource());
        }
    }

    void CSGetShader(ID3D11ComputeShader** shader, ID3D11ClassInstance** /*instances*/,
                     UINT* instanceCount) override {
        handOut(shader_, shader);
        if (instanceCount)
            *instanceCount = 0;
    }

    void CSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) override {
        // Slots the layer lacks read back as null, not as an error. The temporary Ref may die
        // after the call because handOut has already added the caller's reference.
        for (UINT i = 0; i < count; ++i)
            handOut(startSlot + i == 0 ? constants_ : Ref<GLBuffer>(), &buffers[i]);
    }

    void CSGetShaderResources(UINT startSlot, UINT count,
                              ID3D11ShaderResourceView** views) override {
        for (UINT i = 0; i < count; ++i) {
            const UINT slot = startSlot + i;
            handOut(slot < resources_.size() ? resources_[slot] : Ref<GLShaderResourceView>(),
                    &views[i]);
        }
    }

    void CSGetUnorderedAccessViews(UINT startSlot, UINT count,
                                   ID3D11UnorderedAccessView** views) override {
        for (UINT i = 0; i < count; ++i) {
            const UINT slot = startSlot + i;
            handOut(slot < access_.size() ? access_[slot] : Ref<GLUnorderedAccessView>(),
                    &views[i]);
        }
    }

    void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) override {
        // Recorded before the shader check, so a dispatch that is refused still shows up with the
        // slots it would have used.
        layerHooks().record(dispatchCall({groupsX, groupsY, groupsZ}));
        if (!shader_) {
            violation("Dispatch", "no compute shader is set");
            return;
        }
        // GL bindings are made only now, from the slots, so other GL work done between the setters
        // and this call cannot disturb them.
        bindSlots();
        const auto& gl = state_->gl;
        gl.UseProgram(shader_->program());
        gl.DispatchCompute(groupsX, groupsY, groupsZ);
        // Direct3D orders a dispatch after the writes of the ones before it.
        gl.MemoryBarrier(GL_ALL_BARRIER_BITS);
    }

    void UpdateSubresource(ID3D11Resource* destination, UINT destinationSubresource,
                           const D3D11_BOX* box, const void* data, UINT /*rowPitch*/,
                           UINT /*depthPitch*/) override {
        constexpr const char* operation = "UpdateSubresource";
        auto* buffer = layerObject<GLBuffer>(operation, destination);
        if (!buffer || destinationSubresource != 0 || !data) {
            violation(operation, "needs a buffer's subresource 0 and data");
            return;
        }
        // Without a box the range is the whole buffer, and data must then hold ByteWidth bytes.
        // With a box, data points to the first byte of the range, not to the start of a full image
        // of the buffer.
        const std::optional<ByteRange> range = boxRange(box, buffer->desc().ByteWidth);
        if (!range) {
            violation(operation, "the box lies outside the buffer; nothing is written");
            return;
        }
        state_->gl.NamedBufferSubData(buffer->name(), static_cast<GLintptr>(range->offset),
                                      static_cast<GLsizeiptr>(range->size), data);
    }

    void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource, UINT x,
                               UINT y, UINT z, ID3D11Resource* source, UINT sourceSubresource,
                               const D3D11_BOX* box) override {
        constexpr const char* operation = "CopySubresourceRegion";
        auto* to = layerObject<GLBuffer>(operation, destination);
        auto* from = layerObject<GLBuffer>(operation, source);
        if (!to || !from || destinationSubresource != 0 || sourceSubresource != 0) {
            violation(operation, "copies only between buffers' subresource 0");
            return;
        }
        const std::optional<ByteRange> read = boxRange(box, from->desc().ByteWidth);
        // Only the start of the destination is given; its length is that of the source range. The
        // 0 merely stands in until the test of read below refuses the copy.
        const ByteRange written{x, read ? read->size : 0};
        // The sum is formed in 64 bits, so a large x cannot wrap around and pass. Copying 32 bytes
        // to x = 48 of a 64-byte buffer reaches 80 and is refused.
        if (!read || y != 0 || z != 0 || x + written.size > to->desc().ByteWidth) {
            violation(operation, "the region lies outside a buffer; nothing is copied");
            return;
        }
        // GL rejects a copy within one buffer whose ranges overlap, so this is caught before the
        // call. Separate ranges of the same buffer are fine.
        if (to == from && overlap(*read, written)) {
            violation(operation, "the source and destination overlap; nothing is copied");
            return;
        }
        state_->gl.CopyNamedBufferSubData(
            from->name(), to->name(), static_cast<GLintptr>(read->offset),
            static_cast<GLintptr>(written.offset), static_cast<GLsizeiptr>(written.size));
    }

    HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT /*flags*/,
                D3D11_MAPPED_SUBRESOURCE* mapped) override {
        constexpr const char* operation = "Map";
        // Cleared before anything can fail, so after an error the caller finds a null pData rather
        // than an old pointer.
        if (mapped)
            *mapped = {};
        // The hook can make the call fail with a code of its own; this happens before the
        // arguments are examined and without a violation.
        if (const HRESULT code = layerHooks().enter(operation); code != S_OK)
            return code;
        auto* buffer = layerObject<GLBuffer>(operation, resource);
        if (!buffer || !mapped || subresource != 0 || type != D3D11_MAP_READ) {
            violation(operation, "maps only a buffer's subresource 0 for reading");
            return E_INVALIDARG;
        }
        const D3D11_BUFFER_DESC& desc = buffer->desc();
        if (desc.Usage != D3D11_USAGE_STAGING || !(desc.CPUAccessFlags & D3D11_CPU_ACCESS_READ)) {
            violation(operation, "only staging buffers with CPU read access can be read");
            return E_INVALIDARG;
        }
        if (buffer->isMapped()) {
            violation(operation, "the buffer is mapped already");
            return E_INVALIDARG;
        }
        mapped->pData = buffer->map();
        // A buffer is a single row, so both pitches are its full width.
        mapped->RowPitch = desc.ByteWidth;
        mapped->DepthPitch = desc.ByteWidth;
        return S_OK;
    }

    void Unmap(ID3D11Resource* resource, UINT subresource) override {
        auto* buffer = layerObject<GLBuffer>("Unmap", resource);
        if (!buffer || subresource != 0 || !buffer->isMapped()) {
            violation("Unmap", "the resource is not mapped");
            return;
        }
        buffer->unmap();
    }

    void Begin(ID3D11Asynchronous* query) override {
        if (auto* own = asQuery("Begin", query))
            own->begin();
    }

    void End(ID3D11Asynchronous* query) override {
        if (auto* own = asQuery("End", query))
            own->end();
    }

    HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) override {
        auto* own = asQuery("GetData", query);
        // A null or foreign query yields E_INVALIDARG; otherwise the query's own result code is
        // passed on.
        return own ? own->getData(data, size, flags) : E_INVALIDARG;
    }

private:
    static GLQuery* asQuery(const char* operation, ID3D11Asynchronous* query) {
        auto* own = layerObject<GLQuery>(operation, query);
        // Null has to be reported here, since layerObject lets it through silently.
        if (!own)
            violation(operation, "needs a query");
        return own;
    }

    bool boundForAccess(const ID3D11Resource* resource) const {
        for (const auto& view : access_) {
            // Compares resources, not views, so two different views of one buffer conflict even
            // when their byte ranges are apart.
            if (view && view->resource() == resource)
                return true;
        }
        return false;
    }

    // Direct3D unbinds a resource's shader resource views when it is bound for writing.
    void evictResource(const ID3D11Resource* resource) {
        // Goes through all the slots without stopping at the first hit, because one buffer may be
        // bound at several t slots.
        for (std::size_t slot = 0; slot < resources_.size(); ++slot) {
            if (resources_[slot] && resources_[slot]->buffer() == resource) {
                violation("CSSetUnorderedAccessViews", "the resource is bound at t" +
                                                           std::to_string(slot) + " as well; t" +
                                                           std::to_string(slot) + " is unbound");
                resources_[slot].reset();
            }
        }
    }

    LayerCall dispatchCall(std::array<UINT, 3> groups) const {
        LayerCall call{.operation = "Dispatch",
                       .groups = groups,
                       .shader = serialOf(shader_.get()),
                       .constants = serialOf(constants_.get())};
        // Records the serial of the resource behind each view, not of the view itself; 0 marks an
        // empty slot.
        for (std::size_t slot = 0; slot < resources_.size(); ++slot)
            call.resources[slot] = resources_[slot] ? serialOf(resources_[slot]->buffer()) : 0;
        for (std::size_t slot = 0; slot < access_.size(); ++slot)
            call.unorderedAccess[slot] = access_[slot] ? serialOf(access_[slot]->resource()) : 0;
        return call;
    }

    void bindBuffer(GLenum target, GLuint binding, const GLBuffer* buffer, ByteRange range) const {
        const auto& gl = state_->gl;
        // An empty slot needs its own call, because BindBufferRange takes a size above zero for a
        // real buffer while BindBufferBase with name 0 simply detaches the binding.
        if (!buffer) {
            gl.BindBufferBase(target, binding, 0);
            return;
        }
        gl.BindBufferRange(target, binding, buffer->name(), static_cast<GLintptr>(range.offset),
                           static_cast<GLsizeiptr>(range.size));
    }

    // Every slot is bound, empty ones to nothing, so that no binding of earlier GL work leaks in.
    void bindSlots() const {
        const GLBuffer* constants = constants_.get();
        bindBuffer(GL_UNIFORM_BUFFER, constantsBinding, constants,
                   {0, constants ? constants->desc().ByteWidth : 0u});
        for (std::size_t slot = 0; slot < resources_.size(); ++slot) {
            const GLShaderResourceView* view = resources_[slot].get();
            bindBuffer(GL_SHADER_STORAGE_BUFFER, resourceBindings[slot],
                       view ? view->buffer() : nullptr, view ? view->range() : ByteRange{});
        }
        for (std::size_t slot = 0; slot < bufferAccessBindings.size(); ++slot) {
            const GLUnorderedAccessView* view = access_[slot].get();
            bindBuffer(GL_SHADER_STORAGE_BUFFER, bufferAccessBindings[slot],
                       view ? view->buffer() : nullptr, view ? view->range() : ByteRange{});
        }
        // The setter lets only texture views into u3, so a view here has a texture. Level 0 is
        // bound for reading and writing as RGBA32F, which the kernel's image declaration has to be
        // compatible with.
        const GLTexture* texture = access_[imageSlot] ? access_[imageSlot]->texture() : nullptr;
        state_->gl.BindImageTexture(imageUnit, texture ? texture->name() : 0, 0, GL_FALSE, 0,
                                    GL_READ_WRITE, GL_RGBA32F);
    }

    SharedGLState state_;
    Ref<GLComputeShader> shader_;
    Ref<GLBuffer> constants_;
    // The slots hold Refs rather than plain pointers, as Dispatch uses the objects long after the
    // setter has returned.
    std::array<Ref<GLShaderResourceView>, resourceBindings.size()> resources_;
    std::array<Ref<GLUnorderedAccessView>, imageSlot + 1> access_;
};

} // namespace

// GLContext is confined to the unnamed namespace, so callers elsewhere work with it purely through
// the ID3D11DeviceContext interface.
ID3D11DeviceContext* createGLContext(SharedGLState state) {
    return new GLContext(std::move(state));
}

} // namespace velloran::gpu::d3d11::detail
