/*
 * Writes an Ogawa archive to a temporary file and moves it over the target once it is complete.
 * Sample blocks go to the sink as they are added, while objects, property headers and block
 * references stay in memory until close. Finishing then writes the tree from the leaves up, since
 * a group holds the positions of its children, and patches the root position and the frozen byte
 * into the file header. An archive destroyed without close leaves the target untouched.
 */
#include "exchange/alembic/detail/WriterState.h"

#include "exchange/alembic/AlembicError.h"
#include "exchange/alembic/detail/bytes.h"
#include "exchange/alembic/detail/headerCodec.h"
#include "exchange/alembic/detail/murmurHash3.h"
#include "strands/replaceFile.h"
#include "strands/utf8Path.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace velloran::abc::detail {

namespace {

// What files of the reference library version 1.8.12 carry, so that its readers accept ours.
constexpr int32_t layoutVersion = 0;
constexpr int32_t libraryVersion = 10812;
constexpr std::string_view archiveMetadata = "_ai_AlembicVersion=Alembic 1.8.12 (Velloran)";

std::span<const uint8_t> asBytes(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// Views the memory of the object itself, so the value must outlive the span. A std::string passed
// here would bind to this template and give the bytes of the string object, which is why callers
// wrap strings in std::string_view.
template <class T>
std::span<const uint8_t> asBytes(const T& value) {
    return {reinterpret_cast<const uint8_t*>(&value), sizeof value};
}

SampleKey keyOf(std::span<const uint8_t> bytes) { return murmurHash3(bytes.data(), bytes.size()); }

void appendKey(std::string& out, const SampleKey& key) {
    appendLittleEndian(out, key[0]);
    appendLittleEndian(out, key[1]);
}

// The top path already ends in '/', so "/" and "hair" give "/hair", while "/hair" and "P" give
// "/hair/P".
std::string childPath(const std::string& parent, const std::string& name) {
    return parent == "/" ? "/" + name : parent + "/" + name;
}

// A '/' within a name could not be told from the separator in the paths that childPath builds.
void checkName(const WriterState& state, const std::string& name, std::string_view what) {
    if (name.empty() || name.find('/') != std::string::npos)
        state.fail(std::string(what) + " names may not be empty or hold '/': '" + name + "'");
}

} // namespace

WriterProperty* WriterProperty::child(std::string_view name) const {
    for (const auto& c : children)
        if (c->header.name == name)
            return c.get();
    return nullptr;
}

WriterState::WriterState(std::string path)
    : path_(std::move(path)),
      temporaryPath_(utf8FromPath(temporarySiblingPath(pathFromUtf8(path_)))) {
    // The sink writes to the temporary but gets the final path for its messages.
    sink_ = std::make_unique<FileSink>(temporaryPath_, path_);
    // Byte 5 is the frozen flag and bytes 8 to 15 are the root group's position; both stay 0 until
    // finish patches them.
    const unsigned char header[16] = {'O', 'g', 'a', 'w', 'a', 0x00, 0x00, 0x01};
    sink_->append(header, sizeof header);
    versionRef_ = writeData(asBytes(layoutVersion));
    libraryVersionRef_ = writeData(asBytes(libraryVersion));
    // An unfinished temporary already reads as an Ogawa file that is not frozen.
    sink_->flush();
    top_.name = "ABC";
    top_.fullName = "/";
    top_.properties.fullName = "/";
}

WriterState::~WriterState() { discard(); }

void WriterState::fail(const std::string& reason) const {
    throw AlembicError("cannot write '" + path_ + "': " + reason);
}

void WriterState::checkOpen() const {
    if (closed_)
        fail("the archive is closed");
}

// An equal sampling is stored once: adding it again returns the index it already has.
uint32_t WriterState::addTimeSampling(const TimeSampling& sampling) {
    checkOpen();
    for (std::size_t i = 0; i < samplings_.size(); ++i)
        if (samplings_[i] == sampling)
            return static_cast<uint32_t>(i);
    samplings_.push_back(sampling);
    return static_cast<uint32_t>(samplings_.size() - 1);
}

void WriterState::checkTimeSampling(uint32_t index) const {
    if (index >= samplings_.size())
        fail("there is no time sampling " + std::to_string(index));
}

WriterObject& WriterState::addObject(WriterObject& parent, const std::string& name,
                                     MetaData metadata, uint32_t timeSamplingIndex) {
    checkOpen();
    checkName(*this, name, "object");
    checkTimeSampling(timeSamplingIndex);
    for (const auto& child : parent.children)
        if (child->name == name)
            fail("'" + parent.fullName + "' already has a child named '" + name + "'");
    auto object = std::make_unique<WriterObject>();
    object->name = name;
    object->fullName = childPath(parent.fullName, name);
    object->metadata = std::move(metadata);
    object->timeSamplingIndex = timeSamplingIndex;
    object->properties.fullName = object->fullName;
    // Children are held by pointer, so references handed out earlier stay valid when the list
    // grows.
    parent.children.push_back(std::move(object));
    return *parent.children.back();
}

WriterProperty& WriterState::addProperty(WriterProperty& compound, PropertyHeader header) {
    checkOpen();
    checkName(*this, header.name, "property");
    checkTimeSampling(header.timeSamplingIndex);
    if (compound.child(header.name) != nullptr)
        fail("'" + compound.fullName + "' already has a property named '" + header.name + "'");
    auto property = std::make_unique<WriterProperty>();
    property->fullName = childPath(compound.fullName, header.name);
    property->header = std::move(header);
    compound.children.push_back(std::move(property));
    return *compound.children.back();
}

// Stores a sample only when it differs from the one before; repeats just raise the count. For
// samples A A B B C the entries become A, B, B, C with firstChanged 2 and lastChanged 4: the
// leading repeat of A is never stored, and the second B is filled in when C arrives. Sample i
// between the two changes is then entry i - firstChanged + 1.
void WriterState::addSample(WriterProperty& property, const SampleBytes& sample) {
    checkOpen();
    PropertyHeader& h = property.header;
    const SampleKey key = keyOf(sample.values);
    const bool isArray = h.kind == PropertyKind::Array;
    property.everySampleSingle = property.everySampleSingle && sample.elementCount == 1;
    if (h.sampleCount > 0 && key == property.lastKey && sample.values.size() == property.lastSize) {
        ++h.sampleCount;
        return;
    }
    // An empty sample keeps the empty reference and writes no block.
    std::array<uint64_t, 2> refs{emptyDataRef, emptyDataRef};
    if (!sample.values.empty())
        refs[0] = writeBlock(sample.values, true, key);
    if (isArray && isStringPod(h.pod)) {
        // String arrays store their element count as a block of its own; for other arrays the
        // second reference stays empty.
        const uint64_t dims = sample.elementCount;
        refs[1] = writeBlock(asBytes(dims), false, keyOf(asBytes(dims)));
    }
    // Arrays take two references per sample, values and dims, and scalars one. There is one key
    // per stored sample in both cases.
    const std::size_t perEntry = isArray ? 2 : 1;
    if (h.sampleCount > 0) {
        if (h.firstChanged == 0) {
            h.firstChanged = h.sampleCount;
        } else {
            // Samples after the last change repeated it; they are stored now that one differs.
            const std::array<uint64_t, 2> last{property.entries[property.entries.size() - perEntry],
                                               property.entries.back()};
            // `last` is a copy, because inserting may reallocate the vector it was taken from.
            for (std::size_t i = h.lastChanged + 1; i < h.sampleCount; ++i) {
                property.entries.insert(property.entries.end(), last.begin(),
                                        last.begin() + perEntry);
                property.keys.push_back(property.keys.back());
            }
        }
        h.lastChanged = h.sampleCount;
    }
    property.entries.insert(property.entries.end(), refs.begin(), refs.begin() + perEntry);
    property.keys.push_back(key);
    property.lastKey = key;
    property.lastSize = sample.values.size();
    property.lastElementCount = sample.elementCount;
    ++h.sampleCount;
}

// Extends the count without hashing any bytes. With nothing to repeat yet, an empty sample becomes
// the first one.
void WriterState::repeatSample(WriterProperty& property) {
    checkOpen();
    if (property.header.sampleCount == 0) {
        addSample(property, {});
        return;
    }
    property.everySampleSingle = property.everySampleSingle && property.lastElementCount == 1;
    ++property.header.sampleCount;
}

// After the first empty sample the others are repeats of it, so they only raise the count.
void WriterState::padSamples(WriterProperty& property, std::size_t count) {
    while (property.header.sampleCount < count)
        addSample(property, {});
}

// Blocks with the same key, length and layout are written once and then shared. `keyed` is part of
// the identity because a keyed block has its key in front of the values, and the stored size
// includes that key.
uint64_t WriterState::writeBlock(std::span<const uint8_t> bytes, bool keyed, const SampleKey& key) {
    const BlockId id{key, bytes.size(), keyed};
    if (const auto found = blocks_.find(id); found != blocks_.end())
        return found->second;
    const uint64_t position = sink_->position();
    const uint64_t size = bytes.size() + (keyed ? sizeof key : 0);
    sink_->append(&size, sizeof size);
    if (keyed)
        sink_->append(key.data(), sizeof key);
    sink_->append(bytes.data(), bytes.size());
    const uint64_t ref = position | dataBit;
    // Recorded only after the appends have returned, so a write that throws leaves no reference to
    // an incomplete block.
    blocks_.emplace(id, ref);
    return ref;
}

uint64_t WriterState::writeData(std::span<const uint8_t> bytes) {
    if (bytes.empty())
        return emptyDataRef;
    const uint64_t position = sink_->position();
    const uint64_t size = bytes.size();
    sink_->append(&size, sizeof size);
    sink_->append(bytes.data(), bytes.size());
    return position | dataBit;
}

// Stores the number of children and then their references. The children must be written
// beforehand, as their references are their file positions; a group's own reference is its plain
// position, without dataBit.
uint64_t WriterState::writeGroup(std::span<const uint64_t> children) {
    if (children.empty())
        return emptyGroupRef;
    const uint64_t position = sink_->position();
    const uint64_t count = children.size();
    sink_->append(&count, sizeof count);
    sink_->append(children.data(), children.size_bytes());
    return position;
}

// Writes the children's groups in order and then one block with all their headers, which becomes
// the last reference. The returned hash covers each child's header and the hash of its content, so
// a change deep down alters the hash of every compound above it.
WriterState::GroupResult WriterState::writeCompound(const WriterProperty& compound) {
    std::vector<uint64_t> refs;
    std::string headers;
    std::string hashInput;
    for (const auto& child : compound.children) {
        // A copy, so that setting scalarLike leaves the tree as it was.
        PropertyHeader h = child->header;
        h.scalarLike =
            h.kind == PropertyKind::Array && h.sampleCount > 0 && child->everySampleSingle;
        SampleKey hash{};
        if (h.kind == PropertyKind::Compound) {
            const GroupResult written = writeCompound(*child);
            refs.push_back(written.ref);
            hash = written.hash;
        } else {
            refs.push_back(writeGroup(child->entries));
            hash = murmurHash3(child->keys.data(), child->keys.size() * sizeof(SampleKey));
            // A constant property counts as one sample however many were added: 24 equal samples
            // give 1. The largest count for each time sampling goes into its record later.
            const uint32_t counted = h.sampleCount == 0 ? 0
                                     : h.isConstant()   ? 1
                                                        : static_cast<uint32_t>(h.sampleCount);
            maxSamples_[h.timeSamplingIndex] = std::max(maxSamples_[h.timeSamplingIndex], counted);
        }
        const std::size_t start = headers.size();
        appendPropertyHeader(headers, h);
        // Takes only the part of `headers` that this child has just added.
        hashInput.append(headers, start);
        appendKey(hashInput, hash);
    }
    if (refs.empty())
        return {emptyGroupRef, keyOf({})};
    refs.push_back(writeData(asBytes(std::string_view(headers))));
    return {writeGroup(refs), keyOf(asBytes(std::string_view(hashInput)))};
}

// Visits the objects depth first with a stack of its own, so deep object nesting does not use up
// the call stack. An object's group is written once its last child is done, and holds its
// properties, its children and its headers block, in that order.
WriterState::GroupResult WriterState::writeObjectTree(const WriterObject& top) {
    // An object whose properties are written, with what its children have added so far.
    struct Open {
        const WriterObject* object = nullptr;
        GroupResult properties;
        std::vector<uint64_t> refs;
        std::string headers;
        std::string hashInput;
        std::size_t nextChild = 0;
    };
    std::vector<Open> stack;
    const auto open = [&](const WriterObject& object) {
        Open entry{&object, writeCompound(object.properties), {}, {}, {}, 0};
        entry.refs.push_back(entry.properties.ref);
        stack.push_back(std::move(entry));
    };
    open(top);
    while (true) {
        if (stack.back().nextChild < stack.back().object->children.size()) {
            Open& parent = stack.back();
            // `parent` is not used after this call, as opening the child may reallocate the stack.
            // The child object itself is not stored in the stack, so the reference passed on stays
            // valid.
            open(*parent.object->children[parent.nextChild++]);
            continue;
        }
        Open done = std::move(stack.back());
        stack.pop_back();
        const SampleKey childrenHash = keyOf(asBytes(std::string_view(done.hashInput)));
        // The headers block ends with the hashes of the object's properties and of its children,
        // so even an object without children has one.
        appendKey(done.headers, done.properties.hash);
        appendKey(done.headers, childrenHash);
        done.refs.push_back(writeData(asBytes(std::string_view(done.headers))));
        const GroupResult written{writeGroup(done.refs), done.properties.hash};
        if (stack.empty())
            return written;
        Open& parent = stack.back();
        const WriterObject& child = *done.object;
        parent.refs.push_back(written.ref);
        const std::string metadata = child.metadata.serialize();
        // A child's header goes into its parent's block. The top object has no parent, so its name
        // is not written.
        appendObjectHeader(parent.headers, child.name, metadata);
        parent.hashInput += child.name;
        // The zero bytes keep name and metadata apart: without them "ab" with "c" would hash like
        // "a" with "bc".
        parent.hashInput.push_back('\0');
        parent.hashInput += metadata;
        parent.hashInput.push_back('\0');
        appendKey(parent.hashInput, written.hash);
        appendKey(parent.hashInput, childrenHash);
    }
}

// Each record holds the largest sample count, the time per cycle, the number of stored times and
// the times themselves. It must run after writeObjectTree, which fills in the counts.
uint64_t WriterState::writeTimeSamplings() {
    std::string records;
    for (std::size_t i = 0; i < samplings_.size(); ++i) {
        appendLittleEndian(records, maxSamples_[i]);
        appendLittleEndian(records, samplings_[i].timePerCycle());
        const std::vector<double>& times = samplings_[i].storedTimes();
        appendLittleEndian(records, static_cast<uint32_t>(times.size()));
        for (const double t : times)
            appendLittleEndian(records, t);
    }
    return writeData(asBytes(std::string_view(records)));
}

void WriterState::finish() {
    // One counter per sampling has to exist before the tree is written, because writeCompound
    // indexes them by time sampling.
    maxSamples_.assign(samplings_.size(), 0);
    const uint64_t topRef = writeObjectTree(top_).ref;
    const uint64_t metadataRef = writeData(asBytes(archiveMetadata));
    const uint64_t samplingsRef = writeTimeSamplings();
    const uint64_t root[] = {versionRef_, libraryVersionRef_, topRef,
                             metadataRef, samplingsRef,       emptyDataRef};
    const uint64_t rootPosition = writeGroup(root);
    // The root position goes in before the frozen byte, so the file is not marked as frozen while
    // its root is still unset.
    sink_->patch(8, &rootPosition, sizeof rootPosition);
    const unsigned char frozen = 0xff;
    sink_->patch(5, &frozen, 1);
    // Closed before the replacement, so that a failed flush or close throws while the target still
    // has its old content.
    sink_->close();
    try {
        replaceFile(pathFromUtf8(temporaryPath_), pathFromUtf8(path_));
    } catch (const std::runtime_error& error) {
        throw AlembicError(error.what());
    }
}

void WriterState::close() {
    if (closed_)
        return;
    // Set before finishing, so that after a failure neither a second close nor the destructor
    // tries again. The temporary is removed and the error passed on.
    closed_ = true;
    try {
        finish();
    } catch (...) {
        removeTemporary();
        throw;
    }
}

// Does nothing after close, whether that succeeded or failed, since the temporary has by then been
// moved or removed.
void WriterState::discard() {
    if (closed_)
        return;
    closed_ = true;
    removeTemporary();
}

void WriterState::removeTemporary() {
    sink_->abandon();
    ::unlink(temporaryPath_.c_str());
}

} // namespace velloran::abc::detail
