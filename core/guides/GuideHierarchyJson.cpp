/*
 * Turns a guide hierarchy into JSON text and back. Writing formats runs of guides in parallel
 * straight into strings and joins them with the groups, scalp topology, shape library and version.
 * Reading first tries a fast path that cuts the guides array into pieces parsed on the pool, and
 * falls back to parsing the whole document when that path declines. Both paths go through
 * readHead, readGuide and finishRead, in that order, because guides look up tube shapes that the
 * head supplies. Following guides are stored as offsets without points, so finishRead has to
 * derive them again.
 */
#include "guides/GuideHierarchyJson.h"

#include "guides/TubeShapeLibraryJson.h"
#include "guides/builtinTubeShapes.h"
#include "guides/detail/compactJson.h"
#include "guides/detail/readGuideData.h"
#include "guides/detail/sectionText.h"
#include "guides/splitGuidesArray.h"
#include "strands/SchemaVersion.h"
#include "strands/parallelFor.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <stdexcept>

namespace velloran {

namespace {

using nlohmann::json;

constexpr std::size_t writeGrain = 16;
constexpr std::size_t readGrain = 4;
// Ids from 2^32 up (generated child ids) do not move nextGuideId.
constexpr uint64_t generatedIdStart = uint64_t{1} << 32;

// A root kept for new points waits for the next derivation: stored, the guide reads as before
// the root was kept, without a root shape.
bool storesRootLocal(const HierarchyGuide& g) {
    // appendGuide and writeGuide both ask this, so the two agree on when rootLocal and
    // frameUpLocal appear.
    return !g.followsParent() && !g.rootLocal.empty() && !g.keepsRoot();
}

// The JSON library's own wording for a value of the wrong type.
[[noreturn]] void throwWrongType(const char* expected, const json& value) {
    throw json::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

void requireArray(const json& value) {
    if (!value.is_array())
        throwWrongType("array", value);
}

void requireObject(const json& value) {
    if (!value.is_object())
        throwWrongType("object", value);
}

[[noreturn]] void throwOutOfRange(const char* key, const json& value) {
    throw std::runtime_error(std::string(key) + " " + value.dump() + " is out of range");
}

// An integer field from any JSON number; fractions truncate, and a value the field cannot hold
// fails instead of wrapping (or, from a float, being undefined).
template <class T>
T readInteger(const json& value, const char* key) {
    using Limits = std::numeric_limits<T>;
    // Tested first because is_number_integer() is true for unsigned values as well. For a uint32_t
    // field, 4294967295 is accepted and 4294967296 throws.
    if (value.is_number_unsigned()) {
        const uint64_t v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(Limits::max()))
            throwOutOfRange(key, value);
        return static_cast<T>(v);
    }
    if (value.is_number_integer()) {
        const int64_t v = value.get<int64_t>();
        // The upper bound is compared as unsigned, and only for positive v: a negative value cast
        // to uint64_t would look huge. For an unsigned field the minimum is 0, so -1 fails the
        // first test.
        if (v < static_cast<int64_t>(Limits::min()) ||
            (v > 0 && static_cast<uint64_t>(v) > static_cast<uint64_t>(Limits::max())))
            throwOutOfRange(key, value);
        return static_cast<T>(v);
    }
    if (value.is_number_float()) {
        // min - 1 and max + 1 are exact doubles for the field types used here.
        const double v = value.get<double>();
        // Written as a negated range so that NaN fails too. The open bounds allow for truncation:
        // for a uint32_t field -0.5 reads as 0 and 4294967295.5 as 4294967295, while -1.0 and
        // 4294967296.0 throw.
        if (!(v > static_cast<double>(Limits::min()) - 1.0 &&
              v < static_cast<double>(Limits::max()) + 1.0))
            throwOutOfRange(key, value);
        return static_cast<T>(v);
    }
    throwWrongType("number", value);
}

// A float field; null (how the writer stores NaN and infinities) reads as the field's default.
float readFloat(const json& value, float fallback) {
    if (value.is_number())
        return static_cast<float>(value.get<double>());
    if (value.is_null())
        return fallback;
    throwWrongType("number", value);
}

Vec3f readVec3(const json& value, const Vec3f& fallback) {
    // at() throws when the array has fewer than three elements; elements past the third are
    // ignored. A null component takes that component of the fallback alone.
    return {readFloat(value.at(0), fallback.x), readFloat(value.at(1), fallback.y),
            readFloat(value.at(2), fallback.z)};
}

std::vector<float> readFloatList(const json& value, float fallback) {
    requireArray(value);
    std::vector<float> values;
    values.reserve(value.size());
    for (const json& v : value)
        values.push_back(readFloat(v, fallback));
    return values;
}

// A list of the tube replaces the default only when it is a non-empty array.
void readTubeList(const json& tube, const char* key, float fallback, std::vector<float>& list) {
    // A missing, empty or non-array entry leaves the list as it was, but a non-empty array
    // holding, say, a string still throws.
    const auto it = tube.find(key);
    if (it != tube.end() && it->is_array() && !it->empty())
        list = readFloatList(*it, fallback);
}

void readTube(const json& value, TubeSpec& tube, const TubeShapeLibrary& shapes,
              std::string* missingShape) {
    // A tube that is not an object is passed over and the guide keeps its default tube.
    if (!value.is_object())
        return;
    // Built-in names are tried first, so a library shape with the same name as a built-in one is
    // not reached. An unknown name is reported through missingShape rather than thrown, and the
    // guide still loads.
    if (const auto it = value.find("shape"); it != value.end()) {
        const std::string name = it->get<std::string>();
        uint8_t index = 0;
        if (builtinTubeShape(name, &index))
            tube.shape = index;
        else if (const auto shape = shapes.find(name); shape != shapes.end())
            tube.custom = shape->second;
        else if (name != "crescent" && missingShape) // crescent: older files' shape, read round
            *missingShape = name;
    }
    // The number is what a null entry reads as: a width list of [0.2, null] becomes 0.2, 0.1.
    readTubeList(value, "width", 0.1f, tube.width);
    readTubeList(value, "aspect", 1.0f, tube.aspect);
    readTubeList(value, "twist", 0.0f, tube.twist);
}

json writeVec3(const Vec3f& v) {
    // Widening a float to double is exact, so reading the text back and narrowing it gives the
    // same float. The price is longer text: 0.1f is written as 0.10000000149011612.
    return json::array(
        {static_cast<double>(v.x), static_cast<double>(v.y), static_cast<double>(v.z)});
}

json writeFloatList(const std::vector<float>& values) {
    json::array_t list;
    list.reserve(values.size());
    for (const float v : values)
        list.emplace_back(static_cast<double>(v));
    return json(std::move(list));
}

json writeTube(const TubeSpec& tube) {
    return json{{"aspect", writeFloatList(tube.aspect)},
                {"shape", tube.shapeName()},
                {"twist", writeFloatList(tube.twist)},
                {"width", writeFloatList(tube.width)}};
}

// ---- the text of writeGuide(g).dump(), written directly ----

void appendKey(std::string& out, bool& first, const char* key) {
    if (!first)
        out += ',';
    first = false;
    out += '"';
    // The key goes out unescaped, which suits the plain literals passed here. Names that come from
    // data go through appendJsonString instead.
    out += key;
    out += "\":";
}

void appendFloats(std::string& out, const float* values, std::size_t count) {
    out += '[';
    for (std::size_t i = 0; i < count; ++i) {
        if (i != 0)
            out += ',';
        detail::appendJsonNumber(out, static_cast<double>(values[i]));
    }
    out += ']';
}

void appendFloats(std::string& out, const std::vector<float>& values) {
    appendFloats(out, values.data(), values.size());
}

void appendPoints(std::string& out, const std::vector<Vec3f>& points) {
    // Points are read as one run of floats starting at the first x, so two points give six
    // numbers. That needs a Vec3f of exactly three floats with no padding.
    static_assert(sizeof(Vec3f) == 3 * sizeof(float));
    // front() on an empty vector is undefined, hence the null pointer with a count of 0.
    appendFloats(out, points.empty() ? nullptr : &points.front().x, 3 * points.size());
}

void appendVec3(std::string& out, const Vec3f& v) { appendFloats(out, &v.x, 3); }

// Keys must go out in the byte order in which the JSON library's sorted objects dump them, so
// pointAttributes comes before points because 'A' sorts before 's'. A new key has to be added here
// at its sorted place and in writeGuide as well, or the two texts differ.
void appendGuide(std::string& out, const HierarchyGuide& g) {
    const bool follows = g.followsParent();
    const bool rootLocal = storesRootLocal(g);
    bool first = true;
    out += '{';
    if (!g.attributes.empty()) {
        appendKey(out, first, "attributes");
        // The first separator doubles as the opening brace: two entries give {"a":1,"b":2}. This
        // works because the map is known not to be empty; an empty one would leave a closing brace
        // with no opening one.
        char separator = '{';
        for (const auto& [name, value] : g.attributes) {
            out += separator;
            separator = ',';
            detail::appendJsonString(out, name);
            out += ':';
            detail::appendJsonNumber(out, static_cast<double>(value));
        }
        out += '}';
    }
    appendKey(out, first, "frameUp");
    appendVec3(out, g.frameUp);
    if (rootLocal) {
        appendKey(out, first, "frameUpLocal");
        appendVec3(out, g.frameUpLocal);
    }
    appendKey(out, first, "group");
    detail::appendJsonInteger(out, uint64_t{g.group});
    appendKey(out, first, "id");
    detail::appendJsonInteger(out, g.id);
    if (g.locked) {
        appendKey(out, first, "locked");
        out += "true";
    }
    // A follower stores its offsets in place of points, which are derived from the parent on
    // reading. A locked guide or one without a parent stores its points further down.
    if (follows) {
        appendKey(out, first, "offsets");
        appendPoints(out, g.offsets);
    }
    if (g.parent != 0) {
        appendKey(out, first, "parent");
        detail::appendJsonInteger(out, g.parent);
    }
    if (!g.pointAttributes.empty()) {
        appendKey(out, first, "pointAttributes");
        char separator = '{';
        for (const auto& [name, values] : g.pointAttributes) {
            out += separator;
            separator = ',';
            detail::appendJsonString(out, name);
            out += ':';
            appendFloats(out, values);
        }
        out += '}';
    }
    if (!follows) {
        appendKey(out, first, "points");
        appendPoints(out, g.points);
    }
    appendKey(out, first, "root");
    out += '[';
    detail::appendJsonInteger(out, int64_t{g.root.face});
    out += ',';
    detail::appendJsonNumber(out, static_cast<double>(g.root.u));
    out += ',';
    detail::appendJsonNumber(out, static_cast<double>(g.root.v));
    out += ']';
    if (rootLocal) {
        appendKey(out, first, "rootLocal");
        appendPoints(out, g.rootLocal);
    }
    appendKey(out, first, "tube");
    // The tube's own keys are in sorted order too, and as tube is the guide's last key, the final
    // append closes both objects.
    out += "{\"aspect\":";
    appendFloats(out, g.tube.aspect);
    out += ",\"shape\":";
    detail::appendJsonString(out, g.tube.shapeName());
    out += ",\"twist\":";
    appendFloats(out, g.tube.twist);
    out += ",\"width\":";
    appendFloats(out, g.tube.width);
    out += "}}";
}

// The guides [begin, end) joined by commas, stored at begin.
struct GuideTexts {
    const std::vector<HierarchyGuide>* guides;
    std::vector<std::string>* texts;

    // Each run writes to the slot at its own begin, so parallel runs share the vector without
    // touching the same string. The other slots of the run stay empty.
    static void write(const void* context, std::size_t begin, std::size_t end) {
        const auto& self = *static_cast<const GuideTexts*>(context);
        std::string& out = (*self.texts)[begin];
        for (std::size_t i = begin; i < end; ++i) {
            if (i != begin)
                out += ',';
            appendGuide(out, (*self.guides)[i]);
            // One allocation sized from the first guide, with an eighth to spare: a first text of
            // 800 bytes in a run of 16 reserves 800 * 16 * 9 / 8 = 14400 bytes. A poor guess costs
            // a regrowth or some memory, not correctness.
            if (i == begin) // the rest are about as long
                out.reserve(out.size() * (end - begin) * 9 / 8);
        }
    }
};

std::string writeGroups(const std::vector<GuideGroup>& groups) {
    json list = json::array();
    for (const GuideGroup& g : groups)
        list.push_back({{"id", g.id}, {"name", g.name}, {"parent", g.parent}});
    return list.dump();
}

// Version, shape library, scalp topology and groups: everything but the guides.
void readHead(const json& document, GuideHierarchy& h) {
    checkSchemaVersion(SchemaKind::guideData, document);
    // Shapes must be in h before any guide is read, because readTube resolves shape names against
    // this library.
    readTubeShapes(h, document);
    if (const auto it = document.find("scalpTopology"); it != document.end())
        h.scalpTopology = readInteger<uint64_t>(*it, "scalpTopology");
    const auto groups = document.find("groups");
    if (groups == document.end())
        return;
    requireArray(*groups);
    for (const json& entry : *groups) {
        GuideGroup g;
        g.id = readInteger<uint32_t>(entry.at("id"), "id");
        g.name = entry.at("name").get<std::string>();
        if (const auto parent = entry.find("parent"); parent != entry.end())
            g.parent = readInteger<uint32_t>(*parent, "parent");
        // Keeps the counter above every id read, so a new group does not reuse one: groups 3, 7
        // and 5 leave it at 8 or higher.
        h.nextGroupId = std::max(h.nextGroupId, g.id + 1);
        h.groups.push_back(std::move(g));
    }
}

// Missing-shape warnings, the id index and counter, and the children derived again.
void finishRead(GuideHierarchy& h, const std::vector<std::string>& missingShapes) {
    // Counting by name gives one warning per missing shape, in name order, however many guides use
    // it. Empty strings stand for guides whose shape was found.
    std::map<std::string, std::size_t> missing;
    for (const std::string& name : missingShapes)
        if (!name.empty())
            ++missing[name];
    for (const auto& [name, count] : missing)
        h.warnings.push_back("tube shape '" + name +
                             "' is not in the groom's shape library: " + std::to_string(count) +
                             (count == 1 ? " guide" : " guides") + " taking it loaded round");
    // The index comes before refresh, as guides refer to their parents by id.
    h.rebuildIndex();
    // Ids 5, 9 and 2^32 + 1 give nextGuideId 10. With no guides it becomes 1, which keeps 0 free
    // to mean "no parent".
    uint64_t largest = 0;
    for (const HierarchyGuide& g : h.guides)
        if (g.id < generatedIdStart)
            largest = std::max(largest, g.id);
    h.nextGuideId = largest + 1;
    h.refresh(nullptr);
}

} // namespace

std::vector<Vec3f> readPointArray(const json& array) {
    requireArray(array);
    // The layout is flat, x, y, z after x, y, z: six numbers make two points and seven throw. A
    // null coordinate reads as 0.
    if (array.size() % 3 != 0)
        throw std::runtime_error("point array length is not a multiple of 3");
    std::vector<Vec3f> points(array.size() / 3);
    for (std::size_t i = 0; i < points.size(); ++i)
        points[i] = {readFloat(array[3 * i], 0.0f), readFloat(array[3 * i + 1], 0.0f),
                     readFloat(array[3 * i + 2], 0.0f)};
    return points;
}

json writePointArray(const std::vector<Vec3f>& points) {
    json::array_t list;
    list.reserve(3 * points.size());
    for (const Vec3f& p : points) {
        list.emplace_back(static_cast<double>(p.x));
        list.emplace_back(static_cast<double>(p.y));
        list.emplace_back(static_cast<double>(p.z));
    }
    return json(std::move(list));
}

HierarchyGuide readGuide(const json& object, const TubeShapeLibrary& shapes,
                         std::string* missingShape) {
    HierarchyGuide g;
    // id, group, root and frameUp are required, since at() throws when they are absent. The other
    // fields are optional and keep the defaults of HierarchyGuide.
    g.id = readInteger<uint64_t>(object.at("id"), "id");
    g.group = readInteger<uint32_t>(object.at("group"), "group");
    if (const auto it = object.find("parent"); it != object.end())
        g.parent = readInteger<uint64_t>(*it, "parent");
    if (const auto it = object.find("locked"); it != object.end())
        g.locked = it->get<bool>();
    const json& root = object.at("root");
    g.root.face = readInteger<int32_t>(root.at(0), "root");
    g.root.u = readFloat(root.at(1), 0.0f);
    g.root.v = readFloat(root.at(2), 0.0f);
    g.frameUp = readVec3(object.at("frameUp"), g.frameUp);
    if (const auto it = object.find("tube"); it != object.end())
        readTube(*it, g.tube, shapes, missingShape);
    if (const auto it = object.find("attributes"); it != object.end()) {
        requireObject(*it);
        // JSON objects iterate in key order, so each name belongs at the end of the map and the
        // hint saves a search per insert.
        for (auto a = it->begin(); a != it->end(); ++a)
            g.attributes.emplace_hint(g.attributes.end(), a.key(), readFloat(a.value(), 0.0f));
    }
    if (const auto it = object.find("pointAttributes"); it != object.end()) {
        requireObject(*it);
        for (auto a = it->begin(); a != it->end(); ++a)
            g.pointAttributes.emplace_hint(g.pointAttributes.end(), a.key(),
                                           readFloatList(a.value(), 0.0f));
    }
    // Whichever of points, offsets and rootLocal is present is taken as it stands, with no check
    // against parent or locked.
    if (const auto it = object.find("points"); it != object.end())
        g.points = readPointArray(*it);
    if (const auto it = object.find("offsets"); it != object.end())
        g.offsets = readPointArray(*it);
    if (const auto it = object.find("rootLocal"); it != object.end())
        g.rootLocal = readPointArray(*it);
    if (const auto it = object.find("frameUpLocal"); it != object.end())
        g.frameUpLocal = readVec3(*it, g.frameUpLocal);
    return g;
}

json writeGuide(const HierarchyGuide& g) {
    // The order of assignment does not matter, because the JSON object sorts its keys. What is
    // stored, and when, must match appendGuide.
    json object = json::object();
    if (!g.attributes.empty()) {
        json attributes = json::object();
        for (const auto& [name, value] : g.attributes)
            attributes[name] = static_cast<double>(value);
        object["attributes"] = std::move(attributes);
    }
    object["frameUp"] = writeVec3(g.frameUp);
    const bool follows = g.followsParent();
    if (storesRootLocal(g)) {
        object["frameUpLocal"] = writeVec3(g.frameUpLocal);
        object["rootLocal"] = writePointArray(g.rootLocal);
    }
    object["group"] = g.group;
    object["id"] = g.id;
    if (g.locked)
        object["locked"] = true;
    if (follows)
        object["offsets"] = writePointArray(g.offsets);
    else
        object["points"] = writePointArray(g.points);
    if (g.parent != 0)
        object["parent"] = g.parent;
    if (!g.pointAttributes.empty()) {
        json attributes = json::object();
        for (const auto& [name, values] : g.pointAttributes)
            attributes[name] = writeFloatList(values);
        object["pointAttributes"] = std::move(attributes);
    }
    object["root"] = json::array({static_cast<int64_t>(g.root.face), static_cast<double>(g.root.u),
                                  static_cast<double>(g.root.v)});
    object["tube"] = writeTube(g.tube);
    return object;
}

std::string writeGuideHierarchy(const GuideHierarchy& h) {
    const std::string groups = writeGroups(h.groups);
    // Runs of guides in parallel, each text stored at its run's first guide.
    std::vector<std::string> texts(h.guides.size());
    // The task holds pointers to h.guides and to the local texts, so neither may be resized while
    // the runs are being written.
    const GuideTexts task{&h.guides, &texts};
    if (!h.guides.empty())
        detail::parallelRange(0, h.guides.size(), writeGrain, &GuideTexts::write, &task);
    const std::string shapes = h.tubeShapes.empty() ? std::string() : writeTubeShapes(h.tubeShapes);
    // An estimate for a single allocation: one extra byte per slot for the comma and a fixed
    // allowance for the keys and version. The text comes out right even if it falls short.
    std::size_t size = 64 + groups.size() + shapes.size();
    for (const std::string& t : texts)
        size += t.size() + 1;
    std::string out;
    out.reserve(size);
    out += "{\"groups\":";
    out += groups;
    out += ",\"guides\":[";
    bool first = true;
    for (const std::string& t : texts) {
        // Only the first slot of a run holds text. If runs begin at 0, 16 and 32, the other slots
        // are empty and must not add stray commas.
        if (t.empty())
            continue;
        if (!first)
            out += ',';
        first = false;
        out += t;
    }
    out += ']';
    // Zero is left out, and readHead leaves the default alone when the key is absent.
    if (h.scalpTopology != 0)
        out += ",\"scalpTopology\":" + std::to_string(h.scalpTopology);
    if (!shapes.empty())
        out += ",\"tubeShapes\":" + shapes;
    out += ",\"version\":" + std::to_string(schemaVersion(SchemaKind::guideData)) + "}";
    return out;
}

namespace {

// The pieces [begin, end) parsed and read into a run stored at begin: guides are built only
// on the pool, not defaulted first on the calling thread.
struct PieceReads {
    const std::string* text;
    const GuidesArraySplit* split;
    const TubeShapeLibrary* shapes;
    std::vector<std::string>* missing;
    std::vector<std::vector<HierarchyGuide>>* runs;

    static void read(const void* context, std::size_t begin, std::size_t end) {
        const auto& self = *static_cast<const PieceReads*>(context);
        // Each task fills its own run, and each guide has its own slot in missing, so tasks need
        // no lock.
        std::vector<HierarchyGuide>& run = (*self.runs)[begin];
        run.reserve(end - begin);
        for (std::size_t i = begin; i < end; ++i) {
            const auto [from, to] = self.split->elements[i];
            const json piece = json::parse(self.text->data() + from, self.text->data() + to);
            run.push_back(readGuide(piece, *self.shapes, &(*self.missing)[i]));
        }
    }
};

} // namespace

namespace detail {

std::optional<GuideHierarchy> readGuideDataFast(const std::string& text) {
    // The split gives the offsets of the guides array and of each element in text, which lets the
    // elements be parsed apart from each other.
    const GuidesArraySplit split = splitGuidesArray(text);
    if (!split.ok)
        return std::nullopt;
    try {
        std::string headText;
        headText.reserve(split.open + 2 + (text.size() - split.close));
        // Puts an empty array where the guides were: {"guides":[A,B],"version":1} becomes
        // {"guides":[],"version":1}. The head then parses quickly, whatever the number of guides.
        headText.append(text, 0, split.open).append("[]").append(text, split.close);
        const json head = json::parse(headText);
        const auto guidesKey = head.is_object() ? head.find("guides") : head.end();
        // The emptied array must be the top-level guides entry. If the key is absent or still
        // holds elements, the split cut out some other array, and the slow path has to read the
        // document.
        if (guidesKey == head.end() || !guidesKey->is_array() || !guidesKey->empty())
            return std::nullopt;
        GuideHierarchy h;
        readHead(head, h);
        const std::size_t count = split.elements.size();
        std::vector<std::string> missing(count);
        std::vector<std::vector<HierarchyGuide>> runs(count);
        // The tasks point into h.tubeShapes, which readHead has filled by now and which must not
        // change until they finish.
        const PieceReads reads{&text, &split, &h.tubeShapes, &missing, &runs};
        if (count != 0)
            parallelRange(0, count, readGrain, &PieceReads::read, &reads);
        h.guides.reserve(count);
        // Runs sit at the slot of their first guide and unused slots are empty, so joining them in
        // slot order restores the order of the document.
        for (std::vector<HierarchyGuide>& run : runs)
            std::move(run.begin(), run.end(), std::back_inserter(h.guides));
        finishRead(h, missing);
        return h;
    } catch (const std::exception&) {
        // An error here means "not handled" and is not reported; the slow path reads the text
        // again and its exception is the one the caller sees.
        return std::nullopt;
    }
}

GuideHierarchy readGuideDataSlow(const std::string& text) {
    const json document = json::parse(text);
    GuideHierarchy h;
    // A bare {} is an empty hierarchy and is accepted before the schema version is checked.
    if (document.is_object() && document.empty())
        return h;
    readHead(document, h);
    std::vector<std::string> missing;
    if (const auto guides = document.find("guides"); guides != document.end()) {
        requireArray(*guides);
        // One slot per guide, as in the fast path, so finishRead counts missing shapes the same
        // way for both.
        missing.resize(guides->size());
        h.guides.reserve(guides->size());
        for (std::size_t i = 0; i < guides->size(); ++i)
            h.guides.push_back(readGuide((*guides)[i], h.tubeShapes, &missing[i]));
    }
    finishRead(h, missing);
    return h;
}

} // namespace detail

GuideHierarchy readGuideHierarchy(const std::string& text) {
    // Blank text means no guides rather than an error, and it would not parse as JSON.
    if (detail::isBlankSectionText(text))
        return {};
    if (std::optional<GuideHierarchy> fast = detail::readGuideDataFast(text))
        return std::move(*fast);
    try {
        return detail::readGuideDataSlow(text);
    } catch (const std::exception& e) {
        // Parse errors, wrong types and range errors all leave as one runtime_error with the cause
        // appended, so callers have a single type to catch.
        throw std::runtime_error(std::string("invalid guide data: ") + e.what());
    }
}

} // namespace velloran
