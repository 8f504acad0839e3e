/*
 * Answers library requests through one replaceable process-wide function, falling back on the
 * folder cache.
 */
#include "graph/NodeLibrary.h"

#include "graph/NodeLibraryCache.h"

#include <mutex>

namespace velloran {

namespace {

struct ListingSlot {
    std::mutex mutex;
    NodeLibraryListing listing;
};

ListingSlot& listingSlot() {
    static ListingSlot slot;
    return slot;
}

} // namespace

std::vector<LibraryNode> nodeLibrary() {
    NodeLibraryListing listing;
    {
        ListingSlot& slot = listingSlot();
        const std::lock_guard<std::mutex> lock(slot.mutex);
        // The call below uses this copy, so another thread may replace the installed listing
        // meanwhile.
        listing = slot.listing;
    }
    return listing ? listing() : folderNodeLibrary();
}

NodeLibraryListing setNodeLibraryListing(NodeLibraryListing listing) {
    ListingSlot& slot = listingSlot();
    const std::lock_guard<std::mutex> lock(slot.mutex);
    // After the swap the parameter holds the replaced listing, ready to return.
    std::swap(slot.listing, listing);
    return listing;
}

} // namespace velloran
