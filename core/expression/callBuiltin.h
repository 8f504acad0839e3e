#pragma once

#include <cstdint>

namespace velloran {

struct ExpressionInputs;

// The math, random and hashing builtin `id` (kinds 0 and 1) of `count` argument floats. Only the
// element's rand variable is read from the inputs. Ids of other kinds and unknown ids give 0;
// the result may be NaN or infinite, which callers pass through finiteOrZero.
float callBuiltin(std::int32_t id, const float* args, int count, const ExpressionInputs& inputs);

// The remap builtin: 1 within `range` of `source`, falling to 0 over `falloff` beyond it, by
// linearstep (interp 0), smoothstep (1) or gaussstep (any other whole part of interp).
float remapWeight(float x, float source, float range, float falloff, float interp);

// NaN gives 0; otherwise the value clamped to [-1e9, 1e9] and truncated toward zero.
std::int64_t truncateClamped(float x);

} // namespace velloran
