#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace velloran {

// The error of compiling an expression; what() is the whole text.
class ExpressionError : public std::runtime_error {
public:
    explicit ExpressionError(const std::string& text) : std::runtime_error(text) {}
    explicit ExpressionError(const char* text) : std::runtime_error(text) {}
};

// A script's error, with the line and column counted from 1 (both 0 when the failure has no
// place in the text). what() is the message, followed by " (line L, column C)" when line > 0.
class ScriptError : public ExpressionError {
public:
    ScriptError(const std::string& message, std::int32_t line, std::int32_t column);

    const std::string& message() const { return message_; }
    std::int32_t line() const { return line_; }
    std::int32_t column() const { return column_; }

private:
    std::string message_;
    std::int32_t line_ = 0;
    std::int32_t column_ = 0;
};

} // namespace velloran
