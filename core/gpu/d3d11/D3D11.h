/*
 * Declares the interface D3D11LookEngine is written against: constants, description structs and
 * abstract classes, with almost no behaviour beyond the FAILED test. A device creates buffers,
 * textures, views, shaders and queries from filled-in structs; its immediate context binds them to
 * compute slots, dispatches, copies and reads back. Creation, Map and GetData report through an
 * HRESULT, whereas binding, copying and dispatching return nothing, so callers must get sizes and
 * flags right beforehand. The structs carry defaults, so a caller sets only the fields that
 * differ.
 */
#pragma once

#include <cstddef>
#include <cstdint>

// The part of Direct3D 11 the look engine calls, under Direct3D's own names, values and rules,
// so that the engine's code reads as it would against the platform. Here the calls are carried
// out on the current OpenGL 4.5 context (gpu/d3d11/GLDevice.h makes a device): buffers are GL
// buffers, raw views bind whole buffers as storage blocks and a compute shader's "bytecode" is
// its GLSL text.
namespace velloran::gpu::d3d11 {

using HRESULT = int32_t;
using UINT = uint32_t;
using UINT64 = uint64_t;
using ULONG = uint32_t;
using BOOL = int32_t;

constexpr HRESULT S_OK = 0;
// Not a failure: GetData returns it while an answer is pending, so a test with FAILED alone would
// take an unanswered query for a finished one.
constexpr HRESULT S_FALSE = 1;
// The top bit marks a failure, so the cast to a signed type makes these codes negative, which is
// what FAILED tests.
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr bool FAILED(HRESULT result) { return result < 0; }

// The engine's working buffers are DEFAULT; STAGING is for the temporary copy readBuffer maps. A
// viewport buffer of another usage than DEFAULT is not written directly.
enum D3D11_USAGE : UINT {
    D3D11_USAGE_DEFAULT = 0,
    D3D11_USAGE_IMMUTABLE = 1,
    D3D11_USAGE_DYNAMIC = 2,
    D3D11_USAGE_STAGING = 3,
};

// Combined with OR and fixed at creation. A view can be made only for a use named here, which is
// why the engine checks a viewport buffer's flags before making views of it.
enum D3D11_BIND_FLAG : UINT {
    D3D11_BIND_CONSTANT_BUFFER = 0x4,
    D3D11_BIND_SHADER_RESOURCE = 0x8,
    D3D11_BIND_UNORDERED_ACCESS = 0x80,
};

enum D3D11_CPU_ACCESS_FLAG : UINT {
    D3D11_CPU_ACCESS_WRITE = 0x10000,
    D3D11_CPU_ACCESS_READ = 0x20000,
};

// Needed at creation for a buffer that is to have raw views; a viewport buffer without it gets its
// results by copy instead.
enum D3D11_RESOURCE_MISC_FLAG : UINT {
    D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS = 0x20,
};

// Raw views take R32_TYPELESS, which makes an element 4 bytes. The point texture has to be
// R32G32B32A32_FLOAT.
enum DXGI_FORMAT : UINT {
    DXGI_FORMAT_UNKNOWN = 0,
    DXGI_FORMAT_R32G32B32A32_FLOAT = 2,
    DXGI_FORMAT_R8G8B8A8_UNORM = 28,
    DXGI_FORMAT_R32_TYPELESS = 39,
};

enum D3D11_SRV_DIMENSION : UINT {
    D3D11_SRV_DIMENSION_UNKNOWN = 0,
    D3D11_SRV_DIMENSION_BUFFER = 1,
    D3D11_SRV_DIMENSION_BUFFEREX = 11,
};

enum D3D11_UAV_DIMENSION : UINT {
    D3D11_UAV_DIMENSION_UNKNOWN = 0,
    D3D11_UAV_DIMENSION_BUFFER = 1,
    D3D11_UAV_DIMENSION_TEXTURE2D = 4,
};

enum D3D11_BUFFEREX_SRV_FLAG : UINT { D3D11_BUFFEREX_SRV_FLAG_RAW = 0x1 };
enum D3D11_BUFFER_UAV_FLAG : UINT { D3D11_BUFFER_UAV_FLAG_RAW = 0x1 };

enum D3D11_MAP : UINT { D3D11_MAP_READ = 1 };

// EVENT and TIMESTAMP queries are only ended. TIMESTAMP_DISJOINT is begun and ended around the
// timestamps it vouches for.
enum D3D11_QUERY : UINT {
    D3D11_QUERY_EVENT = 0,
    D3D11_QUERY_TIMESTAMP = 2,
    D3D11_QUERY_TIMESTAMP_DISJOINT = 3,
};

// The engine passes 0 instead, so that polling also submits queued commands; otherwise it could
// wait for work the GPU was never given.
enum D3D11_ASYNC_GETDATA_FLAG : UINT { D3D11_ASYNC_GETDATA_DONOTFLUSH = 0x1 };

enum D3D11_RESOURCE_DIMENSION : UINT {
    D3D11_RESOURCE_DIMENSION_UNKNOWN = 0,
    D3D11_RESOURCE_DIMENSION_BUFFER = 1,
    D3D11_RESOURCE_DIMENSION_TEXTURE2D = 3,
};

struct D3D11_BUFFER_DESC {
    // In bytes and 32 bits wide, so a buffer has to stay below 4 GiB; the engine checks this
    // before narrowing its 64-bit sizes.
    UINT ByteWidth = 0;
    D3D11_USAGE Usage = D3D11_USAGE_DEFAULT;
    UINT BindFlags = 0;
    UINT CPUAccessFlags = 0;
    UINT MiscFlags = 0;
    UINT StructureByteStride = 0;
};

struct DXGI_SAMPLE_DESC {
    UINT Count = 1;
    UINT Quality = 0;
};

struct D3D11_TEXTURE2D_DESC {
    UINT Width = 0;
    UINT Height = 0;
    UINT MipLevels = 1;
    UINT ArraySize = 1;
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    DXGI_SAMPLE_DESC SampleDesc;
    D3D11_USAGE Usage = D3D11_USAGE_DEFAULT;
    UINT BindFlags = 0;
    UINT CPUAccessFlags = 0;
    UINT MiscFlags = 0;
};

// Counts are in elements, not bytes: a raw view over a whole buffer of 1024 bytes has FirstElement
// 0 and NumElements 256.
struct D3D11_BUFFEREX_SRV {
    UINT FirstElement = 0;
    UINT NumElements = 0;
    UINT Flags = 0;
};

// Direct3D keeps the per-dimension parts in a union; the layer knows only raw buffers here.
struct D3D11_SHADER_RESOURCE_VIEW_DESC {
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    D3D11_SRV_DIMENSION ViewDimension = D3D11_SRV_DIMENSION_UNKNOWN;
    D3D11_BUFFEREX_SRV BufferEx;
};

struct D3D11_BUFFER_UAV {
    UINT FirstElement = 0;
    UINT NumElements = 0;
    UINT Flags = 0;
};

struct D3D11_TEX2D_UAV {
    UINT MipSlice = 0;
};

// A union in Direct3D as well; only the part of ViewDimension is read.
struct D3D11_UNORDERED_ACCESS_VIEW_DESC {
    DXGI_FORMAT Format = DXGI_FORMAT_UNKNOWN;
    D3D11_UAV_DIMENSION ViewDimension = D3D11_UAV_DIMENSION_UNKNOWN;
    D3D11_BUFFER_UAV Buffer;
    D3D11_TEX2D_UAV Texture2D;
};

// For a buffer only pSysMem matters, as the pitches describe the rows and slices of textures.
struct D3D11_SUBRESOURCE_DATA {
    const void* pSysMem = nullptr;
    UINT SysMemPitch = 0;
    UINT SysMemSlicePitch = 0;
};

// Byte ranges of a buffer are [left, right) with top 0, bottom 1, front 0, back 1.
struct D3D11_BOX {
    UINT left = 0;
    UINT top = 0;
    UINT front = 0;
    UINT right = 0;
    // With 0 here or in back the box would be empty and the copy or update would do nothing. These
    // defaults let a byte range set left and right alone.
    UINT bottom = 1;
    UINT back = 1;
};

struct D3D11_MAPPED_SUBRESOURCE {
    // Valid from Map until Unmap, so the data must be copied out in between.
    void* pData = nullptr;
    UINT RowPitch = 0;
    UINT DepthPitch = 0;
};

struct D3D11_QUERY_DESC {
    D3D11_QUERY Query = D3D11_QUERY_EVENT;
    UINT MiscFlags = 0;
};

// Frequency is in ticks per second: at 1,000,000,000, two timestamps 2,000,000 ticks apart are 2
// ms apart. When Disjoint is not 0 the ticks cannot be turned into times.
struct D3D11_QUERY_DATA_TIMESTAMP_DISJOINT {
    UINT64 Frequency = 0;
    BOOL Disjoint = 0;
};

// Reference counted as in COM: an object is destroyed by the Release that drops its last
// reference; every Create* and Get* that hands out an object adds one for the caller.
class IUnknown {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Protected, so that deleting through an interface pointer does not compile and Release stays
    // the way to let go.
    virtual ~IUnknown() = default;
};

class ID3D11Resource : public IUnknown {
public:
    virtual void GetType(D3D11_RESOURCE_DIMENSION* dimension) = 0;
};

class ID3D11Buffer : public ID3D11Resource {
public:
    virtual void GetDesc(D3D11_BUFFER_DESC* desc) = 0;
};

class ID3D11Texture2D : public ID3D11Resource {
public:
    virtual void GetDesc(D3D11_TEXTURE2D_DESC* desc) = 0;
};

class ID3D11View : public IUnknown {
public:
    // Adds a reference to the resource, which the caller must release.
    virtual void GetResource(ID3D11Resource** resource) = 0;
};

class ID3D11ShaderResourceView : public ID3D11View {
public:
    virtual void GetDesc(D3D11_SHADER_RESOURCE_VIEW_DESC* desc) = 0;
};

class ID3D11UnorderedAccessView : public ID3D11View {
public:
    virtual void GetDesc(D3D11_UNORDERED_ACCESS_VIEW_DESC* desc) = 0;
};

class ID3D11ComputeShader : public IUnknown {};

class ID3D11Asynchronous : public IUnknown {};

class ID3D11Query : public ID3D11Asynchronous {
public:
    virtual void GetDesc(D3D11_QUERY_DESC* desc) = 0;
};

// Class linkage is not used by the engine; the layer accepts only null for it.
class ID3D11ClassLinkage;
class ID3D11ClassInstance;

class ID3D11DeviceContext;

class ID3D11Device : public IUnknown {
public:
    virtual HRESULT CreateBuffer(const D3D11_BUFFER_DESC* desc,
                                 const D3D11_SUBRESOURCE_DATA* initialData,
                                 ID3D11Buffer** buffer) = 0;
    virtual HRESULT CreateTexture2D(const D3D11_TEXTURE2D_DESC* desc,
                                    const D3D11_SUBRESOURCE_DATA* initialData,
                                    ID3D11Texture2D** texture) = 0;
    virtual HRESULT CreateShaderResourceView(ID3D11Resource* resource,
                                             const D3D11_SHADER_RESOURCE_VIEW_DESC* desc,
                                             ID3D11ShaderResourceView** view) = 0;
    virtual HRESULT CreateUnorderedAccessView(ID3D11Resource* resource,
                                              const D3D11_UNORDERED_ACCESS_VIEW_DESC* desc,
                                              ID3D11UnorderedAccessView** view) = 0;
    // For this layer the length is that of the GLSL text in bytes, without a terminating zero.
    virtual HRESULT CreateComputeShader(const void* bytecode, std::size_t length,
                                        ID3D11ClassLinkage* linkage,
                                        ID3D11ComputeShader** shader) = 0;
    virtual HRESULT CreateQuery(const D3D11_QUERY_DESC* desc, ID3D11Query** query) = 0;
    virtual void GetImmediateContext(ID3D11DeviceContext** context) = 0;
};

class ID3D11DeviceContext : public IUnknown {
public:
    virtual void CSSetShader(ID3D11ComputeShader* shader, ID3D11ClassInstance* const* instances,
                             UINT instanceCount) = 0;
    virtual void CSSetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer* const* buffers) = 0;
    virtual void CSSetShaderResources(UINT startSlot, UINT count,
                                      ID3D11ShaderResourceView* const* views) = 0;
    // The engine passes null for initialCounts, as its raw views have no hidden counters.
    virtual void CSSetUnorderedAccessViews(UINT startSlot, UINT count,
                                           ID3D11UnorderedAccessView* const* views,
                                           const UINT* initialCounts) = 0;
    virtual void CSGetShader(ID3D11ComputeShader** shader, ID3D11ClassInstance** instances,
                             UINT* instanceCount) = 0;
    virtual void CSGetConstantBuffers(UINT startSlot, UINT count, ID3D11Buffer** buffers) = 0;
    virtual void CSGetShaderResources(UINT startSlot, UINT count,
                                      ID3D11ShaderResourceView** views) = 0;
    virtual void CSGetUnorderedAccessViews(UINT startSlot, UINT count,
                                           ID3D11UnorderedAccessView** views) = 0;
    // Takes numbers of work groups, not of strands or points; the shader sets the size of a group.
    virtual void Dispatch(UINT groupsX, UINT groupsY, UINT groupsZ) = 0;
    // A null box replaces the whole buffer, so data must then hold ByteWidth bytes. With a box
    // only its range is read and written.
    virtual void UpdateSubresource(ID3D11Resource* destination, UINT destinationSubresource,
                                   const D3D11_BOX* box, const void* data, UINT rowPitch,
                                   UINT depthPitch) = 0;
    // For buffers x is the destination's byte offset, and y and z are 0. A range past the end of
    // either buffer must be clipped by the caller, who gets no error back.
    virtual void CopySubresourceRegion(ID3D11Resource* destination, UINT destinationSubresource,
                                       UINT x, UINT y, UINT z, ID3D11Resource* source,
                                       UINT sourceSubresource, const D3D11_BOX* box) = 0;
    virtual HRESULT Map(ID3D11Resource* resource, UINT subresource, D3D11_MAP type, UINT flags,
                        D3D11_MAPPED_SUBRESOURCE* mapped) = 0;
    virtual void Unmap(ID3D11Resource* resource, UINT subresource) = 0;
    virtual void Begin(ID3D11Asynchronous* query) = 0;
    virtual void End(ID3D11Asynchronous* query) = 0;
    // S_OK with the data written, S_FALSE while the GPU has not answered yet.
    virtual HRESULT GetData(ID3D11Asynchronous* query, void* data, UINT size, UINT flags) = 0;
};

} // namespace velloran::gpu::d3d11
