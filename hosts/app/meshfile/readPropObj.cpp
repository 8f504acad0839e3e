/*
 * Loads a prop as a Surface: the geometry comes from the OBJ text, and the material is a base
 * material overlaid with what an MTL library sets. readPropObj does the file access and passes
 * both texts to propSurfaceFromObj, which works on text alone. The OBJ's folder serves for finding
 * both the library and its relative texture paths.
 */
#include "app/meshfile/readPropObj.h"

#include "app/meshfile/detail/objText.h"
#include "app/meshfile/meshFilePaths.h"
#include "app/meshfile/parseMtl.h"
#include "app/meshfile/parseObj.h"
#include "app/meshfile/readTextFile.h"

namespace velloran::app {

namespace {

// The name after the first line's "mtllib" (the line's first characters); empty when none.
std::string materialLibraryName(std::string_view objText) {
    detail::TextLines lines(objText);
    std::string_view line;
    while (lines.next(line)) {
        // The first matching line decides, even if it names nothing. The whole rest of the line is
        // one file name, so a name with spaces stays in one piece.
        if (!line.starts_with("mtllib"))
            continue;
        std::string_view rest = line;
        detail::nextToken(rest);
        return std::string(detail::skipBlanks(rest));
    }
    return {};
}

// Copies only what the library set. An empty path leaves the base material's map in place, and the
// base colour changes only after a complete "Kd".
void applyMaterial(SurfaceMaterial& target, const MtlMaterial& source) {
    if (source.hasDiffuse)
        target.baseColor = source.baseColor;
    const auto take = [](std::string& slot, const std::string& path) {
        if (!path.empty())
            slot = path;
    };
    take(target.albedoMap, source.albedoMap);
    take(target.normalMap, source.normalMap);
    take(target.roughnessMap, source.roughnessMap);
    take(target.metallicMap, source.metallicMap);
    take(target.occlusionMap, source.occlusionMap);
    take(target.specularMap, source.specularMap);
}

} // namespace

Surface propSurfaceFromObj(std::string_view objText, std::string_view mtlText,
                           std::string_view source, std::string_view textureFolder,
                           const SurfaceMaterial& baseMaterial) {
    ObjData obj = parseObj(objText, source);
    Surface surface;
    surface.name = obj.objectName.empty() ? std::string(source) : obj.objectName;
    // Only the mesh and the normals are moved out of obj; its material name is still needed for
    // the lookup below.
    surface.mesh = std::move(obj.mesh);
    surface.cornerNormals = std::move(obj.cornerNormals);
    surface.material = baseMaterial;
    if (mtlText.empty())
        return surface;
    const MtlLibrary library = parseMtl(mtlText, textureFolder);
    if (library.empty())
        return surface;
    const auto named = library.find(obj.material);
    // Without a matching "usemtl" name the first material in byte order applies, not the first in
    // the file: of "skin" and "Hair" it is "Hair", as capitals sort before small letters.
    applyMaterial(surface.material,
                  named != library.end() ? named->second : library.begin()->second);
    return surface;
}

Surface readPropObj(const std::string& path, const SurfaceMaterial& baseMaterial) {
    const std::string objText = readTextFile(path);
    const std::string folder = directoryOf(path);
    std::string mtlText;
    const std::string libraryName = materialLibraryName(objText);
    // A library that cannot be read leaves the base material as it is.
    if (!libraryName.empty())
        tryReadTextFile(folder + libraryName, mtlText);
    Surface surface = propSurfaceFromObj(objText, mtlText, path, folder, baseMaterial);
    // The full path was passed as the source so that errors name it. A surface name equal to it is
    // that fallback, and "props/head.obj" is shortened to "head.obj".
    if (surface.name == path)
        surface.name = fileNameOf(path);
    return surface;
}

} // namespace velloran::app
