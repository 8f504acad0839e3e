/*
 * Checks the table of kernel sources and the salting of those sources. The table's rows must sit
 * at their own index, and the texts must share one opening and use CR LF line ends throughout.
 * Salting is checked first on short strings and then through the environment variable, with the
 * kernel sources replaced by a probe.
 */
#include "EnvironmentGuard.h"

#include "gpu/GLKernelTable.h"
#include "gpu/fnv1a64.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace velloran::gpu {
namespace {

using test::EnvironmentGuard;

// Leaves the other kernels with empty sources, which the salt test uses to see that an empty
// source stays empty.
std::vector<std::string> probeInKernelZero() {
    std::vector<std::string> sources(kernelCount);
    sources[0] = glHelperProbeSource();
    return sources;
}

TEST(GLKernelTable, SixtyFourRowsOfCrLfTexts) {
    const auto& table = glKernelTable();
    for (int k = 0; k < kernelCount; ++k) {
        EXPECT_EQ(table[k].index, k);
        EXPECT_STREQ(table[k].tableName, kernelTableName(k));
    }
    std::vector<std::string> texts{glHelperProbeSource()};
    for (const GLKernel& row : table) {
        // Rows may have no source; the helper probe is added to the list so that it meets the same
        // rules.
        if (row.source)
            texts.emplace_back(row.source);
    }
    for (const std::string& text : texts) {
        EXPECT_EQ(text.rfind("#version 450\r\nlayout(row_major) uniform;\r\n"
                             "layout(row_major) buffer;\r\n",
                             0),
                  0u);
        // In a text with the right opening the first line feed is at index 13, so feed - 1 stays
        // inside it.
        for (std::size_t feed = text.find('\n'); feed != std::string::npos;
             feed = text.find('\n', feed + 1))
            ASSERT_EQ(text[feed - 1], '\r') << "a bare line feed at " << feed;
    }
}

TEST(GLKernelTable, TheSaltLineFollowsTheVersionLine) {
    EXPECT_EQ(saltedGLSource("#version 450\r\nbody\r\n", ""), "#version 450\r\nbody\r\n");
    const std::string salted = saltedGLSource("#version 450\r\nbody\r\n", "abc");
    char line[64];
    // The line takes 47 characters with its 16 hex digits, so it fits the 64 with its terminator.
    std::snprintf(line, sizeof line, "const uint kVelloranSalt%016llx = 1u;\n",
                  static_cast<unsigned long long>(fnv1a64("abc")));
    EXPECT_EQ(salted, "#version 450\r\n" + std::string(line) + "body\r\n");
    // Without any line feed there is no version line to follow, and the salt line goes first.
    EXPECT_EQ(saltedGLSource("no feed", "abc"), std::string(line) + "no feed");

    EnvironmentGuard guard({"VELLORAN_GL_SALT"});
    detail::replaceGLKernelSources(probeInKernelZero());
    ::setenv("VELLORAN_GL_SALT", "", 1);
    EXPECT_EQ(detail::glKernelSources()[0], glHelperProbeSource());
    ::setenv("VELLORAN_GL_SALT", "abc", 1);
    const std::vector<std::string> sources = detail::glKernelSources();
    EXPECT_EQ(sources[0], saltedGLSource(glHelperProbeSource(), "abc"));
    EXPECT_TRUE(sources[1].empty());
    detail::replaceGLKernelSources({});
}

} // namespace
} // namespace velloran::gpu
