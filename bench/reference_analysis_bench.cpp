// Photo analysis for guides from photos on a synthetic 3840 x 2160 photo: wavy hair stripes
// (period 10 px) inside an ellipse over a gray backdrop, with hashed noise. First the analysis
// as guide generation runs it on the 768 x 432 working grid, step by step and in total; then
// the kernels on the full frame against OpenCV's imgproc: cv::sepFilter2D with the same
// unnormalised Gaussian and a zero border, cv::distanceTransform (DIST_L2, DIST_MASK_PRECISE,
// counter maxDiff: our largest difference), cv::resize (INTER_AREA), and 32 cv::filter2D
// calls with our Gabor kernels against the filter bank on a 1024 x 1024 crop. Argument 0 is
// the thread count: 1, or 0 for every thread (ours through setThreadCount, OpenCV's through
// cv::setNumThreads).
#include "reference/backdropMatte.h"
#include "reference/checkMatte.h"
#include "reference/computeOrientationField.h"
#include "reference/cropImage.h"
#include "reference/discMorphology.h"
#include "reference/distanceToSet.h"
#include "reference/gaborKernel.h"
#include "reference/gaborResponses.h"
#include "reference/gaussianBlur.h"
#include "reference/gaussianSum.h"
#include "reference/grayImage.h"
#include "reference/measureCurl.h"
#include "reference/measureStrands.h"
#include "reference/refineHairMatte.h"
#include "reference/resizeImage.h"
#include "reference/ridgeMap.h"
#include "reference/smoothOrientationField.h"
#include "strands/hash.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace velloran {
namespace {

constexpr int32_t kWidth = 3840;
constexpr int32_t kHeight = 2160;
// Both axes shrink by exactly 5 (3840 / 768 and 2160 / 432), so the 10 px stripes are 2 px wide
// from crest to crest on this grid.
constexpr int32_t kGridWidth = 768;
constexpr int32_t kGridHeight = 432;

// Keeps the top 24 bits of the hash, which a float holds exactly, and maps them to [-0.5, 0.5): 0
// gives -0.5 and 2^23 gives 0. The value depends on the index alone, so every run sees the same
// photo.
float noiseAt(uint64_t i) {
    return static_cast<float>(hashMix(i) >> 40) / static_cast<float>(1ull << 24) - 0.5f;
}

// Painted on the first call and shared by reference afterwards. Benchmarks call it once before
// their loop so that painting 8.3 million pixels is not timed.
const RefImage& photo() {
    static const RefImage image = [] {
        RefImage out = zeroImage(kWidth, kHeight, 3);
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                // The ellipse is centred at (1920, 1123.2) with half-axes of 1228.8 and 864 px; u
                // and v are the offsets in units of these, so a point is inside where their
                // squares sum to less than 1.
                const double u = (x - 0.5 * kWidth) / (0.32 * kWidth);
                const double v = (y - 0.52 * kHeight) / (0.4 * kHeight);
                const bool hair = u * u + v * v < 1.0;
                // Shifts the stripes sideways by up to 12 px with a period of 160 rows; the 0.3 *
                // y below slants them as well.
                const double wave = 12.0 * std::sin(2.0 * std::numbers::pi * y / 160.0);
                const double stripe =
                    std::sin(2.0 * std::numbers::pi * (x + wave + 0.3 * y) / 10.0);
                const std::size_t p =
                    static_cast<std::size_t>(y) * kWidth + static_cast<std::size_t>(x);
                // One noise value serves all three channels, so it cancels out when channels are
                // subtracted, as hairMask does.
                const float n = 0.04f * noiseAt(p);
                const float base = hair ? 0.35f + 0.15f * static_cast<float>(stripe) : 0.7f;
                // Hair gets 0.1 more red and 0.1 less blue than green, a difference of 0.2, while
                // the backdrop is neutral. All values stay between 0.08 and 0.72.
                out.pixels[3 * p] = base + n + (hair ? 0.1f : 0.0f);
                out.pixels[3 * p + 1] = base + n;
                out.pixels[3 * p + 2] = base + n - (hair ? 0.1f : 0.0f);
            }
        return out;
    }();
    return image;
}

// Both settings are global and outlast the benchmark, so each one sets them again. Call this after
// the setup, because the first call of analysis() sets our count to 0.
void useThreads(const benchmark::State& state) {
    const auto threads = static_cast<std::size_t>(state.range(0));
    setThreadCount(threads);
    // For OpenCV a count of 0 means running sequentially and a negative one restores its default,
    // so our 0 for every thread has to become -1.
    cv::setNumThreads(threads == 0 ? -1 : static_cast<int>(threads));
}

// The working grid and the stages before the field, computed once.
struct Analysis {
    // The matte here is the refined one; a benchmark that needs the unrefined matte computes it
    // again from the image.
    RefImage image, gray, matte;
    OrientationField field, smoothed;
};

const Analysis& analysis() {
    // The library may call a benchmark function several times while it looks for an iteration
    // count; the static keeps this chain from running again each time.
    static const Analysis a = [] {
        Analysis out;
        setThreadCount(0);
        out.image = resizeImage(photo(), kGridWidth, kGridHeight);
        out.gray = grayImage(out.image);
        out.matte = backdropMatte(out.image, backdropColor(out.image));
        const std::vector<uint8_t> none(static_cast<std::size_t>(kGridWidth * kGridHeight), 0);
        std::vector<uint8_t> inside(none.size());
        // Marks as certain hair the pixels that still reach 0.5 after the matte is eroded by a
        // disc of radius 6, which keeps the marks away from the soft edge.
        const RefImage core = erodeDisc(out.matte, 6);
        for (std::size_t p = 0; p < inside.size(); ++p)
            inside[p] = core.pixels[p] >= 0.5f;
        // Replaces the first matte before the field is computed, since both field stages below
        // take the refined one.
        out.matte = refineHairMatte(out.image, out.matte, {}, none, inside);
        out.field = computeOrientationField(out.gray, out.matte, {});
        // The smoothing scale follows the grid width: 0.02 x 768 = 15.36 px. The smoothing and
        // total benchmarks repeat this expression and should change with it.
        out.smoothed = smoothOrientationField(out.field, out.matte, 0.02f * kGridWidth);
        return out;
    }();
    return a;
}

void BM_AnalysisResize(benchmark::State& state) {
    photo();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(resizeImage(photo(), kGridWidth, kGridHeight));
}

void BM_AnalysisGrayAndBackdropMatte(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    for (auto _ : state) {
        benchmark::DoNotOptimize(grayImage(a.image));
        benchmark::DoNotOptimize(backdropMatte(a.image, backdropColor(a.image)));
    }
}

void BM_AnalysisRefineHairMatte(benchmark::State& state) {
    const Analysis& a = analysis();
    // Starts again from the backdrop matte, as a.matte has already been through the refinement
    // being timed.
    const RefImage first = backdropMatte(a.image, backdropColor(a.image));
    // One all-zero mask is passed for both mask arguments, so no pixel is marked in either.
    const std::vector<uint8_t> none(first.pixels.size(), 0);
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(refineHairMatte(a.image, first, {}, none, none));
}

void BM_AnalysisOrientationField(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(computeOrientationField(a.gray, a.matte, {}));
}

void BM_AnalysisSmoothField(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(smoothOrientationField(a.field, a.matte, 0.02f * kGridWidth));
}

void BM_AnalysisMeasureCurl(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    CurlStats stats;
    // The result is also assigned to stats so that the last one can be reported as a counter after
    // the loop.
    for (auto _ : state)
        benchmark::DoNotOptimize(stats = measureCurl(a.field, a.smoothed, a.matte));
    state.counters["period"] = stats.period;
}

void BM_AnalysisMeasureStrands(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(measureStrands(a.gray, a.smoothed, a.matte));
}

void BM_AnalysisCheckMatte(benchmark::State& state) {
    const Analysis& a = analysis();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(checkMatte(a.gray, a.smoothed, a.matte, {}));
}

void BM_AnalysisTotal(benchmark::State& state) {
    photo();
    useThreads(state);
    // Nothing is taken from analysis(): every stage works on the output made in the same
    // iteration, so the time includes the allocation of all intermediate images and of the mask.
    for (auto _ : state) {
        const RefImage image = resizeImage(photo(), kGridWidth, kGridHeight);
        const RefImage gray = grayImage(image);
        const RefImage first = backdropMatte(image, backdropColor(image));
        const std::vector<uint8_t> none(first.pixels.size(), 0);
        const RefImage matte = refineHairMatte(image, first, {}, none, none);
        const OrientationField field = computeOrientationField(gray, matte, {});
        const OrientationField smoothed = smoothOrientationField(field, matte, 0.02f * kGridWidth);
        benchmark::DoNotOptimize(measureCurl(field, smoothed, matte));
        benchmark::DoNotOptimize(measureStrands(gray, smoothed, matte));
        benchmark::DoNotOptimize(checkMatte(gray, smoothed, matte, {}));
    }
}

// Full-frame kernels.

const std::vector<float>& grayFrame() {
    // The full-resolution gray values, shared by the kernel benchmarks. The OpenCV ones wrap this
    // buffer without copying, so it must stay unmodified.
    static const std::vector<float> values = grayImage(photo()).pixels;
    return values;
}

void BM_GaussianSum(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(1));
    std::vector<float> values(grayFrame().size() * static_cast<std::size_t>(channels));
    // Repeats each gray value once per channel, interleaved: with 2 channels, entries 0 and 1 both
    // hold pixel 0, and entries 2 and 3 hold pixel 1.
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = grayFrame()[i / static_cast<std::size_t>(channels)];
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gaussianSum(values, kWidth, kHeight, channels, 8.0f));
}

void BM_OpenCvSepFilter2D(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(1));
    // cv::Mat takes only a non-const pointer, hence the cast. The data is just read: merge copies
    // it into src, giving the same interleaved layout as in BM_GaussianSum.
    cv::Mat gray(kHeight, kWidth, CV_32F, const_cast<float*>(grayFrame().data()));
    std::vector<cv::Mat> planes(static_cast<std::size_t>(channels), gray);
    cv::Mat src;
    cv::merge(planes, src);
    // The radius is 2.5 sigma: ceil(2.5 x 8) = 20, so the kernel has 41 weights. They are left
    // unnormalised, with 1 at the centre and about 0.044 at the ends, and the 64 below is sigma
    // squared.
    const int r = static_cast<int>(std::ceil(2.5f * 8.0f));
    cv::Mat kernel(2 * r + 1, 1, CV_32F);
    for (int i = -r; i <= r; ++i)
        kernel.at<float>(i + r) = std::exp(-0.5f * static_cast<float>(i * i) / 64.0f);
    useThreads(state);
    cv::Mat dst;
    for (auto _ : state) {
        cv::sepFilter2D(src, dst, CV_32F, kernel, kernel, cv::Point(-1, -1), 0.0,
                        cv::BORDER_CONSTANT);
        benchmark::DoNotOptimize(dst.data);
    }
}

const std::vector<uint8_t>& hairMask() {
    static const std::vector<uint8_t> mask = [] {
        std::vector<uint8_t> m(grayFrame().size());
        const RefImage& image = photo();
        // Red minus blue is 0.2 in hair and 0 on the backdrop whatever the noise, so 0.1 lies
        // midway and recovers the ellipse.
        for (std::size_t p = 0; p < m.size(); ++p)
            m[p] = image.pixels[3 * p] - image.pixels[3 * p + 2] > 0.1f ? 1 : 0;
        return m;
    }();
    return mask;
}

void BM_DistanceToSet(benchmark::State& state) {
    // Builds the mask before the timed loop, which then only pays for reading the static.
    hairMask();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(distanceToSet(hairMask(), kWidth, kHeight));
}

void BM_OpenCvDistanceTransform(benchmark::State& state) {
    // OpenCV measures to the nearest zero pixel: the set is zero.
    cv::Mat src(kHeight, kWidth, CV_8U);
    for (std::size_t p = 0; p < hairMask().size(); ++p)
        src.data[p] = hairMask()[p] ? 0 : 255;
    useThreads(state);
    cv::Mat dst;
    for (auto _ : state) {
        cv::distanceTransform(src, dst, cv::DIST_L2, cv::DIST_MASK_PRECISE, CV_32F);
        benchmark::DoNotOptimize(dst.data);
    }
    // Compares outside the timing, using the result of the last iteration. dst was allocated whole
    // by OpenCV, so its rows are contiguous and one index p runs through both arrays.
    const std::vector<float> ours = distanceToSet(hairMask(), kWidth, kHeight);
    float worst = 0.0f;
    for (std::size_t p = 0; p < ours.size(); ++p)
        worst = std::max(worst, std::fabs(ours[p] - dst.ptr<float>()[p]));
    state.counters["maxDiff"] = worst;
}

void BM_ResizeToWorkingGrid(benchmark::State& state) {
    photo();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(resizeImage(photo(), kGridWidth, kGridHeight));
}

void BM_OpenCvResizeArea(benchmark::State& state) {
    // Wraps the interleaved three-channel floats in place; resize only reads them. With a ratio of
    // exactly 5, each output pixel averages a 5 x 5 block.
    cv::Mat src(kHeight, kWidth, CV_32FC3, const_cast<float*>(photo().pixels.data()));
    useThreads(state);
    cv::Mat dst;
    for (auto _ : state) {
        cv::resize(src, dst, cv::Size(kGridWidth, kGridHeight), 0, 0, cv::INTER_AREA);
        benchmark::DoNotOptimize(dst.data);
    }
}

void BM_BlurGrayAndRidgeMap(benchmark::State& state) {
    grayFrame();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            ridgeMap(blurGray(grayFrame(), kWidth, kHeight, 1.0f), kWidth, kHeight));
}

const RefImage& crop1024() {
    // The offsets centre the crop: (3840 - 1024) / 2 = 1408 and (2160 - 1024) / 2 = 568. Even its
    // farthest corner lies inside the ellipse, so the whole crop is hair.
    static const RefImage crop = grayImage(cropImage(photo(), 1408, 568, 1024, 1024));
    return crop;
}

void BM_GaborResponses(benchmark::State& state) {
    // Every pixel is selected, to match OpenCV, which filters the full crop.
    const std::vector<uint8_t> mask(1024 * 1024, 1);
    crop1024();
    useThreads(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(gaborResponses(crop1024(), mask, 32, 4.0f));
    // A fixed product and not a measurement: 1024 x 1024 x 32 x 289 is about 9.70 billion. It does
    // not follow changes of the crop or of the arguments above.
    state.counters["GMACs"] = 1024.0 * 1024.0 * 32.0 * 289.0 / 1e9;
}

void BM_OpenCvFilter2DBank(benchmark::State& state) {
    cv::Mat src(1024, 1024, CV_32F, const_cast<float*>(crop1024().pixels.data()));
    std::vector<cv::Mat> kernels;
    for (int i = 0; i < 32; ++i) {
        // Spreads 32 angles evenly over half a turn: 0 for i = 0, a right angle for i = 16 and
        // 174.375 degrees for i = 31.
        const GaborKernel k = gaborKernel(i * std::numbers::pi / 32.0, 4.0f);
        // The Mat only points at k.weights, which is gone after this pass of the loop, so clone()
        // is needed to give the stored kernel its own data.
        kernels.push_back(cv::Mat(2 * k.radius + 1, 2 * k.radius + 1, CV_32F,
                                  const_cast<float*>(k.weights.data()))
                              .clone());
    }
    useThreads(state);
    cv::Mat dst;
    for (auto _ : state)
        for (const cv::Mat& k : kernels) {
            cv::filter2D(src, dst, CV_32F, k, cv::Point(-1, -1), 0.0, cv::BORDER_REPLICATE);
            // Takes the magnitude of each response; dst is reused, so each kernel overwrites the
            // one before and the responses are not kept.
            dst = cv::abs(dst);
            benchmark::DoNotOptimize(dst.data);
        }
}

// Starts with an arrow because it is appended to a BENCHMARK(...) registration. Wall-clock time is
// needed here: the CPU time of the calling thread would leave out work done on other threads.
#define VELLORAN_THREADS_ARGS ->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()
// The first number of each pair is the thread count and the second the number of channels.
#define VELLORAN_CHANNEL_ARGS                                                                      \
    ->Args({1, 1})                                                                                 \
        ->Args({0, 1})                                                                             \
        ->Args({1, 2})                                                                             \
        ->Args({0, 2})                                                                             \
        ->Unit(benchmark::kMillisecond)                                                            \
        ->UseRealTime()

BENCHMARK(BM_AnalysisResize) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisGrayAndBackdropMatte) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisRefineHairMatte) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisOrientationField) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisSmoothField) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisMeasureCurl) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisMeasureStrands) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisCheckMatte) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_AnalysisTotal) VELLORAN_THREADS_ARGS;
// The two Gaussian benchmarks read state.range(1), so they need the two-argument list; the others
// read only range(0).
BENCHMARK(BM_GaussianSum) VELLORAN_CHANNEL_ARGS;
BENCHMARK(BM_OpenCvSepFilter2D) VELLORAN_CHANNEL_ARGS;
BENCHMARK(BM_DistanceToSet) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_OpenCvDistanceTransform) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_ResizeToWorkingGrid) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_OpenCvResizeArea) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_BlurGrayAndRidgeMap) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_GaborResponses) VELLORAN_THREADS_ARGS;
BENCHMARK(BM_OpenCvFilter2DBank) VELLORAN_THREADS_ARGS;

} // namespace
} // namespace velloran
