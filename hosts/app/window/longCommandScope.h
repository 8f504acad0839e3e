#pragma once

#include <functional>
#include <utility>

namespace velloran::app {

// Puts a long command's panel and busy state back on every way out: `end` runs the restore
// once, and the destructor runs it if nothing did, so that an exception cannot leave the window
// busy.
class LongCommandScope {
public:
    explicit LongCommandScope(std::function<void()> restore) : restore_(std::move(restore)) {}
    ~LongCommandScope() { end(); }
    LongCommandScope(const LongCommandScope&) = delete;
    LongCommandScope& operator=(const LongCommandScope&) = delete;

    void end() {
        if (restore_)
            std::exchange(restore_, {})();
    }

private:
    std::function<void()> restore_;
};

} // namespace velloran::app
