#include "exchange/alembic/XformWriter.h"

#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

void XformWriter::setIdentity() {
    detail::WriterObject& xform = object();
    const PropertyHeader inherits = detail::propertyHeader(
        ".inherits", PropertyKind::Scalar, Pod::Bool, 1, {}, xform.timeSamplingIndex);
    detail::WriterProperty& property =
        detail::ensureProperty(*state_, detail::schemaCompound(xform), inherits, 0);
    const uint8_t inheritsParent = 1;
    state_->addSample(property, detail::sampleBytes(std::span<const uint8_t>(&inheritsParent, 1)));
}

} // namespace velloran::abc
