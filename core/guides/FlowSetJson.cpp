#include "guides/FlowSet.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <stdexcept>

namespace velloran {

namespace {

using nlohmann::json;

bool isBlank(const std::string& text) {
    return text.find_first_not_of(" \t\r\n") == std::string::npos;
}

// An integer field: booleans as 0 and 1, floats truncated toward zero. A value outside int32
// reads as -1, which no consumer takes for a place; anything else throws the library's error.
int32_t readInt32(const json& value) {
    constexpr int64_t lowest = std::numeric_limits<int32_t>::min();
    constexpr int64_t highest = std::numeric_limits<int32_t>::max();
    if (value.is_number_unsigned()) {
        const uint64_t u = value.get<uint64_t>();
        return u <= static_cast<uint64_t>(highest) ? static_cast<int32_t>(u) : -1;
    }
    if (value.is_number_integer()) {
        const int64_t i = value.get<int64_t>();
        return i >= lowest && i <= highest ? static_cast<int32_t>(i) : -1;
    }
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Written so that NaN falls outside.
        return d > static_cast<double>(lowest) - 1.0 && d < static_cast<double>(highest) + 1.0
                   ? static_cast<int32_t>(d)
                   : -1;
    }
    return value.get<int32_t>();
}

// A number field. The writer stores a non-finite float as null; it reads as 0 so the flow
// still loads.
float readFloat(const json& value) { return value.is_null() ? 0.0f : value.get<float>(); }

StrandRoot readLocation(const json& object) {
    StrandRoot location;
    location.face = readInt32(object.at("face"));
    location.u = readFloat(object.at("u"));
    location.v = readFloat(object.at("v"));
    return location;
}

FlowPin readPin(const json& object) {
    FlowPin pin;
    pin.location = readLocation(object);
    const json& dir = object.at("dir");
    pin.dir.z = readFloat(dir.at(2));
    pin.dir.y = readFloat(dir.at(1));
    pin.dir.x = readFloat(dir.at(0));
    if (const auto it = object.find("line"); it != object.end())
        pin.line = readInt32(*it);
    if (const auto it = object.find("seq"); it != object.end())
        pin.seq = readInt32(*it);
    return pin;
}

FlowSink readSink(const json& object) {
    FlowSink sink;
    sink.location = readLocation(object);
    if (const auto it = object.find("angle"); it != object.end())
        sink.angle = readFloat(*it);
    if (const auto it = object.find("radius"); it != object.end())
        sink.radius = readFloat(*it);
    return sink;
}

void writeLocation(json& object, const StrandRoot& location) {
    object["face"] = location.face;
    object["u"] = static_cast<double>(location.u);
    object["v"] = static_cast<double>(location.v);
}

} // namespace

FlowSet readFlowSet(const std::string& text) {
    FlowSet flow;
    if (isBlank(text))
        return flow;
    try {
        const json doc = json::parse(text);
        const json pins = doc.value("pins", json::array());
        const json sinks = doc.value("sinks", json::array());
        // Walking an object or a number would take its values for pins.
        if (!pins.is_array() || !sinks.is_array())
            throw std::invalid_argument("flow: \"pins\" and \"sinks\" must be arrays");
        // The library refuses a pin or sink that is not an object when its keys are looked up.
        for (const json& pin : pins)
            flow.pins.push_back(readPin(pin));
        for (const json& sink : sinks)
            flow.sinks.push_back(readSink(sink));
    } catch (const json::exception& e) {
        throw std::invalid_argument(std::string("flow: ") + e.what());
    }
    return flow;
}

std::string writeFlowSet(const FlowSet& flow) {
    json pins = json::array();
    for (const FlowPin& pin : flow.pins) {
        json object = json::object();
        writeLocation(object, pin.location);
        object["dir"] = {static_cast<double>(pin.dir.x), static_cast<double>(pin.dir.y),
                         static_cast<double>(pin.dir.z)};
        if (pin.line >= 0) {
            object["line"] = pin.line;
            object["seq"] = pin.seq;
        }
        pins.push_back(std::move(object));
    }
    json doc = json::object();
    doc["pins"] = std::move(pins);
    if (!flow.sinks.empty()) {
        json sinks = json::array();
        for (const FlowSink& sink : flow.sinks) {
            json object = json::object();
            writeLocation(object, sink.location);
            object["angle"] = static_cast<double>(sink.angle);
            object["radius"] = static_cast<double>(sink.radius);
            sinks.push_back(std::move(object));
        }
        doc["sinks"] = std::move(sinks);
    }
    doc["version"] = 1;
    return doc.dump();
}

} // namespace velloran
