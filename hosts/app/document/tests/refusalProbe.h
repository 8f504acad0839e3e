#pragma once

namespace velloran::app::documenttest {

// The message of a graph the session refuses for its "RefusalProbe" node.
inline constexpr const char* refusalMessage = "the refusal probe is above its limit";
// The message of a graph whose "RefusalProbe" reads its "level" from the map `refusedMap`.
inline constexpr const char* refusedMap = "nope";
inline constexpr const char* mapRefusalMessage = "the refusal probe cannot read the map 'nope'";

// Registers (once) the node type "RefusalProbe": one parameter of each kind ("level" a mappable
// float, "steps" a mappable int, "count" an int, "flag" a bool, "label" a text, "offset" a vec3,
// "curve" a ramp, "reach" a float of unit length) at behaviour version 3; a graph holding one
// whose "level" or "reach" is above the refusal limit is refused with `refusalMessage`, one whose
// "level" reads the map `refusedMap` with `mapRefusalMessage`. The session scales "reach" with
// the groom: it can refuse what the graph reader took. Call it before making a document whose
// graph holds one.
void registerRefusalProbe();

// The refusal limit (1 otherwise) for the object's life: lowering it makes the session refuse
// graphs it took before.
class ScopedRefusalLimit {
public:
    explicit ScopedRefusalLimit(double limit);
    ~ScopedRefusalLimit();
    ScopedRefusalLimit(const ScopedRefusalLimit&) = delete;
    ScopedRefusalLimit& operator=(const ScopedRefusalLimit&) = delete;

private:
    double previous_;
};

} // namespace velloran::app::documenttest
