#pragma once

#include <memory>

namespace velloran {

struct DisplayGeometry;

namespace detail {

// Shares the geometry of one layer build after build and hands the arrays of the one shared
// two builds back to the next build once nothing else holds it: fresh arrays of tens of MB
// were faulted in and copied as they grew at every build.
class GeometryRecycler {
public:
    // The arrays of the geometry shared before the last one, with their old values and
    // capacity, once only this recycler holds it; else empty arrays.
    DisplayGeometry take();
    // Shares geometry, kept for the next take() after one more share(). Geometry without
    // positions drops the one kept for the next take().
    std::shared_ptr<const DisplayGeometry> share(DisplayGeometry geometry);
    // The geometry shared last; null before the first share().
    const DisplayGeometry* last() const { return last_.get(); }

private:
    std::shared_ptr<DisplayGeometry> last_;
    std::shared_ptr<DisplayGeometry> spare_;
};

} // namespace detail
} // namespace velloran
