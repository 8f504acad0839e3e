/*
 * Fills the CPU copies of the uniform blocks the look-dev shaders read, from the material,
 * lighting, camera and scene bounds the renderer holds. Each block writer zeroes or overwrites its
 * output and uploads nothing itself. The sample index ties the pieces together: in a refine it
 * turns on stochastic shading, doubles the environment lights and tilts them, while the camera
 * jitter takes its Halton offsets from the renderer's own sample count. The last method turns
 * frame times into an average or a lower resolution scale.
 */
#include "app/lookdev/renderer/lookdevBlocks.h"

#include "app/lookdev/EnvironmentLighting.h"
#include "app/lookdev/Surface.h"
#include "app/lookdev/renderer/LookdevRenderer.h"
#include "app/lookdev/renderer/LookdevResources.h"
#include "app/lookdev/renderer/lookdevGpu.h"
#include "app/render/OrbitCamera.h"
#include "strands/HairColor.h"
#include "strands/hash.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace velloran::app {
namespace {

constexpr float degreesToRadians = 3.1415927f / 180.0f;

lookdev::Vec4 vec4(const Vec3f& v, float w) { return {v.x, v.y, v.z, w}; }

// Copies from constData, sixteen column-major floats, not from the object, which Qt may extend
// with flag bits.
lookdev::Mat4 mat4(const QMatrix4x4& m) {
    lookdev::Mat4 out;
    std::memcpy(out.data(), m.constData(), sizeof(out));
    return out;
}

// The whole text as a number of type T; 0 for anything else, the empty text included.
template <typename T>
T wholeNumber(std::string_view text) {
    T value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Trailing characters void the number: "2x" gives 0, and so does a leading space or plus sign,
    // which from_chars does not accept.
    return error == std::errc() && stop == end ? value : T(0);
}

// The sixteen comma-separated tuning values of VELLORAN_APP_TUNE; missing ones are 0.
std::array<float, 16> tuningValues() {
    std::array<float, 16> values{};
    const char* variable = std::getenv("VELLORAN_APP_TUNE");
    if (!variable)
        return values;
    std::string_view rest(variable);
    for (float& value : values) {
        // An empty field still takes its slot: "1,,3" gives 1, 0, 3 and then zeros. Text after a
        // sixteenth comma is ignored.
        const size_t comma = rest.find(',');
        value = wholeNumber<float>(rest.substr(0, comma));
        if (comma == std::string_view::npos)
            break;
        rest.remove_prefix(comma + 1);
    }
    return values;
}

int debugViewNumber() {
    const char* variable = std::getenv("VELLORAN_APP_DEBUG_VIEW");
    return variable ? wholeNumber<int>(variable) : 0;
}

// The direction tilted by up to 0.35 radians about two axes across it, by hashes of the sample
// and the light, so that successive samples spread the light over a small cone.
Vec3f jitteredDirection(const Vec3f& d, int sampleIndex, int light) {
    // Eight slots per sample keep the seeds of lights 0 to 7 apart: sample 3, light 2 hashes 26.
    const uint64_t h1 = hashMix(uint64_t(int64_t(sampleIndex)) * 8 + uint64_t(light));
    const uint64_t h2 = hashMix(h1 ^ 0x55u);
    const float theta1 = (unitFloat(h1) - 0.5f) * 2.0f * 0.35f;
    const float theta2 = (unitFloat(h2) - 0.5f) * 2.0f * 0.35f;
    // The helper axis must not be near parallel to d, or the cross product below would shrink
    // towards zero.
    const Vec3f a = std::abs(d.y) > 0.9f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0};
    const Vec3f t1 = normalizedOrZero(cross(d, a));
    const Vec3f t2 = normalizedOrZero(cross(t1, d));
    // t1 and t2 are unit vectors across d, so adding tan(theta) of one tilts d by theta towards
    // it. A zero d stays zero.
    return normalizedOrZero(d + std::tan(theta1) * t1 + std::tan(theta2) * t2);
}

bool isFinite(const Vec3f& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

} // namespace

// Mirrors the digits of index about the radix point: 6 in base 2 is 110, which gives 0/2 + 1/4 +
// 1/8 = 0.375. The base must be at least 2 for index to shrink to 0.
float haltonValue(int index, int base) {
    float f = 1.0f;
    float r = 0.0f;
    while (index > 0) {
        f /= float(base);
        r += float(index % base) * f;
        index /= base;
    }
    return r;
}

float luminance709(const Vec3f& rgb) { return 0.2126f * rgb.x + 0.7152f * rgb.y + 0.0722f * rgb.z; }

// A vector with a NaN length fails both tests and comes back as NaN, so callers that need a usable
// direction check isFinite as well.
Vec3f normalizedOrZero(const Vec3f& v) {
    const float len = length(v);
    if (std::abs(len - 1.0f) <= 0.00001f)
        return v;
    if (len <= 0.00001f)
        return {};
    return v / len;
}

void writeMaterialBlock(lookdev::Material& out, const Surface& surface) {
    // Clears flags.y and cutout.y too, so the texture flags and map side have to be written after
    // this call.
    out = lookdev::Material{};
    const SurfaceMaterial& m = surface.material;
    out.base = vec4(m.baseColor, std::clamp(m.roughness, 0.02f, 1.0f));
    out.params = {m.metallic, m.specular, m.occlusion, m.normalStrength};
    out.flags = {float(m.kind), 0.0f, m.detailScale, m.detailStrength};
    out.skin = {m.sssRadius, std::clamp(m.roughness2, 0.02f, 1.0f),
                std::clamp(m.lobe2Weight, 0.0f, 1.0f), m.cavity};
    out.skin2 = {m.transmission, std::clamp(m.sssStrength, 0.0f, 1.0f), m.specularMapGain, 0.0f};
    out.eyeCenter = vec4(surface.eyeCenter, surface.eyeRadius);
    out.eyeForward = vec4(surface.eyeForward, m.irisRadius);
    out.eyeUp = vec4(surface.eyeUp, m.pupilRadius);
    out.eyeParams = {m.corneaIor, m.limbalWidth, m.tearLine, m.eyeOcclusion};
    out.irisColor = vec4(m.irisColor, m.irisDetail);
    out.scleraColor = vec4(m.scleraColor, m.veins);
    out.eyeParams2 = {m.wetness, 0.0f, 0.0f, 0.0f};
    out.skin3 = {m.sssMode == 1 ? 1.0f : 0.0f, m.sssMeanFreePath.x, m.sssMeanFreePath.y,
                 m.sssMeanFreePath.z};
    out.cutout = {std::max(m.alphaCutoff, 0.0f), 0.0f, 0.0f, 0.0f};
}

void LookdevRenderer::writeFrameShading(lookdev::Frame& out, const OrbitCamera& camera,
                                        int sampleIndex, bool refine) const {
    // Clears the whole block. The deep opacity, shadow and voxel members are not set here, so they
    // must be filled in after this call.
    out = lookdev::Frame{};
    out.eye = vec4(camera.eye(), float(sampleIndex));

    const HairMaterial& h = hairMaterial_;
    out.mat0 = {h.melanin, h.melaninRedness, h.melaninRandomize, float(h.pigmentSource)};
    out.dye = vec4(h.dyeColor, longitudinalRoughness(h.roughness));
    out.mat1 = {azimuthalRoughnessScale(h.azimuthalRoughness), h.ior, h.shift * degreesToRadians,
                h.multipleScattering};
    out.specR = vec4(h.rWeight * h.rTint, h.diffuse);
    out.specTT = vec4(h.ttWeight * h.ttTint, 1.0f);

    // Sample 0 of a refine stays unjittered. The environment variable forces the mode by being
    // set, whatever its value.
    const bool stochastic =
        (refine && sampleIndex > 0) || std::getenv("VELLORAN_APP_STOCHASTIC") != nullptr;
    const bool shadowLight =
        std::any_of(lighting_.lights.begin(), lighting_.lights.end(), lightCastsShadows);
    // Three flags summed into one float: a later refine sample with a shadowing light and ambient
    // occlusion gives 1 + 2 + 4 = 7.
    out.specTRT =
        vec4(h.trtWeight * h.trtTint, (stochastic ? 1.0f : 0.0f) + (shadowLight ? 2.0f : 0.0f) +
                                          (lighting_.ambientOcclusion ? 4.0f : 0.0f));

    // The block has three light slots, so activeLights must return at most three. Slots beyond its
    // count stay zero.
    const std::vector<Light> lights = activeLights(lighting_);
    for (size_t k = 0; k < lights.size(); ++k) {
        out.lightDir[k] = vec4(lights[k].direction, lights[k].shadows ? 1.0f : 0.0f);
        out.lightColor[k] = vec4(lights[k].intensity * lights[k].color, 1.0f);
    }
    for (size_t k = 0; k < out.sh.size(); ++k)
        out.sh[k] = vec4(environmentSh_[k], 0.0f);

    // Fewer lights carry the whole environment's energy between them.
    const size_t count = refine && sampleIndex > 0 ? 8 : 4;
    // Scales the written lights up by the intensity left out: 10 in total with 8 in the first four
    // gives 1.25. With nothing written the scale stays 1.
    float total = 0.0f;
    float written = 0.0f;
    for (size_t i = 0; i < environmentLights_.size(); ++i) {
        total += environmentLights_[i].intensity;
        if (i < count)
            written += environmentLights_[i].intensity;
    }
    const float scale = written > 0.0f ? total / written : 1.0f;
    for (size_t i = 0; i < std::min(count, environmentLights_.size()); ++i) {
        const Light& light = environmentLights_[i];
        // Rotated first, so that the tilt is about the direction the light finally has.
        Vec3f d = rotateAboutVertical(light.direction, lighting_.environmentRotation);
        if (stochastic)
            d = jitteredDirection(d, sampleIndex, int(i));
        out.envDir[i] = vec4(d, 1.0f);
        out.envColor[i] = vec4(scale * light.intensity * light.color, 0.0f);
    }

    out.iridescence = vec4(h.iridescenceColor, h.iridescenceShift);
    // Environment 0 means none: its intensity goes out as 0 whatever the setting says.
    out.env = {lighting_.environment == 0 ? 0.0f : lighting_.environmentIntensity,
               lighting_.environmentRotation * degreesToRadians, float(lighting_.background),
               lighting_.backgroundIntensity};
    out.bg = vec4(lighting_.backgroundColor, 0.0f);

    const std::array<float, 16> tuning = tuningValues();
    for (size_t j = 0; j < 4; ++j) {
        out.tune[j] = tuning[j];
        out.tune2[j] = tuning[4 + j];
        out.tune3[j] = tuning[8 + j];
        out.tune4[j] = tuning[12 + j];
    }
    out.debug = {float(debugViewNumber()), 0.0f, 0.0f, 0.0f};
    out.wet = hairLobeWeights(h.roughness);
    out.rgbLook = {h.azimuthalRoughness, 0.0f, 0.0f, 0.0f};
}

// Builds an orthographic view along a light that just encloses the scene's bounding sphere.
// Without valid bounds it covers the unit sphere at the origin.
void LookdevRenderer::writeLightView(lookdev::ViewBlock& out, const Vec3f& direction, int viewIndex,
                                     int mapSize, const SceneBounds& bounds, QRhi* rhi) const {
    Vec3f c{0, 0, 0};
    float r = 1.0f;
    if (bounds.valid) {
        c = 0.5f * (bounds.min + bounds.max);
        // Half the box diagonal with a 5% margin; the floor keeps a single-point scene from giving
        // an empty projection.
        r = std::max(0.001f, length(bounds.max - bounds.min) * 0.5f) * 1.05f;
    }
    Vec3f d = normalizedOrZero(direction);
    // A hand-made light without a direction would put the eye on the centre: look down
    // instead, as the frame does without a light.
    if (!isFinite(d) || lengthSquared(d) == 0.0f)
        d = {0, 1, 0};
    // The eye stands 2r from the centre, so the sphere lies between distances r and 3r, the near
    // and far planes below.
    const Vec3f eye = c + 2.0f * r * d;
    const Vec3f up = std::abs(d.y) > 0.9f ? Vec3f{1, 0, 0} : Vec3f{0, 1, 0};

    QMatrix4x4 view;
    view.lookAt(QVector3D(eye.x, eye.y, eye.z), QVector3D(c.x, c.y, c.z),
                QVector3D(up.x, up.y, up.z));
    // The correction stands leftmost, taking OpenGL clip space to the back end's. Without an rhi
    // the matrix stays in OpenGL's convention.
    QMatrix4x4 projection = rhi ? rhi->clipSpaceCorrMatrix() : QMatrix4x4();
    projection.ortho(-r, r, -r, r, r, 3.0f * r);
    const QMatrix4x4 viewProj = projection * view;

    out.viewProj = mat4(viewProj);
    out.invViewProj = mat4(viewProj.inverted());
    out.view = vec4(d, 1.0f);
    // x is the world width of one texel, so mapSize must not be 0.
    out.pixel = {2.0f * r / float(mapSize), 1.0f, hairMaterial_.widthScale, float(viewIndex)};
    // w is the value dot(axis.xyz, p) has on the near plane; subtracting it gives the depth behind
    // that plane, 0 to 2r.
    out.axis = vec4(-d, -dot(d, eye) + r);
    out.dom = {r * 0.02f * std::max(lighting_.shadowSoftness, 0.05f), 2.0f * r, 64.0f,
               resources_->flipY ? 1.0f : 0.0f};
}

// Returns a clip-space shift of at most half a pixel each way, or the identity for sample 0 and
// for any quality but 1. Sample 1 moves x by 0 and y by (1/3 - 1/2), a sixth of a pixel down.
QMatrix4x4 LookdevRenderer::jitter(QSize size) const {
    QMatrix4x4 shift;
    const int i = lighting_.quality == 1 ? sampleIndex_ : 0;
    // The screen targets' size wins over the argument, which counts only while there are none.
    if (!resources_->size.isEmpty())
        size = resources_->size;
    if (i <= 0 || size.isEmpty())
        return shift;
    shift.translate((haltonValue(i, 2) - 0.5f) * 2.0f / float(size.width()),
                    (haltonValue(i, 3) - 0.5f) * 2.0f / float(size.height()), 0.0f);
    return shift;
}

void LookdevRenderer::updateFrameTiming(double ms) {
    if (skipTiming_)
        return;
    // Full frames feed only the running average, seeded by the first: 20 ms followed by 30 ms
    // gives 23.
    if (!reducedFrame_) {
        averageFrameMs_ = averageFrameMs_ > 0.0 ? 0.7 * averageFrameMs_ + 0.3 * ms : ms;
        return;
    }
    // Reduced frames slower than 24 ms cut the scale by a fifth, rounded down to a step of 0.05:
    // 1, 0.8, 0.6, 0.45, 0.35, 0.25. Nothing here raises it again.
    if (ms > 24.0 && adaptiveScale_ > 0.25f)
        adaptiveScale_ = std::max(std::floor(adaptiveScale_ * 0.8f * 20.0f) / 20.0f, 0.25f);
}

} // namespace velloran::app
