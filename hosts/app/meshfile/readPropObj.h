#pragma once

#include "app/lookdev/Surface.h"
#include "app/lookdev/SurfaceMaterial.h"

#include <string>
#include <string_view>

namespace velloran::app {

// A prop from an OBJ file and the first material library it names (read from the OBJ's
// folder; a missing library keeps the base material). Named after its first "o" or "g", else
// its file name. Throws MeshFileError for the OBJ file only.
Surface readPropObj(const std::string& path, const SurfaceMaterial& baseMaterial);

// The prop of an OBJ text and its MTL text (may be empty): the mesh, its corner normals, the
// name ("o"/"g", else the source name) and the base material with what the "usemtl" material
// (else the library's first by name) sets: its base colour when it has one, and each texture
// path it names. Throws MeshFileError from the OBJ text.
Surface propSurfaceFromObj(std::string_view objText, std::string_view mtlText,
                           std::string_view source, std::string_view textureFolder,
                           const SurfaceMaterial& baseMaterial);

} // namespace velloran::app
