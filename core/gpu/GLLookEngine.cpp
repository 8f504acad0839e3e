/*
 * Runs compute kernels through OpenGL on buffers that callers address by slot number. bufferOf
 * turns a slot into a GL buffer name, which is a bound target, a buffer the engine made or one
 * borrowed from a sibling, and dispatches bind whatever it returns. Data reaches buffers through
 * write, directly or by way of a mapped staging ring guarded by fences. Around a run of dispatches
 * the caller calls saveState first and restoreState last, and readTimings then collects the
 * timestamps taken between. Siblings share one set of kernel programs, whose compiles
 * pollGLKernelCompiles moves forward.
 */
#include "gpu/GLLookEngine.h"

#include "gpu/GLPlatform.h"
#include "gpu/KernelNames.h"
#include "gpu/LookSlots.h"
#include "gpu/detail/GLFunctions.h"
#include "gpu/detail/GLKernelPrograms.h"
#include "gpu/detail/failPreview.h"
#include "gpu/neededKernels.h"
#include "strands/parallelCopy.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <stdexcept>

namespace velloran::gpu {

namespace {

using detail::GLFunctions;
using detail::GLKernelPrograms;

constexpr uint64_t directWriteLimit = 262144; // 256 KiB: one sub-data write
constexpr uint64_t stagingChunk = 8388608;    // 8 MiB per staging quarter
constexpr uint64_t stagingQuarters = 4;
// Block i starts at byte i * 256. OpenGL lets no driver demand a uniform offset alignment above
// 256, so these offsets can be bound everywhere.
constexpr uint64_t blockBytes = 256;
constexpr GLuint64 fenceStepNs = 1'000'000'000; // wait on fences in steps of 1 s
// Bindings 0 to 13 are saved and restored. The highest one bindBlockAndBuffers uses is 13, so
// raise this when a kernel gets a higher binding.
constexpr int storageBindings = 14;

// One value for the whole process, 0 meaning no extra limit. Engines read it once, in their
// constructor, so a later change leaves existing engines as they are.
std::atomic<uint64_t>& storageBlockLimit() {
    static std::atomic<uint64_t> limit{0};
    return limit;
}

// Rounds up to whole 4-byte words: 5 becomes 8 and 8 stays 8. Zero becomes 4 because OpenGL
// refuses to create storage of size zero.
uint64_t roundedSize(uint64_t bytes) { return bytes == 0 ? 4 : (bytes + 3) / 4 * 4; }

// The handle's pointer value is itself the GL name, not an address to read from. Null gives 0, the
// name OpenGL uses for no object.
GLuint nameOf(void* handle) { return static_cast<GLuint>(reinterpret_cast<uintptr_t>(handle)); }

// Blocks until the GPU passes the fence, then deletes and clears it, so a second call returns at
// once. The flush bit matters: a fence still sitting in an unsent command queue might not be
// reached. A failed wait also ends the loop, as only a timeout repeats it.
void waitFence(const GLFunctions& gl, GLsync& fence) {
    if (!fence)
        return;
    while (gl.ClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, fenceStepNs) ==
           GL_TIMEOUT_EXPIRED) {
    }
    gl.DeleteSync(fence);
    fence = nullptr;
}

class GLLookEngine final : public LookEngine {
public:
    // Needs a current context, since it creates the timer queries and asks for the device's limit
    // straight away.
    GLLookEngine(const GLFunctions& gl, void* context, std::shared_ptr<GLKernelPrograms> programs)
        : gl_(gl), context_(context), accepted_(context), programs_(std::move(programs)) {
        gl_.GenQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
        GLint64 limit = 0;
        gl_.GetInteger64v(GL_MAX_SHADER_STORAGE_BLOCK_SIZE, &limit);
        storageLimit_ = static_cast<uint64_t>(std::max<GLint64>(limit, 0));
        // The process-wide limit can lower the device's but not raise it: with a device limit of
        // 1000 bytes, 600 gives 600 and 5000 gives 1000.
        if (const uint64_t lowered = storageBlockLimit().load(); lowered != 0)
            storageLimit_ = std::min(storageLimit_, lowered);
    }

    ~GLLookEngine() override {
        // Deleting GL objects takes a current context, so without one the destructor makes no GL
        // calls. Borrowed buffers and the caller's targets are left alone because others own them.
        void* current = glPlatform().currentContext();
        if (!current)
            return;
        for (const auto& [slot, buffer] : own_)
            gl_.DeleteBuffers(1, &buffer.name);
        if (constants_.name)
            gl_.DeleteBuffers(1, &constants_.name);
        for (GLsync& fence : fences_) {
            if (fence)
                gl_.DeleteSync(fence);
        }
        if (staging_)
            gl_.DeleteBuffers(1, &staging_);
        // Query objects, unlike buffers and fences, are not shared between contexts. In another
        // context these names could belong to someone else's queries.
        if (current == context_)
            gl_.DeleteQueries(static_cast<GLsizei>(queries_.size()), queries_.data());
    }

    LookBackend backend() const override { return LookBackend::OpenGL; }
    void* nativeDevice() const override { return context_; }

    bool usable() override {
        // If the current context knows the first kernel's program, it shares objects with the one
        // the programs were made in.
        return glPlatform().currentContext() && gl_.IsProgram(programs_->program(0));
    }

    bool kernelsRestored() const override { return programs_->allRestored(); }

    // Forgets the caller's names without deleting them. The entries in targets_ stay until the
    // next bindTargets or releaseBuffer.
    void releaseTargets() override {
        pointTexture_ = 0;
        uvWidths_ = 0;
    }

    // The fence goes in behind the commands issued so far, so waiting for it waits for all of
    // them.
    void finish() override {
        GLsync fence = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
        waitFence(gl_, fence);
    }

    // Counts the constants and the engine's own slots at their rounded sizes. The staging ring,
    // borrowed buffers and the caller's targets are left out.
    uint64_t bufferBytes() const override {
        uint64_t total = constants_.size;
        for (const auto& [slot, buffer] : own_)
            total += buffer.size;
        return total;
    }

    bool kernelReady(int kernel, bool wait) override {
        if (kernel < 0 || kernel >= kernelCount)
            return false;
        return programs_->kernelReady(kernel, wait);
    }

    std::unique_ptr<LookEngine> createSibling() override {
        if (!glPlatform().currentContext())
            detail::failPreview("no OpenGL context current");
        // The sibling holds the same programs through the shared pointer, so nothing compiles
        // twice. Its buffers, staging ring, queries and saved state are its own.
        return std::make_unique<GLLookEngine>(gl_, context_, programs_);
    }

    void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) override {
        auto* other = dynamic_cast<GLLookEngine*>(sibling);
        const GLuint name = other ? other->bufferOf(siblingSlot) : 0;
        if (!name)
            detail::failPreview("a sibling's buffer to borrow is missing");
        // The own buffer has to go because bufferOf looks in own_ before borrowed_ and would go on
        // returning it. What is stored is a plain name: the sibling keeps ownership, and the slot
        // must be borrowed again after the sibling reallocates its buffer.
        releaseOwn(slot);
        borrowed_[slot] = name;
    }

    void upload(int slot, const void* data, uint64_t bytes, bool) override {
        checkContext();
        checkBindable(bytes);
        const GLuint name = ensureOwn(slot, bytes);
        write(name, 0, data, bytes);
    }

    // Reaches buffers in own_ alone; for a borrowed or empty slot it does nothing. The range must
    // lie inside the buffer, as nothing here grows it.
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override {
        const auto found = own_.find(slot);
        if (found == own_.end() || bytes == 0)
            return;
        checkContext();
        write(found->second.name, offset, data, bytes);
    }

    void reserveBuffer(int slot, uint64_t bytes) override {
        const auto found = own_.find(slot);
        // Comes before the context check, so asking again for the same rounded size costs no GL
        // call. A buffer made anew has undefined contents.
        if (found != own_.end() && found->second.size == roundedSize(bytes))
            return;
        checkContext();
        checkBindable(bytes);
        ensureOwn(slot, bytes);
    }

    bool hasBuffer(int slot) const override { return bufferOf(slot) != 0; }

    void releaseBuffer(int slot) override {
        if (slot >= slot::positions && slot <= slot::sides)
            targets_[slot - slot::positions] = 0;
        borrowed_.erase(slot);
        releaseOwn(slot);
    }

    // Chooses where kernels write the points. A buffer given by the caller is written in place and
    // must hold the requested bytes; for one not given, the engine supplies its own. The result
    // tells whether positions go into the caller's buffer.
    bool bindTargets(const LookTargets& targets, bool all, uint64_t bytes,
                     uint64_t uvBytes) override {
        checkContext();
        pointTexture_ = nameOf(targets.pointTexture);
        uvWidths_ = 0;
        // A width buffer that is too small is treated as not given, whereas a target that is too
        // small raises an error below.
        if (const GLuint uv = nameOf(targets.uvWidths); uv && sizeOf(uv) >= uvBytes)
            uvWidths_ = uv;
        const std::array<void*, 4> given = {targets.positions, targets.normals, targets.tangents,
                                            targets.sides};
        for (int i = 0; i < 4; ++i) {
            targets_[i] = 0;
            // Without `all` just the positions are bound. The other three entries stay 0, so
            // hasBuffer reports false for them and dispatches bind nothing there.
            if (i > 0 && !all)
                continue;
            if (const GLuint name = nameOf(given[i])) {
                if (sizeOf(name) < bytes)
                    detail::failPreview("a target buffer is smaller than the points");
                targets_[i] = name;
            } else {
                checkBindable(bytes);
                targets_[i] = ensureOwn(slot::positions + i, bytes);
            }
        }
        return given[0] != nullptr;
    }

    // Nothing to copy: kernels have already written straight into the caller's buffers.
    void publishTargets(bool, uint64_t) override {}

    void copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                    uint64_t destinationOffset) override {
        if (bytes == 0)
            return;
        checkContext();
        gl_.CopyNamedBufferSubData(
            bufferOf(source), bufferOf(destination), static_cast<GLintptr>(sourceOffset),
            static_cast<GLintptr>(destinationOffset), static_cast<GLsizeiptr>(bytes));
        gl_.MemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT | GL_SHADER_STORAGE_BARRIER_BIT);
    }

    // Repacks the blocks from the caller's stride to 256 bytes apart. With a stride of 80, block 1
    // moves from byte 80 to byte 256 and its bytes 336 to 511 are zero; of a stride above 256, the
    // first 256 bytes are kept.
    void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) override {
        checkContext();
        std::vector<uint8_t> packed(count * blockBytes, 0);
        const uint64_t taken = std::min(stride, blockBytes);
        for (uint64_t i = 0; i < count; ++i)
            std::memcpy(packed.data() + i * blockBytes,
                        static_cast<const uint8_t*>(blocks) + i * stride, taken);
        // The buffer grows but does not shrink, so after a smaller upload the blocks past its end
        // still hold older values.
        if (constants_.size < packed.size()) {
            if (constants_.name)
                gl_.DeleteBuffers(1, &constants_.name);
            constants_ = createBuffer(packed.size());
        }
        write(constants_.name, 0, packed.data(), packed.size());
    }

    void dispatch(int kernel, uint64_t block, const LookBindings& bindings, uint32_t groupsX,
                  uint32_t groupsY) override {
        const bool image = bindBlockAndBuffers(kernel, block, bindings);
        // A zero group count runs nothing, but the kernel is still checked and bound.
        if (groupsX != 0 && groupsY != 0)
            gl_.DispatchCompute(groupsX, groupsY, 1);
        barrierAfter(image);
    }

    void dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                          uint32_t groupsX, uint32_t groupsY, uint64_t count) override {
        if (count == 0)
            return;
        // barrierAfter unbinds the image at the end of a dispatch, so the short loop below would
        // run its later passes without a texture.
        if (bindings.image) {
            LookEngine::dispatchRepeated(kernel, firstBlock, bindings, groupsX, groupsY, count);
            return;
        }
        dispatch(kernel, firstBlock, bindings, groupsX, groupsY);
        for (uint64_t i = 1; i < count; ++i) {
            // Passes alternate between two neighbouring blocks: with firstBlock 6 they use 6, 7,
            // 6, 7. Program and storage buffers stay bound from the first dispatch, so just the
            // block is bound again.
            bindBlock(firstBlock + (i & 1u));
            if (groupsX != 0 && groupsY != 0)
                gl_.DispatchCompute(groupsX, groupsY, 1);
            // Makes one pass's writes visible to the next, which may read them.
            gl_.MemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
        }
    }

    // Records the program and the buffer bindings that dispatches overwrite, so it must run before
    // the first of them. Returns true in the context the engine was made in; elsewhere state is
    // still saved, but there are no timings.
    bool saveState() override {
        checkContext();
        gl_.GetIntegerv(GL_CURRENT_PROGRAM, &saved_.program);
        gl_.GetIntegerv(GL_SHADER_STORAGE_BUFFER_BINDING, &saved_.storage);
        gl_.GetIntegerv(GL_UNIFORM_BUFFER_BINDING, &saved_.uniform);
        for (int i = 0; i < storageBindings; ++i)
            saved_.storageRanges[i] =
                savedRange(GL_SHADER_STORAGE_BUFFER_BINDING, GL_SHADER_STORAGE_BUFFER_START,
                           GL_SHADER_STORAGE_BUFFER_SIZE, i);
        saved_.uniformRange = savedRange(GL_UNIFORM_BUFFER_BINDING, GL_UNIFORM_BUFFER_START,
                                         GL_UNIFORM_BUFFER_SIZE, 0);
        ownContextSaved_ = glPlatform().currentContext() == context_;
        return ownContextSaved_;
    }

    void timestamp(uint64_t index) override {
        // Indices from maxTimestamps up are dropped, which agrees with the cap on the count in
        // restoreState.
        if (ownContextSaved_ && index < maxTimestamps)
            gl_.QueryCounter(queries_[index], GL_TIMESTAMP);
    }

    void restoreState(uint64_t count) override {
        // Lets the application's later draws and buffer reads see what the kernels wrote,
        // including buffers it uses as vertex attributes.
        gl_.MemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT |
                          GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT);
        gl_.UseProgram(static_cast<GLuint>(saved_.program));
        for (int i = 0; i < storageBindings; ++i)
            restoreRange(GL_SHADER_STORAGE_BUFFER, i, saved_.storageRanges[i]);
        restoreRange(GL_UNIFORM_BUFFER, 0, saved_.uniformRange);
        // The general bindings come last because binding an indexed range also changes the general
        // binding of the same target. Done earlier, they would be overwritten by the loop above.
        gl_.BindBuffer(GL_SHADER_STORAGE_BUFFER, static_cast<GLuint>(saved_.storage));
        gl_.BindBuffer(GL_UNIFORM_BUFFER, static_cast<GLuint>(saved_.uniform));
        if (ownContextSaved_)
            queriesPending_ = true;
        // The count must match the timestamps written, from index 0 without gaps, since
        // readTimings asks for the last one first.
        queryCount_ = std::min(count, maxTimestamps);
    }

    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override {
        if (!queriesPending_ || glPlatform().currentContext() != context_ || queryCount_ == 0)
            return false;
        GLint available = GL_FALSE;
        // Timestamps complete in the order they were issued, so once the last is available the
        // earlier ones are too.
        gl_.GetQueryObjectiv(queries_[queryCount_ - 1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (!available && !wait)
            return false;
        ticks.resize(queryCount_);
        // With wait set, reading a result blocks until the GPU has delivered it.
        for (uint64_t i = 0; i < queryCount_; ++i)
            gl_.GetQueryObjectui64v(queries_[i], GL_QUERY_RESULT, &ticks[i]);
        // One run's timings are handed out once; the next call returns false until restoreState
        // marks new ones.
        queriesPending_ = false;
        // OpenGL timestamps count nanoseconds, so a difference of 2,000,000 ticks is 2 ms.
        frequency = 1e9;
        return true;
    }

    // The result has the requested length whatever the slot holds. Asking for 100 bytes of a
    // 64-byte buffer gives its 64 bytes and 36 zeros, and a missing slot gives zeros throughout.
    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override {
        std::vector<uint8_t> data(bytes, 0);
        const GLuint name = bufferOf(slot);
        if (!name || bytes == 0)
            return data;
        gl_.MemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
        gl_.GetNamedBufferSubData(name, 0, static_cast<GLsizeiptr>(std::min(bytes, sizeOf(name))),
                                  data.data());
        return data;
    }

private:
    struct Buffer {
        GLuint name = 0;
        uint64_t size = 0;
    };
    // One indexed binding. OpenGL reports size 0 for a buffer that was bound whole, and
    // restoreRange relies on that.
    struct Range {
        GLint buffer = 0;
        GLint64 start = 0;
        GLint64 size = 0;
    };
    struct SavedState {
        GLint program = 0;
        GLint storage = 0;
        GLint uniform = 0;
        std::array<Range, storageBindings> storageRanges{};
        Range uniformRange;
    };

    void checkContext() {
        void* current = glPlatform().currentContext();
        // accepted_ is the last context that passed, so repeated calls in it skip the program
        // query.
        if (current == accepted_ && current)
            return;
        // A context sharing the engine's objects sees the same programs.
        if (current && gl_.IsProgram(programs_->program(0))) {
            accepted_ = current;
            return;
        }
        detail::failPreview("the OpenGL context the engine was made in is gone");
    }

    // Slots are bound whole as storage blocks, so a buffer above the device's block limit could
    // not be fully reached by a kernel.
    void checkBindable(uint64_t bytes) const {
        if (bytes > storageLimit_)
            detail::failPreview("a buffer is larger than the GPU binds");
    }

    Buffer createBuffer(uint64_t bytes) {
        Buffer buffer;
        buffer.size = roundedSize(bytes);
        gl_.CreateBuffers(1, &buffer.name);
        // This storage has a fixed size, so resizing means a new buffer. The dynamic flag is what
        // permits NamedBufferSubData on it later.
        gl_.NamedBufferStorage(buffer.name, static_cast<GLsizeiptr>(buffer.size), nullptr,
                               GL_DYNAMIC_STORAGE_BIT);
        return buffer;
    }

    GLuint ensureOwn(int slot, uint64_t bytes) {
        borrowed_.erase(slot);
        Buffer& buffer = own_[slot];
        // Sizes must match exactly after rounding: 10 and 12 bytes share a 12-byte buffer, while
        // 16 or 8 make a new one. A new buffer loses the contents, and a sibling that borrowed the
        // old name must borrow again.
        if (buffer.name && buffer.size == roundedSize(bytes))
            return buffer.name;
        if (buffer.name)
            gl_.DeleteBuffers(1, &buffer.name);
        buffer = createBuffer(bytes);
        return buffer.name;
    }

    void releaseOwn(int slot) {
        const auto found = own_.find(slot);
        if (found == own_.end())
            return;
        if (glPlatform().currentContext())
            gl_.DeleteBuffers(1, &found->second.name);
        own_.erase(found);
    }

    // Returns 0 for a slot without a buffer, which callers use to bind nothing. Target slots
    // answer from targets_ alone, so a buffer made for one of them counts once bindTargets has
    // stored its name there.
    GLuint bufferOf(int slot) const {
        if (slot < 0)
            return 0;
        if (slot >= slot::positions && slot <= slot::sides)
            return targets_[slot - slot::positions];
        if (slot == slot::uvWidths)
            return uvWidths_;
        if (const auto found = own_.find(slot); found != own_.end())
            return found->second.name;
        if (const auto found = borrowed_.find(slot); found != borrowed_.end())
            return found->second;
        return 0;
    }

    uint64_t sizeOf(GLuint name) const {
        GLint64 size = 0;
        gl_.GetNamedBufferParameteri64v(name, GL_BUFFER_SIZE, &size);
        return static_cast<uint64_t>(std::max<GLint64>(size, 0));
    }

    // Makes the 32 MiB ring at the first large write. The mapping is persistent and coherent, so
    // it stays mapped while the GPU copies from it and needs no explicit flush. A failed mapping
    // is remembered, and from then on writes go direct.
    bool ensureStaging() {
        if (staging_)
            return true;
        if (stagingUnavailable_)
            return false;
        const GLbitfield flags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;
        gl_.CreateBuffers(1, &staging_);
        gl_.NamedBufferStorage(staging_, stagingChunk * stagingQuarters, nullptr,
                               flags | GL_CLIENT_STORAGE_BIT);
        mapped_ = static_cast<uint8_t*>(
            gl_.MapNamedBufferRange(staging_, 0, stagingChunk * stagingQuarters, flags));
        if (!mapped_) {
            gl_.DeleteBuffers(1, &staging_);
            staging_ = 0;
            stagingUnavailable_ = true;
            return false;
        }
        return true;
    }

    void write(GLuint name, uint64_t offset, const void* data, uint64_t bytes) {
        if (bytes == 0)
            return;
        const std::vector<uint64_t> chunks = detail::glWriteChunks(bytes);
        if (chunks.empty() || !ensureStaging()) {
            gl_.NamedBufferSubData(name, static_cast<GLintptr>(offset),
                                   static_cast<GLsizeiptr>(bytes), data);
            return;
        }
        const auto* source = static_cast<const uint8_t*>(data);
        uint64_t done = 0;
        for (const uint64_t chunk : chunks) {
            // The use count runs on across writes. A 20 MiB write as the first use takes quarters
            // 0, 1 and 2 for 8, 8 and 4 MiB, and the next large write starts at quarter 3.
            const uint64_t quarter = stagingUses_++ % stagingQuarters;
            // The GPU may still be copying from this quarter's last use; filling it before the
            // fence passes would change data already queued.
            waitFence(gl_, fences_[quarter]);
            parallelCopy(mapped_ + quarter * stagingChunk, source + done, chunk);
            gl_.CopyNamedBufferSubData(
                staging_, name, static_cast<GLintptr>(quarter * stagingChunk),
                static_cast<GLintptr>(offset + done), static_cast<GLsizeiptr>(chunk));
            fences_[quarter] = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
            done += chunk;
        }
    }

    void bindBlock(uint64_t block) {
        // A block past the end is replaced by an empty binding: 768 bytes hold blocks 0 to 2, and
        // block 3 would need 1024.
        if (constants_.size >= (block + 1) * blockBytes)
            gl_.BindBufferRange(GL_UNIFORM_BUFFER, 0, constants_.name,
                                static_cast<GLintptr>(block * blockBytes), blockBytes);
        else
            gl_.BindBufferBase(GL_UNIFORM_BUFFER, 0, 0);
    }

    // A slot without a buffer clears the binding, so a kernel does not see the buffer left there
    // by the dispatch before.
    void bindStorage(GLuint binding, int slot) {
        gl_.BindBufferBase(GL_SHADER_STORAGE_BUFFER, binding, bufferOf(slot));
    }

    // Binds the kernel, its block and its buffers; true when the point texture is bound.
    bool bindBlockAndBuffers(int kernel, uint64_t block, const LookBindings& b) {
        checkContext();
        // Waits for a kernel that is still compiling, so the error means it could not be made
        // ready.
        if (!kernelReady(kernel, true))
            detail::failPreview("a kernel is not compiled");
        gl_.UseProgram(programs_->program(kernel));
        bindBlock(block);
        bindStorage(1, b.offsets < 0 ? slot::offsets : b.offsets);
        bindStorage(2, slot::strandData);
        bindStorage(3, b.in);
        bindStorage(4, b.out);
        bindStorage(5, b.out2);
        bindStorage(6, b.out3);
        bindStorage(7, slot::ramps);
        bindStorage(8, slot::fields);
        bindStorage(9, b.aux0);
        bindStorage(10, b.aux1);
        bindStorage(12, b.aux2);
        // When the kernel's output is this very slot, it is already at binding 4. The extra
        // binding is then cleared so that one buffer is not bound for both reading and writing.
        bindStorage(13, b.out == slot::pointStrands ? -1 : slot::pointStrands);
        if (!b.image)
            return false;
        if (!pointTexture_)
            detail::failPreview("no point texture bound");
        gl_.BindImageTexture(0, pointTexture_, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
        return true;
    }

    void barrierAfter(bool image) {
        GLbitfield barriers = GL_SHADER_STORAGE_BARRIER_BIT;
        if (image)
            barriers |= GL_TEXTURE_FETCH_BARRIER_BIT | GL_SHADER_IMAGE_ACCESS_BARRIER_BIT;
        gl_.MemoryBarrier(barriers);
        if (image)
            gl_.BindImageTexture(0, 0, 0, GL_FALSE, 0, GL_WRITE_ONLY, GL_RGBA32F);
    }

    Range savedRange(GLenum binding, GLenum start, GLenum size, int index) const {
        Range range;
        gl_.GetIntegeri_v(binding, static_cast<GLuint>(index), &range.buffer);
        if (range.buffer) {
            gl_.GetInteger64i_v(start, static_cast<GLuint>(index), &range.start);
            gl_.GetInteger64i_v(size, static_cast<GLuint>(index), &range.size);
        }
        return range;
    }

    void restoreRange(GLenum target, int index, const Range& range) {
        const auto buffer = static_cast<GLuint>(range.buffer);
        // BindBufferRange rejects size 0, so a buffer that was bound whole, or no buffer, goes
        // back through BindBufferBase.
        if (buffer && range.size > 0)
            gl_.BindBufferRange(target, static_cast<GLuint>(index), buffer,
                                static_cast<GLintptr>(range.start),
                                static_cast<GLsizeiptr>(range.size));
        else
            gl_.BindBufferBase(target, static_cast<GLuint>(index), buffer);
    }

    GLFunctions gl_;
    void* context_ = nullptr;
    void* accepted_ = nullptr;
    std::shared_ptr<GLKernelPrograms> programs_;
    uint64_t storageLimit_ = 0;
    // A slot is in own_ or in borrowed_, not in both: ensureOwn erases the borrowed entry and
    // borrowBuffer releases the own one.
    std::map<int, Buffer> own_;
    std::map<int, GLuint> borrowed_;
    Buffer constants_;
    GLuint staging_ = 0;
    uint8_t* mapped_ = nullptr;
    std::array<GLsync, stagingQuarters> fences_{};
    uint64_t stagingUses_ = 0;
    bool stagingUnavailable_ = false;
    GLuint uvWidths_ = 0;
    // Names for positions, normals, tangents and sides in slot order. They belong to the caller or
    // to own_, so nothing is deleted through this array.
    std::array<GLuint, 4> targets_{};
    GLuint pointTexture_ = 0;
    std::array<GLuint, maxTimestamps> queries_{};
    SavedState saved_;
    bool ownContextSaved_ = false;
    bool queriesPending_ = false;
    uint64_t queryCount_ = 0;
};

// Loads the function table for the current context; the version message or the missing
// functions' message on failure.
std::string loadForCurrentContext(GLFunctions& gl) {
    std::string message = detail::checkGLVersion();
    if (message.empty() && !detail::loadGLFunctions(gl))
        message = "GPU preview: OpenGL compute functions missing";
    return message;
}

} // namespace

std::unique_ptr<LookEngine> createGLLookEngine() {
    void* context = glPlatform().currentContext();
    if (!context)
        detail::failPreview("no OpenGL context current");
    GLFunctions gl;
    if (const std::string message = loadForCurrentContext(gl); !message.empty())
        throw std::runtime_error(message);
    return std::make_unique<GLLookEngine>(gl, context,
                                          detail::glKernelProgramsFor(gl, context, true));
}

bool pollGLKernelCompiles() {
    try {
        void* context = glPlatform().currentContext();
        if (!context)
            return false;
        thread_local GLFunctions gl;
        thread_local void* loadedFor = nullptr;
        if (context != loadedFor) {
            // Cleared before loading, so a failed load is tried again at the next call instead of
            // a half-filled table passing as loaded.
            loadedFor = nullptr;
            if (!loadForCurrentContext(gl).empty())
                return false;
            loadedFor = context;
        }
        const std::shared_ptr<GLKernelPrograms> programs =
            detail::glKernelProgramsFor(gl, context, false);
        if (programs->compiling()) {
            programs->finishGivenBinaries();
            programs->advance();
        }
        return programs->pendingCount() == 0;
    } catch (...) {
        return false;
    }
}

bool glKernelStatus(const LookPlan& plan, std::string* message) {
    const detail::GLKernelState state = detail::glKernelState();
    return detail::kernelStatusOf(neededKernels(plan), state.ready, state.failed,
                                  state.firstFailure, message);
}

namespace detail {

bool kernelStatusOf(uint64_t needed, uint64_t ready, uint64_t failed,
                    const std::string& firstFailure, std::string* message) {
    // With needed 0110, ready 0010 and failed 1000 in binary, no needed kernel has failed and 0100
    // is pending, so the result is false. The failure of a kernel the plan does not use is
    // ignored.
    const uint64_t neededFailed = failed & needed;
    const uint64_t pending = needed & ~ready & ~failed;
    if (message) {
        if (neededFailed)
            *message = "GPU preview: " + firstFailure;
        else if (pending)
            *message = "the GPU's kernels are compiling (" + kernelList(pending) + ")";
    }
    return neededFailed == 0 && pending == 0;
}

std::vector<uint64_t> glWriteChunks(uint64_t bytes) {
    std::vector<uint64_t> chunks;
    if (bytes <= directWriteLimit)
        return chunks;
    // 9 MiB gives chunks of 8 MiB and 1 MiB. None exceeds a staging quarter, which write depends
    // on.
    for (uint64_t done = 0; done < bytes; done += stagingChunk)
        chunks.push_back(std::min(stagingChunk, bytes - done));
    return chunks;
}

void limitGLStorageBlock(uint64_t bytes) { storageBlockLimit().store(bytes); }

uint64_t glStorageBlockLimit() { return storageBlockLimit().load(); }

} // namespace detail

} // namespace velloran::gpu
