/*
 * Looks an environment variable up in a fixed table where two spellings can lead to one API, and
 * writes the output only on a match.
 */
#include "app/viewport/rhiApiFromEnvironment.h"

#include <QByteArray>
#include <QtGlobal>

namespace velloran::app {

bool rhiApiFromEnvironment(RhiApi& api) {
    // An unset variable reads as an empty array, which equals no entry and so ends in false.
    const QByteArray name = qgetenv("VELLORAN_APP_RHI").toLower();
    static const struct {
        const char* name;
        RhiApi api;
    } names[] = {{"d3d11", RhiApi::Direct3D11}, {"direct3d11", RhiApi::Direct3D11},
                 {"d3d12", RhiApi::Direct3D12}, {"direct3d12", RhiApi::Direct3D12},
                 {"vulkan", RhiApi::Vulkan},    {"opengl", RhiApi::OpenGL},
                 {"gl", RhiApi::OpenGL},        {"metal", RhiApi::Metal},
                 {"null", RhiApi::Null}};
    for (const auto& entry : names)
        if (name == entry.name) {
            api = entry.api;
            return true;
        }
    return false;
}

} // namespace velloran::app
