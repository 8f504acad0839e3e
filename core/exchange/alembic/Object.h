#pragma once

#include "exchange/alembic/MetaData.h"
#include "exchange/alembic/Property.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace velloran::abc {

namespace detail {
struct ArchiveData;
struct ObjectNode;
} // namespace detail

// A read-only handle on one object of an open archive; it keeps the archive open. A default
// handle is invalid, and calls other than valid() on it throw AlembicError.
class Object {
public:
    Object() = default;

    bool valid() const { return node_ != nullptr; }
    // The own name ("hairShape") and the full name ("/hair/hairShape"; "/" for the top), built
    // on each call.
    const std::string& name() const;
    std::string fullName() const;
    // The object's header metadata ("schema=..."); for the top object, the archive's.
    const MetaData& metadata() const;
    // The path of the archive file, for messages.
    const std::string& archivePath() const;

    std::size_t childCount() const;
    // Throws AlembicError when index is not below childCount().
    Object child(std::size_t index) const;
    // The first child of that name, or an invalid object.
    Object findChild(std::string_view name) const;

    // The object's own compound (its schema and, for example, "visible").
    CompoundProperty properties() const;

private:
    Object(std::shared_ptr<const detail::ArchiveData> archive, const detail::ObjectNode* node)
        : archive_(std::move(archive)), node_(node) {}
    const detail::ObjectNode& node() const;

    std::shared_ptr<const detail::ArchiveData> archive_;
    const detail::ObjectNode* node_ = nullptr;

    friend class Archive;
};

} // namespace velloran::abc
