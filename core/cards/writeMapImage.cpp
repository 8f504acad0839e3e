/*
 * Exports baked maps as image files laid out by a preset. Validation, format and bit depth are
 * settled once, before the folder is created, so a bad preset or override leaves the disk
 * untouched. Each file of the preset is then resolved to interleaved channels, named and written
 * in turn, so a bad name is found only when its file is reached.
 */
#include "cards/writeMapImage.h"

#include "cards/cardMapCatalog.h"
#include "cards/cardMapPresetText.h"
#include "cards/mapFileNames.h"
#include "cards/resolveMapChannels.h"
#include "images/imageFormats.h"
#include "images/writeImageFile.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

namespace velloran {

std::vector<std::string> writeMapImage(const CardMaps& maps, const CardMapPreset& preset,
                                       const CardMapOptions& options, const std::string& folder,
                                       const std::string& name) {
    if (const std::string problem = validateCardMapPreset(preset); !problem.empty())
        throw std::runtime_error(problem);
    const bool overridden = !options.formatOverride.empty();
    const std::string format =
        normalizeImageFormat(overridden ? options.formatOverride : preset.format);
    if (format.empty())
        throw std::runtime_error("unknown format '" + options.formatOverride +
                                 "': tga, png, tiff or exr");
    const std::vector<int> depths = imageFormatBitDepths(format);
    int32_t bitDepth = options.bitDepthOverride;
    // Without an override the preset's depth is used if the format has it, else the format's first
    // one. A 16-bit preset sent to tga therefore falls back to a tga depth, while an explicit
    // override of 16 is refused below.
    if (bitDepth == 0)
        bitDepth = std::find(depths.begin(), depths.end(), preset.bitDepth) != depths.end()
                       ? preset.bitDepth
                       : depths.front();
    if (std::find(depths.begin(), depths.end(), bitDepth) == depths.end())
        throw std::runtime_error(format + " has no " + std::to_string(bitDepth) + "-bit form");
    const std::filesystem::path folderPath(folder);
    // An empty folder means paths relative to the working directory. Errors in creating one are
    // left for the image writer to meet.
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(folderPath, ignored);
    }
    // Lives outside the loop, so what resolveMapChannels stores in it for one file is there for
    // the next.
    std::vector<float> translucency;
    std::vector<std::string> written;
    for (const CardMapFile& file : preset.files) {
        int32_t channels = 0;
        const std::vector<float> pixels =
            resolveMapChannels(maps, file, preset.normal, format, channels, translucency);
        if (channels == 0)
            continue;
        const std::string base = expandMapFileName(options.nameTemplate, name, file.map, maps.size);
        if (!isValidFileName(base))
            throw std::runtime_error("'" + base + "' can't be a file name");
        std::string path = (folderPath / (base + imageFormatExtension(format))).string();
        // Callers get the same separators on every platform.
        std::replace(path.begin(), path.end(), '\\', '/');
        writeImageFile(path, format, bitDepth, maps.size, maps.size, channels, pixels);
        written.push_back(std::move(path));
    }
    return written;
}

} // namespace velloran
