#pragma once

#include "images/textureHash.h"

#include <cstdint>
#include <string>

namespace velloran {

struct EvalContext;

namespace detail {

// Hashes of data outside the graph that parameter keys rest on:
// - textureHash: a texture whose file changes under the same path (images and textures);
// - expressionInputsHash: the named maps, controls and other inputs an expression reads
//   (expressions and fields). That area sits above the graph, so until it answers here the
//   hash is 0 and a key misses.
// Colour sets and the scalp stamp are keyed by the parameter hash itself.

// Identity hash of the texture file or UDIM set at a path reference; 0 when nothing
// readable is there.
uint64_t textureHash(const std::string& path);

// Hash of what an expression reads outside its node in this context; 0 for now.
uint64_t expressionInputsHash(const std::string& expression, const EvalContext& context);

// The scopes an evaluation pass opens around its nodes, for the same two areas; the
// expression one does nothing until that area lands.

// While it lives, the calling thread memoises texture hashes for the pass; nested scopes share
// the outermost one's memo.
using TextureHashScope = velloran::TextureHashScope;

// What the expressions evaluated during a pass can read: the context's "scalp", "maps",
// "guides" and "hierarchy" inputs; nothing yet.
struct ExpressionEnvironment {};

ExpressionEnvironment expressionEnvironment(const EvalContext& context);

// Makes the environment the calling thread's expression context and returns the previous one;
// passing that back ends the scope. Nothing is installed yet: returns null.
const ExpressionEnvironment* swapExpressionContext(const ExpressionEnvironment* environment);

} // namespace detail
} // namespace velloran
