/*
 * Builds JSON text in one string as the values arrive, with a stack of open levels to decide
 * commas, line breaks and indents. Keys, values and opening brackets all pass through beforeValue,
 * which puts the right separator in front of them. Callers must pair each begin with its end and,
 * inside an object, give a key before each value. take hands over the text and resets the writer
 * for another document.
 */
#include "graph/detail/PrettyJsonWriter.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace velloran::detail {

namespace {

constexpr std::size_t kIndent = 2;

// Printable ASCII without quote or backslash is written as it stands; everything else goes
// through the library.
bool needsEscaping(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\';
    });
}

} // namespace

void PrettyJsonWriter::newLine(std::size_t depth) {
    out_ += '\n';
    out_.append(depth * kIndent, ' ');
}

// A value right after its key follows on the same line, and one outside all levels gets nothing.
// Otherwise the second element of a top-level array gets a comma, a line feed and two spaces,
// while the first gets no comma.
void PrettyJsonWriter::beforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty())
        return;
    Level& level = levels_.back();
    if (!level.empty)
        out_ += ',';
    level.empty = false;
    newLine(levels_.size());
}

void PrettyJsonWriter::quoted(std::string_view text) {
    if (needsEscaping(text)) {
        out_ += nlohmann::json(std::string(text))
                    .dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
        return;
    }
    out_ += '"';
    out_ += text;
    out_ += '"';
}

void PrettyJsonWriter::open(char bracket) {
    beforeValue();
    out_ += bracket;
    levels_.push_back(Level{});
}

void PrettyJsonWriter::beginObject() { open('{'); }

void PrettyJsonWriter::beginArray() { open('['); }

void PrettyJsonWriter::close(char bracket) {
    // Read before the level is popped; the closing bracket is then indented at the outer depth, or
    // follows the opening one directly when nothing was written between them.
    const bool empty = levels_.back().empty;
    levels_.pop_back();
    if (!empty)
        newLine(levels_.size());
    out_ += bracket;
}

void PrettyJsonWriter::endObject() { close('}'); }

void PrettyJsonWriter::endArray() { close(']'); }

void PrettyJsonWriter::key(std::string_view name) {
    beforeValue();
    quoted(name);
    out_ += ": ";
    afterKey_ = true;
}

void PrettyJsonWriter::value(std::string_view text) {
    beforeValue();
    quoted(text);
}

void PrettyJsonWriter::value(bool flag) {
    beforeValue();
    out_ += flag ? "true" : "false";
}

void PrettyJsonWriter::value(long long number) {
    beforeValue();
    // The longest long long takes 20 characters with its sign, so the conversion cannot run out of
    // room.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    out_.append(digits, static_cast<std::size_t>(end - digits));
}

void PrettyJsonWriter::value(double number) {
    beforeValue();
    // JSON has no form for infinities or NaN.
    if (!std::isfinite(number)) {
        out_ += "null";
        return;
    }
    // The conversion the library's own serializer makes, without a serializer per number.
    char digits[64];
    char* end = nlohmann::detail::to_chars(digits, digits + sizeof digits, number);
    out_.append(digits, static_cast<std::size_t>(end - digits));
}

void PrettyJsonWriter::jsonValue(const nlohmann::json& any) {
    beforeValue();
    const std::string text =
        any.dump(static_cast<int>(kIndent), ' ', false, nlohmann::json::error_handler_t::strict);
    // Strings hold no raw line feeds, so every one starts a line of the value's own layout.
    const std::size_t shift = levels_.size() * kIndent;
    for (const char c : text) {
        out_ += c;
        if (c == '\n')
            out_.append(shift, ' ');
    }
}

std::string PrettyJsonWriter::take() {
    std::string text = std::move(out_);
    out_.clear();
    levels_.clear();
    afterKey_ = false;
    return text;
}

} // namespace velloran::detail
