#pragma once

#include "exchange/alembic/ObjectWriter.h"

namespace velloran::abc {

// An xform object being written. Without samples it reads as the identity that inherits.
class XformWriter : public ObjectWriter {
public:
    XformWriter() = default;

    // Adds an identity sample that inherits its parent's transform (".inherits" only; no
    // operations). Throws AlembicError once the archive is closed.
    void setIdentity();

private:
    using ObjectWriter::ObjectWriter;
    friend class ObjectWriter;
};

} // namespace velloran::abc
