/*
 * Rebuilds an xform's operation stack from parallel properties: ".ops" holds one byte per
 * operation and ".vals" the channel values of those operations, laid end to end. The constructor
 * opens the properties once, and the other methods work on the handles it leaves, skipping invalid
 * ones. sample() resolves the selector to one index, reads the properties at it, then walks the
 * codes while consuming values, and fails when the two do not match up exactly.
 */
#include "exchange/alembic/XformReader.h"

#include "exchange/alembic/TimeSampling.h"
#include "exchange/alembic/detail/failRead.h"
#include "exchange/alembic/detail/openSchema.h"

#include <algorithm>
#include <string>

namespace velloran::abc {

namespace {

// valid() has to come first, because sampleCount() throws on an invalid handle.
bool hasSamples(const Property& property) { return property.valid() && property.sampleCount() > 0; }

} // namespace

bool XformReader::matches(const MetaData& objectHeader) {
    return detail::matchesSchema(objectHeader, detail::xformSchema);
}

XformReader::XformReader(const Object& object) : object_(object) {
    const CompoundProperty schema = detail::openSchema(object, detail::xformSchema, "an xform");
    inherits_ = detail::schemaScalar(schema, ".inherits", Pod::Bool, 1, false);
    ops_ = detail::schemaScalar(schema, ".ops", Pod::UInt8, 0, false);
    // The values may be stored as an array or as a scalar property, and the header's kind decides
    // which handle is opened. The other one stays default and invalid, so at most one of the two
    // is used later.
    const PropertyHeader* values = schema.findPropertyHeader(".vals");
    if (values != nullptr && values->kind == PropertyKind::Array)
        arrayValues_ = detail::schemaArray(schema, ".vals", Pod::Float64, 1, false);
    else
        scalarValues_ = detail::schemaScalar(schema, ".vals", Pod::Float64, 0, false);
}

std::size_t XformReader::sampleCount() const {
    std::size_t n = inherits_.valid() ? inherits_.sampleCount() : 0;
    if (scalarValues_.valid())
        n = std::max(n, scalarValues_.sampleCount());
    if (arrayValues_.valid())
        n = std::max(n, arrayValues_.sampleCount());
    return n;
}

const TimeSampling& XformReader::timeSampling() const {
    // Static because the function returns a reference, which must outlive the call.
    static const TimeSampling defaultSampling;
    if (scalarValues_.valid())
        return scalarValues_.timeSampling();
    if (arrayValues_.valid())
        return arrayValues_.timeSampling();
    if (inherits_.valid())
        return inherits_.timeSampling();
    return defaultSampling;
}

bool XformReader::isConstant() const {
    return (!inherits_.valid() || inherits_.isConstant()) &&
           (!scalarValues_.valid() || scalarValues_.isConstant()) &&
           (!arrayValues_.valid() || arrayValues_.isConstant());
}

XformSample XformReader::sample(const SampleSelector& selector) const {
    XformSample sample;
    const std::size_t n = sampleCount();
    if (n == 0)
        return sample;
    // Picked once in the xform's own sampling, then read by index in each property, which
    // gives a property with fewer samples its last one.
    const auto at =
        SampleSelector::atIndex(static_cast<int64_t>(selector.resolve(timeSampling(), n)));
    const std::string& path = object_.archivePath();
    // The check precedes the read because reading a property without samples throws;
    // sample.inherits otherwise keeps its default.
    if (hasSamples(inherits_))
        sample.inherits = inherits_.read<uint8_t>(at)[0] != 0;
    if (!hasSamples(ops_))
        return sample;
    const std::vector<uint8_t> codes = ops_.read<uint8_t>(at);
    if (codes.empty())
        return sample;
    std::vector<double> values;
    if (hasSamples(scalarValues_))
        values = scalarValues_.read<double>(at);
    else if (hasSamples(arrayValues_))
        values = arrayValues_.read<double>(at);
    // Position in values of the next operation's first channel. If two operations take 3 and 1
    // channels, they read from positions 0 and 3, and values must hold exactly 4.
    std::size_t channel = 0;
    for (const uint8_t code : codes) {
        // The high four bits are the operation type and the low four the hint: 0x21 is type 2 with
        // hint 1. The type is checked before the cast, so that channelCount() gets a value no
        // higher than RotateZ.
        const unsigned type = code >> 4;
        if (type > static_cast<unsigned>(XformOpType::RotateZ))
            detail::failRead(path, "'" + object_.fullName() + "' has the unknown operation " +
                                       std::to_string(type));
        XformOp op;
        op.type = static_cast<XformOpType>(type);
        op.hint = code & 0xf;
        const std::size_t count = channelCount(op.type);
        // Checked before the copy, which would otherwise read past the end of values.
        if (channel + count > values.size())
            detail::failRead(path, "'" + object_.fullName() + "' has " +
                                       std::to_string(values.size()) +
                                       " values, too few for its operations");
        std::copy_n(values.begin() + static_cast<std::ptrdiff_t>(channel), count,
                    op.channels.begin());
        channel += count;
        sample.ops.push_back(op);
    }
    // Leftover values mean that the codes and values disagree, so the earlier operations may have
    // taken the wrong channels; the sample is refused rather than returned in part.
    if (channel != values.size())
        detail::failRead(path, "'" + object_.fullName() + "' has " + std::to_string(values.size()) +
                                   " values for operations of " + std::to_string(channel));
    return sample;
}

} // namespace velloran::abc
