/*
 * Loads a groom from a file or from text already in memory. Both entry points end in parseGroom,
 * which parses the text, checks format and version, and only then reads the members one after
 * another into a GroomFile. A MemberPlace is passed along and updated before each read, so when
 * the JSON library throws from deep inside, parseGroom can still say which member was being read.
 * Failures in the text reach the caller as GroomFileError, worded with the path when there is one.
 */
#include "file/readGroomFile.h"

#include "file/GroomFileError.h"
#include "file/GroomMeshJson.h"
#include "file/GroomReferencesJson.h"
#include "file/PrototypeJson.h"
#include "file/detail/MemberPlace.h"
#include "file/detail/jsonSyntaxProblem.h"
#include "file/detail/jsonValues.h"
#include "file/upgradeScalpMaps.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "mesh/scalpPieces.h"
#include "strands/SchemaVersion.h"
#include "strands/hash.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cmath>
#include <filesystem>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velloran {

namespace {

using detail::MemberPlace;
using nlohmann::json;

// Raises the library's own exception type, so that parseGroom's handler adds the member's place
// just as it does for errors from the library itself.
[[noreturn]] void wrongType(const json& value, const char* expected) {
    throw json::type_error::create(
        302, std::string("type must be ") + expected + ", but is " + value.type_name(), &value);
}

double numberOr(const json& value, double fallback) {
    if (value.is_null())
        return fallback; // how a non-finite value was written
    if (!value.is_number())
        wrongType(value, "number");
    return value.get<double>();
}

float finiteFloat(double value, const std::string& member) {
    // Tested after narrowing, because 1e39 is finite as a double but beyond the range of a float.
    const float narrowed = static_cast<float>(value);
    if (!std::isfinite(narrowed))
        throw GroomFileError("groom file: '" + member + "' holds a non-finite value");
    return narrowed;
}

// The pointer leads into the document and lasts only as long as it does. Null means the key is
// absent; a key holding JSON null gives a pointer to that null value.
const json* member(const json& document, const char* key) {
    const auto it = document.find(key);
    return it == document.end() ? nullptr : &*it;
}

std::string sectionText(const json* value) {
    // Absent and null both become empty text, unlike in stringOr, where a null raises a type
    // error.
    return value == nullptr || value->is_null() ? std::string() : value->dump();
}

std::string stringOr(const json* value, const char* fallback) {
    return value == nullptr ? std::string(fallback) : value->get<std::string>();
}

// These sections are kept as JSON text and not interpreted here. An absent graph becomes an empty
// object, the other sections empty text.
void readSections(const json& doc, GroomFile& groom, MemberPlace& place) {
    place.enter("graph");
    const json* graph = member(doc, "graph");
    groom.graph = graph == nullptr ? std::string("{}") : graph->dump();
    place.enter("hierarchy");
    groom.hierarchy = sectionText(member(doc, "hierarchy"));
    place.enter("parts");
    groom.parts = sectionText(member(doc, "parts"));
    place.enter("correctives");
    groom.correctives = sectionText(member(doc, "correctives"));
    place.enter("flow");
    groom.flow = sectionText(member(doc, "flow"));
    place.enter("sculpts");
    if (const json* sculpts = member(doc, "sculpts"); sculpts && sculpts->is_object())
        groom.sculpts = sculpts->dump();
}

void readControls(const json& controls, GroomFile& groom, MemberPlace& place) {
    for (const auto& [name, value] : controls.items()) {
        // Set before the checks, so that a type error reads "controls.<name>".
        place.key = name;
        if (value.is_null())
            continue; // a non-finite value as written
        if (!value.is_number() && !value.is_boolean())
            wrongType(value, "number");
        groom.controls[name] = value.is_boolean()
                                   ? (value.get<bool>() ? 1.0f : 0.0f)
                                   : finiteFloat(value.get<double>(), "controls." + name);
    }
}

void readMaps(const json& maps, GroomFile& groom, MemberPlace& place) {
    for (const auto& [name, value] : maps.items()) {
        place.key = name;
        MapCatalogEntry entry;
        // When the entry is not an object, or the member is not a string, this raises the
        // library's type error, reported as "maps.<name>".
        entry.kind = value.value("kind", std::string("vertices"));
        entry.texture = value.value("texture", std::string());
        const auto channels = value.find("channels");
        // The full range is allowed because only the value 4 matters: 4.0 and 4.7 both count as 4,
        // and other numbers leave the entry's default. A string here is a type error.
        if (channels != value.end() &&
            detail::integerIn(*channels, std::numeric_limits<int64_t>::min(),
                              std::numeric_limits<int64_t>::max()) == 4)
            entry.channels = 4;
        groom.maps[name] = std::move(entry);
    }
}

StrandRoot readRoot(const json& root) {
    // Elements after the third are ignored.
    if (!root.is_array() || root.size() < 3)
        throw GroomFileError("groom file: 'guides.root' must be an array of 3 numbers");
    StrandRoot out;
    // The range check replaces a silent wrap: 2147483648 is refused instead of becoming a negative
    // face.
    out.face = static_cast<int32_t>(
        detail::integerMember(root[0], std::numeric_limits<int32_t>::min(),
                              std::numeric_limits<int32_t>::max(), "guides.root"));
    // A null u or v is read as 0.
    out.u = finiteFloat(numberOr(root[1], 0.0), "guides.root");
    out.v = finiteFloat(numberOr(root[2], 0.0), "guides.root");
    return out;
}

void readGuides(const json& guides, GroomFile& groom, MemberPlace& place) {
    if (!guides.is_array())
        wrongType(guides, "array");
    auto set = std::make_shared<GuideSet>();
    set->guides.reserve(guides.size());
    std::ptrdiff_t index = 0;
    for (const json& element : guides.get_ref<const json::array_t&>()) {
        // Index and sub-member are set before each read, so an error in the fourth guide's id is
        // placed at "guides[3].id".
        place.index = index++;
        place.sub = "points";
        std::vector<Vec3f> points = readVec3Tuples(element.at("points"), "guides.points");
        place.sub = "id";
        const std::optional<uint64_t> id = detail::unsignedIn(element.at("id"));
        if (!id)
            throw GroomFileError("groom file: 'guides.id' holds a number out of range");
        Guide& guide = set->addGuide(*id, std::move(points));
        place.sub = "root";
        // The reference from addGuide is used up before the next guide is added, so it does not
        // depend on the elements staying where they are.
        guide.root = readRoot(element.at("root"));
    }
    // An empty array leaves the guides unset, the same as when the member is absent.
    if (!set->guides.empty())
        groom.guides = std::move(set);
}

void readScalp(const json& scalp, GroomFile& groom) {
    groom.scalp = readScalpMeshJson(scalp, "scalp");
    groom.topology = hexToHash(scalp.value("topology", std::string()));
    // 0 stands for no stored hash, so the hash is computed from the mesh, which must therefore
    // have been read first.
    if (groom.topology == 0)
        groom.topology = groom.scalp->topologyHash();
}

// A member that is absent leaves the groom's default in place, so each one is tested before it is
// assigned.
void readScaleSettings(const json& doc, GroomFile& groom, MemberPlace& place) {
    place.enter("followScalp");
    if (const json* follow = member(doc, "followScalp")) {
        if (!follow->is_boolean())
            wrongType(*follow, "boolean");
        groom.followScalp = follow->get<bool>();
    }
    place.enter("scaleSource");
    if (const json* source = member(doc, "scaleSource"))
        groom.scaleSource = scaleModeFromName(source->get<std::string>());
    place.enter("scaleReference");
    if (const json* reference = member(doc, "scaleReference"))
        groom.scaleReference = std::max(numberOr(*reference, 0.0), 0.0);
    place.enter("scaleTransformReference");
    if (const json* reference = member(doc, "scaleTransformReference"))
        groom.scaleTransformReference = std::max(numberOr(*reference, 0.0), 0.0);
}

void readCardBake(const json& bake, const std::string& folder, GroomFile& groom) {
    // The prefix is kept both as written and resolved against the folder. storedResolved starts
    // equal to prefix, so a difference between the two shows that one was changed after reading.
    groom.cardBake.storedPrefix = bake.value("prefix", std::string());
    groom.cardBake.prefix = resolveInFolder(groom.cardBake.storedPrefix, folder);
    groom.cardBake.storedResolved = groom.cardBake.prefix;
    groom.cardBake.strands = bake.value("strands", std::string());
}

void readScalps(const json& scalps, GroomFile& groom, MemberPlace& place) {
    std::ptrdiff_t index = 0;
    for (const json& element : scalps.get_ref<const json::array_t&>()) {
        place.index = index++;
        // The name is checked before the mesh is read because it becomes part of the context for
        // the mesh's error messages.
        const std::string name = element.value("name", std::string());
        if (!isExtraScalpName(name))
            throw GroomFileError("groom file: bad scalps name '" + name + "'");
        groom.scalps.push_back({name, readScalpMeshJson(element, "scalps." + name)});
    }
}

void readColliders(const json& colliders, GroomFile& groom, MemberPlace& place) {
    for (const auto& [name, value] : colliders.items()) {
        place.key = name;
        const std::string ctx = "colliders." + name;
        std::shared_ptr<ScalpMesh> mesh = readMeshJson(value, ctx);
        // Rest points are read in a second step, onto the mesh just built, with the same context
        // for messages.
        readRestPoints(value, *mesh, ctx);
        groom.colliders[name] = std::move(mesh);
    }
}

// Accepts the null pointer that member returns for an absent key, so callers can test the result
// directly.
bool isObject(const json* value) { return value != nullptr && value->is_object(); }
bool isArray(const json* value) { return value != nullptr && value->is_array(); }

// Each place.enter must stay ahead of the read it belongs to, or an error would be blamed on the
// previous member. Members tested with isObject or isArray are skipped when they have another
// shape. The scalp and the guides are skipped only when absent or null, so another wrong type
// there is an error.
void readMembers(const json& doc, const std::string& folder, GroomFile& groom, MemberPlace& place) {
    place.enter("framesPerSecond");
    if (const json* fps = member(doc, "framesPerSecond"))
        groom.framesPerSecond = numberOr(*fps, 24.0);
    place.enter("units");
    groom.units = stringOr(member(doc, "units"), "cm");
    place.enter("upAxis");
    // An absent axis means "Y", and the value is validated on reading, before anything is built on
    // it.
    groom.upAxis = validateUpAxis(stringOr(member(doc, "upAxis"), "Y"));
    place.enter("source");
    groom.source = stringOr(member(doc, "source"), "");
    readSections(doc, groom, place);
    place.enter("controls");
    if (const json* controls = member(doc, "controls"); isObject(controls))
        readControls(*controls, groom, place);
    place.enter("maps");
    if (const json* maps = member(doc, "maps"); isObject(maps))
        readMaps(*maps, groom, place);
    place.enter("scalp");
    if (const json* scalp = member(doc, "scalp"); scalp && !scalp->is_null())
        readScalp(*scalp, groom);
    place.enter("guides");
    if (const json* guides = member(doc, "guides"); guides && !guides->is_null())
        readGuides(*guides, groom, place);
    place.enter("scalpCache");
    groom.scalpCache = readCacheRef(doc, "scalpCache", folder);
    place.enter("guideCache");
    groom.guideCache = readCacheRef(doc, "guideCache", folder);
    place.enter("searchPaths");
    if (const json* paths = member(doc, "searchPaths"))
        groom.searchPaths = paths->get<std::vector<std::string>>();
    readScaleSettings(doc, groom, place);
    place.enter("simCaches");
    if (const json* caches = member(doc, "simCaches"); isObject(caches))
        groom.simCaches = readSimCaches(*caches, folder);
    place.enter("cardBake");
    if (const json* bake = member(doc, "cardBake"); isObject(bake))
        readCardBake(*bake, folder, groom);
    place.enter("prototypes");
    if (const json* prototypes = member(doc, "prototypes"); isObject(prototypes))
        for (const auto& [name, value] : prototypes->items()) {
            place.key = name;
            groom.prototypes[name] = readPrototype(value);
        }
    place.enter("transferMarkers");
    // The array is turned back into text because the marker parser takes text.
    if (const json* markers = member(doc, "transferMarkers"); isArray(markers))
        groom.transferMarkers = parseMarkerPairs(markers->dump());
    place.enter("referencePhotos");
    if (const json* photos = member(doc, "referencePhotos"); isArray(photos))
        groom.referencePhotos = photos->dump();
    place.enter("scalps");
    if (const json* scalps = member(doc, "scalps"); isArray(scalps))
        readScalps(*scalps, groom, place);
    place.enter("colliders");
    if (const json* colliders = member(doc, "colliders"); isObject(colliders))
        readColliders(*colliders, groom, place);
}

// The library's message without its "[json.exception.<kind>.<id>] " tag.
std::string libraryText(const json::exception& error) {
    // For example, "[json.exception.type_error.302] type must be number, but is string" loses
    // everything up to and including "] ". A message without the tag is returned whole.
    const std::string text = error.what();
    const std::size_t tagEnd = text.find("] ");
    return text.rfind("[json.exception.", 0) == 0 && tagEnd != std::string::npos
               ? text.substr(tagEnd + 2)
               : text;
}

// `subject` names the text in messages: "'<path>'" for a file.
json parseDocument(const std::string& text, const std::string& subject) {
    // Blank text would otherwise be reported as a syntax error at its end.
    if (detail::isBlank(text))
        throw GroomFileError(subject + " is empty");
    // The prefix ends in "it is " so that it runs on into "nested deeper than 512 levels". The
    // check precedes parsing, so such text is refused before a document is built.
    detail::checkNesting(text, subject + " is not a groom file: it is ");
    try {
        return json::parse(text);
    } catch (const json::parse_error& error) {
        throw GroomFileError(subject + " is not a groom file (" +
                             detail::jsonSyntaxProblem(text, error.byte, error.what()) + ")");
    } catch (const json::out_of_range& error) {
        // A number beyond what a double holds: "number overflow parsing '1e400'".
        const std::string text = libraryText(error);
        const std::size_t open = text.find('\'');
        // The quotes around the number are kept, giving "the number '1e400' is too large".
        const std::string number = open == std::string::npos ? text : text.substr(open);
        throw GroomFileError(subject + " is not a groom file (the number " + number +
                             " is too large)");
    }
}

void checkVersion(const json& doc, const std::string& subject, const std::string& prefix) {
    const auto version = doc.find("version");
    // A newer version is caught first so that the message can advise updating. The comparison is
    // made in unsigned 64 bits, so a huge version does not wrap into a small one. A version that
    // is missing, negative or not an integer goes on to checkSchemaVersion.
    if (version != doc.end() && version->is_number_unsigned() &&
        version->get<uint64_t>() > static_cast<uint64_t>(schemaVersion(SchemaKind::groomFile)))
        throw GroomFileError(subject + " was written by a newer Velloran (version " +
                             version->dump() + "): update Velloran to open it");
    try {
        checkSchemaVersion(SchemaKind::groomFile, doc);
    } catch (const SchemaError& error) {
        throw GroomFileError(prefix + error.what());
    }
}

bool isGroomFormat(const json& doc) {
    // Valid JSON that is an array or a plain value ends here as "not a groom file" and not as a
    // type error.
    if (!doc.is_object())
        return false;
    const auto format = doc.find("format");
    return format != doc.end() && format->is_string() &&
           format->get_ref<const std::string&>() == "velloran.groom";
}

std::string parentFolder(const std::string& path) {
    // The path's bytes are taken as UTF-8 and returned as UTF-8. "/work/a.json" gives "/work", and
    // a bare "a.json" gives an empty folder.
    const std::u8string parent =
        std::filesystem::path(reinterpret_cast<const char8_t*>(path.c_str()))
            .parent_path()
            .u8string();
    return std::string(parent.begin(), parent.end());
}

// Every byte of a regular file; false when it cannot be opened or read.
bool readWholeFile(const std::string& path, std::string& text) {
    // O_CLOEXEC keeps the descriptor from being inherited by a program started meanwhile.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    // A directory can be opened for reading too, so the kind is checked; anything but a regular
    // file fails.
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    if (ok)
        text.resize(static_cast<std::size_t>(info.st_size));
    std::size_t done = 0;
    while (ok) {
        // Room is needed even when the size was right, because only a read returning 0 proves the
        // end, and a read into no space returns 0 as well. A file of 100 bytes is read in full,
        // the buffer grows to 65636, the next read returns 0, and the text is cut back to 100.
        if (done == text.size())
            text.resize(text.size() + 65536); // the file grew since fstat
        const ssize_t got = ::read(fd, text.data() + done, text.size() - done);
        // A signal interrupted the call before any byte arrived; this is not a failure, so the
        // read is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    ::close(fd);
    // Drops the spare room added for the last read.
    text.resize(done);
    return ok;
}

// What the whole text is comes first, named after `subject`; a problem inside it follows
// `prefix`.
GroomFile parseGroom(const std::string& text, const std::string& folder, const std::string& subject,
                     const std::string& prefix) {
    const json doc = parseDocument(text, subject);
    if (!isGroomFormat(doc))
        throw GroomFileError(subject +
                             " is not a groom file (JSON without the \"velloran.groom\" format)");
    // Checked before the members, so a file from a newer schema is reported as such and not as
    // some member that fails to read.
    checkVersion(doc, subject, prefix);
    GroomFile groom;
    MemberPlace place;
    try {
        readMembers(doc, folder, groom, place);
        // The members are done, so the place is cleared; an error from the upgrade below would
        // otherwise be blamed on the last member entered.
        place = {};
        groom.baseDir = folder;
        // Runs last because it works on the groom as a whole, with its maps, scalp and base folder
        // already filled in.
        upgradeScalpMaps(groom);
    } catch (const GroomFileError& error) {
        // These messages already say what is wrong, so only the prefix is added; it is empty for
        // text from memory.
        throw GroomFileError(prefix + error.what());
    } catch (const json::exception& error) {
        // With a path, a complete message reads: 'a.json': groom file: guides[3].id: type must be
        // number, but is string.
        const std::string where = place.text();
        throw GroomFileError(prefix + "groom file: " +
                             (where.empty() ? std::string() : where + ": ") + libraryText(error));
    } catch (const std::exception& error) {
        throw GroomFileError(prefix + "groom file: " + error.what());
    }
    return groom;
}

} // namespace

GroomFile parseGroomFile(const std::string& text, const std::string& folder) {
    // There is no path to name, so the messages speak of "the groom text". The folder serves for
    // resolving the stored paths and becomes the groom's base folder.
    return parseGroom(text, folder, "the groom text", "");
}

GroomFile readGroomFile(const std::string& path) {
    std::string text;
    if (!readWholeFile(path, text))
        throw GroomFileError("cannot read '" + path + "'");
    const std::string subject = "'" + path + "'";
    // The groom's own folder is the base for its relative paths, so a groom moved together with
    // its caches still finds them.
    return parseGroom(text, parentFolder(path), subject, subject + ": ");
}

} // namespace velloran
