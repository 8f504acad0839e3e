/*
 * Runs the look kernels through a Direct3D 11 device and its immediate context. Buffers are known
 * by slot number, and entryOf turns a slot into the viewport's buffer, the engine's own or none;
 * bindings and copies go through it. bindTargets must come before dispatches that write targets,
 * and publishTargets after them, since it copies results the viewport's buffers could not take
 * directly. saveState and restoreState bracket the dispatches, both to give the viewport its
 * compute bindings back and to enclose the timestamps that readTimings collects later.
 */
#include "gpu/d3d11/D3D11LookEngine.h"

#include "gpu/LookSlots.h"
#include "gpu/d3d11/D3D11.h"
#include "gpu/d3d11/D3D11KernelTable.h"
#include "gpu/d3d11/Ref.h"
#include "gpu/detail/failPreview.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

namespace velloran::gpu {

namespace {

using namespace d3d11;
using Clock = std::chrono::steady_clock;

// Size of one constant block. Each block has a buffer of its own, and a dispatch picks it by
// index.
constexpr uint64_t blockBytes = 256;
// These counts match the arrays filled in bindViewsAndShader, and saving, restoring and unbinding
// cover the same ranges. A slot added there must be counted here, or the viewport would not get
// its binding back.
constexpr int resourceSlots = 9;
constexpr int accessSlots = 4;
constexpr int targetSlots = 4;
// A device that stops answering must not hang the thread that draws the viewport.
constexpr auto answerWait = std::chrono::seconds(5);
constexpr auto pollPause = std::chrono::microseconds(50);

// Result codes print as eight hexadecimal digits: HRESULT is 32 bits, long may be 64.
void check(HRESULT result, const char* operation) {
    if (!FAILED(result))
        return;
    char message[192];
    std::snprintf(message, sizeof message, "GPU preview: %s failed (0x%08lx)", operation,
                  static_cast<unsigned long>(static_cast<uint32_t>(result)));
    throw std::runtime_error(message);
}

// Raw views address whole 4-byte words and a buffer cannot be empty, so 0 becomes 4, 5 becomes 8
// and 8 stays 8.
uint64_t roundedSize(uint64_t bytes) { return bytes == 0 ? 4 : (bytes + 3) / 4 * 4; }

// The range is [begin, end), so 16 and 48 cover 32 bytes. Both ends are narrowed to 32 bits and
// must fit.
D3D11_BOX byteRange(uint64_t begin, uint64_t end) {
    D3D11_BOX box;
    box.left = static_cast<UINT>(begin);
    box.right = static_cast<UINT>(end);
    return box;
}

// Polls the query until it answers, it fails or the wait runs out; true when it answered.
bool awaitAnswer(ID3D11DeviceContext* context, ID3D11Query* query, void* data, UINT size,
                 Clock::time_point deadline) {
    for (;;) {
        // Asked before the clock is read, so an answer that is already there counts even past the
        // deadline. The zero flags let GetData submit queued commands.
        const HRESULT result = context->GetData(query, data, size, 0);
        if (result == S_OK)
            return true;
        if (FAILED(result) || Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(pollPause);
    }
}

// A raw buffer with its views; the unordered access view only when writable.
struct BufferEntry {
    Ref<ID3D11Buffer> buffer;
    Ref<ID3D11ShaderResourceView> resourceView;
    Ref<ID3D11UnorderedAccessView> accessView;
    // Rounded up to whole words for the engine's own buffers, and the full ByteWidth for an
    // adopted one, so it may exceed the bytes asked for.
    uint64_t size = 0;
    bool writable = false;
    bool borrowed = false; // refers to a sibling's buffer
};

// Where a target's dispatches write: the viewport's buffer, or the engine's own in its place.
enum class Effective { none, adopted, fallback };

// The viewport's compute bindings between saveState and restoreState. The references keep its
// objects alive while the engine's are bound in their place.
struct SavedState {
    Ref<ID3D11ComputeShader> shader;
    Ref<ID3D11Buffer> constants;
    std::array<Ref<ID3D11ShaderResourceView>, resourceSlots> resources;
    std::array<Ref<ID3D11UnorderedAccessView>, accessSlots> access;
};

// The targets' slots are consecutive, so slot minus slot::positions indexes the target arrays.
// bindTargets lists the buffers in that same order.
bool isTarget(int slot) { return slot >= slot::positions && slot <= slot::sides; }

// The pointers carry no references of their own, so refs must outlive their use.
template <class T, std::size_t N>
std::array<T*, N> pointersOf(const std::array<Ref<T>, N>& refs) {
    std::array<T*, N> pointers{};
    for (std::size_t i = 0; i < N; ++i)
        pointers[i] = refs[i].get();
    return pointers;
}

class D3D11LookEngine final : public LookEngine {
public:
    explicit D3D11LookEngine(ID3D11Device* device) : device_(device) {
        if (!device_)
            detail::failPreview("no device");
        device_->GetImmediateContext(context_.put());
        // Each shader is filed under its kernel's index, which is what dispatch receives. The
        // first one that fails to compile throws with its table name.
        for (const D3D11Kernel& kernel : d3d11KernelTable())
            check(device_->CreateComputeShader(kernel.bytecode, kernel.size, nullptr,
                                               shaders_[kernel.index].put()),
                  kernel.tableName);
        createQueries();
    }

    // A sibling: the same device, context and shaders, its own buffers and queries.
    D3D11LookEngine(const D3D11LookEngine& parent)
        : device_(parent.device_), context_(parent.context_), shaders_(parent.shaders_) {
        // Although this is a copy constructor, members missing from the list above start at their
        // defaults, so a new member that siblings should share must be added there. Separate
        // queries keep one engine's timings from overwriting the other's.
        createQueries();
    }

    LookBackend backend() const override { return LookBackend::DirectX11; }
    void* nativeDevice() const override { return device_; }

    // Lets go of the viewport's buffers so that it can free or resize them. A fallback stays in
    // effect, its buffer being the engine's own, but with publishTo_ cleared there is nowhere left
    // to copy it.
    void releaseTargets() override {
        for (int i = 0; i < targetSlots; ++i) {
            targetEntries_[i] = {};
            publishTo_[i].reset();
            if (effective_[i] == Effective::adopted)
                effective_[i] = Effective::none;
        }
        uvEntry_ = {};
        uvBound_ = false;
        textureView_.reset();
        pointTexture_.reset();
    }

    // An event query answers once the GPU has done everything submitted before it, so ending one
    // and waiting for it waits for all earlier work. The answer itself is what counts, so passed
    // is not read.
    void finish() override {
        Ref<ID3D11Query> event;
        D3D11_QUERY_DESC desc;
        desc.Query = D3D11_QUERY_EVENT;
        check(device_->CreateQuery(&desc, event.put()), "CreateQuery (event)");
        context_->End(event.get());
        BOOL passed = 0;
        if (!awaitAnswer(context_.get(), event.get(), &passed, sizeof passed,
                         Clock::now() + answerWait))
            detail::failPreview("the GPU did not answer");
    }

    // Borrowed buffers count here as well as in the engine they come from. Adopted viewport
    // buffers do not, as they are kept outside buffers_.
    uint64_t bufferBytes() const override {
        uint64_t total = blockBytes * constantBuffers_.size();
        for (const auto& [slot, entry] : buffers_)
            total += entry.size;
        return total;
    }

    std::unique_ptr<LookEngine> createSibling() override {
        return std::make_unique<D3D11LookEngine>(*this);
    }

    void borrowBuffer(int slot, LookEngine* sibling, int siblingSlot) override {
        const auto* other = dynamic_cast<const D3D11LookEngine*>(sibling);
        const BufferEntry* entry = other ? other->entryOf(siblingSlot) : nullptr;
        if (!entry)
            detail::failPreview("a sibling's buffer to borrow is missing");
        // The copied entry shares the sibling's references, so the buffer stays alive even after
        // the sibling releases its slot. The flag makes updateBuffer leave it alone and
        // ensureEntry replace it.
        BufferEntry borrowed = *entry;
        borrowed.borrowed = true;
        buffers_[slot] = std::move(borrowed);
    }

    void upload(int slot, const void* data, uint64_t bytes, bool writable) override {
        // Runs for zero bytes too, so that the slot still has a buffer to bind.
        const BufferEntry& entry = ensureEntry(slot, bytes, writable);
        if (bytes == 0)
            return;
        // The box keeps the update to the caller's bytes: 5 bytes sit in a buffer of 8, and a full
        // update would read 3 past the end of data.
        const D3D11_BOX box = byteRange(0, bytes);
        context_->UpdateSubresource(entry.buffer.get(), 0, &box, data, 0, 0);
    }

    // Does nothing for a slot that has no buffer or a borrowed one. The range must lie within the
    // buffer, as it is not clipped here.
    void updateBuffer(int slot, uint64_t offset, const void* data, uint64_t bytes) override {
        const auto found = buffers_.find(slot);
        if (found == buffers_.end() || found->second.borrowed || bytes == 0)
            return;
        const D3D11_BOX box = byteRange(offset, offset + bytes);
        context_->UpdateSubresource(found->second.buffer.get(), 0, &box, data, 0, 0);
    }

    // A buffer that already fits is kept with its old contents, so nothing may count on finding
    // zeros.
    void reserveBuffer(int slot, uint64_t bytes) override { ensureEntry(slot, bytes, true); }

    bool hasBuffer(int slot) const override { return entryOf(slot) != nullptr; }

    // For a target this also ends the adoption or fallback, so the slot counts as unbound until
    // the next bindTargets.
    void releaseBuffer(int slot) override {
        if (isTarget(slot)) {
            const int i = slot - slot::positions;
            effective_[i] = Effective::none;
            targetEntries_[i] = {};
            publishTo_[i].reset();
        }
        buffers_.erase(slot);
    }

    bool bindTargets(const LookTargets& targets, bool all, uint64_t bytes,
                     uint64_t uvBytes) override {
        auto* uvWidths = static_cast<ID3D11Buffer*>(targets.uvWidths);
        // The uv widths have no fallback: a buffer that cannot be used directly leaves the slot
        // unbound, and a copy to or from it then fails.
        uvBound_ = usableDirectly(uvWidths, uvBytes);
        if (uvBound_)
            adopt(uvEntry_, uvWidths);
        else
            uvEntry_ = {};
        bindPointTexture(static_cast<ID3D11Texture2D*>(targets.pointTexture), targets.textureWidth);

        const std::array<ID3D11Buffer*, targetSlots> given = {
            static_cast<ID3D11Buffer*>(targets.positions),
            static_cast<ID3D11Buffer*>(targets.normals),
            static_cast<ID3D11Buffer*>(targets.tangents),
            static_cast<ID3D11Buffer*>(targets.sides)};
        // Stays true when no viewport buffer waits for a copy. Usable positions with null normals
        // still give true, the normals going to the engine's own buffer; unusable normals give
        // false, as publishTargets must then copy them. Null positions give false in any case.
        bool direct = given[0] != nullptr;
        for (int i = 0; i < targetSlots; ++i) {
            // Without all, only the positions are written. Marking the others none also keeps a
            // buffer from an earlier run from being bound.
            if (i > 0 && !all) {
                effective_[i] = Effective::none;
                continue;
            }
            if (usableDirectly(given[i], bytes)) {
                adopt(targetEntries_[i], given[i]);
                effective_[i] = Effective::adopted;
                publishTo_[i].reset();
                continue;
            }
            targetEntries_[i] = {};
            ensureEntry(slot::positions + i, bytes, true);
            effective_[i] = Effective::fallback;
            // Holds its own reference until the copy is made. It is empty when the viewport gave
            // no buffer, and publishTargets then skips this target.
            publishTo_[i] = Ref<ID3D11Buffer>::shared(given[i]);
            if (given[i])
                direct = false;
        }
        return direct;
    }

    void publishTargets(bool all, uint64_t bytes) override {
        if (bytes == 0)
            return;
        for (int i = 0; i < (all ? targetSlots : 1); ++i) {
            if (effective_[i] != Effective::fallback || !publishTo_[i])
                continue;
            const BufferEntry& fallback = buffers_.at(slot::positions + i);
            D3D11_BUFFER_DESC desc;
            publishTo_[i]->GetDesc(&desc);
            // Clipped to the shortest of the three, since a range past either end would lose the
            // whole copy: 1000 bytes wanted and a viewport buffer of 800 copy 800.
            const uint64_t copied = std::min({bytes, fallback.size, uint64_t{desc.ByteWidth}});
            const D3D11_BOX box = byteRange(0, copied);
            context_->CopySubresourceRegion(publishTo_[i].get(), 0, 0, 0, 0, fallback.buffer.get(),
                                            0, &box);
        }
    }

    void copyBuffer(int source, int destination, uint64_t bytes, uint64_t sourceOffset,
                    uint64_t destinationOffset) override {
        if (bytes == 0)
            return;
        const BufferEntry* from = boundEntryOf(source);
        const BufferEntry* to = boundEntryOf(destination);
        // An ordinary slot without a buffer makes the copy a no-op; boundEntryOf has already
        // thrown for an unbound target or uv slot.
        if (!from || !to)
            return;
        const D3D11_BOX box = byteRange(sourceOffset, sourceOffset + bytes);
        context_->CopySubresourceRegion(to->buffer.get(), 0, static_cast<UINT>(destinationOffset),
                                        0, 0, from->buffer.get(), 0, &box);
    }

    void uploadConstants(const void* blocks, uint64_t count, uint64_t stride) override {
        // The list only grows, and later calls reuse its buffers for their blocks, so a block's
        // index stays good until the next upload.
        while (constantBuffers_.size() < count) {
            D3D11_BUFFER_DESC desc;
            desc.ByteWidth = blockBytes;
            desc.BindFlags = D3D11_BIND_CONSTANT_BUFFER;
            Ref<ID3D11Buffer> buffer;
            check(device_->CreateBuffer(&desc, nullptr, buffer.put()), "CreateBuffer (constants)");
            constantBuffers_.push_back(std::move(buffer));
        }
        // A full update reads 256 bytes; a shorter stride must not read past the caller's blocks.
        std::array<uint8_t, blockBytes> block{};
        // With a stride of 64, the first 64 bytes come from the caller and the other 192 stay
        // zero. Of a stride above 256, only the first 256 bytes of each block are used.
        const uint64_t taken = std::min(stride, blockBytes);
        for (uint64_t i = 0; i < count; ++i) {
            std::memcpy(block.data(), static_cast<const uint8_t*>(blocks) + i * stride, taken);
            context_->UpdateSubresource(constantBuffers_[i].get(), 0, nullptr, block.data(), 0, 0);
        }
    }

    void dispatch(int kernel, uint64_t block, const LookBindings& bindings, uint32_t groupsX,
                  uint32_t groupsY) override {
        bindViewsAndShader(kernel, block, bindings);
        // An empty dispatch is skipped, but the kernel and its bindings have been checked by then,
        // so a wrong kernel index fails even without work.
        if (groupsX != 0 && groupsY != 0)
            context_->Dispatch(groupsX, groupsY, 1);
        unbindViews();
    }

    void dispatchRepeated(int kernel, uint64_t firstBlock, const LookBindings& bindings,
                          uint32_t groupsX, uint32_t groupsY, uint64_t count) override {
        if (count == 0)
            return;
        // Repeats that write the point texture go through the base class; the loop below rebinds
        // nothing but the constants.
        if (bindings.image) {
            LookEngine::dispatchRepeated(kernel, firstBlock, bindings, groupsX, groupsY, count);
            return;
        }
        bindViewsAndShader(kernel, firstBlock, bindings);
        for (uint64_t i = 0; i < count; ++i) {
            // Alternates between two neighbouring blocks while the views stay bound: from block 4,
            // three repeats use 4, 5 and 4. Both blocks must have been uploaded.
            bindBlock(firstBlock + (i & 1u));
            if (groupsX != 0 && groupsY != 0)
                context_->Dispatch(groupsX, groupsY, 1);
        }
        unbindViews();
    }

    bool saveState() override {
        saved_ = {};
        context_->CSGetShader(saved_.shader.put(), nullptr, nullptr);
        context_->CSGetConstantBuffers(0, 1, saved_.constants.put());
        std::array<ID3D11ShaderResourceView*, resourceSlots> resources{};
        // The getters hand out raw pointers that each carry a reference, so they go straight into
        // Ref, which releases them when saved_ is cleared.
        context_->CSGetShaderResources(0, resourceSlots, resources.data());
        for (int i = 0; i < resourceSlots; ++i)
            saved_.resources[i] = Ref<ID3D11ShaderResourceView>(resources[i]);
        std::array<ID3D11UnorderedAccessView*, accessSlots> access{};
        context_->CSGetUnorderedAccessViews(0, accessSlots, access.data());
        for (int i = 0; i < accessSlots; ++i)
            saved_.access[i] = Ref<ID3D11UnorderedAccessView>(access[i]);
        // Opened here and closed in restoreState, so that timestamps taken in between fall inside
        // the interval whose frequency is known.
        context_->Begin(disjointQuery_.get());
        return true;
    }

    // Indices past the query pool are ignored; restoreState limits the count to the same size, so
    // they are not waited for either.
    void timestamp(uint64_t index) override {
        if (index < maxTimestamps)
            context_->End(timestampQueries_[index].get());
    }

    void restoreState(uint64_t count) override {
        context_->CSSetShader(saved_.shader.get(), nullptr, 0);
        ID3D11Buffer* constants = saved_.constants.get();
        context_->CSSetConstantBuffers(0, 1, &constants);
        // The engine's outputs go first: a buffer still bound for writing cannot be bound for
        // reading, and the saved resource view would be dropped.
        unbindAccessViews();
        const auto resources = pointersOf(saved_.resources);
        context_->CSSetShaderResources(0, resourceSlots, resources.data());
        const auto access = pointersOf(saved_.access);
        context_->CSSetUnorderedAccessViews(0, accessSlots, access.data(), nullptr);
        saved_ = {};
        context_->End(disjointQuery_.get());
        queriesPending_ = true;
        queryCount_ = std::min(count, maxTimestamps);
    }

    bool readTimings(bool wait, std::vector<uint64_t>& ticks, double& frequency) override {
        if (!queriesPending_)
            return false;
        D3D11_QUERY_DATA_TIMESTAMP_DISJOINT disjoint;
        // The disjoint query is ended last, so while it is unanswered a caller that does not want
        // to wait can return at once. The run then stays pending for a later call.
        const HRESULT first =
            context_->GetData(disjointQuery_.get(), &disjoint, sizeof disjoint, 0);
        if (first == S_FALSE && !wait)
            return false;
        // From here on the run's timings are read or given up, never waited for again.
        queriesPending_ = false;
        // One deadline covers the disjoint query and all the timestamps together, so the wait does
        // not multiply with their number.
        const Clock::time_point deadline = Clock::now() + answerWait;
        if (FAILED(first) ||
            (first == S_FALSE && !awaitAnswer(context_.get(), disjointQuery_.get(), &disjoint,
                                              sizeof disjoint, deadline)))
            return false;
        ticks.resize(queryCount_);
        for (uint64_t i = 0; i < queryCount_; ++i) {
            if (!awaitAnswer(context_.get(), timestampQueries_[i].get(), &ticks[i], sizeof ticks[i],
                             deadline))
                return false;
        }
        // A frequency of 0 tells the caller that the ticks were read but cannot be turned into
        // times.
        frequency = disjoint.Disjoint ? 0.0 : static_cast<double>(disjoint.Frequency);
        return true;
    }

    std::vector<uint8_t> readBuffer(int slot, uint64_t bytes) override {
        std::vector<uint8_t> data(bytes, 0);
        const BufferEntry* entry = entryOf(slot);
        if (!entry || bytes == 0)
            return data;
        // Past the buffer's end the copy would be dropped whole; read what there is, zeros after.
        const uint64_t taken = std::min(bytes, entry->size);
        // The GPU's buffers cannot be mapped, so the bytes go through a temporary staging buffer
        // that the CPU may read.
        D3D11_BUFFER_DESC desc;
        desc.ByteWidth = static_cast<UINT>(taken);
        desc.Usage = D3D11_USAGE_STAGING;
        desc.CPUAccessFlags = D3D11_CPU_ACCESS_READ;
        Ref<ID3D11Buffer> staging;
        check(device_->CreateBuffer(&desc, nullptr, staging.put()), "CreateBuffer (staging)");
        const D3D11_BOX box = byteRange(0, taken);
        context_->CopySubresourceRegion(staging.get(), 0, 0, 0, 0, entry->buffer.get(), 0, &box);
        D3D11_MAPPED_SUBRESOURCE mapped;
        // With no flags, Map waits until the GPU has finished the copy, so this call stalls the
        // caller.
        check(context_->Map(staging.get(), 0, D3D11_MAP_READ, 0, &mapped), "Map");
        std::memcpy(data.data(), mapped.pData, taken);
        context_->Unmap(staging.get(), 0);
        return data;
    }

private:
    void createQueries() {
        D3D11_QUERY_DESC desc;
        desc.Query = D3D11_QUERY_TIMESTAMP_DISJOINT;
        check(device_->CreateQuery(&desc, disjointQuery_.put()), "CreateQuery");
        desc.Query = D3D11_QUERY_TIMESTAMP;
        for (Ref<ID3D11Query>& query : timestampQueries_)
            check(device_->CreateQuery(&desc, query.put()), "CreateQuery");
    }

    void createViews(BufferEntry& entry) {
        // A view counts 4-byte elements, so a buffer of 1024 bytes has 256. Both views cover the
        // whole buffer.
        const auto elements = static_cast<UINT>(entry.size / 4);
        D3D11_SHADER_RESOURCE_VIEW_DESC resource;
        resource.Format = DXGI_FORMAT_R32_TYPELESS;
        resource.ViewDimension = D3D11_SRV_DIMENSION_BUFFEREX;
        resource.BufferEx.NumElements = elements;
        resource.BufferEx.Flags = D3D11_BUFFEREX_SRV_FLAG_RAW;
        check(device_->CreateShaderResourceView(entry.buffer.get(), &resource,
                                                entry.resourceView.put()),
              "CreateShaderResourceView");
        // A read-only buffer was created without the unordered access flag, so asking for that
        // view would fail.
        if (!entry.writable)
            return;
        D3D11_UNORDERED_ACCESS_VIEW_DESC access;
        access.Format = DXGI_FORMAT_R32_TYPELESS;
        access.ViewDimension = D3D11_UAV_DIMENSION_BUFFER;
        access.Buffer.NumElements = elements;
        access.Buffer.Flags = D3D11_BUFFER_UAV_FLAG_RAW;
        check(
            device_->CreateUnorderedAccessView(entry.buffer.get(), &access, entry.accessView.put()),
            "CreateUnorderedAccessView");
    }

    BufferEntry createEntry(uint64_t bytes, bool writable) {
        BufferEntry entry;
        entry.size = roundedSize(bytes);
        entry.writable = writable;
        // Tested before the cast to UINT, which would wrap: 4 GiB plus 16 bytes would quietly
        // become a buffer of 16.
        if (entry.size > std::numeric_limits<UINT>::max())
            check(E_INVALIDARG, "CreateBuffer");
        D3D11_BUFFER_DESC desc;
        desc.ByteWidth = static_cast<UINT>(entry.size);
        desc.BindFlags = D3D11_BIND_SHADER_RESOURCE | (writable ? D3D11_BIND_UNORDERED_ACCESS : 0u);
        desc.MiscFlags = D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS;
        check(device_->CreateBuffer(&desc, nullptr, entry.buffer.put()), "CreateBuffer");
        createViews(entry);
        return entry;
    }

    // A borrowed entry is replaced rather than written: the buffer is the sibling's.
    const BufferEntry& ensureEntry(int slot, uint64_t bytes, bool writable) {
        const auto found = buffers_.find(slot);
        // The size must match exactly, not just suffice, so the views always span what was asked
        // for, rounded to whole words. Sizes 5 and 8 share a buffer, both rounding to 8.
        if (found != buffers_.end() && !found->second.borrowed &&
            found->second.size == roundedSize(bytes) && found->second.writable == writable)
            return found->second;
        // Made before the slot is touched, so that if creation throws, the old entry is still
        // there.
        BufferEntry fresh = createEntry(bytes, writable);
        return buffers_[slot] = std::move(fresh);
    }

    // Whether kernels can write the viewport's buffer in place: it must allow reading and writing
    // through raw views, have default usage and hold at least the wanted bytes. If one of these is
    // missing, views could not be made or results would not fit.
    static bool usableDirectly(ID3D11Buffer* buffer, uint64_t bytes) {
        if (!buffer)
            return false;
        D3D11_BUFFER_DESC desc;
        buffer->GetDesc(&desc);
        constexpr UINT both = D3D11_BIND_SHADER_RESOURCE | D3D11_BIND_UNORDERED_ACCESS;
        return (desc.BindFlags & both) == both &&
               (desc.MiscFlags & D3D11_RESOURCE_MISC_BUFFER_ALLOW_RAW_VIEWS) != 0 &&
               desc.ByteWidth >= bytes && desc.Usage == D3D11_USAGE_DEFAULT;
    }

    // The viewport's buffer as a writable entry; its views are made once per buffer.
    void adopt(BufferEntry& entry, ID3D11Buffer* buffer) {
        if (entry.buffer.get() == buffer)
            return;
        // Built aside and moved in once its views exist, so a failure leaves the previous entry
        // whole. Taking a reference also keeps the address from being reused by another buffer,
        // which the comparison above relies on.
        BufferEntry adopted;
        adopted.buffer = Ref<ID3D11Buffer>::shared(buffer);
        D3D11_BUFFER_DESC desc;
        buffer->GetDesc(&desc);
        adopted.size = desc.ByteWidth;
        adopted.writable = true;
        createViews(adopted);
        entry = std::move(adopted);
    }

    void bindPointTexture(ID3D11Texture2D* texture, int32_t width) {
        if (texture == pointTexture_.get())
            return;
        // The old texture is dropped before the new one is checked, so after a throw none is bound
        // and a dispatch that needs one fails instead of writing to the old texture.
        textureView_.reset();
        pointTexture_.reset();
        if (!texture)
            return;
        D3D11_TEXTURE2D_DESC desc;
        texture->GetDesc(&desc);
        if ((desc.BindFlags & D3D11_BIND_UNORDERED_ACCESS) == 0 ||
            desc.Format != DXGI_FORMAT_R32G32B32A32_FLOAT)
            detail::failPreview("the point texture is not an RGBA32F texture compute may write");
        if (static_cast<int64_t>(desc.Width) != width)
            detail::failPreview("the point texture is not as wide as said");
        D3D11_UNORDERED_ACCESS_VIEW_DESC access;
        access.Format = DXGI_FORMAT_R32G32B32A32_FLOAT;
        access.ViewDimension = D3D11_UAV_DIMENSION_TEXTURE2D;
        Ref<ID3D11UnorderedAccessView> view;
        check(device_->CreateUnorderedAccessView(texture, &access, view.put()),
              "CreateUnorderedAccessView (texture)");
        pointTexture_ = Ref<ID3D11Texture2D>::shared(texture);
        textureView_ = std::move(view);
    }

    // Finds the buffer a slot stands for now. Targets follow effective_: adopted ones give the
    // viewport's buffer, unbound ones null, and fallbacks go on to buffers_ like ordinary slots. A
    // negative slot means no buffer, so optional bindings can be passed on unchecked.
    const BufferEntry* entryOf(int slot) const {
        if (slot < 0)
            return nullptr;
        if (isTarget(slot)) {
            const int i = slot - slot::positions;
            if (effective_[i] == Effective::adopted)
                return &targetEntries_[i];
            if (effective_[i] == Effective::none)
                return nullptr;
        }
        if (slot == slot::uvWidths)
            return uvBound_ ? &uvEntry_ : nullptr;
        const auto found = buffers_.find(slot);
        return found == buffers_.end() ? nullptr : &found->second;
    }

    // A copy's end: an unbound target or uv-width slot is the caller's fault, not a no-op.
    const BufferEntry* boundEntryOf(int slot) const {
        const BufferEntry* entry = entryOf(slot);
        if (!entry && isTarget(slot))
            detail::failPreview("an output not bound");
        if (!entry && slot == slot::uvWidths)
            detail::failPreview("the uvs not bound");
        return entry;
    }

    ID3D11ShaderResourceView* resourceViewOf(int slot) const {
        const BufferEntry* entry = entryOf(slot);
        return entry ? entry->resourceView.get() : nullptr;
    }

    // Null also for a read-only buffer, which has no access view; an output slot must therefore be
    // uploaded as writable or reserved.
    ID3D11UnorderedAccessView* accessViewOf(int slot) const {
        const BufferEntry* entry = entryOf(slot);
        return entry ? entry->accessView.get() : nullptr;
    }

    // A block that was never uploaded binds null, which also clears the constants of the dispatch
    // before it.
    void bindBlock(uint64_t block) {
        ID3D11Buffer* constants =
            block < constantBuffers_.size() ? constantBuffers_[block].get() : nullptr;
        context_->CSSetConstantBuffers(0, 1, &constants);
    }

    void unbindAccessViews() {
        const std::array<ID3D11UnorderedAccessView*, accessSlots> none{};
        context_->CSSetUnorderedAccessViews(0, accessSlots, none.data(), nullptr);
    }

    void bindViewsAndShader(int kernel, uint64_t block, const LookBindings& b) {
        if (kernel < 0 || kernel >= kernelCount)
            detail::failPreview("a kernel is not compiled");
        if (b.image && !textureView_)
            detail::failPreview("no point texture bound");
        // Outputs of an earlier dispatch are cleared first, because Direct3D does not let a buffer
        // be read through one slot while it is still bound for writing in another.
        unbindAccessViews();
        // The position in this array is the register the kernels read from, so the order must not
        // change. fields and pointStrands are left out when they are the output, as a buffer
        // cannot be read and written through separate views at once. A negative offsets binding
        // falls back to the shared offsets slot.
        const std::array<ID3D11ShaderResourceView*, resourceSlots> resources = {
            resourceViewOf(b.offsets < 0 ? slot::offsets : b.offsets),
            resourceViewOf(slot::strandData),
            resourceViewOf(b.in),
            resourceViewOf(slot::ramps),
            b.out == slot::fields ? nullptr : resourceViewOf(slot::fields),
            resourceViewOf(b.aux0),
            resourceViewOf(b.aux1),
            resourceViewOf(b.aux2),
            b.out == slot::pointStrands ? nullptr : resourceViewOf(slot::pointStrands)};
        context_->CSSetShaderResources(0, resourceSlots, resources.data());
        const std::array<ID3D11UnorderedAccessView*, accessSlots> access = {
            accessViewOf(b.out), accessViewOf(b.out2), accessViewOf(b.out3),
            b.image ? textureView_.get() : nullptr};
        context_->CSSetUnorderedAccessViews(0, accessSlots, access.data(), nullptr);
        bindBlock(block);
        context_->CSSetShader(shaders_[kernel].get(), nullptr, 0);
    }

    // Leaves no buffer bound after a dispatch, so the next one, a copy or the viewport can use it
    // either way.
    void unbindViews() {
        unbindAccessViews();
        const std::array<ID3D11ShaderResourceView*, resourceSlots> none{};
        context_->CSSetShaderResources(0, resourceSlots, none.data());
    }

    ID3D11Device* device_ = nullptr; // the viewport keeps it alive
    Ref<ID3D11DeviceContext> context_;
    std::array<Ref<ID3D11ComputeShader>, kernelCount> shaders_;
    // One buffer per constant block, at the block's index.
    std::vector<Ref<ID3D11Buffer>> constantBuffers_;
    std::map<int, BufferEntry> buffers_;
    // The viewport's buffers with their views, used while the same index of effective_ says
    // adopted. The engine's own fallbacks live in buffers_ instead.
    std::array<BufferEntry, targetSlots> targetEntries_;
    std::array<Effective, targetSlots> effective_{};
    std::array<Ref<ID3D11Buffer>, targetSlots> publishTo_;
    BufferEntry uvEntry_;
    bool uvBound_ = false;
    Ref<ID3D11Texture2D> pointTexture_;
    Ref<ID3D11UnorderedAccessView> textureView_;
    SavedState saved_;
    Ref<ID3D11Query> disjointQuery_;
    std::array<Ref<ID3D11Query>, maxTimestamps> timestampQueries_;
    uint64_t queryCount_ = 0;
    // True from restoreState until readTimings has read or given up the results, so that one run's
    // timings are handed out at most once.
    bool queriesPending_ = false;
};

} // namespace

// The engine does not take a reference to the device, so the device must outlive it and its
// siblings.
std::unique_ptr<LookEngine> createD3D11LookEngine(d3d11::ID3D11Device* device) {
    return std::make_unique<D3D11LookEngine>(device);
}

} // namespace velloran::gpu
