/*
 * Generates radiance for four built-in environments and turns an equirectangular image into what a
 * renderer lights with: spherical-harmonic irradiance, a few directional lights, and copies
 * blurred by roughness. It all rests on one mapping between pixels and directions:
 * equirectangularDirection goes from texture coordinates to a direction and bilinearSample goes
 * back, so the two have to change together. Sums over an image weigh each pixel by its solid
 * angle, because rows near the poles cover less of the sphere. Those sums and the samples run in
 * double and are narrowed to float for the results. Nothing is kept between calls except the
 * constant axes of the built-in environments.
 */
#include "app/lookdev/EnvironmentLighting.h"

#include "app/lookdev/detail/Vec3d.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace velloran::app {

namespace {

using detail::Vec3d;

constexpr double kEnvironmentPi = std::numbers::pi;

// t is not clamped, so a value outside [0, 1] extrapolates; the ground blends below cap theirs
// with std::min for that reason.
Vec3d lerpColor(const Vec3d& a, const Vec3d& b, double t) { return a + (b - a) * t; }

// The direction of texture coordinates (u, v).
Vec3d equirectangularDirection(double u, double v) {
    // (0.5, 0.5) gives theta = pi/2 and phi = 0, the direction (0, 0, -1); u = 0.75 turns that to
    // (1, 0, 0).
    const double theta = kEnvironmentPi * v;
    const double phi = 2.0 * kEnvironmentPi * (u - 0.5);
    return {std::sin(theta) * std::sin(phi), std::cos(theta), -std::sin(theta) * std::cos(phi)};
}

// The half-pixel offset keeps theta strictly between 0 and pi, so no pixel centre lies on a pole:
// with two rows they sit at 45 and 135 degrees.
Vec3d pixelCentreDirection(int row, int column, int width, int height) {
    return equirectangularDirection((column + 0.5) / width, (row + 0.5) / height);
}

// The pixel's step in phi times its step in theta times sin(theta) at the row's centre. This is a
// midpoint estimate, so the sum over the image only approaches 4 pi as the height grows: two rows
// give 13.96 instead of 12.57.
double pixelSolidAngle(int row, int width, int height) {
    return (2.0 * kEnvironmentPi / width) * (kEnvironmentPi / height) *
           std::sin(kEnvironmentPi * (row + 0.5) / height);
}

// directionFromAngles in double: the soft boxes and suns are a few hundredths of a radian
// wide, where float directions would move their edges visibly.
Vec3d directionOfAngles(double azimuth, double elevation) {
    // Azimuth runs from +z towards +x, so azimuth 0 faces the seam of the image and not its
    // centre, which looks along -z.
    const double a = azimuth * kEnvironmentPi / 180.0;
    const double e = elevation * kEnvironmentPi / 180.0;
    return normalized(Vec3d{std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a)});
}

// With angle 0.25 and softness 0.2, a direction 0.35 radians off the axis has outside = 0.5 and
// weight 0.5; from 0.45 radians on the weight is 0. Both vectors must be unit length for the dot
// product to be a cosine.
double coneWeightOf(const Vec3d& direction, const Vec3d& axis, double angle, double softness) {
    // Rounding can push the dot product of two unit vectors just past 1, where acos would return
    // NaN.
    const double cosine = std::clamp(dot(direction, axis), -1.0, 1.0);
    // The floor keeps a softness of 0 from dividing by zero; the edge is then 0.0001 radians wide.
    const double outside = (std::acos(cosine) - angle) / std::max(softness, 0.0001);
    return 1.0 - std::clamp(outside, 0.0, 1.0);
}

struct EnvironmentAxes {
    Vec3d studioKey = directionOfAngles(-50.0, 45.0);
    Vec3d studioFill = directionOfAngles(70.0, 20.0);
    Vec3d studioRim = directionOfAngles(175.0, 35.0);
    Vec3d skySun = directionOfAngles(-40.0, 50.0);
    Vec3d sunsetSun = directionOfAngles(130.0, 8.0);
};

// Built on the first call, because the axes need trigonometry; the language lets one thread build
// them while others wait, and they are only read afterwards.
const EnvironmentAxes& environmentAxes() {
    static const EnvironmentAxes axes;
    return axes;
}

// The direction must be unit length, since y is used directly as the height above the horizon.
// Results are linear and go far above 1 in the suns, so nothing here may clamp them.
Vec3d radianceOf(int kind, const Vec3d& d) {
    const EnvironmentAxes& axes = environmentAxes();
    const double y = d.y;
    switch (kind) {
    case 1: {
        const double k = coneWeightOf(d, axes.studioKey, 0.25, 0.2);
        const double f = coneWeightOf(d, axes.studioFill, 0.15, 0.15);
        const double r = coneWeightOf(d, axes.studioRim, 0.3, 0.25);
        // 0.5 y + 0.5 maps straight down to 0 and straight up to 1, so the base is a gradient over
        // the whole sphere.
        const Vec3d base = lerpColor({0.08, 0.08, 0.085}, {0.35, 0.35, 0.36}, 0.5 * y + 0.5);
        // Red and green share one sum because only the fill box is tinted: it adds 1.9 to red and
        // green but 2.2 to blue.
        const double redGreen = 0.95 * 2.0 * f + 4.0 * k + 1.5 * r;
        const double blue = 1.1 * 2.0 * f + 4.0 * k + 1.5 * r;
        return base + Vec3d{redGreen, redGreen, blue};
    }
    case 2: {
        const double disc = coneWeightOf(d, axes.skySun, 0.02, 0.01);
        // An angle of 0 makes the glow fall linearly from the axis to nothing at 0.6 radians,
        // about 34 degrees. The sun stands 50 degrees up, so the glow ends above the horizon and
        // adding it to the upper half alone cuts nothing off.
        const double glow = coneWeightOf(d, axes.skySun, 0.0, 0.6);
        // pow takes a fractional exponent, so it may only see y >= 0; a negative base would give
        // NaN. The ground blend reaches its second colour at y = -0.5, 30 degrees below the
        // horizon, and stays there.
        const Vec3d sky =
            y >= 0.0 ? lerpColor({0.8, 0.85, 0.95}, {0.25, 0.45, 0.95}, std::pow(y, 0.6)) +
                           Vec3d{1.0, 1.0, 0.6} * (0.6 * glow)
                     : lerpColor({0.5, 0.42, 0.33}, {0.3, 0.26, 0.2}, std::min(-2.0 * y, 1.0));
        return sky + Vec3d{1.0, 1.0, 0.8} * (60.0 * disc);
    }
    case 3:
        return y >= 0.0
                   ? lerpColor({0.7, 0.72, 0.76}, {1.4, 1.42, 1.45}, y)
                   : lerpColor({0.45, 0.45, 0.45}, {0.25, 0.25, 0.25}, std::min(-2.0 * y, 1.0));
    case 4: {
        const double disc = coneWeightOf(d, axes.sunsetSun, 0.025, 0.01);
        const double glow = coneWeightOf(d, axes.sunsetSun, 0.0, 0.9);
        const Vec3d sky =
            y >= 0.0 ? lerpColor({0.95, 0.5, 0.3}, {0.15, 0.15, 0.4}, std::pow(y, 0.5))
                     : lerpColor({0.3, 0.2, 0.18}, {0.12, 0.1, 0.1}, std::min(-2.0 * y, 1.0));
        // The glow is 0.9 radians wide around a sun only 8 degrees up, so it spills below the
        // horizon and is added to sky and ground alike. Squaring it gathers it near the sun: a
        // weight of 0.5 counts as 0.25.
        return sky + Vec3d{1.5, 0.6, 0.2} * (glow * glow) + Vec3d{1.0, 0.5, 0.2} * (40.0 * disc);
    }
    default:
        return {};
    }
}

// Row and column must lie inside a non-empty image, as nothing is checked here. The row is widened
// before the multiplication so that large images do not overflow int.
Vec3d pixelRadiance(const EnvironmentImage& image, int row, int column) {
    const float* p = &image.rgb[3 * (static_cast<std::size_t>(row) * image.width + column)];
    return {p[0], p[1], p[2]};
}

bool isEmpty(const EnvironmentImage& image) { return image.width <= 0 || image.height <= 0; }

// The prefiltered levels take half a million samples per environment, so this avoids
// divisions and integer remainders: atan2 keeps x within [-0.5, width - 0.5] and the clamp y
// within [0, height - 1].
Vec3d bilinearSample(const EnvironmentImage& image, const Vec3d& d) {
    if (isEmpty(image))
        return {};
    const int w = image.width;
    const int h = image.height;
    constexpr double inverseTwoPi = 0.5 / kEnvironmentPi;
    constexpr double inversePi = 1.0 / kEnvironmentPi;
    // Undoes equirectangularDirection, then takes off half a pixel so that whole numbers fall on
    // pixel centres. For a width of 8, -z gives x = 3.5, midway between columns 3 and 4, and +x
    // gives 5.5.
    const double x = (std::atan2(d.x, -d.z) * inverseTwoPi + 0.5) * w - 0.5;
    const double y = std::clamp(std::acos(std::clamp(d.y, -1.0, 1.0)) * inversePi * h - 0.5, 0.0,
                                static_cast<double>(h - 1));
    // Written so that NaN fails the comparisons and returns black; converting NaN to int below
    // would be undefined.
    if (!(x >= -1.0 && x < w) || !(y >= 0.0))
        return {};
    // A plain cast rounds towards zero and would turn -0.3 into 0. Adding 1 first gives 0.7, then
    // 0, then -1, which leaves tx = 0.7.
    const int x0 = static_cast<int>(x + 1.0) - 1; // floor, for x >= -1
    const int y0 = static_cast<int>(y);
    const double tx = x - x0;
    const double ty = y - y0;
    // Column -1 is the last column, whose right neighbour is column 0, so the blend runs across
    // the seam. An image one pixel wide uses column 0 for both.
    const int c0 = x0 < 0 ? x0 + w : x0;
    const int c1 = c0 + 1 < w ? c0 + 1 : 0;
    const int r1 = std::min(y0 + 1, h - 1);
    const Vec3d top = lerpColor(pixelRadiance(image, y0, c0), pixelRadiance(image, y0, c1), tx);
    const Vec3d bottom = lerpColor(pixelRadiance(image, r1, c0), pixelRadiance(image, r1, c1), tx);
    return lerpColor(top, bottom, ty);
}

// xi.x picks the angle around the normal and xi.y the tilt: 0 gives the normal itself, and values
// near 1 tilt towards the horizon. For alpha 0.25 and xi.y 0.5, cosTheta is sqrt(0.5 / 0.53125),
// about 0.970, a tilt of 14 degrees.
Vec3d ggxHalfVector(const UnitSquarePoint& xi, double alpha) {
    const double phi = 2.0 * kEnvironmentPi * xi.x;
    const double cosTheta = std::sqrt((1.0 - xi.y) / (1.0 + (alpha * alpha - 1.0) * xi.y));
    // Rounding may leave 1 - cosTheta^2 slightly negative, which sqrt would turn into NaN.
    const double sinTheta = std::sqrt(std::max(1.0 - cosTheta * cosTheta, 0.0));
    return {sinTheta * std::cos(phi), sinTheta * std::sin(phi), cosTheta};
}

// The Rec. 709 weights for linear RGB; they add up to 1, so a grey keeps its value.
double luminance(const Vec3d& c) { return 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z; }

// A rectangle [x0, x1) x [y0, y1) of pixels with the sum of their energies.
struct CutRegion {
    // Each split leaves at least one line on either side, so a region always holds a pixel.
    int x0, x1, y0, y1;
    double energy;
};

// Per-pixel energies (solid angle times luminance) and the sums the median cut takes of them,
// each in row-major order so that every split is reproducible.
class EnergyImage {
public:
    explicit EnergyImage(const EnvironmentImage& image) : width_(image.width) {
        energy_.resize(static_cast<std::size_t>(image.width) * image.height);
        for (int i = 0; i < image.height; ++i) {
            const double solidAngle = pixelSolidAngle(i, image.width, image.height);
            for (int j = 0; j < image.width; ++j)
                energy_[index(i, j)] = solidAngle * luminance(pixelRadiance(image, i, j));
        }
    }

    double at(int row, int column) const { return energy_[index(row, column)]; }

    // Visits every pixel of the rectangle, so the cost of a split grows with the region's area. An
    // empty range gives 0.
    double sum(int x0, int x1, int y0, int y1) const {
        double total = 0.0;
        for (int i = y0; i < y1; ++i)
            for (int j = x0; j < x1; ++j)
                total += at(i, j);
        return total;
    }

private:
    std::size_t index(int row, int column) const {
        return static_cast<std::size_t>(row) * width_ + column;
    }

    int width_;
    std::vector<double> energy_;
};

// The first line (column or row, from `begin`) after which the running sum of line energies
// reaches half the region's; the last line when it never does.
template <class LineEnergy>
int medianSplit(int begin, int end, double half, const LineEnergy& lineEnergy) {
    // Needs at least two lines, and stops before the last so that the second part is never empty.
    // Energies 1, 1, 4, 2 with half = 4 run 1, 2, 6 and split after the third line; a black region
    // has half = 0 and splits after its first.
    double running = 0.0;
    for (int line = begin; line < end - 1; ++line) {
        running += lineEnergy(line);
        if (running >= half)
            return std::clamp(line + 1, begin + 1, end - 1);
    }
    return end - 1;
}

// Shrinks the chosen region to its first part in place and appends the second. The caller must
// pick a region with more than one column or row.
void splitRegion(std::vector<CutRegion>& regions, std::size_t which, const EnergyImage& energy,
                 int height) {
    CutRegion& r = regions[which];
    const int width = r.x1 - r.x0;
    const int rows = r.y1 - r.y0;
    // Columns shrink towards the poles, so the width is scaled by the sine at the region's middle
    // row. In a 64 x 32 image, 16 columns by rows 0 to 8 measure 16 * 0.383 = 6.1 against 8, and
    // the cut goes between rows. Comparing the counts directly takes a column and a row as equal
    // angles, which holds for images twice as wide as high.
    const double stretch = std::sin(kEnvironmentPi * (r.y0 + r.y1) / 2.0 / height);
    const bool alongX = (width * stretch >= rows && width > 1) || rows < 2;
    const double half = r.energy * 0.5;
    CutRegion second = r;
    if (alongX) {
        const int s = medianSplit(r.x0, r.x1, half, [&](int column) {
            return energy.sum(column, column + 1, r.y0, r.y1);
        });
        r.x1 = s;
        second.x0 = s;
    } else {
        const int s = medianSplit(r.y0, r.y1, half,
                                  [&](int row) { return energy.sum(r.x0, r.x1, row, row + 1); });
        r.y1 = s;
        second.y0 = s;
    }
    // The split falls after the line that crosses the median, so the parts are rarely equal; both
    // are summed anew because these energies decide which region is cut next.
    r.energy = energy.sum(r.x0, r.x1, r.y0, r.y1);
    second.energy = energy.sum(second.x0, second.x1, second.y0, second.y1);
    // push_back may move the vector's storage, so r must not be used after this.
    regions.push_back(second);
}

// The light of one region, or none when it is black.
bool regionLight(const EnvironmentImage& image, const EnergyImage& energy, const CutRegion& r,
                 Light& light) {
    Vec3d direction;
    Vec3d radiance;
    for (int i = r.y0; i < r.y1; ++i) {
        const double solidAngle = pixelSolidAngle(i, image.width, image.height);
        for (int j = r.x0; j < r.x1; ++j) {
            // The direction is the mean weighted by energy, which pulls the light towards the
            // region's brightest pixels, while the radiance is summed by solid angle alone.
            direction =
                direction + pixelCentreDirection(i, j, image.width, image.height) * energy.at(i, j);
            radiance = radiance + pixelRadiance(image, i, j) * solidAngle;
        }
    }
    const double e = luminance(radiance);
    // A zero sum has no direction to normalise, and the negated comparison rejects a NaN luminance
    // as well as 0 before the division.
    if (dot(direction, direction) == 0.0 || !(e > 0.0))
        return false;
    light.name = "environment";
    light.direction = detail::narrowed(normalized(direction));
    // The colour is scaled to luminance 1 and the intensity carries the rest, so their product is
    // the region's summed radiance. A sum of (2, 1, 0.5) has e = 1.1765 and colour (1.70, 0.85,
    // 0.42).
    light.color = detail::narrowed(radiance * (1.0 / e));
    light.intensity = static_cast<float>(e);
    light.enabled = true;
    light.shadows = true;
    return true;
}

} // namespace

Vec3f environmentRadiance(int kind, const Vec3f& direction) {
    return detail::narrowed(radianceOf(kind, detail::widened(direction)));
}

EnvironmentImage makeEnvironmentImage(int kind, int width, int height) {
    EnvironmentImage image;
    if (width <= 0 || height <= 0)
        return image;
    image.width = width;
    image.height = height;
    image.rgb.resize(3 * static_cast<std::size_t>(width) * height);
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const Vec3f c =
                detail::narrowed(radianceOf(kind, pixelCentreDirection(i, j, width, height)));
            float* p = &image.rgb[3 * (static_cast<std::size_t>(i) * width + j)];
            p[0] = c.x;
            p[1] = c.y;
            p[2] = c.z;
        }
    return image;
}

Vec3f sampleEnvironment(const EnvironmentImage& image, const Vec3f& direction) {
    return detail::narrowed(bilinearSample(image, detail::widened(direction)));
}

// Projects the radiance onto the first nine real spherical harmonics, then folds the cosine lobe
// into the coefficients so that evaluation is a plain polynomial in the normal.
IrradianceCoefficients environmentIrradianceSh(const EnvironmentImage& image) {
    double sh[9][3] = {};
    for (int i = 0; i < image.height && image.width > 0; ++i) {
        const double solidAngle = pixelSolidAngle(i, image.width, image.height);
        for (int j = 0; j < image.width; ++j) {
            const Vec3d d = pixelCentreDirection(i, j, image.width, image.height);
            // The order is the constant, y, z, x, then xy, yz, 3z^2 - 1, xz, x^2 - y^2. The
            // scaling below and evaluateIrradianceSh depend on it.
            const double basis[9] = {0.282095,
                                     0.488603 * d.y,
                                     0.488603 * d.z,
                                     0.488603 * d.x,
                                     1.092548 * d.x * d.y,
                                     1.092548 * d.y * d.z,
                                     0.315392 * (3.0 * d.z * d.z - 1.0),
                                     1.092548 * d.x * d.z,
                                     0.546274 * (d.x * d.x - d.y * d.y)};
            const Vec3d radiance = pixelRadiance(image, i, j);
            const double weighted[3] = {radiance.x * solidAngle, radiance.y * solidAngle,
                                        radiance.z * solidAngle};
            for (int k = 0; k < 9; ++k)
                for (int c = 0; c < 3; ++c)
                    sh[k][c] += basis[k] * weighted[c];
        }
    }
    double values[3][9];
    for (int c = 0; c < 3; ++c) {
        // Each factor is the basis constant times the cosine lobe's pi, 2 pi / 3 or pi / 4 for its
        // band. The -1 of 3z^2 - 1 is moved into the constant term, and its 3 into 0.743125. A
        // uniform radiance of 1 gives sh[0] = 3.5449 and an irradiance of pi.
        values[c][0] = 0.886227 * sh[0][c] - 0.247708 * sh[6][c];
        values[c][1] = 1.023328 * sh[1][c];
        values[c][2] = 1.023328 * sh[2][c];
        values[c][3] = 1.023328 * sh[3][c];
        values[c][4] = 0.858086 * sh[4][c];
        values[c][5] = 0.858086 * sh[5][c];
        values[c][6] = 0.743125 * sh[6][c];
        values[c][7] = 0.858086 * sh[7][c];
        values[c][8] = 0.429043 * sh[8][c];
    }
    IrradianceCoefficients coefficients;
    for (int k = 0; k < 9; ++k)
        coefficients[k] = {static_cast<float>(values[0][k]), static_cast<float>(values[1][k]),
                           static_cast<float>(values[2][k])};
    return coefficients;
}

Vec3f evaluateIrradianceSh(const IrradianceCoefficients& c, const Vec3f& n) {
    const Vec3f e = c[0] + c[1] * n.y + c[2] * n.z + c[3] * n.x + c[4] * (n.x * n.y) +
                    c[5] * (n.y * n.z) + c[6] * (n.z * n.z) + c[7] * (n.x * n.z) +
                    c[8] * (n.x * n.x - n.y * n.y);
    // Nine terms cannot follow a small bright source exactly and may dip below zero on the side
    // facing away from it.
    return {std::max(e.x, 0.0f), std::max(e.y, 0.0f), std::max(e.z, 0.0f)};
}

std::vector<Light> environmentLights(const EnvironmentImage& image, int count) {
    std::vector<Light> lights;
    if (isEmpty(image) || count <= 0)
        return lights;
    const EnergyImage energy(image);
    std::vector<CutRegion> regions{
        {0, image.width, 0, image.height, energy.sum(0, image.width, 0, image.height)}};
    // Cuts the region with the most energy until there are enough, or until every region is a
    // single pixel: a 2 x 1 image asked for eight lights stops at two.
    while (count > 1 && regions.size() < static_cast<std::size_t>(count)) {
        std::size_t best = regions.size();
        for (std::size_t r = 0; r < regions.size(); ++r) {
            const CutRegion& region = regions[r];
            const bool splittable = region.x1 - region.x0 > 1 || region.y1 - region.y0 > 1;
            // best == regions.size() means none found yet. The strict comparison leaves ties to
            // the earlier region, which keeps the result repeatable.
            if (splittable && (best == regions.size() || region.energy > regions[best].energy))
                best = r;
        }
        if (best == regions.size())
            break;
        splitRegion(regions, best, energy, image.height);
    }
    for (const CutRegion& region : regions) {
        Light light;
        if (regionLight(image, energy, region, light))
            lights.push_back(std::move(light));
    }
    return lights;
}

EnvironmentImage prefilterEnvironment(const EnvironmentImage& image, float roughness, int width,
                                      int height, int samples) {
    EnvironmentImage out;
    if (width <= 0 || height <= 0)
        return out;
    out.width = width;
    out.height = height;
    out.rgb.assign(3 * static_cast<std::size_t>(width) * height, 0.0f);
    if (isEmpty(image))
        return out;
    // The half vectors are the same for every pixel: only their frame turns.
    const double r = roughness;
    // The floor keeps the lobe from collapsing to a point: roughness 0.5 gives 0.25, while 0.02
    // would give 0.0004 and is raised to 0.001.
    const double alpha = std::max(r * r, 0.001);
    std::vector<Vec3d> halfVectors;
    for (int k = 0; roughness > 0.001f && k < samples; ++k)
        halfVectors.push_back(ggxHalfVector(
            hammersley(static_cast<uint32_t>(k), static_cast<uint32_t>(samples)), alpha));
    for (int i = 0; i < height; ++i)
        for (int j = 0; j < width; ++j) {
            const Vec3d n = pixelCentreDirection(i, j, width, height);
            Vec3d color;
            if (roughness <= 0.001f) {
                color = bilinearSample(image, n);
            } else {
                // The cross product with +y vanishes at the poles, so within about 2.6 degrees of
                // them +x takes its place.
                const Vec3d up =
                    std::abs(n.y) < 0.999 ? Vec3d{0.0, 1.0, 0.0} : Vec3d{1.0, 0.0, 0.0};
                const Vec3d t = normalized(cross(up, n));
                const Vec3d b = cross(n, t);
                double weight = 0.0;
                for (const Vec3d& local : halfVectors) {
                    const Vec3d h = t * local.x + b * local.y + n * local.z;
                    // Mirrors the normal about h, which takes the viewer to look straight along
                    // the normal. A half vector 30 degrees off the normal gives l at 60 degrees;
                    // beyond 45 degrees l falls below the surface and is skipped.
                    const Vec3d l = h * (2.0 * dot(n, h)) - n;
                    const double nDotL = dot(n, l);
                    if (nDotL > 0.0) {
                        color = color + bilinearSample(image, l) * nDotL;
                        weight += nDotL;
                    }
                }
                // Dividing by the summed cosines keeps a uniform image at its own value. With no
                // samples the weight stays 0 and the pixel is black.
                color = weight > 0.0 ? color * (1.0 / weight) : Vec3d{};
            }
            const Vec3f c = detail::narrowed(color);
            float* p = &out.rgb[3 * (static_cast<std::size_t>(i) * width + j)];
            p[0] = c.x;
            p[1] = c.y;
            p[2] = c.z;
        }
    return out;
}

// A turn of 90 degrees takes +z to +x, the same sense as azimuth in directionOfAngles; y and the
// length stay as they are.
Vec3f rotateAboutVertical(const Vec3f& d, float degrees) {
    const float a = degrees * static_cast<float>(kEnvironmentPi / 180.0);
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {d.x * c + d.z * s, d.y, d.z * c - d.x * s};
}

UnitSquarePoint hammersley(uint32_t i, uint32_t n) {
    uint32_t bits = i;
    // Swaps the halves, then neighbouring bits, pairs, nibbles and bytes, which reverses all 32
    // bits: i = 1, 2, 3 give y = 0.5, 0.25, 0.75. y stays below 1, so ggxHalfVector never gets a
    // zero numerator from these points.
    bits = (bits << 16) | (bits >> 16);
    bits = ((bits & 0x55555555u) << 1) | ((bits & 0xAAAAAAAAu) >> 1);
    bits = ((bits & 0x33333333u) << 2) | ((bits & 0xCCCCCCCCu) >> 2);
    bits = ((bits & 0x0F0F0F0Fu) << 4) | ((bits & 0xF0F0F0F0u) >> 4);
    bits = ((bits & 0x00FF00FFu) << 8) | ((bits & 0xFF00FF00u) >> 8);
    return {n == 0 ? 0.0 : static_cast<double>(i) / n, bits * 0x1p-32};
}

Vec3f importanceSampleGgx(const UnitSquarePoint& xi, double alpha) {
    return detail::narrowed(ggxHalfVector(xi, alpha));
}

float coneWeight(const Vec3f& direction, const Vec3f& axis, float angle, float softness) {
    return static_cast<float>(
        coneWeightOf(detail::widened(direction), detail::widened(axis), angle, softness));
}

} // namespace velloran::app
