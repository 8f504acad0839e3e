/*
 * Resolves a parameter read by trying sources in order: a bound ramp where one applies, then the
 * stored value, the type's default and the caller's fallback. The typed accessors log the name
 * before looking it up, so a name with no value is recorded too. Numbers are then held to the
 * limits, and ramps have their keys forced into the unit square. Two hashes stay separate: hash
 * covers the stored values, while mapInputsHash covers the outside data that expressions and maps
 * refer to in a given context.
 */
#include "graph/ParamSet.h"

#include "graph/EvalContext.h"
#include "graph/GraphError.h"
#include "graph/GraphInputs.h"
#include "graph/detail/outsideHashes.h"
#include "graph/expressionInputsHash.h"
#include "mesh/ScalpMesh.h"
#include "strands/hash.h"

#include <cmath>
#include <limits>

namespace velloran {

namespace {

// Gives null for a missing table, a missing name and a value of another kind alike, so callers can
// simply try the next source. The pointer refers into the table and is good until that entry is
// changed or removed.
template <class T>
const T* storedAs(const std::map<std::string, ParamValue>* table, const std::string& name) {
    if (table == nullptr)
        return nullptr;
    const auto it = table->find(name);
    return it == table->end() ? nullptr : std::get_if<T>(&it->second);
}

// The stored value of T's kind, else the default of that kind, else the fallback.
template <class T>
T exactKind(const std::map<std::string, ParamValue>& values,
            const std::map<std::string, ParamValue>* defaults, const std::string& name,
            const T& fallback) {
    // A stored value of another kind is passed over, not converted: getBool on a stored integer 1
    // yields the default bool, or the fallback if there is none.
    if (const T* stored = storedAs<T>(&values, name))
        return *stored;
    if (const T* byDefault = storedAs<T>(defaults, name))
        return *byDefault;
    return fallback;
}

// A double as a 64-bit integer, saturating at both ends; NaN never reaches it.
long long saturatingInteger(double x) {
    // Two to the power 63 is exact as a double, whereas the largest long long is not, so the upper
    // test uses >= against this value. The lower bound itself fits, hence the strict < below.
    // Casting a value outside the range would be undefined behaviour.
    constexpr double twoTo63 = 9223372036854775808.0;
    if (x >= twoTo63)
        return std::numeric_limits<long long>::max();
    if (x < -twoTo63)
        return std::numeric_limits<long long>::min();
    return static_cast<long long>(x);
}

float clampUnit(float x) {
    // The negated comparison also catches NaN, which becomes 0; a plain x <= 0 test would let it
    // through.
    if (!(x > 0.0f))
        return 0.0f;
    if (!(x < 1.0f))
        return 1.0f;
    return x;
}

// Keys clamped into the unit square and sorted; the linear flag stays.
Ramp unitRamp(Ramp ramp) {
    for (auto& key : ramp.keys) {
        key.position = clampUnit(key.position);
        key.value = clampUnit(key.value);
    }
    // Sorting follows the clamp because clamping changes positions: keys at -0.5 and 1.5 end up at
    // 0 and 1.
    ramp.sortKeys();
    return ramp;
}

uint64_t scalpStamp(const EvalContext& context) {
    if (context.inputs == nullptr)
        return 0;
    const GraphInputs::Entry* entry = context.inputs->find("scalp");
    return entry ? entry->stamp : 0;
}

uint64_t colorSetHash(const EvalContext& context, const std::string& name) {
    const ScalpMesh* scalp = context.scalp();
    if (name.empty() || scalp == nullptr)
        return 0;
    return scalp->colorSetHash(name);
}

// Leaves h as it is when e is 0, so an expression whose inputs hash to 0 does not disturb the
// result.
uint64_t combineNonZero(uint64_t h, uint64_t e) { return e != 0 ? hashCombine(h, e) : h; }

} // namespace

void ParamSet::noteRead(const std::string& name) const {
    if (!readLog)
        return;
    // Copies of a set share one log, so evaluations on several threads may insert at the same
    // time.
    const std::lock_guard<std::mutex> lock(readLog->mutex);
    readLog->names.insert(name);
}

const ParamValue& ParamSet::value(const std::string& name) const {
    noteRead(name);
    const auto it = values.find(name);
    if (it == values.end())
        throw GraphError("unknown parameter '" + name + "'");
    return it->second;
}

const ParamValue* ParamSet::defaultValue(const std::string& name) const {
    noteRead(name);
    if (!defaults)
        return nullptr;
    const auto it = defaults->find(name);
    return it == defaults->end() ? nullptr : &it->second;
}

void ParamSet::set(const std::string& name, ParamValue value) {
    values.insert_or_assign(name, std::move(value));
}

void ParamSet::setField(const std::string& name, std::shared_ptr<const FieldValue> field) {
    fields.insert_or_assign(name, std::move(field));
}

void ParamSet::setRamp(const std::string& name, std::shared_ptr<const Ramp> ramp) {
    ramps.insert_or_assign(name, std::move(ramp));
}

std::shared_ptr<const FieldValue> ParamSet::field(const std::string& name) const {
    noteRead(name);
    const auto it = fields.find(name);
    return it == fields.end() ? nullptr : it->second;
}

void ParamSet::clearBindings() {
    fields.clear();
    ramps.clear();
}

double ParamSet::clampToLimits(const std::string& name, double x) const {
    if (!limits)
        return x;
    const auto it = limits->find(name);
    if (it == limits->end())
        return x;
    // The maximum is applied last and wins if the limits cross: with min 5 and max 3, an x of 4
    // goes to 5 and then to 3.
    if (it->second.min)
        x = std::max(x, *it->second.min);
    if (it->second.max)
        x = std::min(x, *it->second.max);
    return x;
}

bool ParamSet::getBool(const std::string& name, bool fallback) const {
    noteRead(name);
    return exactKind(values, defaults.get(), name, fallback);
}

std::string ParamSet::getString(const std::string& name, const std::string& fallback) const {
    noteRead(name);
    return exactKind(values, defaults.get(), name, fallback);
}

Vec3f ParamSet::getVec3(const std::string& name, const Vec3f& fallback) const {
    noteRead(name);
    return exactKind(values, defaults.get(), name, fallback);
}

double ParamSet::getNumber(const std::string& name, double fallback) const {
    noteRead(name);
    if (const double* stored = storedAs<double>(&values, name))
        return clampToLimits(name, *stored);
    // An integer is accepted where a number is asked for: a stored 5 with a maximum of 1 reads as
    // 1.0, while a default of 5 further down is returned as 5.0.
    if (const long long* stored = storedAs<long long>(&values, name))
        return clampToLimits(name, static_cast<double>(*stored));
    if (const double* byDefault = storedAs<double>(defaults.get(), name))
        return *byDefault;
    if (const long long* byDefault = storedAs<long long>(defaults.get(), name))
        return static_cast<double>(*byDefault);
    return fallback;
}

long long ParamSet::getInt(const std::string& name, long long fallback) const {
    noteRead(name);
    // The fallback starts out as the candidate, so it passes through the limits below just like a
    // stored or default integer.
    long long x = fallback;
    if (const long long* stored = storedAs<long long>(&values, name))
        x = *stored;
    else if (const long long* byDefault = storedAs<long long>(defaults.get(), name))
        x = *byDefault;
    if (!limits)
        return x;
    const auto it = limits->find(name);
    if (it == limits->end())
        return x;
    const Limits& limit = it->second;
    // Rounding goes inwards so the result stays inside fractional limits: with 0.5 to 3.7, a 0
    // becomes 1 and a 5 becomes 3. A minimum of 1e19 exceeds the integer range and saturates to
    // the largest long long.
    if (limit.min && static_cast<double>(x) < *limit.min)
        x = saturatingInteger(std::ceil(*limit.min));
    if (limit.max && static_cast<double>(x) > *limit.max)
        x = saturatingInteger(std::floor(*limit.max));
    return x;
}

Ramp ParamSet::getRamp(const std::string& name, const Ramp& fallback) const {
    noteRead(name);
    const auto bound = ramps.find(name);
    // A null binding counts as no binding. The bound ramp is shared and const, so unitRamp works
    // on its own copy.
    if (bound != ramps.end() && bound->second)
        return unitRamp(*bound->second);
    if (const Ramp* stored = storedAs<Ramp>(&values, name))
        return unitRamp(*stored);
    // A plain number stands for a constant curve, and its value is clamped as well: a stored 1.7
    // gives a single key of value 1.
    if (const double* stored = storedAs<double>(&values, name))
        return unitRamp(Ramp(static_cast<float>(*stored)));
    if (const long long* stored = storedAs<long long>(&values, name))
        return unitRamp(Ramp(static_cast<float>(*stored)));
    if (const Ramp* byDefault = storedAs<Ramp>(defaults.get(), name))
        return unitRamp(*byDefault);
    if (const double* byDefault = storedAs<double>(defaults.get(), name))
        return unitRamp(Ramp(static_cast<float>(*byDefault)));
    return fallback;
}

uint64_t ParamSet::hash() const {
    // The map iterates in name order, so sets filled in a different order but holding the same
    // entries hash alike.
    uint64_t h = hashMix(static_cast<uint64_t>(values.size()));
    for (const auto& [name, value] : values) {
        h = hashString(h, name);
        h = hashParamValue(h, value);
    }
    return h;
}

uint64_t ParamSet::mapInputsHash(const EvalContext& context) const {
    uint64_t h = 0;
    for (const auto& [name, value] : values) {
        const auto* text = std::get_if<std::string>(&value);
        // A text parameter counts as an expression by its name alone. It skips the scalp stamp
        // below, which is added for map references.
        if (text != nullptr && name == "expression") {
            h = combineNonZero(h, expressionInputsHash(*text, context));
            continue;
        }
        const auto* map = std::get_if<MapRef>(&value);
        if (map == nullptr || map->kind == MapSource::attribute)
            continue;
        if (map->kind == MapSource::expression)
            h = combineNonZero(h, expressionInputsHash(map->source, context));
        else if (map->kind == MapSource::texture)
            h = hashCombine(h, detail::resolvedTextureHash(context, map->source));
        else if (map->kind == MapSource::colorSet)
            h = hashCombine(h, colorSetHash(context, map->source));
        // Folded in for each map reference that is not an attribute, even when the stamp is 0, so
        // a changed scalp stamp enters the hash whichever of these sources the map uses.
        h = hashCombine(h, scalpStamp(context));
    }
    return h;
}

} // namespace velloran
