#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Test-only helpers that build and take apart Ogawa files byte by byte, straight from the
// format's description and independently of the layer's own writer and reader.
namespace velloran::abc::ogawatest {

std::string le32(uint32_t v);
std::string le64(uint64_t v);
std::string f64(double v);
std::string fromFloats(const std::vector<float>& values);

// The bytes of a vector's values as they lie in memory.
template <class T>
std::string rawBytes(const std::vector<T>& values) {
    return std::string(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

// A value block as stored: size, MurmurHash3 key, values.
std::string keyedBlock(const std::string& values);

// A file under construction: header first (frozen, version 1), blocks and groups appended.
class OgawaBuilder {
public:
    OgawaBuilder();
    // Appends a data block; returns its reference (top bit set). Empty bytes give the empty
    // block's reference without writing anything.
    uint64_t data(std::string_view bytes);
    // Appends a sample's value block: the MurmurHash3 key, then the raw values.
    uint64_t sample(std::string_view raw);
    // Appends a group; returns its position. No children give the empty group 0.
    uint64_t group(const std::vector<uint64_t>& children);
    // Writes the root position; the file is complete afterwards.
    void setRoot(uint64_t position);
    const std::string& bytes() const { return bytes_; }
    void save(const std::string& path) const;

private:
    std::string bytes_;
};

// The fields of one property header, encoded exactly as given (no defaults inferred).
struct HeaderFields {
    uint32_t kind = 2; // 0 compound, 1 scalar, 2 array, 3 scalar-like array
    uint32_t pod = 10;
    uint32_t extent = 1;
    std::string name;
    std::string metadata;
    uint64_t sampleCount = 0;
    bool explicitChanges = false;
    uint64_t firstChanged = 0;
    uint64_t lastChanged = 0;
    bool constant = false;
    uint32_t timeSampling = 0;
    uint32_t hint = 0; // field width: 0 one byte, 1 two bytes, 2 four bytes
    uint32_t metadataIndex = 255;
};
std::string propertyHeader(const HeaderFields& fields);
// The fields of a property with inline metadata and one-byte field widths.
HeaderFields headerFields(uint32_t kind, uint32_t pod, uint32_t extent, const std::string& name,
                          uint64_t samples, uint32_t sampling, bool constant,
                          const std::string& metadata = {});

// A property to build: its header and sample references, or its children for a compound.
struct BuiltProperty {
    HeaderFields header;
    std::vector<uint64_t> entries;
    std::vector<BuiltProperty> children;
};

// An object to build with its properties and children.
struct BuiltObject {
    std::string name;
    std::string metadata;
    std::vector<BuiltProperty> properties;
    std::vector<BuiltObject> children;
};

// Appends the compound's groups bottom-up; returns its reference (0 without properties).
uint64_t buildCompound(OgawaBuilder& file, const std::vector<BuiltProperty>& properties);
// Appends the object's groups bottom-up; returns its group's position.
uint64_t buildObject(OgawaBuilder& file, const BuiltObject& object);

// The child headers of an object (inline metadata) followed by 32 hash bytes.
std::string objectHeaders(const std::vector<std::pair<std::string, std::string>>& children);

std::string timeSamplingRecord(uint32_t maxSamples, double timePerCycle,
                               const std::vector<double>& times);

// The six root children around the top object; returns the root group's position.
uint64_t archiveRoot(OgawaBuilder& file, uint64_t topObject, const std::string& samplings,
                     const std::string& metadataTable = {});

// Every group and data block reachable from the root, with how often each is referenced.
struct OgawaMap {
    std::map<uint64_t, int> groups;
    std::map<uint64_t, int> blocks;
};
OgawaMap walkOgawa(const std::string& bytes);

std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
// A path in the test temporary folder, unique to the running test.
std::string scratchPath(const std::string& name);
// The folder of the shared fixture files written by other implementations.
std::string fixturePath(const std::string& name);
void writeFile(const std::string& path, const std::string& bytes);
// The message of the AlembicError the call throws, or "no error"; any other exception escapes
// and fails the test.
std::string errorOf(const std::function<void()>& run);

} // namespace velloran::abc::ogawatest
