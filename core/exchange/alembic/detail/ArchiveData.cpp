/*
 * Resolves block references to bytes of the mapped file, builds node paths for messages and takes
 * the parsed tree apart without deep recursion. A reference goes through one lookup that returns
 * either a span or the text of a problem; the two dataBlock overloads differ only in how they name
 * the block when they fail. The spans point into the mapping, so they must not outlive the archive
 * data.
 */
#include "exchange/alembic/detail/ArchiveData.h"

#include "exchange/alembic/detail/bytes.h"
#include "exchange/alembic/detail/failRead.h"

#include <iterator>
#include <type_traits>

namespace velloran::abc::detail {

namespace {

// Growing the lists below must move nodes, never copy whole subtrees.
static_assert(std::is_nothrow_move_constructible_v<ObjectNode> &&
              std::is_nothrow_move_constructible_v<PropertyNode>);

template <class Node>
void moveAppend(std::vector<Node>& to, std::vector<Node>& from) {
    to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
    from.clear();
}

void appendName(std::string& path, const std::string& name) {
    if (path != "/")
        path += '/';
    path += name;
}

} // namespace

// Follows the parent links up to the top object, whose own name is left out, and joins the
// collected names in reverse.
std::string fullName(const ObjectNode& object) {
    std::vector<const std::string*> names;
    for (const ObjectNode* o = &object; o->parent != nullptr; o = o->parent)
        names.push_back(&o->name);
    std::string path = "/";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        appendName(path, **name);
    return path;
}

std::string fullName(const PropertyNode& property) {
    std::vector<const std::string*> names;
    for (const PropertyNode* p = &property; p->parent != nullptr; p = p->parent)
        names.push_back(&p->header.name);
    // An object's own compound has no parent and adds no name, so it ends up with just its
    // object's path.
    std::string path = property.object != nullptr ? fullName(*property.object) : "/";
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        appendName(path, **name);
    return path;
}

// Each node is moved into a local and gives its children to the work lists before it is destroyed,
// so its destructor finds no children to descend into.
ArchiveData::~ArchiveData() {
    std::vector<ObjectNode> objects;
    std::vector<PropertyNode> properties;
    moveAppend(objects, top.children);
    moveAppend(properties, top.properties.children);
    while (!objects.empty() || !properties.empty()) {
        if (!objects.empty()) {
            // Moved out before pop_back, since appending its children to the same list may
            // reallocate that list.
            ObjectNode object = std::move(objects.back());
            objects.pop_back();
            moveAppend(objects, object.children);
            moveAppend(properties, object.properties.children);
        } else {
            PropertyNode property = std::move(properties.back());
            properties.pop_back();
            moveAppend(properties, property.children);
        }
    }
}

void ArchiveData::fail(const std::string& reason) const { failRead(path, reason); }

ArchiveData::Block ArchiveData::findDataBlock(uint64_t ref) const {
    if (ref == emptyDataRef)
        return {};
    if ((ref & dataBit) == 0)
        return {{}, " is a group where a data block belongs"};
    const auto bytes = file->bytes();
    const uint64_t position = ref & ~dataBit;
    if (position < ogawaHeaderBytes || position > bytes.size() - 8)
        return {{}, " lies outside the file"};
    const uint64_t size = loadLittleEndian<uint64_t>(bytes.data() + position);
    // Written as a subtraction because position + 8 + size could wrap for a huge stored size. In a
    // file of 100 bytes, a block at 80 may hold up to 100 - 80 - 8 = 12 bytes.
    if (size > bytes.size() - position - 8)
        return {{}, " runs past the end of the file"};
    return {bytes.subspan(position + 8, size)};
}

std::span<const uint8_t> ArchiveData::dataBlock(uint64_t ref, std::string_view what) const {
    const Block block = findDataBlock(ref);
    if (block.problem != nullptr)
        fail(std::string(what) + block.problem);
    return block.bytes;
}

// The property's path is built only on failure, as that means walking up the tree.
std::span<const uint8_t> ArchiveData::dataBlock(uint64_t ref, const PropertyNode& property) const {
    const Block block = findDataBlock(ref);
    if (block.problem != nullptr)
        fail("'" + fullName(property) + "'" + block.problem);
    return block.bytes;
}

} // namespace velloran::abc::detail
