#pragma once

#include <QtGui/private/qrhi_p.h>

#include <map>
#include <mutex>
#include <optional>

namespace velloran::app {

// A value per QRhi, dropped when the QRhi goes. Each QRhi is used by one thread, but not all
// by the same one (a shader warm-up draws on an offscreen QRhi of its own), so every access
// locks. Meant for objects that live as long as the program.
template <typename T>
class PerDevice {
public:
    std::optional<T> find(const QRhi* rhi) const {
        const std::lock_guard lock(mutex_);
        const auto found = values_.find(rhi);
        return found == values_.end() ? std::nullopt : std::optional<T>(found->second);
    }
    // Gives a device without a value this one, dropped again with the device; false (nothing
    // changed) for a device that has one.
    bool add(QRhi* rhi, T value) {
        {
            const std::lock_guard lock(mutex_);
            if (!values_.emplace(rhi, std::move(value)).second)
                return false;
        }
        rhi->addCleanupCallback([this](QRhi* gone) {
            const std::lock_guard lock(mutex_);
            values_.erase(gone);
        });
        return true;
    }
    // Replaces the value of a device that has one.
    void set(const QRhi* rhi, T value) {
        const std::lock_guard lock(mutex_);
        if (const auto found = values_.find(rhi); found != values_.end())
            found->second = std::move(value);
    }

private:
    mutable std::mutex mutex_;
    std::map<const QRhi*, T> values_;
};

} // namespace velloran::app
