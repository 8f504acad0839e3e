#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <string_view>
#include <vector>

namespace velloran::detail {

// Writes JSON text exactly as the JSON library's dump(2) would (two spaces per level, ": "
// after keys, "{}" and "[]" when empty, UTF-8 unescaped), value by value without building the
// document first. Floating-point numbers go through the library's own conversion, strings that
// need escaping through the library itself, which throws its error for text that is not valid
// UTF-8. Callers give object members in key order.
class PrettyJsonWriter {
public:
    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(bool flag);
    void value(long long number);
    void value(double number);
    // A whole value, laid out at the current depth.
    void jsonValue(const nlohmann::json& any);

    // The text written; the writer is empty afterwards.
    std::string take();

private:
    struct Level {
        bool empty = true;
    };

    void open(char bracket);
    void close(char bracket);
    void beforeValue();
    void newLine(std::size_t depth);
    void quoted(std::string_view text);

    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

} // namespace velloran::detail
