/*
 * Turns a JSON edit into a new tube description and writes a description back as JSON. An edit
 * starts from a copy of the base and changes just what its keys name, so a throw leaves the base
 * as it was. Keys apply in a fixed order, whatever their order in the text: shape, width, aspect,
 * twist, scaleWidth, samples, smooth. Later steps therefore work on the results of earlier ones.
 * Widths in the text are multiplied by the caller's width scale; stored ones are not.
 */
#include "guides/TubeSpecJson.h"

#include "guides/builtinTubeShapes.h"
#include "guides/detail/parseTubeValues.h"
#include "guides/smoothTubeSpec.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace velloran {

using nlohmann::json;

namespace detail {

// Accepts a single number as a list of one. Booleans and null are not numbers to the library, so
// they are refused both alone and inside a list.
std::vector<float> parseTubeValues(const json& value, const std::string& key) {
    std::vector<float> values;
    if (value.is_number()) {
        values.push_back(value.get<float>());
    } else if (value.is_array()) {
        values.reserve(value.size());
        for (const json& element : value) {
            if (!element.is_number())
                throw std::invalid_argument("tube " + key + ": numbers only");
            values.push_back(element.get<float>());
        }
    } else {
        throw std::invalid_argument("tube " + key + ": a number or a list of numbers");
    }
    if (values.empty())
        throw std::invalid_argument("tube " + key + ": an empty list");
    // Tested after the conversion to float, so a number that fits a double but not a float, such
    // as 1e39, is refused too.
    if (!std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
        throw std::invalid_argument("tube " + key + ": not a number");
    return values;
}

} // namespace detail

namespace {

// Whether the value is a JSON integer from lo to hi, compared at its full width so that a
// value no 32-bit integer holds never wraps into the range.
bool isIntegerIn(const json& value, int64_t lo, int64_t hi, int64_t* out) {
    // The parser stores non-negative integers as unsigned, so this is the usual path. lo must not
    // be negative, because the cast would turn it into a huge bound. 4294967298 is refused for the
    // range 2 to 1024, though 32 bits would cut it to 2.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v < static_cast<uint64_t>(lo) || v > static_cast<uint64_t>(hi))
            return false;
        *out = static_cast<int64_t>(v);
        return true;
    }
    // A number written with a fraction is no integer here, so 3.0 is refused even where 3 is
    // allowed.
    if (!value.is_number_integer())
        return false;
    const int64_t v = value.get<int64_t>();
    if (v < lo || v > hi)
        return false;
    *out = v;
    return true;
}

// Built-in names are tried first, so a library shape of the same name cannot be reached from here.
// Both fields are set together: a custom shape left in place would override the new index, and
// index 0 goes with a custom shape.
void applyShape(const json& value, const TubeShapeLibrary* library, TubeSpec& spec) {
    const std::string name = value.is_string() ? value.get<std::string>() : std::string();
    uint8_t index = 0;
    if (builtinTubeShape(name, &index)) {
        spec.shape = index;
        spec.custom = nullptr;
        return;
    }
    if (library) {
        const auto found = library->find(name);
        if (found != library->end()) {
            spec.shape = 0;
            spec.custom = found->second;
            return;
        }
    }
    // The message lists the library's names as well, so the user sees which shapes this call would
    // accept.
    std::string allowed = "round, ribbon, teardrop, blade";
    if (library)
        for (const auto& [libraryName, shape] : *library)
            allowed += ", " + libraryName;
    throw std::invalid_argument("tube shape '" + name + "': one of " + allowed);
}

unsigned smoothMask(const json& value) {
    if (value.is_string()) {
        const std::string& name = value.get_ref<const std::string&>();
        if (name == "width")
            return tubeWidthList;
        if (name == "aspect")
            return tubeAspectList;
        if (name == "twist")
            return tubeTwistList;
        if (name == "all")
            return tubeWidthList | tubeAspectList | tubeTwistList;
    }
    // Reached both by an unknown name and by a value that is not a string.
    throw std::invalid_argument("tube smooth: width, aspect, twist or all");
}

// The product is taken in float and then widened exactly, so a factor of 1 writes values that read
// back unchanged.
json floatArray(const std::vector<float>& values, float factor) {
    json array = json::array();
    for (const float v : values)
        array.push_back(static_cast<double>(v * factor));
    return array;
}

} // namespace

TubeSpec parseTubeSpec(const TubeSpec& base, const std::string& text, float widthScale,
                       uint64_t minSamples, const TubeShapeLibrary* library) {
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        throw std::invalid_argument(std::string("tube: ") + e.what());
    }
    if (!doc.is_object())
        throw std::invalid_argument("tube: a JSON object");

    TubeSpec spec = base;
    if (doc.contains("shape"))
        applyShape(doc["shape"], library, spec);
    if (doc.contains("width")) {
        std::vector<float> width = detail::parseTubeValues(doc["width"], "width");
        if (std::any_of(width.begin(), width.end(), [](float v) { return v < 0.0f; }))
            throw std::invalid_argument("tube width: 0 or more");
        // The inverse of the scaling in tubeSpecJson: with scale 2, a width of 0.4 in the text is
        // stored as 0.2 and written as 0.4 again. A scale that is zero, negative or NaN counts as
        // 1.
        const float divisor = widthScale > 0.0f ? widthScale : 1.0f;
        for (float& w : width)
            w /= divisor;
        spec.width = std::move(width);
    }
    // Zero is refused here though a width may be 0, since an aspect multiplies the width to give
    // the height.
    if (doc.contains("aspect")) {
        std::vector<float> aspect = detail::parseTubeValues(doc["aspect"], "aspect");
        if (std::any_of(aspect.begin(), aspect.end(), [](float v) { return v <= 0.0f; }))
            throw std::invalid_argument("tube aspect: above 0");
        spec.aspect = std::move(aspect);
    }
    if (doc.contains("twist"))
        spec.twist = detail::parseTubeValues(doc["twist"], "twist");
    // A plain ratio, so the width scale plays no part. It acts on the width list as it now stands:
    // with width scale 1, a width of 0.2 and a scaleWidth of 0.5 in one edit store 0.1.
    if (doc.contains("scaleWidth")) {
        const json& value = doc["scaleWidth"];
        if (!value.is_number() || !(value.get<double>() >= 0.0))
            throw std::invalid_argument("tube scaleWidth: a number, 0 or more");
        spec.scaleWidth(value.get<float>());
    }
    // Brings the three lists to one common length; widths 0.1 and 0.3 with 3 samples become 0.1,
    // 0.2 and 0.3. The fallbacks match those of the TubeSpec readers, so an empty list keeps its
    // meaning.
    if (doc.contains("samples")) {
        int64_t n = 0;
        if (!isIntegerIn(doc["samples"], 2, 1024, &n))
            throw std::invalid_argument("tube samples: 2 to 1024");
        const auto count = static_cast<uint64_t>(n);
        spec.width = resampleTubeValues(spec.width, count, 0.1f);
        spec.aspect = resampleTubeValues(spec.aspect, count, 1.0f);
        spec.twist = resampleTubeValues(spec.twist, count, 0.0f);
    }
    if (doc.contains("smooth")) {
        const unsigned mask = smoothMask(doc["smooth"]);
        // The default stands when "passes" is absent. The key is read only along with "smooth".
        int64_t passes = 3;
        if (doc.contains("passes") && !isIntegerIn(doc["passes"], 1, 100, &passes))
            throw std::invalid_argument("tube passes: 1 to 100");
        // The count is never below the longest list, so asking for smoothing does not ask for
        // fewer samples than there are. List lengths 2, 1 and 1 with minSamples 8 give 8.
        const uint64_t n = std::max({uint64_t{2}, minSamples, uint64_t{spec.width.size()},
                                     uint64_t{spec.aspect.size()}, uint64_t{spec.twist.size()}});
        spec = smoothTubeSpec(spec, mask, n, static_cast<int>(passes), 0.5f, nullptr);
    }
    return spec;
}

// Extra twist is not written, so a tube read back from this text gets it only from the base it is
// applied to.
std::string tubeSpecJson(const TubeSpec& spec, float widthScale) {
    json doc = json::object();
    doc["aspect"] = floatArray(spec.aspect, 1.0f);
    doc["shape"] = spec.shapeName();
    doc["twist"] = floatArray(spec.twist, 1.0f);
    doc["width"] = floatArray(spec.width, widthScale);
    return doc.dump();
}

} // namespace velloran
