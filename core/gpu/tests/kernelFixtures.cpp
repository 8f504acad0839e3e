/*
 * Supplies the strands, GL objects, uploads and comparisons that single-kernel tests are built
 * from. The kernel fixture uploads a strand set with its per-point and per-strand data, hands out
 * a constant block filled for that set, and works out the group count when a kernel is run.
 * Results are read back into vectors and compared with CPU values, with mismatches reported by
 * strand and point. The default set mixes ordinary strands with degenerate ones, so the edge cases
 * are met by tests that use it. The GL wrappers need a current context from construction to
 * destruction.
 */
#include "kernelFixtures.h"
#include "testEngine.h"

#include "gpu/GLPlatform.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "strands/Polyline.h"
#include "strands/Ramp.h"
#include "strands/StrandFrames.h"
#include "strands/StrandSet.h"

#include <GL/glcorearb.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>

namespace velloran::gpu::test {

namespace {

constexpr uint64_t fixtureStrands = 64;
// Point counts for the ordinary strands, taken in turn by strand index: index 14 uses entry 2 and
// gets 16 points.
constexpr uint64_t pointCycle[] = {1, 2, 16, 3, 21, 5, 8, 13, 30, 4, 12, 7};
// Mismatches printed per comparison; the rest are counted.
constexpr int shownMismatches = 8;

// A point is stored before the step is taken, so n points come back and n = 0 gives none. Segment
// lengths vary from 0.02 to 0.14: strand 1 at point 2 has (1 + 6) % 5 = 2 and steps 0.08.
std::vector<Vec3f> wanderingPoints(uint64_t i, uint64_t n) {
    const auto fi = static_cast<float>(i);
    Vec3f p{0.1f * fi, 0.0f, 0.05f * static_cast<float>(i % 7)};
    std::vector<Vec3f> points;
    for (uint64_t j = 0; j < n; ++j) {
        points.push_back(p);
        const auto fj = static_cast<float>(j);
        const float step = 0.02f + 0.03f * static_cast<float>((i + 3 * j) % 5);
        const Vec3f direction =
            normalized(Vec3f{0.3f * std::sin(0.7f * fj + fi), 1.0f, 0.3f * std::cos(1.1f * fj)});
        p += direction * step;
    }
    return points;
}

std::vector<Vec3f> fixturePoints(uint64_t i) {
    const Vec3f root{0.1f * static_cast<float>(i), 0.0f, 0.05f * static_cast<float>(i % 7)};
    switch (i) {
    case fixture::zeroSegment: {
        // Points a b c d e become a b b c d: the copy makes a zero-length second segment, and
        // dropping the last keeps the count at five.
        std::vector<Vec3f> points = wanderingPoints(i, 5);
        points.insert(points.begin() + 2, points[1]);
        points.pop_back();
        return points;
    }
    case fixture::collapsed:
        return std::vector<Vec3f>(4, root);
    // Rises straight along +y with uneven steps, at heights 0, 0.05, 0.14, 0.27, 0.32 and 0.41.
    // With up along +y, the cross product in lineFrame vanishes here and its fallback is used.
    case fixture::upright: {
        std::vector<Vec3f> points;
        float y = 0.0f;
        for (int j = 0; j < 6; ++j) {
            points.push_back(root + Vec3f{0.0f, y, 0.0f});
            y += 0.05f + 0.04f * static_cast<float>(j % 3);
        }
        return points;
    }
    case fixture::returning:
        // Goes up and comes back to within 1e-9 of the root, so the difference across the middle
        // point is tiny but not zero. It is still above texelTangent's 1e-12 limit and gives +y.
        return {root, root + Vec3f{0.0f, 0.5f, 0.0f}, root + Vec3f{0.0f, 1e-9f, 0.0f}};
    case fixture::empty:
        return {};
    default:
        return wanderingPoints(i, pointCycle[i % std::size(pointCycle)]);
    }
}

float strandLengthOf(const StrandSet& set, uint64_t s) {
    return polylineLength(set.strandPoints(s), set.strandPointCount(s));
}

// The strand of global point p.
uint64_t strandOfPoint(const StrandSet& set, uint64_t p) {
    // Finds the first offset beyond p and steps back one. With offsets 0, 2, 2, 5, point 2 belongs
    // to strand 2; the empty strand 1 is passed over.
    const std::vector<uint64_t>& offsets = set.offsets.get();
    return static_cast<uint64_t>(std::upper_bound(offsets.begin(), offsets.end(), p) -
                                 offsets.begin()) -
           1;
}

// Collects the mismatches of one comparison and reports them as a single test failure when it goes
// out of scope. It keeps a reference to the strand set, which must outlive it.
class Mismatches {
public:
    Mismatches(const StrandSet& set, const std::string& label) : set_(set), label_(label) {}
    ~Mismatches() {
        if (count_ > 0)
            ADD_FAILURE() << label_ << ": " << count_ << " mismatches" << shown_.str();
    }
    template <class Value>
    void add(uint64_t p, const Value& gpu, const Value& cpu) {
        // The count goes up before the early return, so the total stays right once printing has
        // stopped.
        if (count_++ >= shownMismatches)
            return;
        const uint64_t s = strandOfPoint(set_, p);
        shown_ << "\n  strand " << s << " point " << p - set_.offsets.get()[s] << " (global " << p
               << "): gpu " << text(gpu) << " cpu " << text(cpu);
    }

private:
    // Nine significant digits tell any two different floats apart; the bits also show the sign of
    // zero and which NaN it is.
    static std::string text(float v) {
        std::ostringstream out;
        out.precision(9);
        out << v << " [0x" << std::hex << std::bit_cast<uint32_t>(v) << "]";
        return out.str();
    }
    static std::string text(const Vec3f& v) {
        return "(" + text(v.x) + ", " + text(v.y) + ", " + text(v.z) + ")";
    }

    const StrandSet& set_;
    std::string label_;
    uint64_t count_ = 0;
    std::ostringstream shown_;
};

// Returns the outcome as well as reporting it, so callers can stop before indexing vectors of
// unequal size.
bool sizesMatch(std::size_t gpu, std::size_t cpu, uint64_t points, const std::string& label) {
    EXPECT_EQ(gpu, points) << label;
    EXPECT_EQ(cpu, points) << label;
    return gpu == points && cpu == points;
}

// Kernels listed here by name run over points, 256 to a group; those not listed run over strands,
// 64 to a group. So 1000 points take 4 groups and 65 strands take 2. A new point kernel has to be
// added to the list. The counts are widened first so that rounding up can't wrap.
uint64_t groupsOf(int kernel, const gpu::LookBlock& block) {
    switch (kernel) {
    case kernel::LinesPoints:
    case kernel::PointsTexturePoints:
    case kernel::Gather:
    case kernel::UvWidths:
    case kernel::WidthPoints:
    case kernel::BlendPoints:
        return (uint64_t{block.pointCount} + 255) / 256;
    case kernel::Longest:
        return 1;
    default:
        return (uint64_t{block.strandCount} + 63) / 64;
    }
}

// Looks the function up by name through the platform on each call; a name that isn't found fails
// the test and is printed.
template <class Function>
Function glFunction(const char* name) {
    void* address = glPlatform().getProcAddress(name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Function>(address);
}

} // namespace

std::shared_ptr<const StrandSet> kernelStrands() {
    // Built on first use and shared by all later callers, which is why it is const; movedStrands
    // makes a changed copy.
    static const std::shared_ptr<const StrandSet> set = [] {
        auto strands = std::make_shared<StrandSet>();
        for (uint64_t i = 0; i < fixtureStrands; ++i) {
            const std::vector<Vec3f> points = fixturePoints(i);
            std::vector<float> widths(points.size());
            for (std::size_t j = 0; j < widths.size(); ++j)
                widths[j] = 0.01f + 0.001f * static_cast<float>((i + j) % 5);
            strands->addStrand(1000 + 7 * i, points, widths, StrandRoot{-1, 0.0f, 0.0f});
        }
        return std::shared_ptr<const StrandSet>(std::move(strands));
    }();
    return set;
}

// Copies the set, so strand counts and ids stay the same and only positions change. The shift
// depends on the global point index, so neighbouring points move differently and segment lengths
// change: point 0 moves by (0, 0.03, -0.04).
std::shared_ptr<const StrandSet> movedStrands(const StrandSet& strands) {
    auto moved = std::make_shared<StrandSet>(strands);
    std::vector<Vec3f>& points = moved->mutablePoints();
    for (std::size_t p = 0; p < points.size(); ++p) {
        const auto fp = static_cast<float>(p);
        points[p] += Vec3f{0.05f * std::sin(fp), 0.03f, -0.04f * std::cos(0.5f * fp)};
    }
    return moved;
}

TableField::TableField(std::vector<float> values, bool perPoint, std::vector<uint64_t> offsets)
    : values_(std::move(values)), perPoint_(perPoint), offsets_(std::move(offsets)) {}

// For per-point values a strand is represented by its first point.
float TableField::atStrand(const StrandSet&, uint64_t strand) const {
    return perPoint_ ? values_[offsets_[strand]] : values_[strand];
}

// With offsets 0, 3, 7, strand 1 point 2 reads value 5. The set passed in is ignored, so the
// stored offsets must describe the same strands; they aren't needed for per-strand values.
float TableField::atPoint(const StrandSet&, uint64_t strand, uint64_t point) const {
    return perPoint_ ? values_[offsets_[strand] + point] : values_[strand];
}

PackedRamp packRamp(const Ramp& ramp, uint64_t tableCount, std::vector<float>& words) {
    PackedRamp packed;
    // The start is taken before the keys are appended, so several ramps can share one word buffer.
    // Three keys packed into an empty buffer fill words 0 to 8, and a table then starts at word 9.
    packed.ramp = {static_cast<uint32_t>(ramp.keys.size()), static_cast<uint32_t>(words.size()),
                   ramp.linear ? 1u : 0u, 0xffffffffu};
    for (std::size_t k = 0; k < ramp.keys.size(); ++k)
        words.insert(words.end(), {ramp.keys[k].position, ramp.keys[k].value, ramp.slope(k)});
    // A table needs two entries, as positions are divided by tableCount - 1. Five entries sample
    // the ramp at 0, 0.25, 0.5, 0.75 and 1. With fewer than two, ramp[3] keeps 0xffffffff.
    if (tableCount >= 2) {
        packed.ramp[3] = static_cast<uint32_t>(tableCount);
        packed.table = static_cast<uint32_t>(words.size());
        for (uint64_t k = 0; k < tableCount; ++k)
            words.push_back(
                ramp.evaluate(static_cast<float>(k) / static_cast<float>(tableCount - 1)));
    }
    return packed;
}

void expectPointsNear(const StrandSet& strands, const std::vector<Vec3f>& gpu,
                      const std::vector<Vec3f>& cpu, const std::string& label) {
    if (!sizesMatch(gpu.size(), cpu.size(), strands.pointCount(), label))
        return;
    Mismatches mismatches(strands, label);
    for (uint64_t s = 0; s < strands.strandCount(); ++s) {
        // The tolerance grows with the strand's length in the reference set but never drops below
        // 1e-5: a strand of length 4 allows 4e-5 on each coordinate.
        const float tolerance = 1e-5f * std::max(1.0f, strandLengthOf(strands, s));
        for (uint64_t p = strands.offsets.get()[s]; p < strands.offsets.get()[s + 1]; ++p) {
            const Vec3f d = gpu[p] - cpu[p];
            // Written as a negation so that NaN coordinates count as mismatches.
            if (!(std::abs(d.x) <= tolerance && std::abs(d.y) <= tolerance &&
                  std::abs(d.z) <= tolerance))
                mismatches.add(p, gpu[p], cpu[p]);
        }
    }
}

void expectPointsEqual(const StrandSet& strands, const std::vector<Vec3f>& gpu,
                       const std::vector<Vec3f>& cpu, const std::string& label) {
    if (!sizesMatch(gpu.size(), cpu.size(), strands.pointCount(), label))
        return;
    Mismatches mismatches(strands, label);
    for (uint64_t p = 0; p < gpu.size(); ++p) {
        // Compares bits, so 0 and -0 differ while two NaNs with the same bits match.
        if (std::memcmp(&gpu[p], &cpu[p], sizeof(Vec3f)) != 0)
            mismatches.add(p, gpu[p], cpu[p]);
    }
}

void expectValuesNear(const StrandSet& strands, const std::vector<float>& gpu,
                      const std::vector<float>& cpu, const std::string& label) {
    if (!sizesMatch(gpu.size(), cpu.size(), strands.pointCount(), label))
        return;
    Mismatches mismatches(strands, label);
    for (uint64_t p = 0; p < gpu.size(); ++p) {
        // The equality test lets equal infinities pass, whose difference would be NaN. The
        // tolerance is purely relative, so a CPU value of 0 accepts only zero from the GPU.
        if (!(gpu[p] == cpu[p] || std::abs(gpu[p] - cpu[p]) <= 1e-5f * std::abs(cpu[p])))
            mismatches.add(p, gpu[p], cpu[p]);
    }
}

LineFrame lineFrame(const Vec3f* points, uint64_t n, uint64_t k, const Vec3f& up) {
    // A lone point has no direction, so up takes the tangent's place.
    if (n <= 1) {
        const Vec3f normal = normalized(anyPerpendicular(up));
        return {normal, up, cross(up, normal)};
    }
    // Uses the points on either side, or the one neighbour at an end: of five points, k = 2 takes
    // point 3 minus point 1 and k = 4 takes point 4 minus point 3.
    const Vec3f t = normalized(points[std::min(k + 1, n - 1)] - points[k == 0 ? 0 : k - 1]);
    Vec3f side = cross(t, up);
    // A tangent nearly parallel to up leaves the cross product without a usable direction.
    if (length(side) < 0.0001f)
        side = anyPerpendicular(t);
    const Vec3f normal = up - t * (0.5f * dot(up, t));
    return {length(normal) > 0.0001f ? normalized(normal) : up, t, normalized(side)};
}

// Needs at least one point. A single point, or neighbours that coincide, fall back to +y.
Vec3f texelTangent(const Vec3f* points, uint64_t n, uint64_t k) {
    const Vec3f d = points[std::min(k + 1, n - 1)] - points[k == 0 ? 0 : k - 1];
    return length(d) > 1e-12f ? d / length(d) : Vec3f{0.0f, 1.0f, 0.0f};
}

namespace {

template <class Value>
std::vector<Value> readValues(LookEngine& engine, int slot, uint64_t count) {
    const std::vector<uint8_t> bytes = engine.readBuffer(slot, sizeof(Value) * count);
    // The values start at zero and the copy stops at the shorter size, so a short readback leaves
    // zeros at the end.
    std::vector<Value> values(count);
    std::memcpy(values.data(), bytes.data(),
                std::min<std::size_t>(bytes.size(), sizeof(Value) * count));
    return values;
}

} // namespace

std::vector<Vec3f> readPoints(LookEngine& engine, int slot, uint64_t count) {
    return readValues<Vec3f>(engine, slot, count);
}

std::vector<float> readFloats(LookEngine& engine, int slot, uint64_t count) {
    return readValues<float>(engine, slot, count);
}

std::vector<uint32_t> readWords(LookEngine& engine, int slot, uint64_t count) {
    return readValues<uint32_t>(engine, slot, count);
}

TestBuffer::TestBuffer(const std::vector<uint32_t>& words) : words_(words.size()) {
    auto create = glFunction<PFNGLCREATEBUFFERSPROC>("glCreateBuffers");
    auto storage = glFunction<PFNGLNAMEDBUFFERSTORAGEPROC>("glNamedBufferStorage");
    create(1, &name_);
    // Buffer storage of size zero is a GL error, so an empty vector still gets 4 bytes; words_
    // stays 0 and read returns nothing.
    storage(name_, static_cast<GLsizeiptr>(4 * std::max<std::size_t>(1, words_)), words.data(),
            GL_DYNAMIC_STORAGE_BIT);
}

TestBuffer::~TestBuffer() {
    auto remove = glFunction<PFNGLDELETEBUFFERSPROC>("glDeleteBuffers");
    remove(1, &name_);
}

// The GL name widened to pointer size, not an address to dereference.
void* TestBuffer::handle() const { return reinterpret_cast<void*>(uintptr_t{name_}); }

std::vector<uint32_t> TestBuffer::read() const {
    auto barrier = glFunction<PFNGLMEMORYBARRIERPROC>("glMemoryBarrier");
    auto get = glFunction<PFNGLGETNAMEDBUFFERSUBDATAPROC>("glGetNamedBufferSubData");
    std::vector<uint32_t> words(words_);
    // Shader writes are not guaranteed visible to a buffer read without this barrier, so it has to
    // come before the call.
    barrier(GL_BUFFER_UPDATE_BARRIER_BIT);
    get(name_, 0, static_cast<GLsizeiptr>(4 * words_), words.data());
    return words;
}

TestTexture::TestTexture(int width, int height) : width_(width), height_(height) {
    auto create = glFunction<PFNGLCREATETEXTURESPROC>("glCreateTextures");
    auto storage = glFunction<PFNGLTEXTURESTORAGE2DPROC>("glTextureStorage2D");
    auto clear = glFunction<PFNGLCLEARTEXIMAGEPROC>("glClearTexImage");
    create(GL_TEXTURE_2D, 1, &name_);
    storage(name_, 1, GL_RGBA32F, width, height);
    // Every texel starts at -1, so one that a kernel left untouched can be told from one written
    // with zero.
    const float background[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    clear(name_, 0, GL_RGBA, GL_FLOAT, background);
}

TestTexture::~TestTexture() {
    auto remove = glFunction<PFNGLDELETETEXTURESPROC>("glDeleteTextures");
    remove(1, &name_);
}

void* TestTexture::handle() const { return reinterpret_cast<void*>(uintptr_t{name_}); }

// Has to be called before texel, and again after each later dispatch, as texel only looks at the
// copy made here.
void TestTexture::read() {
    auto barrier = glFunction<PFNGLMEMORYBARRIERPROC>("glMemoryBarrier");
    auto image = glFunction<PFNGLGETTEXTUREIMAGEPROC>("glGetTextureImage");
    texels_.assign(static_cast<std::size_t>(4 * width_ * height_), 0.0f);
    barrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
    // The size argument is in bytes: four per float, with four floats per texel already counted in
    // texels_.
    image(name_, 0, GL_RGBA, GL_FLOAT, static_cast<GLsizei>(4 * texels_.size()), texels_.data());
}

std::array<float, 4> TestTexture::texel(int column, int row) const {
    // Rows are stored one after another: in a texture 8 wide, column 2 of row 1 starts at float
    // 40.
    const std::size_t at = 4 * (static_cast<std::size_t>(row) * width_ + column);
    return {texels_[at], texels_[at + 1], texels_[at + 2], texels_[at + 3]};
}

void KernelTest::SetUp() {
    GLTest::SetUp();
    if (HasFatalFailure())
        return;
    engine = makeTestEngine();
    useStrands(kernelStrands());
}

void KernelTest::TearDown() {
    engine.reset();
    GLTest::TearDown();
}

void KernelTest::useStrands(std::shared_ptr<const StrandSet> set,
                            const std::vector<StrandDataNode>& nodes,
                            const std::vector<Vec3f>& rootNormals) {
    strands = std::move(set);
    // Comes first because the engine's point counts, root normals and root flags used afterwards
    // belong to the uploaded set.
    engine->uploadStrands(strands, nullptr, nullptr);
    const std::vector<uint64_t>& offsets = strands->offsets.get();
    std::vector<uint32_t> pointStrands(std::max<uint64_t>(1, strands->pointCount()));
    // Writes the strand index at each of its points: offsets 0, 2, 5 give 0 0 1 1 1.
    for (uint64_t s = 0; s < strands->strandCount(); ++s)
        std::fill(pointStrands.begin() + static_cast<std::ptrdiff_t>(offsets[s]),
                  pointStrands.begin() + static_cast<std::ptrdiff_t>(offsets[s + 1]),
                  static_cast<uint32_t>(s));
    uploadWords(slot::pointStrands, pointStrands);
    dataLayout = strandDataLayout(nodes);
    uploadWords(slot::strandData,
                fillStrandData(strands->ids.get(),
                               rootNormals.empty() ? engine->rootNormals : rootNormals,
                               engine->rootOnScalp, nodes, dataLayout));
    // One zero each fills the ramp and field slots; a test that uses them uploads its own after
    // this call.
    uploadFloats(slot::ramps, {0.0f});
    uploadFloats(slot::fields, {0.0f});
}

gpu::LookBlock KernelTest::nodeBlock(int node) const {
    gpu::LookBlock block;
    block.strandCount = static_cast<uint32_t>(engine->strandCount);
    block.uniformCount = static_cast<uint32_t>(engine->uniformCount);
    block.pointCount = static_cast<uint32_t>(engine->pointCount);
    // A negative node leaves the data block at its default; a node without an entry in the layout
    // makes at() throw.
    if (node >= 0)
        block.dataBlock =
            static_cast<uint32_t>(dataLayout.firstBlocks.at(node) * engine->strandCount);
    return block;
}

// Takes the block by value, so the caller's copy can be reused. The x count is capped at the
// engine's limit and the rest goes to y, rounded up: with a limit of 65535, 70000 groups run as
// 65535 by 2. The block carries the same x count.
void KernelTest::run(int kernel, gpu::LookBlock block, const LookBindings& bindings) {
    const uint64_t groups = groupsOf(kernel, block);
    const uint64_t x = std::min(groups, engine->maxGroups);
    const uint64_t y = x == 0 ? 0 : (groups + x - 1) / x;
    block.dispatch[0] = static_cast<uint32_t>(x);
    engine->uploadConstants(&block, 1, sizeof block);
    engine->dispatch(kernel, 0, bindings, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
}

void KernelTest::uploadFloats(int slot, const std::vector<float>& values) {
    engine->upload(slot, values.data(), 4 * values.size(), true);
}

void KernelTest::uploadWords(int slot, const std::vector<uint32_t>& words) {
    engine->upload(slot, words.data(), 4 * words.size(), true);
}

void KernelTest::uploadPoints(int slot, const StrandSet& set) {
    engine->upload(slot, set.points.get().data(), 12 * set.pointCount(), true);
}

std::vector<float> KernelTest::readFloats(int slot, uint64_t count) {
    // The qualifier is needed: the member of the same name hides the free function.
    return test::readFloats(*engine, slot, count);
}

std::vector<uint32_t> KernelTest::readWords(int slot, uint64_t count) {
    return test::readWords(*engine, slot, count);
}

std::vector<Vec3f> KernelTest::readPoints(int slot) {
    // The count comes from the engine, so this reads as many points as the set last given to
    // useStrands holds.
    return test::readPoints(*engine, slot, engine->pointCount);
}

} // namespace velloran::gpu::test
