/*
 * Holds the table of map kinds and derives from it the channel names and the JSON catalogue for
 * hosts. cardMapDescriptions is the one source: cardMapChannelNames and cardMapCatalogJson both
 * walk it, so a kind added there appears in both without further edits. imageFormatExtension
 * stands apart and only turns a format name into a file ending.
 */
#include "cards/cardMapCatalog.h"

#include "images/imageFormats.h"

#include <nlohmann/json.hpp>

namespace velloran {

// Inserting or moving a kind shifts the source index of those after it, so a new one disturbs
// least at the end. channelNames needs exactly as many letters as channels says: the count only
// picks the form of the channel names, while the letters produce them. Renaming a kind also breaks
// the presets that use its name in their channel lists.
const std::vector<CardMapKind>& cardMapDescriptions() {
    static const std::vector<CardMapKind> kinds = {
        {"depth", "Depth", 1, "x", false,
         "How far the strands lie off the card plane: 0.5 on it, higher in front (Unreal's "
         "Depth; FiberShop's Height)"},
        {"coverage", "Coverage (alpha)", 1, "x", false,
         "Opacity: how much of the texel the strands cover"},
        {"tangent", "Tangent", 3, "xyz", false,
         "The strands' direction in card space as Unreal reads it: x across, y root to tip, z "
         "out of the card, each 0.5 + 0.5 x"},
        {"flow", "Flow (direction)", 2, "xy", false,
         "The strands' direction in the texture as a flow map: x across, y root to tip up the "
         "texture, 0.5 + 0.5 x (FiberShop's Direction)"},
        {"normal", "Normal", 3, "xyz", false,
         "Tangent-space normal of the strands as round fibers: out of the card at a strand's "
         "middle, turning to its sides at its edges"},
        {"color", "Color (albedo)", 3, "rgb", true,
         "The strands' color (sRGB in an sRGB file, else linear)"},
        {"ao", "Ambient occlusion", 1, "x", false,
         "How open the hair is (1) or how much hair lies further out (darker)"},
        {"root", "Root to tip", 1, "x", false,
         "0 at each strand's root, 1 at its tip (Unreal's CoordU)"},
        {"seed", "Seed (per strand)", 1, "x", false, "A random value per strand (Unreal's Seed)"},
        {"id", "ID (per clump)", 1, "x", false,
         "A random value per clump (the strands' clumpId; per card without one)"},
        {"rootuv", "Root UV", 2, "uv", false,
         "Where each strand grows on the scalp: its UV there (0 without scalp UVs)"},
        {"specular", "Specular", 1, "x", false,
         "Shine: brightest at the root, duller to the tip, varied per strand, dimmed where "
         "occluded"},
        {"translucency", "Translucency", 1, "x", false,
         "How much hair the light passes through: higher where the strands lie denser (a "
         "thickness map; invert for transmission)"},
        {"iridescence", "Iridescence", 1, "x", false,
         "The strands' iridescence (FeatherColor's channel; 0 when none)"},
    };
    return kinds;
}

// The table gives 24 names: 9 from the one-channel kinds, 13 from the components of tangent, flow,
// normal, color and rootuv, and the two constants.
std::vector<std::string> cardMapChannelNames() {
    std::vector<std::string> names;
    for (const CardMapKind& kind : cardMapDescriptions()) {
        // A one-channel kind goes by its bare name, so the "x" of depth appears in no channel
        // name, while rootuv gives "rootuv.u" and "rootuv.v".
        if (kind.channels == 1) {
            names.push_back(kind.name);
            continue;
        }
        for (const char letter : kind.channelNames)
            names.push_back(kind.name + "." + letter);
    }
    // The constants are no map kinds and have no source index, so the catalogue shows them under
    // "channels" but not under "sources".
    names.emplace_back("0");
    names.emplace_back("1");
    return names;
}

std::string cardMapCatalogJson() {
    nlohmann::json sources = nlohmann::json::array();
    // The JSON library turns a brace list into an object only if every entry is a pair that starts
    // with a string; a single entry of another shape would make it an array.
    for (const CardMapKind& kind : cardMapDescriptions())
        sources.push_back({{"name", kind.name},
                           {"label", kind.label},
                           {"channels", kind.channels},
                           {"channelNames", kind.channelNames},
                           {"color", kind.color},
                           {"description", kind.description}});
    nlohmann::json formats = nlohmann::json::array();
    // This list decides which formats a host is offered, and the bit depths come from
    // imageFormatBitDepths, so they aren't repeated here.
    for (const char* format : {"tga", "png", "tiff", "exr"})
        formats.push_back({{"name", format}, {"bitDepths", imageFormatBitDepths(format)}});
    const nlohmann::json catalog = {
        {"sources", sources}, {"channels", cardMapChannelNames()}, {"formats", formats}};
    // dump throws on strings that aren't valid UTF-8, so labels and descriptions in the table must
    // stay UTF-8.
    return catalog.dump();
}

std::string imageFormatExtension(const std::string& format) {
    // The comparison is exact: "tiff" gives ".tif", but "TIFF" would give ".TIFF", so the caller
    // normalises first.
    return format == "tiff" ? ".tif" : "." + format;
}

} // namespace velloran
