/*
 * Builds the text that --help prints from a fixed table of lines, each stored with its indent and
 * without its newline. One loop adds the spaces and the line end, so the layout is decided in a
 * single place. The option, theme and setting names are written out by hand here and not read from
 * the tables that define them, so a new name has to be added here as well. The tests hold this
 * text against a golden file and look for each option in the user guide.
 */
#include "app/main/usageText.h"

#include <array>

namespace velloran::app {
namespace {

// One printed line. The indent counts spaces, and the text holds neither leading spaces nor a
// newline, since usageText adds both. The pointer refers to a string literal, so nothing has to be
// freed.
struct UsageLine {
    int indent;
    const char* text;
};

// For lines that start a section. The other two indents are column counts: "usage: Velloran " is
// 16 characters long, and "[--ui-screenshot out.png " adds 25 more, which gives 41. Changing
// either of those texts shifts the column its followers must line up with.
constexpr int marginIndent = 0;
// Under the options after "usage: Velloran ".
constexpr int optionIndent = 16;
// Under the options of --ui-screenshot.
constexpr int uiOptionIndent = 41;

} // namespace

QString usageText() {
    // The count must follow the list. One entry too many does not compile, but one too few does,
    // and leaves a zeroed entry that prints as a blank line. The bracket opened before
    // --ui-screenshot closes only after --ui-paint-param, so a new option that belongs to it goes
    // between those two.
    static constexpr std::array<UsageLine, 31> lines{{
        {marginIndent,
         "usage: Velloran [file.groom | mesh.obj | mesh.abc] [--graph graph.json] "
         "[--density d] [--point-budget K] [--set node.param=value]... [--bypass node]..."},
        {optionIndent, "[--save out.groom] [--version] [--help]"},
        {optionIndent, "[--material groom|black|brown|blonde|red|white|dyed] [--lighting "
                       "studio|daylight|overcast|sunset|rim]"},
        {optionIndent,
         "[--quality interactive|refine] [--interactive-quality adaptive|full] [--tonemap "
         "none|aces|agx]"},
        {optionIndent,
         "[--scalp-material preset] [--prop mesh.obj [--prop-material preset] [--prop-set "
         "name=value]...]..."},
        {optionIndent, "[--eye cx,cy,cz,fx,fy,fz,r [--eye-material preset] [--prop-set "
                       "name=value]...]... [--occlusion-rays N]"},
        {optionIndent,
         "[--no-lookdev] [--hide-scalp] [--orbit yaw pitch] [--dolly f] [--look-at x,y,z] "
         "[--distance d]"},
        {optionIndent, "[--brush name=value]... [--stroke \"[ctrl:|shift:]x,y x,y ...\"]... "
                       "[--stroke-world \"x,y,z ...\"]... [--tool camera|brush|select]"},
        {optionIndent, "[--time frame] [--follow-scalp on|off] [--show-cards] [--simulate frame] "
                       "[--bake-simulation frame]"},
        {optionIndent,
         "[--export-alembic out.abc] [--export-usd out.usda] [--export-unreal out.abc] "
         "[--export-unity out.abc]"},
        {optionIndent,
         "[--export-cards out.glb|out.gltf] [--export-frames a-b[:step]] [--export-density d]"},
        {optionIndent, "[--points-per-strand N] [--export-scale s] [--cards-resolution N]"},
        {optionIndent, "[--export-maps folder/name [--map-preset name] [--map-format f] "
                       "[--map-bit-depth N] [--map-supersample N]]"},
        {optionIndent, "[--bake-cards dir [--bake-name name]]"},
        {optionIndent, "[--screenshot out.png [--size WxH] [--frames N]] [--benchmark N]"},
        {optionIndent,
         "[--live-benchmark N [--live-mode orbit|hover|stroke|param|param-commit|answer|play]]"},
        {optionIndent, "[--gpu-preview on|off] [--benchmark-drag node.param=from,to[,steps]]... "
                       "[--benchmark-orbit N] [--draw-dabs]"},
        {optionIndent, "[--display name=value]... [--theme charcoal|playful|polar|studio]"},
        {optionIndent,
         "[--ui-screenshot out.png [--ui-mode groom|look|cards|export] [--ui-graph [on|off]] "
         "[--ui-panel name]"},
        {uiOptionIndent, "[--ui-look-tab material|lighting|render[,more]] [--ui-node name]"},
        {uiOptionIndent,
         "[--ui-hover rail|panels|all|labels] [--ui-preset name] [--ui-menu presets]"},
        {uiOptionIndent, "[--ui-prompt unsaved|reload|info|error]"},
        {uiOptionIndent, "[--ui-paint-param node.param]]"},
        {marginIndent,
         "surface presets: clay, scalp, plastic, metal, skin, skin light, skin dark, eye "
         "brown, eye blue, eye green"},
        {marginIndent,
         "display options: colorMode (solid, colorset, attribute, random, clump, density), "
         "colorSource, colorMin,"},
        {optionIndent,
         "colorMax, guides, tubes, guidePoints (0-2), scalpMap, scalpMapChannel (rgb, r, "
         "g, b, a), cardsView,"},
        {optionIndent, "lookdev, scalp, widthCoverage, coverageDensity, clumpLod, clumpLodError"},
        {marginIndent, "brush settings: mode (comb, smooth, slide, lift, length, cut, curl, twist, "
                       "straighten, attract,"},
        {optionIndent, "clump, paint, tube, erase, place, draw, part, flow, freeze), radius (px), "
                       "strength, hardness,"},
        {optionIndent,
         "symmetry (x|y|z|none), symmetryCenter, level, group, pressure, maskByScalp, "
         "selectedOnly,"},
        {optionIndent, "collide, stretch, sculptDensity, length, spacing, attribute, value"},
    }};
    QString text;
    // The last line gets its newline too, so the text is complete as it stands and splitting it at
    // newlines gives 32 pieces for 31 lines. The bytes are read as Latin-1, so a UTF-8 character
    // in the table would come out garbled.
    for (const UsageLine& line : lines)
        text +=
            QString(line.indent, QLatin1Char(' ')) + QLatin1String(line.text) + QLatin1Char('\n');
    return text;
}

} // namespace velloran::app
