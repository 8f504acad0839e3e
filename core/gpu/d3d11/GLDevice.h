#pragma once

#include "gpu/d3d11/D3D11.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace velloran::gpu::d3d11 {

// A Direct3D 11 device carried out on the OpenGL 4.5 context current on the calling thread,
// with one reference for the caller; null when no such context is current or its functions are
// missing. Its calls are made on that thread while the context is current.
ID3D11Device* createGLDevice();

// What the layer did, for tests: objects alive, calls made and broken rules, and failures to
// inject. Process-wide, like the context the devices run on.
struct LayerCall {
    // The call's name; a Create* call is named as the engine names it in its messages
    // ("CreateBuffer (constants)", "CreateBuffer (staging)", "CreateQuery (event)",
    // "CreateUnorderedAccessView (texture)").
    std::string operation;
    uint64_t created = 0;                      // a Create* call: the new object's serial
    std::array<UINT, 3> groups{};              // Dispatch: the group counts
    uint64_t shader = 0;                       // Dispatch: the shader's serial
    uint64_t constants = 0;                    // Dispatch: b0's buffer serial
    std::array<uint64_t, 9> resources{};       // Dispatch: t0-t8's resource serials
    std::array<uint64_t, 4> unorderedAccess{}; // Dispatch: u0-u3's resource serials
};

class LayerHooks {
public:
    // The n-th call (from 1) of the named operation from now on returns `code` and creates or
    // maps nothing. Operations are named as in LayerCall, with "CreateComputeShader" for
    // shaders and "Map".
    void failCall(std::string operation, int nth, HRESULT code);
    // While set, GetData answers S_FALSE for every query.
    void leaveQueriesUnanswered(bool unanswered) { unanswered_ = unanswered; }
    // While set, timestamp-disjoint queries report their interval as disjoint.
    void reportDisjoint(bool disjoint) { disjoint_ = disjoint; }
    bool queriesUnanswered() const { return unanswered_; }
    bool disjoint() const { return disjoint_; }

    // Objects made by the layer and not yet released for the last time (devices, contexts,
    // resources, views, shaders, queries).
    uint64_t liveObjects() const { return live_; }
    const std::vector<LayerCall>& calls() const { return calls_; }
    // Direct3D's rules the calls broke, as a debug device reports them.
    const std::vector<std::string>& violations() const { return violations_; }
    // Forgets calls, violations and failures to inject (the live count stays).
    void clear();

    // --- Used by the layer itself ---
    // Counts the call towards the failures to inject: the code of the one that falls on it,
    // else S_OK.
    HRESULT enter(const std::string& operation);
    void record(LayerCall call) { calls_.push_back(std::move(call)); }
    void violation(std::string what) { violations_.push_back(std::move(what)); }
    uint64_t born() {
        ++live_;
        return ++serials_;
    }
    void died() { --live_; }

private:
    struct Failure {
        std::string operation;
        int remaining = 0;
        HRESULT code = S_OK;
    };
    std::vector<Failure> failures_;
    std::vector<LayerCall> calls_;
    std::vector<std::string> violations_;
    uint64_t live_ = 0;
    uint64_t serials_ = 0;
    bool unanswered_ = false;
    bool disjoint_ = false;
};

LayerHooks& layerHooks();

// A layer object's serial: the order in which the layer made it, from 1; 0 for null.
uint64_t serialOf(IUnknown* object);

// The OpenGL buffer or texture name behind a layer resource, so that tests can read it back
// and hand it to the OpenGL engine; 0 for null.
uint32_t glNameOf(ID3D11Resource* resource);

} // namespace velloran::gpu::d3d11
