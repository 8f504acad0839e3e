#pragma once

#include <cstddef>
#include <string>

namespace velloran::detail {

// Where and what the JSON library found wrong in `text`, in words: "line 3, column 5: a comma
// is missing". `byte` is the library's count of bytes read when it stopped (1 for the first
// byte); `libraryMessage` its message, of which only the description is kept.
std::string jsonSyntaxProblem(const std::string& text, std::size_t byte,
                              const std::string& libraryMessage);

} // namespace velloran::detail
