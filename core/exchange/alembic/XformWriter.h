#pragma once

#include "exchange/alembic/ObjectWriter.h"

namespace velloran::abc {

struct XformSample;

// An xform object being written. Without samples it reads as the identity that inherits.
class XformWriter : public ObjectWriter {
public:
    XformWriter() = default;

    // Adds an identity sample that inherits its parent's transform (".inherits" only; no
    // operations). Throws AlembicError once the archive is closed.
    void setIdentity();

    // Adds the sample's operation stack (".ops", ".vals") and inherits flag, as XformReader
    // reads them back. The first sample fixes the operations (types and hints); an identity
    // sample has none. Throws AlembicError "cannot write '<path>': ..." for a sample whose
    // operations differ from the first sample's, or once the archive is closed.
    void set(const XformSample& sample);

private:
    using ObjectWriter::ObjectWriter;
    friend class ObjectWriter;
};

} // namespace velloran::abc
