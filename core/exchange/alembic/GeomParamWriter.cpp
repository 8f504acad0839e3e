/*
 * Checks a typed span against the parameter's declared type and passes its raw bytes to the shared
 * writer state as one array sample. The set overloads all forward to setValues, which takes the
 * expected pod and component count from the element type and compares them with paramTypeInfo.
 */
#include "exchange/alembic/GeomParamWriter.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/schemaWriting.h"

namespace velloran::abc {

template <class T>
void GeomParamWriter::setValues(std::span<const T> values) {
    using Traits = detail::ValueTraits<T>;
    // Comes before checkOpen because a default writer has a null state_ as well.
    if (property_ == nullptr)
        throw AlembicError("an invalid Alembic parameter writer was used");
    state_->checkOpen();
    const ParamTypeInfo info = paramTypeInfo(type_);
    // Interpretation is not compared, so Vec3f values pass for V3f, N3f and C3f alike.
    if (info.pod != Traits::pod || info.extent != Traits::components)
        state_->fail("parameter '" + property_->fullName + "' holds " +
                     std::string(podName(info.pod)) + "[" + std::to_string(info.extent) +
                     "] values, not " + std::string(podName(Traits::pod)) + "[" +
                     std::to_string(Traits::components) + "]");
    if constexpr (std::is_same_v<T, std::string>) {
        const std::string joined = detail::joinStrings(values);
        // The string count goes along separately because the joined size counts characters.
        state_->addSample(
            *property_,
            {{reinterpret_cast<const uint8_t*>(joined.data()), joined.size()}, values.size()});
    } else {
        state_->addSample(*property_, detail::sampleBytes(values));
    }
}

void GeomParamWriter::set(std::span<const uint64_t> values) { setValues(values); }
void GeomParamWriter::set(std::span<const int32_t> values) { setValues(values); }
void GeomParamWriter::set(std::span<const uint32_t> values) { setValues(values); }
void GeomParamWriter::set(std::span<const float> values) { setValues(values); }
void GeomParamWriter::set(std::span<const V2f> values) { setValues(values); }
void GeomParamWriter::set(std::span<const Vec3f> values) { setValues(values); }
void GeomParamWriter::set(std::span<const std::string> values) { setValues(values); }

} // namespace velloran::abc
