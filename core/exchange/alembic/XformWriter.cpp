/*
 * Writes transform samples as properties of the object's schema compound: operation codes, channel
 * values and the inherits flag. The first sample decides which properties exist, and later stacks
 * are checked against its codes before anything is added. The flag is stored with every sample, so
 * its sample count tells the first sample from later ones.
 */
#include "exchange/alembic/XformWriter.h"

#include "exchange/alembic/XformSample.h"
#include "exchange/alembic/detail/murmurHash3.h"
#include "exchange/alembic/detail/schemaWriting.h"

#include <vector>

namespace velloran::abc {

namespace {

// A scalar's extent is stored in one byte; longer channel lists are stored as an array.
constexpr std::size_t maxScalarChannels = 255;

void addInherits(detail::WriterState& state, detail::WriterObject& xform, bool inherits) {
    const PropertyHeader header = detail::propertyHeader(".inherits", PropertyKind::Scalar,
                                                         Pod::Bool, 1, {}, xform.timeSamplingIndex);
    detail::WriterProperty& property =
        detail::ensureProperty(state, detail::schemaCompound(xform), header, 0);
    const uint8_t value = inherits ? 1 : 0;
    state.addSample(property, detail::sampleBytes(std::span<const uint8_t>(&value, 1)));
}

// Each code holds the type in the high four bits and the hint in the low four: RotateX (4) with
// hint 2 becomes 0x42. Higher hint bits are dropped.
std::vector<uint8_t> opCodes(const XformSample& sample) {
    std::vector<uint8_t> codes;
    codes.reserve(sample.ops.size());
    for (const XformOp& op : sample.ops)
        codes.push_back(
            static_cast<uint8_t>(static_cast<unsigned>(op.type) << 4 | (op.hint & 0xf)));
    return codes;
}

// Joins only the channels in use, in stack order: Translate followed by RotateY gives 3 + 1 = 4
// values.
std::vector<double> channelValues(const XformSample& sample) {
    std::vector<double> values;
    for (const XformOp& op : sample.ops)
        values.insert(values.end(), op.channels.begin(),
                      op.channels.begin() + static_cast<std::ptrdiff_t>(channelCount(op.type)));
    return values;
}

// The first sample creates ".ops" (the default sampling, as the format keeps it), ".vals" and
// the "isNotConstantIdentity" marker.
void addStackProperties(detail::WriterState& state, detail::WriterObject& xform,
                        std::size_t opCount, std::size_t channels) {
    detail::WriterProperty& schema = detail::schemaCompound(xform);
    state.addProperty(schema, detail::propertyHeader(".ops", PropertyKind::Scalar, Pod::UInt8,
                                                     static_cast<uint8_t>(opCount), {}, 0));
    // Sixteen matrices need 16 * 16 = 256 values, one more than the extent byte can hold, so they
    // are stored as an array of extent 1.
    const bool scalar = channels <= maxScalarChannels;
    state.addProperty(
        schema, detail::propertyHeader(".vals", scalar ? PropertyKind::Scalar : PropertyKind::Array,
                                       Pod::Float64, scalar ? static_cast<uint8_t>(channels) : 1,
                                       {}, xform.timeSamplingIndex));
    detail::WriterProperty& marker = state.addProperty(
        schema,
        detail::propertyHeader("isNotConstantIdentity", PropertyKind::Scalar, Pod::Bool, 1, {}, 0));
    const uint8_t yes = 1;
    state.addSample(marker, detail::sampleBytes(std::span<const uint8_t>(&yes, 1)));
}

// Whether the codes are the stack every earlier sample stored (none without ".ops").
bool sameStack(const detail::WriterProperty* ops, const std::vector<uint8_t>& codes) {
    if (ops == nullptr)
        return codes.empty();
    // Length and hash are compared with those addSample recorded, so the codes themselves need not
    // be kept. Equal codes also mean an equal number of channel values, which the fixed extent of
    // ".vals" depends on.
    return ops->lastSize == codes.size() &&
           ops->lastKey == detail::murmurHash3(codes.data(), codes.size());
}

} // namespace

void XformWriter::setIdentity() { addInherits(*state_, object(), true); }

void XformWriter::set(const XformSample& sample) {
    detail::WriterObject& xform = object();
    detail::WriterState& state = *state_;
    detail::WriterProperty& schema = detail::schemaCompound(xform);
    const std::vector<uint8_t> codes = opCodes(sample);
    // Checked before addStackProperties narrows the count to a byte, where 256 would turn into 0.
    if (codes.size() > maxScalarChannels)
        state.fail("'" + xform.fullName + "' has " + std::to_string(codes.size()) +
                   " operations; at most 255 are stored");
    const std::vector<double> values = channelValues(sample);
    const detail::WriterProperty* inherits = schema.child(".inherits");
    detail::WriterProperty* ops = schema.child(".ops");
    // ".ops" could not serve for this test: it is absent while the stack is empty, so after a
    // first identity sample a later one could still bring in operations.
    if (inherits == nullptr || inherits->header.sampleCount == 0) {
        if (!codes.empty()) {
            addStackProperties(state, xform, codes.size(), values.size());
            ops = schema.child(".ops");
        }
    } else if (!sameStack(ops, codes)) {
        state.fail("'" + xform.fullName + "' was given other operations than its first sample's");
    }
    if (ops != nullptr) {
        state.addSample(*ops, detail::sampleBytes(std::span<const uint8_t>(codes)));
        state.addSample(*schema.child(".vals"),
                        detail::sampleBytes(std::span<const double>(values)));
    }
    // Has to come after the first-sample test above, because it raises the count which that test
    // reads.
    addInherits(state, xform, sample.inherits);
}

} // namespace velloran::abc
