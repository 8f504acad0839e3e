/*
 * Supplies the GLSL source of each kernel. The texts come from the embedded table unless a full
 * replacement set has been installed, and an environment variable can salt them.
 */
#include "gpu/GLKernelTable.h"

#include "gpu/detail/GLSLTexts.h"
#include "gpu/fnv1a64.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace velloran::gpu {

namespace {

// Null for an unknown name; glKernelSources turns that into an empty source.
const char* embeddedText(std::string_view name) {
    for (std::size_t i = 0; i < detail::glslTextCount; ++i) {
        if (name == detail::glslTexts[i].name)
            return detail::glslTexts[i].text;
    }
    return nullptr;
}

std::mutex& replacementMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& replacementSources() {
    static std::vector<std::string> sources;
    return sources;
}

} // namespace

const std::array<GLKernel, kernelCount>& glKernelTable() {
    static const std::array<GLKernel, kernelCount> table = [] {
        std::array<GLKernel, kernelCount> rows;
        for (int k = 0; k < kernelCount; ++k)
            rows[k] = GLKernel{k, embeddedText(kernelName(k)), kernelTableName(k)};
        return rows;
    }();
    return table;
}

const char* glHelperProbeSource() {
    static const char* const text = embeddedText("HelperProbe");
    return text;
}

// Adds an unused constant named after the salt's hash, so the text differs while the shader
// computes the same. It goes after the first line because GLSL wants #version ahead of any
// declaration.
std::string saltedGLSource(std::string_view source, std::string_view salt) {
    std::string text(source);
    if (salt.empty())
        return text;
    char line[64];
    std::snprintf(line, sizeof line, "const uint kVelloranSalt%016llx = 1u;\n",
                  static_cast<unsigned long long>(fnv1a64(salt)));
    const std::size_t feed = text.find('\n');
    text.insert(feed == std::string::npos ? 0 : feed + 1, line);
    return text;
}

namespace detail {

std::vector<std::string> glKernelSources() {
    const char* saltText = std::getenv("VELLORAN_GL_SALT");
    const std::string_view salt = saltText ? saltText : "";
    std::vector<std::string> sources;
    {
        // Locked only for the copy; the rest works on that copy.
        std::lock_guard lock(replacementMutex());
        sources = replacementSources();
    }
    // A set of any other size is ignored as a whole. In an accepted set an empty entry stays
    // empty, with no fallback to the embedded text.
    if (sources.size() != static_cast<std::size_t>(kernelCount)) {
        sources.assign(kernelCount, std::string());
        for (const GLKernel& row : glKernelTable()) {
            if (row.source)
                sources[row.index] = row.source;
        }
    }
    for (std::string& source : sources) {
        // A kernel without source must stay empty, not become a lone salt line.
        if (!source.empty())
            source = saltedGLSource(source, salt);
    }
    return sources;
}

// Affects later glKernelSources calls only; lists already returned are copies.
void replaceGLKernelSources(std::vector<std::string> sources) {
    std::lock_guard lock(replacementMutex());
    replacementSources() = std::move(sources);
}

} // namespace detail

} // namespace velloran::gpu
