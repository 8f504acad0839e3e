#pragma once

#include "graph/ParamValue.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace velloran {

class FieldValue;
struct EvalContext;

// A node's parameter values, its type's defaults and limits, the fields and ramps bound for one
// evaluation, and an optional log of the names read. Node types read parameters only through
// the typed accessors, which fall back to the type's default and then to the caller's, clamp
// numbers to the declared limits and log the read. Copies share the log, defaults and limits.
class ParamSet {
public:
    struct Limits {
        std::optional<double> min;
        std::optional<double> max;
    };

    struct ReadLog {
        std::mutex mutex;
        std::set<std::string> names;
    };

    // Names read through the accessors; null unless installed.
    std::shared_ptr<ReadLog> readLog;
    std::map<std::string, ParamValue> values;
    // Every specification's default by name; null until the specifications are applied. Never
    // changed once made, so copies share it.
    std::shared_ptr<const std::map<std::string, ParamValue>> defaults;
    // Limits of the specifications that declare one; null until applied.
    std::shared_ptr<const std::map<std::string, Limits>> limits;
    std::map<std::string, std::shared_ptr<const FieldValue>> fields;
    std::map<std::string, std::shared_ptr<const Ramp>> ramps;

    // Logs the name when a log is installed. Safe from several threads.
    void noteRead(const std::string& name) const;

    // Whether a value is stored under the name; not logged.
    bool has(const std::string& name) const { return values.count(name) != 0; }

    // The stored value (logged). Throws GraphError "unknown parameter 'name'".
    const ParamValue& value(const std::string& name) const;

    // The type's default (logged), or null without defaults or without an entry.
    const ParamValue* defaultValue(const std::string& name) const;

    void set(const std::string& name, ParamValue value);
    void setField(const std::string& name, std::shared_ptr<const FieldValue> field);
    void setRamp(const std::string& name, std::shared_ptr<const Ramp> ramp);

    // The bound field (logged), or null.
    std::shared_ptr<const FieldValue> field(const std::string& name) const;

    // Drops the bound fields and ramps.
    void clearBindings();

    // x raised to the name's minimum, then lowered to its maximum, where those are set.
    double clampToLimits(const std::string& name, double x) const;

    // The stored value of that exact kind, else the default of that kind, else fallback; nothing
    // converts between kinds. Logged.
    bool getBool(const std::string& name, bool fallback) const;
    std::string getString(const std::string& name, const std::string& fallback) const;
    Vec3f getVec3(const std::string& name, const Vec3f& fallback) const;

    // A stored number or integer, clamped; else a default number or integer; else fallback.
    // Defaults and the fallback are not clamped. Logged.
    double getNumber(const std::string& name, double fallback) const;

    // A stored integer, else a default integer, else fallback (numbers are not taken); the result
    // is clamped to ceil(min) and floor(max). Logged.
    long long getInt(const std::string& name, long long fallback) const;

    // A bound ramp, else a stored ramp, else a stored number or integer as a one-key ramp, else
    // a default ramp, else a default number as a one-key ramp, each with its keys clamped to
    // 0..1 and sorted; else fallback unchanged. Logged.
    Ramp getRamp(const std::string& name, const Ramp& fallback) const;

    // Hash of the values alone, in name order: defaults, limits, bindings and the log do not
    // enter.
    uint64_t hash() const;

    // Hash of the outside data the mapped parameters read in this context: expressions,
    // textures, colour sets and the scalp input's stamp. 0 when nothing is read.
    uint64_t mapInputsHash(const EvalContext& context) const;
};

} // namespace velloran
