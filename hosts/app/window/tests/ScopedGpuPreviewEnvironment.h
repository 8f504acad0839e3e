/*
 * Saves an environment variable on construction, sets or unsets it, and restores it on
 * destruction, so that a test's change ends with its scope.
 */
#pragma once

#include <QByteArray>
#include <QtGlobal>

namespace velloran::app {

// VELLORAN_APP_GPU_PREVIEW set (or unset, for null) over a scope.
class ScopedGpuPreviewEnvironment {
public:
    explicit ScopedGpuPreviewEnvironment(const char* value)
        : wasSet_(qEnvironmentVariableIsSet(name)), previous_(qgetenv(name)) {
        if (value)
            qputenv(name, value);
        else
            qunsetenv(name);
    }
    ~ScopedGpuPreviewEnvironment() {
        if (wasSet_)
            qputenv(name, previous_);
        else
            qunsetenv(name);
    }
    ScopedGpuPreviewEnvironment(const ScopedGpuPreviewEnvironment&) = delete;
    ScopedGpuPreviewEnvironment& operator=(const ScopedGpuPreviewEnvironment&) = delete;

private:
    static constexpr const char* name = "VELLORAN_APP_GPU_PREVIEW";
    // Needed beside previous_ because qgetenv gives an empty array both for an unset variable and
    // for one set to nothing.
    bool wasSet_;
    QByteArray previous_;
};

} // namespace velloran::app
