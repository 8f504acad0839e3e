#pragma once

#include <filesystem>

namespace velloran::test {

// The running test's own folder in the temporary folder (TMPDIR), made on the first call and
// removed with everything in it when the test ends, passed or failed. Named after the test and
// the process, so that builds running the same test at once keep apart.
const std::filesystem::path& testFolder();

} // namespace velloran::test
