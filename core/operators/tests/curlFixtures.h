#pragma once

#include "graph/EvalContext.h"
#include "graph/Operator.h"
#include "operatorFixtures.h"
#include "strands/StrandSet.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Straight strands and a Curl runner for the Curl tests.
namespace velloran::curltest {

// One straight strand per entry, rising from (3 i, 0, 0) along `direction` over `length` in
// `points` points; ids 700 + i; widths 0.01.
inline std::shared_ptr<StrandSet> straightStrands(std::size_t count, std::size_t points,
                                                  float length = 1.0f,
                                                  Vec3f direction = {0, 0, 1}) {
    auto set = std::make_shared<StrandSet>();
    for (std::size_t i = 0; i < count; ++i) {
        std::vector<Vec3f> p;
        for (std::size_t j = 0; j < points; ++j)
            p.push_back(Vec3f{3.0f * static_cast<float>(i), 0, 0} +
                        direction *
                            (length * static_cast<float>(j) / static_cast<float>(points - 1)));
        set->addStrand(700 + i, p, std::vector<float>(points, 0.01f), StrandRoot{});
    }
    return set;
}

// A Curl node with these parameters over its defaults.
inline std::unique_ptr<Operator>
curlNode(const std::vector<std::pair<std::string, ParamValue>>& values) {
    auto op = optest::makeOperator("Curl");
    for (const auto& [name, value] : values)
        op->params().set(name, value);
    return op;
}

// Offsets of strand i of the curled set from the input, point by point (same point counts).
inline std::vector<Vec3f> offsets(const StrandSet& out, const StrandSet& in, uint64_t i) {
    std::vector<Vec3f> d;
    for (uint64_t j = 0; j < in.strandPointCount(i); ++j)
        d.push_back(out.strandPoints(i)[j] - in.strandPoints(i)[j]);
    return d;
}

} // namespace velloran::curltest
