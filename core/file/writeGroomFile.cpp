/*
 * Turns a GroomFile into JSON text and saves it over a target file. documentJson gathers the
 * record into one JSON value, with large number arrays kept aside in FloatTexts and short
 * placeholder strings in their place. groomFileJson dumps that value and splices the arrays in,
 * starting again with another marker if a string of the groom looks like a placeholder.
 * writeGroomFile finishes the whole text before it touches the disk, so a groom that cannot be
 * expressed leaves the target alone. Failures on either path reach the caller as GroomFileError.
 */
#include "file/writeGroomFile.h"

#include "file/FloatArrayJson.h"
#include "file/GroomFileError.h"
#include "file/GroomMeshJson.h"
#include "file/GroomReferencesJson.h"
#include "file/PrototypeJson.h"
#include "file/detail/jsonValues.h"
#include "graph/completeNode.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"
#include "strands/SchemaVersion.h"
#include "strands/hash.h"
#include "strands/replaceFile.h"

#include <nlohmann/json.hpp>

#include <charconv>
#include <filesystem>

namespace velloran {

namespace {

using nlohmann::json;

// A blank graph becomes {} and not null. One with nodes passes through normalizeGraphText, which
// works on text, hence the dump and second parse.
json graphJson(const std::string& text) {
    json graph = parseSectionText(text, "graph");
    if (graph.is_null())
        return json::object();
    if (graph.is_object() && graph.contains("nodes"))
        graph = json::parse(normalizeGraphText(graph.dump()));
    return graph;
}

// A root coordinate as the JSON library writes a double (null for a non-finite one).
void appendRootCoordinate(std::string& out, float value) {
    out += json(static_cast<double>(value)).dump();
}

template <class Integer>
void appendInteger(std::string& out, Integer value) {
    // The longest 64-bit integer takes 20 characters with its sign, so 24 are enough and the error
    // code of to_chars is not looked at.
    char buffer[24];
    const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// The guides array printed directly, as the JSON library would write its objects: nearly all of
// a file's guide bytes are number arrays, which never become JSON values.
json guidesJson(const GuideSet* guides, FloatTexts& texts) {
    if (guides == nullptr || guides->guides.empty())
        return json::array();
    std::string text;
    text += '[';
    for (const Guide& guide : guides->guides) {
        // More than the opening bracket means that a guide came before this one.
        if (text.size() > 1)
            text += ',';
        // Keys follow in alphabetical order (id, points, root), the order in which the JSON
        // library would write them.
        text += "{\"id\":";
        appendInteger(text, guide.id);
        text += ",\"points\":";
        // Reads the points as one flat run of floats, which relies on a point being exactly three
        // floats without padding: 2 points give 6 numbers.
        appendFloatArray(text, reinterpret_cast<const float*>(guide.points.data()),
                         3 * guide.points.size(), "guides.points");
        text += ",\"root\":[";
        appendInteger(text, guide.root.face);
        text += ',';
        appendRootCoordinate(text, guide.root.u);
        text += ',';
        appendRootCoordinate(text, guide.root.v);
        text += "]}";
    }
    text += ']';
    // The whole array, not just its points, becomes a single placeholder.
    return placeholderFor(texts, std::move(text));
}

json mapsJson(const std::map<std::string, MapCatalogEntry>& maps) {
    json object = json::object();
    for (const auto& [name, entry] : maps) {
        json& out = object[name];
        out["kind"] = entry.kind;
        out["texture"] = entry.texture;
        // Only a count of 4 is written; for another value the key is left out.
        if (entry.channels == 4)
            out["channels"] = 4;
    }
    return object;
}

// Widening to double makes 0.1f appear as 0.10000000149011612. A non-finite value is dumped as
// null.
json controlsJson(const std::map<std::string, float>& controls) {
    json object = json::object();
    for (const auto& [name, value] : controls)
        object[name] = static_cast<double>(value);
    return object;
}

void addScalps(const GroomFile& groom, json& doc, FloatTexts& texts) {
    if (groom.scalp) {
        json scalp = scalpMeshJson(*groom.scalp, "scalp", texts);
        scalp["topology"] = hashToHex(groom.scalp->topologyHash());
        doc["scalp"] = std::move(scalp);
    } else {
        doc["scalp"] = nullptr;
    }
    json scalps = json::array();
    for (const NamedScalp& named : groom.scalps) {
        // An entry without a mesh is dropped from the file together with its name.
        if (!named.mesh)
            continue;
        // The dotted name is passed on so that an error can tell which mesh holds the bad value.
        json scalp = scalpMeshJson(*named.mesh, "scalps." + named.name, texts);
        scalp["name"] = named.name;
        scalps.push_back(std::move(scalp));
    }
    if (!scalps.empty())
        doc["scalps"] = std::move(scalps);
    json colliders = json::object();
    for (const auto& [name, mesh] : groom.colliders)
        if (mesh)
            colliders[name] = meshJson(*mesh, "colliders." + name, texts);
    if (!colliders.empty())
        doc["colliders"] = std::move(colliders);
}

void addSections(const GroomFile& groom, json& doc) {
    doc["graph"] = graphJson(groom.graph);
    doc["hierarchy"] = parseSectionText(groom.hierarchy, "hierarchy");
    // A blank text leaves these keys out, whereas a blank hierarchy above is written as null.
    const std::pair<const char*, const std::string*> optional[] = {
        {"parts", &groom.parts}, {"correctives", &groom.correctives}, {"flow", &groom.flow}};
    for (const auto& [name, text] : optional) {
        json value = parseSectionText(*text, name);
        if (!value.is_null())
            doc[name] = std::move(value);
    }
    // Invalid JSON throws here as for the other sections, but a valid value that is not an object,
    // or an empty one, is left out silently.
    json sculpts = parseSectionText(groom.sculpts, "sculpts");
    if (sculpts.is_object() && !sculpts.empty())
        doc["sculpts"] = std::move(sculpts);
    if (!detail::isBlank(groom.referencePhotos)) {
        // With exceptions off, bad text yields a discarded value that is not an array. Unreadable
        // photo data is thus left out and does not stop the save.
        json photos = json::parse(groom.referencePhotos, nullptr, false);
        if (photos.is_array() && !photos.empty())
            doc["referencePhotos"] = std::move(photos);
    }
}

void addReferences(const GroomFile& groom, json& doc) {
    doc["scalpCache"] = groom.scalpCache.file.empty() ? json() : cacheRefJson(groom.scalpCache);
    doc["guideCache"] = groom.guideCache.file.empty() ? json() : cacheRefJson(groom.guideCache);
    if (!groom.cardBake.prefix.empty())
        doc["cardBake"] = {
            {"prefix", storedReference(groom.cardBake.prefix, groom.cardBake.storedPrefix,
                                       groom.cardBake.storedResolved)},
            {"strands", groom.cardBake.strands}};
    if (!groom.simCaches.empty())
        doc["simCaches"] = simCachesJson(groom.simCaches);
    if (!groom.searchPaths.empty())
        doc["searchPaths"] = groom.searchPaths;
}

// JSON objects sort their keys, so the order of these steps has no effect on the output. Most
// settings at their default are left out to keep the file short.
json documentJson(const GroomFile& groom, FloatTexts& texts) {
    json doc = json::object();
    doc["format"] = "velloran.groom";
    doc["version"] = schemaVersion(SchemaKind::groomFile);
    doc["framesPerSecond"] = groom.framesPerSecond;
    doc["units"] = groom.units.empty() ? std::string("cm") : groom.units;
    // The default stands in for an empty axis before validation, so only a non-empty wrong value
    // such as "y" is refused.
    doc["upAxis"] = validateUpAxis(groom.upAxis.empty() ? std::string("Y") : groom.upAxis);
    doc["source"] = groom.source;
    addSections(groom, doc);
    if (!groom.controls.empty())
        doc["controls"] = controlsJson(groom.controls);
    if (!groom.maps.empty())
        doc["maps"] = mapsJson(groom.maps);
    addScalps(groom, doc, texts);
    doc["guides"] = guidesJson(groom.guides.get(), texts);
    addReferences(groom, doc);
    if (groom.followScalp)
        doc["followScalp"] = true;
    if (groom.scaleSource != ScaleMode::area)
        doc["scaleSource"] = scaleModeName(groom.scaleSource);
    // The comparison is also false for NaN, which is then left out like zero.
    if (groom.scaleReference > 0.0)
        doc["scaleReference"] = groom.scaleReference;
    if (groom.scaleTransformReference > 0.0)
        doc["scaleTransformReference"] = groom.scaleTransformReference;
    if (!groom.prototypes.empty()) {
        json prototypes = json::object();
        for (const auto& [name, prototype] : groom.prototypes)
            prototypes[name] = prototypeJson(prototype, texts);
        doc["prototypes"] = std::move(prototypes);
    }
    if (!groom.transferMarkers.empty())
        doc["transferMarkers"] = json::parse(markerPairsJson(groom.transferMarkers));
    return doc;
}

// A marker that no string of the document begins with, so that only the arrays' placeholders
// are spliced.
std::string markerOfAttempt(int attempt) {
    // Attempt 0 gives "@velloran.floats:" and attempt 2 gives "@velloran.floats~~:".
    return "@velloran.floats" + std::string(static_cast<std::size_t>(attempt), '~') + ":";
}

} // namespace

json parseSectionText(const std::string& text, const std::string& name) {
    if (detail::isBlank(text))
        return nullptr;
    const std::string prefix = "groom file: invalid " + name + " JSON: ";
    // Must come before the parse, so that extreme nesting is refused before the JSON library
    // builds a value from it.
    detail::checkNesting(text, prefix);
    try {
        return json::parse(text);
    } catch (const json::exception& error) {
        throw GroomFileError(prefix + error.what());
    }
}

std::string groomFileJson(const GroomFile& groom) {
    try {
        // The marker is part of the placeholders inside the document, so a new attempt has to
        // build the document again. The groom has finitely many strings, so some number of tildes
        // is free and the loop ends.
        for (int attempt = 0;; ++attempt) {
            FloatTexts texts;
            texts.marker = markerOfAttempt(attempt);
            // Indent -1 puts everything on one line; the strict handler throws on invalid UTF-8
            // where others would replace or drop bytes.
            const std::string dumped =
                documentJson(groom, texts).dump(-1, ' ', false, json::error_handler_t::strict);
            // Equal counts mean that the placeholders found are just those of the stored arrays. A
            // surplus comes from a groom string that resembles one.
            if (countPlaceholders(texts, dumped) == texts.texts.size())
                return spliceFloatArrays(texts, dumped);
        }
    } catch (const GroomFileError&) {
        // Passed on unchanged, as the handler below would put a second "groom file: " in front.
        throw;
    } catch (const std::exception& error) {
        throw GroomFileError(std::string("groom file: ") + error.what());
    }
}

void writeGroomFile(const std::string& path, const GroomFile& groom) {
    const std::string text = groomFileJson(groom);
    // The char8_t cast makes the path read as UTF-8 whatever the platform's narrow encoding is.
    const std::filesystem::path target(reinterpret_cast<const char8_t*>(path.c_str()));
    try {
        writeFileReplacing(target, [&](std::ostream& out) { out << text; });
    } catch (const std::exception& error) {
        throw GroomFileError(error.what());
    }
}

} // namespace velloran
