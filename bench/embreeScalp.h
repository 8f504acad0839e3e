#pragma once

// An Embree 3 scene of a scalp and the point-query callback that runs our own triangle test, so
// the benchmarks that compare against Embree time its tree, not a different distance formula.

#include "mesh/ScalpMesh.h"
#include "mesh/SurfacePoint.h"
#include "mesh/triangleQueries.h"

#include <embree3/rtcore.h>

#include <cmath>
#include <cstddef>
#include <limits>

namespace velloran::bench {

// One Embree device on a single thread and one on all threads, each made once per process.
struct EmbreeDevice {
    RTCDevice device;
    explicit EmbreeDevice(const char* config) : device(rtcNewDevice(config)) {}
    ~EmbreeDevice() { rtcReleaseDevice(device); }
    static RTCDevice get(std::size_t threads) {
        static const EmbreeDevice one("threads=1");
        static const EmbreeDevice all(nullptr);
        return threads == 1 ? one.device : all.device;
    }
};

struct EmbreeScene {
    RTCScene scene;

    EmbreeScene(RTCDevice device, const ScalpMesh& mesh) : scene(rtcNewScene(device)) {
        RTCGeometry geometry = rtcNewGeometry(device, RTC_GEOMETRY_TYPE_TRIANGLE);
        auto* vertices = static_cast<float*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3,
                                    3 * sizeof(float), mesh.points().size()));
        for (std::size_t i = 0; i < mesh.points().size(); ++i) {
            vertices[3 * i] = mesh.points()[i].x;
            vertices[3 * i + 1] = mesh.points()[i].y;
            vertices[3 * i + 2] = mesh.points()[i].z;
        }
        auto* indices = static_cast<unsigned*>(
            rtcSetNewGeometryBuffer(geometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3,
                                    3 * sizeof(unsigned), mesh.triangles().size()));
        for (std::size_t t = 0; t < mesh.triangles().size(); ++t)
            for (std::size_t k = 0; k < 3; ++k)
                indices[3 * t + k] = static_cast<unsigned>(mesh.triangles()[t][k]);
        rtcCommitGeometry(geometry);
        rtcAttachGeometry(scene, geometry);
        rtcReleaseGeometry(geometry);
        rtcCommitScene(scene);
    }
    ~EmbreeScene() { rtcReleaseScene(scene); }
    EmbreeScene(const EmbreeScene&) = delete;
    EmbreeScene& operator=(const EmbreeScene&) = delete;
};

// The best triangle so far; the query radius shrinks with its distance.
struct EmbreeClosest {
    const ScalpMesh* mesh;
    float bestSquared = std::numeric_limits<float>::max();
    SurfacePoint best; // location and position; face -1 while nothing was found
};

inline bool embreeClosestTriangle(RTCPointQueryFunctionArguments* args) {
    auto* closest = static_cast<EmbreeClosest*>(args->userPtr);
    const auto& tri = closest->mesh->triangles()[args->primID];
    const auto& points = closest->mesh->points();
    const Vec3f p{args->query->x, args->query->y, args->query->z};
    const Vec3f& a = points[static_cast<std::size_t>(tri[0])];
    const Vec3f& b = points[static_cast<std::size_t>(tri[1])];
    const Vec3f& c = points[static_cast<std::size_t>(tri[2])];
    const TriangleWeights w = closestPointOnTriangle(p, a, b, c);
    const Vec3f q = blendCorners(a, b, c, w.u, w.v);
    const float d = lengthSquared(p - q);
    if (!(d < closest->bestSquared))
        return false;
    closest->bestSquared = d;
    closest->best.location = {static_cast<int32_t>(args->primID), w.u, w.v};
    closest->best.position = q;
    args->query->radius = std::sqrt(d);
    return true;
}

} // namespace velloran::bench
