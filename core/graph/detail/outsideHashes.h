#pragma once

#include <cstdint>
#include <string>

namespace velloran {

struct EvalContext;

namespace detail {

// Hashes of data outside the graph that parameter keys rest on. The areas owning that data sit
// above the graph, so until they answer here both hashes are 0 and a key misses:
// - textureHash: a texture whose file changes under the same path (images and textures);
// - expressionInputsHash: the named maps, controls and other inputs an expression reads
//   (expressions and fields).
// Colour sets and the scalp stamp are keyed by the parameter hash itself.

// Identity hash of the texture at a path reference; 0 for now.
uint64_t textureHash(const std::string& path);

// Hash of what an expression reads outside its node in this context; 0 for now.
uint64_t expressionInputsHash(const std::string& expression, const EvalContext& context);

} // namespace detail
} // namespace velloran
