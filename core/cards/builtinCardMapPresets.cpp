/*
 * Builds the card map presets that need no file on disk, each a list of textures with the sources
 * that fill their channels. builtinPreset turns one nested literal into a CardMapPreset, and
 * builtinCardMapPresets keeps the results in a static vector that callers read by reference. The
 * channel strings are names that cardMapChannelNames lists, such as "tangent.x" or "ao". A "?"
 * follows iridescence, which the descriptions promise only when the groom has any.
 */
#include "cards/builtinCardMapPresets.h"

#include <initializer_list>
#include <utility>

namespace velloran {
namespace {

using FileChannels = std::pair<const char*, std::initializer_list<const char*>>;

// The order within a file's list decides the texture channel: in {"depth", "root", "seed",
// "coverage"} seed comes third and so lands in B, as that preset's description says. Reordering a
// list moves data between channels, so its description has to change with it.
CardMapPreset builtinPreset(const char* name, const char* format, const char* normal,
                            const char* description, std::initializer_list<FileChannels> files) {
    CardMapPreset preset;
    preset.name = name;
    preset.description = description;
    preset.format = format;
    preset.normal = normal;
    // Shared by every preset made here; one that needs another depth would need a further
    // parameter.
    preset.bitDepth = 8;
    // isUserFile refuses presets with this flag, which keeps saving and deleting away from them;
    // saveCardMapPreset clears it on the copy it writes.
    preset.builtin = true;
    for (const FileChannels& file : files) {
        CardMapFile mapFile;
        mapFile.map = file.first;
        // The initializer lists only refer to temporary arrays that end with the initialisation,
        // so their entries are copied into the preset.
        mapFile.channels.assign(file.second.begin(), file.second.end());
        preset.files.push_back(std::move(mapFile));
    }
    return preset;
}

} // namespace

// cardMapPresets puts these first and reserves their names ignoring case, so renaming or adding
// one also decides which preset files get skipped.
const std::vector<CardMapPreset>& builtinCardMapPresets() {
    // Filled on the first call, not at program start, so code that runs during static
    // initialisation also gets the full list.
    static const std::vector<CardMapPreset> presets = {
        builtinPreset("Unreal Hair Cards", "tga", "directx",
                      "Unreal's hair card textures, as Bake Maps writes them: Depth, Coverage, "
                      "Tangent, Attribute (root U, root V, seed, root to tip), Color (with the "
                      "iridescence in alpha when the groom has any) and AO",
                      {{"Depth", {"depth"}},
                       {"Coverage", {"coverage"}},
                       {"Tangent", {"tangent.x", "tangent.y", "tangent.z"}},
                       {"Attribute", {"rootuv.u", "rootuv.v", "seed", "root"}},
                       {"Color", {"color.r", "color.g", "color.b", "iridescence?"}},
                       {"AO", {"ao"}}}),
        builtinPreset("Unreal (packed)", "tga", "directx",
                      "Three textures for an Unreal hair card material of your own: Color (RGB) "
                      "+ AO (A), Data (depth, root to tip, seed, coverage: R G B A, sRGB off) and "
                      "Tangent",
                      {{"Color", {"color.r", "color.g", "color.b", "ao"}},
                       {"Data", {"depth", "root", "seed", "coverage"}},
                       {"Tangent", {"tangent.x", "tangent.y", "tangent.z"}}}),
        builtinPreset("Unity HDRP Hair", "png", "opengl",
                      "Unity HDRP Hair: BaseColor (RGB, alpha coverage), Normal (OpenGL), Mask "
                      "(0, AO, root to tip, smoothness from the specular), Tangent (the strand "
                      "direction) and Data (depth, clump ID, translucency as thickness)",
                      {{"BaseColor", {"color.r", "color.g", "color.b", "coverage"}},
                       {"Normal", {"normal.x", "normal.y", "normal.z"}},
                       {"Mask", {"0", "ao", "root", "specular"}},
                       {"Tangent", {"tangent.x", "tangent.y", "tangent.z"}},
                       {"Data", {"depth", "id", "translucency"}}}),
        builtinPreset("Separate maps (all)", "png", "opengl",
                      "Every map its own file: Albedo, Alpha, Depth, Direction (flow), Tangent, "
                      "Normal, Root, ID, Seed, AO, Specular, Translucency and Root UV "
                      "(Iridescence when the groom has any)",
                      {{"Albedo", {"color.r", "color.g", "color.b"}},
                       {"Alpha", {"coverage"}},
                       {"Depth", {"depth"}},
                       {"Direction", {"flow.x", "flow.y"}},
                       {"Tangent", {"tangent.x", "tangent.y", "tangent.z"}},
                       {"Normal", {"normal.x", "normal.y", "normal.z"}},
                       {"Root", {"root"}},
                       {"ID", {"id"}},
                       {"Seed", {"seed"}},
                       {"AO", {"ao"}},
                       {"Specular", {"specular"}},
                       {"Translucency", {"translucency"}},
                       {"RootUV", {"rootuv.u", "rootuv.v"}},
                       {"Iridescence", {"iridescence?"}}}),
    };
    return presets;
}

} // namespace velloran
