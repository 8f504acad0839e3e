#include "guides/FlowSet.h"

#include "guides/detail/sectionText.h"
#include "mesh/detail/faceIndexFromJson.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <stdexcept>

namespace velloran {

namespace {

using nlohmann::json;

// An integer field: any number (a fraction truncated, outside int32 read as -1) or a boolean.
int32_t readInteger(const json& value) {
    return value.is_boolean() ? (value.get<bool>() ? 1 : 0) : detail::faceIndexFromJson(value);
}

// A number field. The writer stores a non-finite float as null; it reads as 0 so the flow
// still loads.
float readFloat(const json& value) { return value.is_null() ? 0.0f : value.get<float>(); }

StrandRoot readLocation(const json& object) {
    StrandRoot location;
    // Outside int32 reads as -1: on no scalp, skipped by every consumer.
    location.face = readInteger(object.at("face"));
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
        pin.line = readInteger(*it); // the same conversion as "face"
    if (const auto it = object.find("seq"); it != object.end())
        pin.seq = readInteger(*it);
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
    if (detail::isBlankSectionText(text))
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
