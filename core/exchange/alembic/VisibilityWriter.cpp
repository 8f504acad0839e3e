/*
 * Passes each visibility value to the shared writer state as the bytes of a one-element span; a
 * writer without a property throws.
 */
#include "exchange/alembic/VisibilityWriter.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

void VisibilityWriter::set(int8_t visibility) {
    if (property_ == nullptr)
        throw AlembicError("an invalid Alembic visibility writer was used");
    state_->addSample(*property_, detail::sampleBytes(std::span<const int8_t>(&visibility, 1)));
}

} // namespace velloran::abc
