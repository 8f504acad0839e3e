#pragma once

#include "expression/ExpressionEnvironment.h"
#include "images/textureHash.h"

#include <cstdint>
#include <string>

namespace velloran {

struct EvalContext;

namespace detail {

// Hashes of data outside the graph that parameter keys rest on:
// - textureHash: a texture whose file changes under the same path (images and textures);
// - expressionInputsHash (graph/expressionInputsHash.h): the time and the named maps an
//   expression reads.
// Colour sets and the scalp stamp are keyed by the parameter hash itself.

// Identity hash of the texture file or UDIM set at a path reference; 0 when nothing
// readable is there.
uint64_t textureHash(const std::string& path);
// textureHash of the file a stored reference names in the context: expanded and resolved
// through the context's path resolver (else the thread's), as the texture is loaded.
uint64_t resolvedTextureHash(const EvalContext& context, const std::string& reference);

// The scopes an evaluation pass opens around its nodes, for the same two areas.

// While it lives, the calling thread memoises texture hashes for the pass; nested scopes share
// the outermost one's memo.
using TextureHashScope = velloran::TextureHashScope;

// What the expressions built during a pass read (graph/expressionEnvironment.h).
ExpressionEnvironment expressionEnvironment(const EvalContext& context);

// Makes the environment the calling thread's expression context and returns the previous one;
// passing that back ends the scope.
const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment);

} // namespace detail
} // namespace velloran
