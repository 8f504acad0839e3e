// The structures a scalp builds on first use (its tree, the fresh tree of a moved copy, the rest
// pose's vertex index, the distance field's tiles and samples, the subdivision plan), first asked
// for by many threads at once: chunks of parallel loops, runWithThreads jobs and threads outside
// the pool that ask directly and start loops of their own. Every round must end, and every answer
// must equal the one of a twin scene asked one query after another.
#include "mesh/MeshCollider.h"
#include "mesh/MeshDistanceField.h"
#include "mesh/ScalpMesh.h"
#include "mesh/SubdivisionPlan.h"
#include "mesh/tests/collisionMeshes.h"
#include "strands/parallelFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace velloran::lazybuilds {
namespace {

constexpr float kRadius = 0.02f, kDepth = 0.02f, kReach = 0.05f;

// A fresh sphere and a moved copy of another with its collider; `segments` differs per round, so
// that the process-wide caches of fields and plans hold nothing of it yet.
struct Scene {
    std::shared_ptr<const ScalpMesh> rest;
    std::shared_ptr<const ScalpMesh> moved;
    MeshCollider collider;
    std::vector<Vec3f> queries;

    Scene(int segments, std::size_t queryCount) {
        rest = collisiontest::makeSphere(1.0f, segments, 61);
        // A copy whose tree is built, so that the moved mesh refits it.
        const auto seed = collisiontest::makeSphere(1.0f, segments, 61);
        seed->bvh();
        std::vector<Vec3f> points = seed->points();
        for (Vec3f& p : points)
            p = p * 1.01f;
        ScalpMesh mesh = seed->withPoints(std::move(points));
        mesh.setRestPoints(seed->points());
        moved = std::make_shared<const ScalpMesh>(std::move(mesh));
        DistanceFieldOptions options;
        options.cellSize = 1.0f / 64.0f;
        collider = MeshCollider(moved, kRadius, kDepth, kReach, options);
        queries = collisiontest::pointsNearSurface(*moved, queryCount, 0.03f, 71);
    }
};

// What one query reads, each kind through another lazily built structure.
struct Answer {
    int32_t face = -2;
    Vec3f position;
    uint64_t count = 0;

    bool operator==(const Answer&) const = default;
};

Answer ask(const Scene& scene, std::size_t i) {
    const Vec3f q = scene.queries[i];
    Answer answer;
    switch (i % 5) {
    case 0: {
        const SurfacePoint hit = scene.rest->closestPoint(q, 0.5f);
        answer = {hit.location.face, hit.position, 0};
        break;
    }
    case 1: {
        const SurfacePoint hit = scene.moved->closestPoint(q, 0.5f);
        answer = {hit.location.face, hit.position, 0};
        break;
    }
    case 2: {
        // The GPU's copy is of the fresh tree, built apart from the refitted one.
        const auto words = scene.moved->gpuBvh();
        answer.count = words ? words->size() : 0;
        break;
    }
    case 3: {
        Vec3f p = q;
        CollisionHint hint;
        answer.count = scene.collider.pushOut(p, kRadius, kDepth, kReach, hint) ? 1 : 0;
        answer.position = p;
        break;
    }
    default:
        answer.count = SubdivisionPlan::of(*scene.rest, 1)->refinedPointCount;
        break;
    }
    return answer;
}

using Answers = std::vector<Answer>;

void askInALoop(const Scene& scene, Answers& answers) {
    parallelFor(
        0, answers.size(), [&](std::size_t i) { answers[i] = ask(scene, i); }, 4);
}

struct Job {
    const Scene* scene;
    Answers* answers;
};

void askInAJob(void* ctx) {
    const Job& job = *static_cast<const Job*>(ctx);
    askInALoop(*job.scene, *job.answers);
}

// Every driver asks every query of one scene, all started at once.
std::vector<Answers> askFromEverywhere(const Scene& scene) {
    const std::size_t n = scene.queries.size();
    std::vector<std::function<void(Answers&)>> drivers = {
        // Outside the pool, one query after another, backwards.
        [&](Answers& out) {
            for (std::size_t k = n; k-- > 0;)
                out[k] = ask(scene, k);
        },
        // Outside the pool, a loop of its own.
        [&](Answers& out) { askInALoop(scene, out); },
        // Jobs under a lower limit than the pool's.
        [&](Answers& out) {
            Job job{&scene, &out};
            runWithThreads(1, askInAJob, &job);
        },
        [&](Answers& out) {
            Job job{&scene, &out};
            runWithThreads(2, askInAJob, &job);
        },
        // A loop whose chunks start jobs and loops of their own.
        [&](Answers& out) {
            parallelFor(
                0, 4,
                [&](std::size_t part) {
                    std::vector<std::size_t> mine;
                    for (std::size_t k = part; k < n; k += 4)
                        mine.push_back(k);
                    struct Part {
                        const Scene* scene;
                        Answers* out;
                        const std::vector<std::size_t>* indices;
                    } job{&scene, &out, &mine};
                    runWithThreads(
                        part % 2 + 1,
                        [](void* ctx) {
                            const Part& p = *static_cast<const Part*>(ctx);
                            parallelFor(0, p.indices->size(), [&](std::size_t j) {
                                const std::size_t k = (*p.indices)[j];
                                (*p.out)[k] = ask(*p.scene, k);
                            });
                        },
                        &job);
                },
                1);
        },
    };
    std::vector<Answers> answers(drivers.size() + 1, Answers(n));
    std::atomic<std::size_t> ready{0};
    const auto startTogether = [&] {
        ready.fetch_add(1);
        while (ready.load() < drivers.size() + 1)
            std::this_thread::yield();
    };
    std::vector<std::thread> threads;
    for (std::size_t d = 0; d < drivers.size(); ++d)
        threads.emplace_back([&, d] {
            startTogether();
            drivers[d](answers[d]);
        });
    // And the test's own thread, a loop as the window's thread starts one.
    startTogether();
    askInALoop(scene, answers.back());
    for (std::thread& thread : threads)
        thread.join();
    return answers;
}

TEST(ConcurrentLazyBuilds, ManyThreadsAskingFirstAtAnyThreadCountAgreeWithOneAfterAnother) {
    struct Restore {
        ~Restore() { setThreadCount(0); }
    } restore;
    int round = 0;
    for (const std::size_t count : {1, 2, 3, 8}) {
        setThreadCount(count);
        for (int repeat = 0; repeat < 2; ++repeat, ++round) {
            SCOPED_TRACE(::testing::Message() << count << " threads, round " << round);
            const int segments = 120 + 2 * round;
            const Scene scene(segments, 600);
            const std::vector<Answers> answers = askFromEverywhere(scene);

            const Scene twin(segments, 600);
            Answers expected(twin.queries.size());
            for (std::size_t k = 0; k < expected.size(); ++k)
                expected[k] = ask(twin, k);
            for (std::size_t d = 0; d < answers.size(); ++d)
                for (std::size_t k = 0; k < expected.size(); ++k)
                    ASSERT_EQ(answers[d][k], expected[k]) << "driver " << d << ", query " << k;
            EXPECT_TRUE(scene.moved->hasFreshBvh());
        }
    }
}

} // namespace
} // namespace velloran::lazybuilds
