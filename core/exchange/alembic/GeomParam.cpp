/*
 * Gives plain and indexed geometry parameters one interface. The constructor settles which form is
 * stored, and a valid indices_ marks the indexed one from then on. Reads check the value type
 * first, then either hand out values with their indices or expand them into one flat list.
 */
#include "exchange/alembic/GeomParam.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/failRead.h"
#include "exchange/alembic/detail/valueTraits.h"

#include <algorithm>
#include <numeric>
#include <string>

namespace velloran::abc {

GeomParam::GeomParam(const CompoundProperty& parent, std::string_view name) {
    const PropertyHeader* header = parent.valid() ? parent.findPropertyHeader(name) : nullptr;
    if (header == nullptr)
        return;
    if (header->kind == PropertyKind::Array) {
        values_ = parent.array(name);
    } else if (header->kind == PropertyKind::Compound) {
        // A compound without ".vals" leaves the parameter invalid; one without ".indices" is
        // treated as not indexed.
        const CompoundProperty compound = parent.compound(name);
        values_ = compound.array(".vals");
        if (values_.valid()) {
            indices_ = compound.array(".indices");
            fullName_ = compound.fullName();
        }
    }
    if (!values_.valid())
        return;
    // For a compound this is the compound's own header, which is where scope finds "geoScope"; the
    // header of ".vals" stays reachable through values_.
    header_ = *header;
    if (fullName_.empty())
        fullName_ = values_.fullName();
}

bool GeomParam::matches(const PropertyHeader& header, ParamType type) {
    const ParamTypeInfo info = paramTypeInfo(type);
    if (header.metadata.get("interpretation") != info.interpretation)
        return false;
    if (header.kind == PropertyKind::Array)
        return header.pod == info.pod && header.extent == info.extent;
    if (header.kind != PropertyKind::Compound ||
        header.metadata.get("podName") != podName(info.pod))
        return false;
    // An empty podExtent is accepted. Otherwise the text must equal the type's extent, so "2"
    // matches extent 2 and not 3.
    const std::string_view extent = header.metadata.get("podExtent");
    return extent.empty() || extent == std::to_string(info.extent);
}

const PropertyHeader& GeomParam::header() const {
    if (!valid())
        throw AlembicError("an invalid Alembic geometry parameter was used");
    return header_;
}

const std::string& GeomParam::fullName() const {
    // Called for its validity check, which throws for a parameter that was not found.
    header();
    return fullName_;
}

GeometryScope GeomParam::scope() const {
    return geometryScopeFromText(header().metadata.get("geoScope"));
}

// Constant values with changing indices still expand to different results, so both have to be
// constant.
bool GeomParam::isConstant() const {
    return values_.isConstant() && (!indices_.valid() || indices_.isConstant());
}

template <class T>
void GeomParam::checkType() const {
    // Taken from values_ and not header_, which describes the compound when the parameter is
    // indexed.
    const PropertyHeader& h = values_.header();
    detail::checkValueType<T>(
        values_.archivePath(), [this] { return fullName_; }, h.pod, h.extent, true);
}

template <class T>
IndexedSample<T> GeomParam::readIndexed(const SampleSelector& selector) const {
    checkType<T>();
    IndexedSample<T> sample;
    values_.read(selector, sample.values);
    if (indices_.valid()) {
        indices_.read(selector, sample.indices);
    } else {
        // Without stored indices each value refers to itself: 3 values give 0, 1, 2.
        sample.indices.resize(sample.values.size());
        std::iota(sample.indices.begin(), sample.indices.end(), uint32_t{0});
    }
    return sample;
}

template <class T>
std::vector<T> GeomParam::readExpanded(const SampleSelector& selector) const {
    std::vector<T> out;
    readExpanded(selector, out);
    return out;
}

template <class T>
void GeomParam::readExpanded(const SampleSelector& selector, std::vector<T>& out) const {
    checkType<T>();
    if (!indices_.valid()) {
        values_.read(selector, out);
        return;
    }
    std::vector<T> values = values_.read<T>(selector);
    const std::vector<uint32_t> indices = indices_.read<uint32_t>(selector);
    // Values stored with an empty index list are already in their final order.
    if (indices.empty()) {
        out = std::move(values);
        return;
    }
    // The copy below does not check its subscripts, so all indices are tested first; with 3
    // values, index 3 already fails. At that point out still has its previous content.
    const auto past = std::find_if(indices.begin(), indices.end(),
                                   [&values](uint32_t i) { return i >= values.size(); });
    if (past != indices.end())
        detail::failRead(values_.archivePath(), "'" + fullName_ + "' has the index " +
                                                    std::to_string(*past) + " past its " +
                                                    std::to_string(values.size()) + " values");
    // Appended rather than resized first: growing by resize would write every element twice,
    // zeros and then the value.
    out.clear();
    // Values {a, b} with indices {1, 0, 1} expand to {b, a, b}, so the result has the length of
    // the indices.
    out.reserve(indices.size());
    for (const uint32_t i : indices)
        out.push_back(values[i]);
}

#define VELLORAN_ABC_INSTANTIATE_PARAM_READS(T)                                                    \
    template IndexedSample<T> GeomParam::readIndexed<T>(const SampleSelector&) const;              \
    template std::vector<T> GeomParam::readExpanded<T>(const SampleSelector&) const;               \
    template void GeomParam::readExpanded<T>(const SampleSelector&, std::vector<T>&) const;
// The template bodies exist only in this source, so a type outside this list compiles against the
// header but does not link.
VELLORAN_ABC_VALUE_TYPES(VELLORAN_ABC_INSTANTIATE_PARAM_READS)
#undef VELLORAN_ABC_INSTANTIATE_PARAM_READS

} // namespace velloran::abc
