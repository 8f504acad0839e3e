/*
 * Finds out which of a material's maps fail to load by trying each one and collecting the
 * exception messages. A table pairs each map's words with a pointer to its path member, so one
 * loop serves them all.
 */
#include "app/window/unreadableSurfaceMaps.h"

#include "app/lookdev/SurfaceMaterial.h"
#include "images/loadTexture.h"

#include <QCoreApplication>
#include <QStringList>

#include <exception>
#include <string>

namespace velloran::app {
namespace {

// A map a surface may name, with the words that name it.
struct SurfaceMap {
    const char* words;
    std::string SurfaceMaterial::*path;
};

// The words are only marked for translation here and translated when a problem is reported, under
// the same "velloran::app::MainWindow" context; the two must match. Table order is the order of
// the problems in the result.
const SurfaceMap surfaceMaps[] = {
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "albedo map"), &SurfaceMaterial::albedoMap},
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "normal map"), &SurfaceMaterial::normalMap},
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "roughness map"),
     &SurfaceMaterial::roughnessMap},
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "metallic map"), &SurfaceMaterial::metallicMap},
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "occlusion map"),
     &SurfaceMaterial::occlusionMap},
    {QT_TRANSLATE_NOOP("velloran::app::MainWindow", "specular map"), &SurfaceMaterial::specularMap},
};

} // namespace

QString unreadableSurfaceMaps(const SurfaceMaterial& material, const SurfaceMaterial* before) {
    QStringList problems;
    for (const SurfaceMap& map : surfaceMaps) {
        const std::string& path = material.*map.path;
        // Paths are compared slot by slot, so a path moved from one map to another is read again.
        if (path.empty() || (before && before->*map.path == path))
            continue;
        try {
            // The loaded texture is discarded; only whether it throws matters.
            loadTexture(path);
        } catch (const std::exception& error) {
            problems << QString("%1: %2").arg(
                QCoreApplication::translate("velloran::app::MainWindow", map.words),
                QString::fromUtf8(error.what()));
        }
    }
    return problems.join(QStringLiteral("; "));
}

} // namespace velloran::app
