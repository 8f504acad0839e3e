// The camera solve of a reference photo: a synthetic camera (focal length 3000 px, photo
// 4000 x 3000) sees 20 landmarks over a sphere cap, exact or with 0.5 px of noise on the photo
// points. Our solve with a free and a fixed focal length, without and with the outlier pass (then
// with one photo point planted 60 px off), against OpenCV: cv::solvePnP (iterative) for the
// fixed case and cv::calibrateCamera (principal point, aspect and zero distortion fixed) for the
// free one. Counters: RMS reprojection error (px), rotation error (degrees) and focal-length error
// (px) to the truth. Then 64 independent solves through parallelFor at 1 and all threads.
#include "reference/PinholeCamera.h"
#include "reference/lookAtCamera.h"
#include "reference/solveReferenceCamera.h"
#include "strands/parallelFor.h"

#include <benchmark/benchmark.h>
#include <opencv2/calib3d.hpp>
#include <opencv2/core.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace velloran {
namespace {

constexpr double kWidth = 4000.0;
constexpr double kHeight = 3000.0;
constexpr double kFocal = 3000.0;
constexpr double kGuess = kWidth * 50.0 / 36.0; // the window's guess: a 50 mm lens
constexpr std::size_t kLandmarks = 20;
constexpr std::size_t kOutlier = 7;
constexpr std::size_t kParallelSolves = 64;

struct Scene {
    PinholeCamera truth;
    // Photo points as the landmarks hold them (single precision), with any noise and outlier.
    std::vector<cv::Point2f> photo;
    std::vector<cv::Point3f> mesh;
    MarkerPairs landmarks;
};

// 20 points over the near cap of a unit sphere at the origin, seen from about 6 units away.
Scene makeScene(double noise, bool plantOutlier, unsigned seed) {
    Scene scene;
    scene.truth = lookAtCamera({2.0, 1.5, 5.5}, {0.0, 0.1, 0.0}, 0.2, kFocal);
    const Vec3d toCamera = normalized(Vec3d{2.0, 1.4, 5.5});
    const Vec3d side = normalized(cross(toCamera, Vec3d{0.0, 1.0, 0.0}));
    const Vec3d upward = cross(side, toCamera);
    std::mt19937 random(seed);
    std::normal_distribution<double> jitter(0.0, noise > 0.0 ? noise : 1.0);
    for (std::size_t k = 0; k < kLandmarks; ++k) {
        const double cosPolar = 1.0 - 0.65 * (static_cast<double>(k) + 0.5) / kLandmarks;
        const double sinPolar = std::sqrt(1.0 - cosPolar * cosPolar);
        const double azimuth = 2.399963229728653 * static_cast<double>(k);
        const Vec3d point = toCamera * cosPolar + side * (sinPolar * std::cos(azimuth)) +
                            upward * (sinPolar * std::sin(azimuth));
        const Vec3d c = multiply(scene.truth.rotation, point) + scene.truth.translation;
        double x = kWidth / 2 + kFocal * c.x / c.z;
        double y = kHeight / 2 + kFocal * c.y / c.z;
        if (noise > 0.0) {
            x += jitter(random);
            y += jitter(random);
        }
        if (plantOutlier && k == kOutlier)
            x += 60.0;
        scene.photo.emplace_back(static_cast<float>(x), static_cast<float>(y));
        scene.mesh.emplace_back(static_cast<float>(point.x), static_cast<float>(point.y),
                                static_cast<float>(point.z));
        scene.landmarks.add(0, photoPoint(scene.photo.back().x, scene.photo.back().y));
        MarkerPoint meshPoint;
        meshPoint.position = {scene.mesh.back().x, scene.mesh.back().y, scene.mesh.back().z};
        scene.landmarks.add(1, meshPoint);
    }
    return scene;
}

double rmsError(const Scene& scene, const PinholeCamera& camera) {
    double squares = 0.0;
    for (std::size_t i = 0; i < scene.mesh.size(); ++i) {
        const Vec3d point{scene.mesh[i].x, scene.mesh[i].y, scene.mesh[i].z};
        const Vec3d c = multiply(camera.rotation, point) + camera.translation;
        const double dx = kWidth / 2 + camera.focalPx * c.x / c.z - scene.photo[i].x;
        const double dy = kHeight / 2 + camera.focalPx * c.y / c.z - scene.photo[i].y;
        squares += dx * dx + dy * dy;
    }
    return std::sqrt(squares / static_cast<double>(scene.mesh.size()));
}

// The angle of the rotation between the two cameras, degrees.
double rotationErrorDegrees(const Mat3d& a, const Mat3d& b) {
    const Mat3d relative = multiply(a, transpose(b));
    const double cosine = (relative[0][0] + relative[1][1] + relative[2][2] - 1.0) / 2.0;
    return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

void reportAccuracy(benchmark::State& state, const Scene& scene, const PinholeCamera& camera) {
    state.counters["rmsPx"] = rmsError(scene, camera);
    state.counters["rotationDeg"] = rotationErrorDegrees(camera.rotation, scene.truth.rotation);
    state.counters["focalErrorPx"] = std::abs(camera.focalPx - kFocal);
}

PinholeCamera solvedCamera(const CameraSolve& solve) {
    return cameraFromPose(solve.camera.rotation, solve.camera.position, solve.camera.focalPx);
}

PinholeCamera openCvCamera(const cv::Mat& rvec, const cv::Mat& tvec, double focalPx) {
    cv::Mat r;
    cv::Rodrigues(rvec, r);
    PinholeCamera camera;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            camera.rotation[i][j] = r.at<double>(i, j);
    camera.translation = {tvec.at<double>(0), tvec.at<double>(1), tvec.at<double>(2)};
    camera.focalPx = focalPx;
    return camera;
}

cv::Mat intrinsics(double focalPx) {
    return (cv::Mat_<double>(3, 3) << focalPx, 0, kWidth / 2, 0, focalPx, kHeight / 2, 0, 0, 1);
}

// Arguments: noise in tenths of a pixel, fixed focal length (0/1), outlier pass (0/1).
void BM_SolveReferenceCamera(benchmark::State& state) {
    const double noise = static_cast<double>(state.range(0)) / 10.0;
    const bool fixed = state.range(1) != 0;
    const bool outlierPass = state.range(2) != 0;
    const Scene scene = makeScene(noise, outlierPass, 11);
    const double guess = fixed ? kFocal : kGuess;
    CameraSolve solve;
    for (auto _ : state) {
        solve = solveReferenceCamera(scene.landmarks, kWidth, kHeight, guess, fixed, nullptr,
                                     outlierPass);
        benchmark::DoNotOptimize(solve);
    }
    if (!solve.solved) {
        state.SkipWithError(solve.status.c_str());
        return;
    }
    reportAccuracy(state, scene, solvedCamera(solve));
    if (outlierPass) {
        state.counters["flagged"] =
            static_cast<double>(std::count(solve.outliers.begin(), solve.outliers.end(), true));
        state.counters["plantedFound"] = solve.outliers[kOutlier] ? 1.0 : 0.0;
    }
}

// Argument: noise in tenths of a pixel. The focal length is held at the truth.
void BM_OpenCvSolvePnP(benchmark::State& state) {
    const Scene scene = makeScene(static_cast<double>(state.range(0)) / 10.0, false, 11);
    const cv::Mat k = intrinsics(kFocal);
    cv::Mat rvec;
    cv::Mat tvec;
    for (auto _ : state) {
        cv::solvePnP(scene.mesh, scene.photo, k, cv::noArray(), rvec, tvec, false,
                     cv::SOLVEPNP_ITERATIVE);
        benchmark::DoNotOptimize(tvec.data);
    }
    reportAccuracy(state, scene, openCvCamera(rvec, tvec, kFocal));
}

// Argument: noise in tenths of a pixel. A non-planar rig needs a starting intrinsic matrix: the
// window's guess.
void BM_OpenCvCalibrateCamera(benchmark::State& state) {
    const Scene scene = makeScene(static_cast<double>(state.range(0)) / 10.0, false, 11);
    const std::vector<std::vector<cv::Point3f>> objects = {scene.mesh};
    const std::vector<std::vector<cv::Point2f>> images = {scene.photo};
    const int flags = cv::CALIB_USE_INTRINSIC_GUESS | cv::CALIB_FIX_PRINCIPAL_POINT |
                      cv::CALIB_FIX_ASPECT_RATIO | cv::CALIB_ZERO_TANGENT_DIST | cv::CALIB_FIX_K1 |
                      cv::CALIB_FIX_K2 | cv::CALIB_FIX_K3;
    cv::Mat k;
    cv::Mat distortion;
    std::vector<cv::Mat> rvecs;
    std::vector<cv::Mat> tvecs;
    for (auto _ : state) {
        k = intrinsics(kGuess);
        distortion = cv::Mat::zeros(1, 5, CV_64F);
        cv::calibrateCamera(objects, images, cv::Size(4000, 3000), k, distortion, rvecs, tvecs,
                            flags);
        benchmark::DoNotOptimize(k.data);
    }
    reportAccuracy(state, scene, openCvCamera(rvecs[0], tvecs[0], k.at<double>(0, 0)));
}

// 64 photos solved at once, each with its own noise. Arguments: threads (0 all), outlier pass.
void BM_IndependentSolves(benchmark::State& state) {
    setThreadCount(static_cast<std::size_t>(state.range(0)));
    const bool outlierPass = state.range(1) != 0;
    std::vector<Scene> scenes;
    for (std::size_t i = 0; i < kParallelSolves; ++i)
        scenes.push_back(makeScene(0.5, outlierPass, 100 + static_cast<unsigned>(i)));
    std::vector<CameraSolve> solves(kParallelSolves);
    for (auto _ : state) {
        parallelFor(0, kParallelSolves, [&](std::size_t i) {
            solves[i] = solveReferenceCamera(scenes[i].landmarks, kWidth, kHeight, kGuess, false,
                                             nullptr, outlierPass);
        });
        benchmark::DoNotOptimize(solves.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(kParallelSolves));
    setThreadCount(0);
}

BENCHMARK(BM_SolveReferenceCamera)
    ->ArgNames({"noise10", "fixed", "outliers"})
    ->ArgsProduct({{0, 5}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvSolvePnP)->ArgName("noise10")->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCvCalibrateCamera)
    ->ArgName("noise10")
    ->Arg(0)
    ->Arg(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_IndependentSolves)
    ->ArgNames({"threads", "outliers"})
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
} // namespace velloran
