/*
 * Serialises a scene either as one binary container or as a JSON text with a buffer file and
 * images beside it. Both ways first call gltfJson, which fills a GltfBuffer while it builds the
 * document, and add the "buffers" entry afterwards, when the byte length is known. The writers
 * pass spans over the buffer, the head and the images, so the owners of those bytes must live
 * until the write is done.
 */
#include "exchange/gltf/writeGltf.h"

#include "exchange/gltf/detail/StagedFiles.h"
#include "exchange/gltf/fileSafeName.h"
#include "exchange/gltf/gltfCheck.h"
#include "exchange/gltf/gltfJson.h"
#include "exchange/gltf/uriOfFileName.h"
#include "exchange/gltf/writeFileParts.h"
#include "images/detail/filePath.h"

#include <limits>

namespace velloran {
namespace {

using nlohmann::json;

constexpr uint32_t kGlbMagic = 0x46546C67;  // "glTF"
constexpr uint32_t kJsonChunk = 0x4E4F534A; // "JSON"
constexpr uint32_t kBinChunk = 0x004E4942;  // "BIN\0"

// Writes the low byte first whatever the host's byte order: 0x46546C67 becomes 67 6C 54 46, which
// reads "glTF" in the file.
void appendWord(std::vector<uint8_t>& bytes, uint32_t word) {
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(word >> shift));
}

// Compact or indented by two spaces, UTF-8 written as it is; text that is not UTF-8 throws.
std::string documentText(const json& document, int indent) {
    return document.dump(indent, ' ', false, json::error_handler_t::strict);
}

std::span<const uint8_t> textBytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<std::string> writeGlbFile(const std::string& target, const GltfScene& scene) {
    const GlbParts parts = writeGlb(scene);
    // The runs stand in file order; with an empty buffer the last two are empty and add no bytes.
    const std::span<const uint8_t> runs[] = {parts.head, parts.binHeader, parts.buffer.bytes};
    writeFileParts(target, runs);
    return {target};
}

// A file waiting to be staged. The bytes are borrowed from the local buffer or from the scene's
// textures, so an entry must not outlive them.
struct QueuedFile {
    std::filesystem::path path;
    std::span<const uint8_t> bytes;
};

std::vector<std::string> writeGltfFiles(const std::string& target, const GltfScene& scene) {
    GltfBuffer buffer;
    json document = gltfJson(scene, buffer, false);
    const std::filesystem::path targetPath = detail::filePath(target);
    const std::filesystem::path folder = targetPath.parent_path();
    // The stem names the files beside the target: "hero.gltf" gives "hero.bin" and "hero_" plus
    // the texture's name.
    const std::string stem = detail::utf8Text(targetPath.stem());

    std::vector<QueuedFile> queue;
    if (!buffer.bytes.empty()) {
        const std::string name = stem + ".bin";
        document["buffers"] =
            json::array({json{{"byteLength", buffer.bytes.size()}, {"uri", uriOfFileName(name)}}});
        queue.push_back({folder / detail::filePath(name), buffer.bytes});
    }
    for (std::size_t k = 0; k < scene.textures.size(); ++k) {
        const std::string name = stem + "_" + fileSafeName(scene.textures[k].name) + ".png";
        // Image k of the document has to stand for texture k, as the index is the one link between
        // them.
        document["images"][k]["uri"] = uriOfFileName(name);
        queue.push_back({folder / detail::filePath(name), scene.textures[k].png});
    }
    const std::string text = documentText(document, 2);

    detail::StagedFiles files;
    for (const QueuedFile& file : queue)
        files.stage(file.path, {&file.bytes, 1});
    const std::span<const uint8_t> textRun = textBytes(text);
    // The document is staged after the files it names, so it is not in place before them.
    files.stage(targetPath, {&textRun, 1});
    files.commit();

    std::vector<std::string> written{target};
    for (const QueuedFile& file : queue)
        written.push_back(detail::utf8Text(file.path));
    return written;
}

} // namespace

namespace detail {

uint32_t glbFileLength(uint64_t jsonLength, uint64_t bufferLength) {
    // 12 bytes of file header and 8 of header per chunk: 100 bytes of JSON and 40 of buffer give
    // 12 + 8 + 100 + 8 + 40 = 168. The sum is taken in 64 bits so that an oversized file is caught
    // rather than wrapped.
    const uint64_t length = 12 + 8 + jsonLength + (bufferLength > 0 ? 8 + bufferLength : 0);
    gltfCheck(length <= std::numeric_limits<uint32_t>::max(), "the file would be over 4 GB");
    return static_cast<uint32_t>(length);
}

} // namespace detail

GlbParts writeGlb(const GltfScene& scene) {
    GlbParts parts;
    json document = gltfJson(scene, parts.buffer, true);
    const std::size_t bufferLength = parts.buffer.bytes.size();
    if (bufferLength > 0)
        document["buffers"] = json::array({json{{"byteLength", bufferLength}}});
    std::string text = documentText(document, -1);
    // The JSON chunk must end on a 4-byte boundary: 13 characters get 3 spaces, and the outer
    // remainder keeps 16 from getting 4.
    text.append((4 - text.size() % 4) % 4, ' ');
    // This check comes before the casts to 32 bits below; as the whole length fits, the chunk
    // lengths fit too.
    const uint32_t fileLength = detail::glbFileLength(text.size(), bufferLength);

    parts.head.reserve(20 + text.size());
    // Five words, the 20 bytes reserved above: magic, container version, whole length, then the
    // JSON chunk's length and type.
    for (const uint32_t word :
         {kGlbMagic, uint32_t{2}, fileLength, static_cast<uint32_t>(text.size()), kJsonChunk})
        appendWord(parts.head, word);
    parts.head.insert(parts.head.end(), text.begin(), text.end());
    if (bufferLength > 0) {
        appendWord(parts.binHeader, static_cast<uint32_t>(bufferLength));
        appendWord(parts.binHeader, kBinChunk);
    }
    return parts;
}

std::vector<uint8_t> glbBytes(const GltfScene& scene) {
    const GlbParts parts = writeGlb(scene);
    std::vector<uint8_t> bytes;
    bytes.reserve(parts.head.size() + parts.binHeader.size() + parts.buffer.bytes.size());
    for (const std::vector<uint8_t>* run : {&parts.head, &parts.binHeader, &parts.buffer.bytes})
        bytes.insert(bytes.end(), run->begin(), run->end());
    return bytes;
}

std::vector<std::string> writeGltf(const std::string& target, const GltfScene& scene, bool glb) {
    return glb ? writeGlbFile(target, scene) : writeGltfFiles(target, scene);
}

} // namespace velloran
