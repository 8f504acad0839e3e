/*
 * Reduces the system to upper triangular form in place, then solves it from the last row up. The
 * vector overload checks the size and runs the span overload on its own copies, so its caller's
 * data stays intact.
 */
#include "reference/solveLinear.h"

#include <cmath>
#include <stdexcept>
#include <utility>

namespace velloran {

bool solveLinear(std::span<double> a, std::span<double> b, std::span<double> x) {
    const std::size_t n = b.size();
    for (std::size_t i = 0; i < n; ++i) {
        std::size_t pivot = i;
        double largest = std::abs(a[i * n + i]);
        for (std::size_t r = i + 1; r < n; ++r)
            if (std::abs(a[r * n + i]) > largest) {
                largest = std::abs(a[r * n + i]);
                pivot = r;
            }
        if (largest < 1e-300)
            return false;
        if (pivot != i) {
            // Rows of a and b must move together, or the equations would no longer match.
            for (std::size_t c = 0; c < n; ++c)
                std::swap(a[i * n + c], a[pivot * n + c]);
            std::swap(b[i], b[pivot]);
        }
        for (std::size_t r = i + 1; r < n; ++r) {
            // Taken before the inner loop, which overwrites a[r * n + i] with its first step.
            const double factor = a[r * n + i] / a[i * n + i];
            for (std::size_t c = i; c < n; ++c)
                a[r * n + c] -= factor * a[i * n + c];
            b[r] -= factor * b[i];
        }
    }
    // Counts down to 0 without the unsigned index going below it; x[j] for larger j is already
    // known.
    for (std::size_t i = n; i-- > 0;) {
        double sum = b[i];
        for (std::size_t j = i + 1; j < n; ++j)
            sum -= a[i * n + j] * x[j];
        x[i] = sum / a[i * n + i];
    }
    return true;
}

std::optional<std::vector<double>> solveLinear(std::vector<double> a, std::vector<double> b) {
    if (a.size() != b.size() * b.size())
        throw std::invalid_argument("solveLinear: the matrix does not hold n * n values");
    std::vector<double> x(b.size());
    if (!solveLinear(std::span<double>(a), std::span<double>(b), std::span<double>(x)))
        return std::nullopt;
    return x;
}

} // namespace velloran
