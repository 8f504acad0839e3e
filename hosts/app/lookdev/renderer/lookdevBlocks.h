#pragma once

#include "strands/Vec3f.h"

#include <array>
#include <cstddef>

namespace velloran::app {

struct Surface;

// The std140 uniform blocks the look-dev shaders share with the renderer: every member is a
// vec4 or a column-major mat4 (QMatrix4x4::constData order), arrays at a 16-byte stride. The
// shaders are packed against the same offsets.
namespace lookdev {

using Vec4 = std::array<float, 4>;
using Mat4 = std::array<float, 16>;

// Binding 0. The surface shaders declare the first 1424 bytes.
struct Frame {
    std::array<Mat4, 5> domViewProj;
    std::array<Vec4, 5> domAxis;
    Vec4 domParams;
    Vec4 domParams2;
    Vec4 eye; // w: the sample index
    Vec4 mat0;
    Vec4 dye;
    Vec4 mat1;
    Vec4 specR;
    Vec4 specTRT; // w: 1 stochastic + 2 a shadowing light + 4 ambient occlusion
    Vec4 specTT;
    std::array<Vec4, 3> lightDir;
    std::array<Vec4, 3> lightColor;
    std::array<Vec4, 9> sh;
    std::array<Vec4, 8> envDir;
    std::array<Vec4, 8> envColor;
    Vec4 iridescence;
    Vec4 env;
    Vec4 bg;
    Vec4 tune;
    Vec4 shadowParams;
    std::array<Mat4, 3> shadowViewProj;
    std::array<Vec4, 3> shadowAxis;
    Vec4 debug;
    Vec4 voxelLo;
    Vec4 voxelScale;
    Vec4 voxelParams;
    Vec4 tune2;
    Vec4 tune3;
    Vec4 tune4;
    Vec4 wet;
    Vec4 rgbLook;
};

// Binding 1: a camera or light view.
struct ViewBlock {
    Mat4 viewProj;
    Mat4 invViewProj;
    Vec4 view;
    Vec4 pixel;
    Vec4 axis;
    Vec4 dom;
};

// Binding 4: one surface's material.
struct Material {
    Vec4 base;
    Vec4 params;
    Vec4 flags; // y: the surface's texture flags, + 64 with a detail map
    Vec4 skin;
    Vec4 skin2;
    Vec4 eyeCenter;
    Vec4 eyeForward;
    Vec4 eyeUp;
    Vec4 eyeParams;
    Vec4 irisColor;
    Vec4 scleraColor;
    Vec4 eyeParams2;
    Vec4 skin3;
    Vec4 cutout; // y: the albedo map's larger side
};

// Binding 3.
struct Blit {
    Vec4 blit;
};

// Binding 2.
struct Sss {
    Vec4 sssParams;
    Vec4 sssParams2;
    std::array<Vec4, 32> sssKernel;
};

static_assert(sizeof(Frame) == 1504);
static_assert(offsetof(Frame, domAxis) == 320);
static_assert(offsetof(Frame, domParams) == 400);
static_assert(offsetof(Frame, domParams2) == 416);
static_assert(offsetof(Frame, eye) == 432);
static_assert(offsetof(Frame, mat0) == 448);
static_assert(offsetof(Frame, dye) == 464);
static_assert(offsetof(Frame, mat1) == 480);
static_assert(offsetof(Frame, specR) == 496);
static_assert(offsetof(Frame, specTRT) == 512);
static_assert(offsetof(Frame, specTT) == 528);
static_assert(offsetof(Frame, lightDir) == 544);
static_assert(offsetof(Frame, lightColor) == 592);
static_assert(offsetof(Frame, sh) == 640);
static_assert(offsetof(Frame, envDir) == 784);
static_assert(offsetof(Frame, envColor) == 912);
static_assert(offsetof(Frame, iridescence) == 1040);
static_assert(offsetof(Frame, env) == 1056);
static_assert(offsetof(Frame, bg) == 1072);
static_assert(offsetof(Frame, tune) == 1088);
static_assert(offsetof(Frame, shadowParams) == 1104);
static_assert(offsetof(Frame, shadowViewProj) == 1120);
static_assert(offsetof(Frame, shadowAxis) == 1312);
static_assert(offsetof(Frame, debug) == 1360);
static_assert(offsetof(Frame, voxelLo) == 1376);
static_assert(offsetof(Frame, voxelScale) == 1392);
static_assert(offsetof(Frame, voxelParams) == 1408);
static_assert(offsetof(Frame, tune2) == 1424);
static_assert(offsetof(Frame, tune3) == 1440);
static_assert(offsetof(Frame, tune4) == 1456);
static_assert(offsetof(Frame, wet) == 1472);
static_assert(offsetof(Frame, rgbLook) == 1488);

static_assert(sizeof(ViewBlock) == 192);
static_assert(offsetof(ViewBlock, invViewProj) == 64);
static_assert(offsetof(ViewBlock, view) == 128);
static_assert(offsetof(ViewBlock, pixel) == 144);
static_assert(offsetof(ViewBlock, axis) == 160);
static_assert(offsetof(ViewBlock, dom) == 176);

static_assert(sizeof(Material) == 224);
static_assert(offsetof(Material, params) == 16);
static_assert(offsetof(Material, flags) == 32);
static_assert(offsetof(Material, skin) == 48);
static_assert(offsetof(Material, skin2) == 64);
static_assert(offsetof(Material, eyeCenter) == 80);
static_assert(offsetof(Material, eyeForward) == 96);
static_assert(offsetof(Material, eyeUp) == 112);
static_assert(offsetof(Material, eyeParams) == 128);
static_assert(offsetof(Material, irisColor) == 144);
static_assert(offsetof(Material, scleraColor) == 160);
static_assert(offsetof(Material, eyeParams2) == 176);
static_assert(offsetof(Material, skin3) == 192);
static_assert(offsetof(Material, cutout) == 208);

static_assert(sizeof(Blit) == 16);
static_assert(sizeof(Sss) == 544);
static_assert(offsetof(Sss, sssParams2) == 16);
static_assert(offsetof(Sss, sssKernel) == 32);

} // namespace lookdev

// The surface's material block, zeroed first: roughnesses clamped to [0.02, 1], the second
// lobe's weight and the scattering strength to [0, 1]. The texture flags and the albedo map's
// side are the surface upload's to write.
void writeMaterialBlock(lookdev::Material& out, const Surface& surface);

// The radical inverse of index in base: haltonValue(1, 2) = 0.5, (2, 2) = 0.25, (1, 3) = 1/3.
// 0 for an index not above 0.
float haltonValue(int index, int base);

// 0.2126 r + 0.7152 g + 0.0722 b.
float luminance709(const Vec3f& rgb);

// v itself when its length is within 0.00001 of 1, the zero vector when it is at most 0.00001,
// else v divided by its length.
Vec3f normalizedOrZero(const Vec3f& v);

} // namespace velloran::app
