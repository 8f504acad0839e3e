/*
 * Implements the object handle as a shared archive pointer plus a plain pointer to a node inside
 * that archive. Accessors go through node(), which rejects a default handle, and new handles
 * receive the archive pointer too, so they remain usable after the parent handle is gone.
 */
#include "exchange/alembic/Object.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/ArchiveData.h"

namespace velloran::abc {

const detail::ObjectNode& Object::node() const {
    if (node_ == nullptr)
        throw AlembicError("an invalid Alembic object was used");
    return *node_;
}

const std::string& Object::name() const { return node().name; }

std::string Object::fullName() const { return detail::fullName(node()); }

const MetaData& Object::metadata() const { return node().metadata; }

const std::string& Object::archivePath() const {
    // Called for its check alone, since archive_ is null in a default handle.
    node();
    return archive_->path;
}

std::size_t Object::childCount() const { return node().children.size(); }

Object Object::child(std::size_t index) const {
    if (index >= node().children.size())
        archive_->fail("object '" + fullName() + "' has no child " + std::to_string(index));
    // The node() call above has already ruled out a null node_.
    return Object(archive_, &node_->children[index]);
}

Object Object::findChild(std::string_view name) const {
    for (const detail::ObjectNode& child : node().children)
        if (child.name == name)
            return Object(archive_, &child);
    return {};
}

CompoundProperty Object::properties() const {
    return CompoundProperty(archive_, &node().properties);
}

} // namespace velloran::abc
