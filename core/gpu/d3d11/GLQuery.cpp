/*
 * Carries out event, timestamp and timestamp-disjoint queries with GL fences, GL timer queries and
 * a fixed answer respectively. End issues the GL work and marks the query as ended; getData then
 * checks the size and polls without waiting for the GPU, returning S_FALSE until the answer is
 * there.
 */
#include "gpu/d3d11/GLObjects.h"

namespace velloran::gpu::d3d11::detail {

namespace {

// Reported as the disjoint query's frequency: two timestamps 2,500,000 apart are 2,500,000 /
// 1,000,000,000 s, or 2.5 ms.
constexpr UINT64 nanosecondsPerSecond = 1'000'000'000; // GL_TIMESTAMP counts nanoseconds

} // namespace

GLQuery::GLQuery(SharedGLState state, const D3D11_QUERY_DESC& desc)
    : state_(std::move(state)), desc_(desc) {
    // Other kinds keep query_ at 0, which the destructor takes as nothing to delete.
    if (desc_.Query == D3D11_QUERY_TIMESTAMP)
        state_->gl.GenQueries(1, &query_);
}

GLQuery::~GLQuery() {
    if (!glContextCurrent())
        return;
    if (query_)
        state_->gl.DeleteQueries(1, &query_);
    if (fence_)
        state_->gl.DeleteSync(fence_);
}

void GLQuery::GetDesc(D3D11_QUERY_DESC* desc) { *desc = desc_; }

void GLQuery::begin() {
    if (desc_.Query != D3D11_QUERY_TIMESTAMP_DISJOINT) {
        layerHooks().violation("Begin: only timestamp-disjoint queries have a beginning");
        return;
    }
    // Hides the previous interval's answer: getData returns S_FALSE until end is called again.
    ended_ = false;
}

void GLQuery::end() {
    const auto& gl = state_->gl;
    if (desc_.Query == D3D11_QUERY_EVENT) {
        // A query can be ended repeatedly. The old fence is deleted first, as overwriting the
        // handle would leak it.
        if (fence_)
            gl.DeleteSync(fence_);
        fence_ = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    } else if (desc_.Query == D3D11_QUERY_TIMESTAMP) {
        gl.QueryCounter(query_, GL_TIMESTAMP);
    }
    ended_ = true;
}

UINT GLQuery::dataSize() const {
    switch (desc_.Query) {
    case D3D11_QUERY_EVENT:
        return sizeof(BOOL);
    case D3D11_QUERY_TIMESTAMP:
        return sizeof(UINT64);
    case D3D11_QUERY_TIMESTAMP_DISJOINT:
        return sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT);
    }
    return 0;
}

// An event query takes a 4-byte BOOL, so non-null data with size 4 passes, while size 8, or null
// data with size 4, is a violation. The ended_ test also guarantees that answer finds a fence or
// an issued timestamp.
HRESULT GLQuery::getData(void* data, UINT size, UINT flags) {
    // Null data with size 0 only asks whether the answer is there.
    if (data ? size != dataSize() : size != 0) {
        layerHooks().violation("GetData: the size does not match the query's data");
        return E_INVALIDARG;
    }
    if (layerHooks().queriesUnanswered() || !ended_)
        return S_FALSE;
    return answer(data, flags);
}

HRESULT GLQuery::answer(void* data, UINT flags) {
    const auto& gl = state_->gl;
    const bool flush = (flags & D3D11_ASYNC_GETDATA_DONOTFLUSH) == 0;
    switch (desc_.Query) {
    case D3D11_QUERY_EVENT: {
        // A timeout of 0 makes this a poll. The flush bit sends pending commands to the GPU;
        // without it, the fence might sit unsubmitted and repeated polls might never succeed.
        const GLenum status = gl.ClientWaitSync(fence_, flush ? GL_SYNC_FLUSH_COMMANDS_BIT : 0, 0);
        if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED)
            return S_FALSE;
        if (data)
            *static_cast<BOOL*>(data) = 1;
        return S_OK;
    }
    case D3D11_QUERY_TIMESTAMP: {
        if (flush)
            gl.Flush();
        GLuint64 available = 0;
        // Availability is asked first because reading GL_QUERY_RESULT too early would block until
        // the GPU gets there.
        gl.GetQueryObjectui64v(query_, GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available)
            return S_FALSE;
        if (data)
            gl.GetQueryObjectui64v(query_, GL_QUERY_RESULT, static_cast<UINT64*>(data));
        return S_OK;
    }
    // Nothing is asked of GL here, so the answer is ready as soon as the query has ended.
    case D3D11_QUERY_TIMESTAMP_DISJOINT:
        if (data) {
            *static_cast<D3D11_QUERY_DATA_TIMESTAMP_DISJOINT*>(data) = {
                nanosecondsPerSecond, layerHooks().disjoint() ? 1 : 0};
        }
        return S_OK;
    }
    return S_FALSE;
}

} // namespace velloran::gpu::d3d11::detail
