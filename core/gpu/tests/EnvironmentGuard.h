/*
 * Saves a list of environment variables when constructed and puts them back when destroyed, so a
 * test can change them freely within a scope.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace velloran::gpu::test {

// Restores the named environment variables, set or unset, as they were at construction.
class EnvironmentGuard {
public:
    explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
        for (const std::string& name : names_) {
            const char* value = std::getenv(name.c_str());
            // The text is copied because a later setenv may invalidate getenv's pointer. Unset is
            // kept apart from empty, so the destructor knows which to unset.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
        }
    }
    ~EnvironmentGuard() {
        for (std::size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i])
                ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            else
                ::unsetenv(names_[i].c_str());
        }
    }

private:
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
};

} // namespace velloran::gpu::test
