/*
 * Checks event, timestamp and timestamp-disjoint queries: when they answer, what they answer and
 * which calls are refused. A query has no answer until End, and GetData then returns S_FALSE until
 * the result is ready, so tests that depend on GPU work poll with a limit instead of waiting
 * forever. Hooks on the layer can force a disjoint report or hold answers back, which makes both
 * situations repeatable without depending on the GPU.
 */
#include "layerTestFixture.h"

#include <array>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

using LayerQueryTest = LayerTest;

// No GPU answers within this many polls when the layer is broken; a working one answers in a
// few, since GetData flushes.
constexpr int pollLimit = 1'000'000;

// Repeats only while the result is S_FALSE, so an error ends the loop at once and S_FALSE comes
// back only when the limit runs out. The size passed is that of Data, which must therefore match
// the query: BOOL for an event, UINT64 for a timestamp.
template <class Data>
HRESULT poll(ID3D11DeviceContext& context, ID3D11Query* query, Data& data) {
    HRESULT result = S_FALSE;
    for (int i = 0; i < pollLimit && result == S_FALSE; ++i)
        result = context.GetData(query, &data, sizeof data, 0);
    return result;
}

Ref<ID3D11Query> makeQuery(ID3D11Device& device, D3D11_QUERY type) {
    const D3D11_QUERY_DESC desc{type, 0};
    Ref<ID3D11Query> query;
    // An EXPECT, since an ASSERT cannot be used in a function that returns a value. After a
    // failure the caller still gets the reference.
    EXPECT_EQ(device.CreateQuery(&desc, query.put()), S_OK);
    return query;
}

const char* const filling = R"(#version 450
layout(local_size_x = 64) in;
layout(std430, binding = 4) buffer Out { uint outWords[]; };
void main() { outWords[gl_GlobalInvocationID.x] = 9u; }
)";

class LayerQueryWorkTest : public LayerTest {
protected:
    // Releases the members while the fixture is still set up, because their own destruction comes
    // only after the base TearDown.
    void TearDown() override {
        out.reset();
        write.reset();
        shader.reset();
        LayerTest::TearDown();
    }

    // Fills a 4096-word buffer with 9s.
    void dispatchWork() {
        // Kept in members, so the buffer can be read after this method returns.
        out = rawBuffer(4 * 4096);
        write = accessView(out.get());
        shader = makeShader(filling);
        ID3D11UnorderedAccessView* writes[] = {write.get()};
        context->CSSetUnorderedAccessViews(0, 1, writes, nullptr);
        context->CSSetShader(shader.get(), nullptr, 0);
        // 64 groups of 64 invocations write each of the 4096 words once.
        context->Dispatch(64, 1, 1);
    }

    Ref<ID3D11Buffer> out;
    Ref<ID3D11UnorderedAccessView> write;
    Ref<ID3D11ComputeShader> shader;
};

TEST_F(LayerQueryWorkTest, AnEventAnswersOnceTheWorkBeforeItsEndIsDone) {
    Ref<ID3D11Query> event = makeQuery(*device.get(), D3D11_QUERY_EVENT);
    BOOL done = 0;
    // An event that was never ended has no answer, even though no work is pending.
    EXPECT_EQ(context->GetData(event.get(), &done, sizeof done, 0), S_FALSE);
    dispatchWork();
    context->End(event.get());
    ASSERT_EQ(poll(*context.get(), event.get(), done), S_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(readWords(out.get()), std::vector<uint32_t>(4096, 9));
    // Ending again asks about the newer work.
    context->End(event.get());
    // Cleared so that the 1 expected below must come from the second answer.
    done = 0;
    EXPECT_EQ(poll(*context.get(), event.get(), done), S_OK);
    EXPECT_EQ(done, 1);
}

TEST_F(LayerQueryWorkTest, TimestampsIncreaseOverWork) {
    Ref<ID3D11Query> before = makeQuery(*device.get(), D3D11_QUERY_TIMESTAMP);
    Ref<ID3D11Query> after = makeQuery(*device.get(), D3D11_QUERY_TIMESTAMP);
    UINT64 start = 0;
    EXPECT_EQ(context->GetData(before.get(), &start, sizeof start, 0), S_FALSE);
    // The two Ends enclose the dispatch, so the later timestamp must be strictly greater. Both are
    // read only afterwards, which keeps the polling out of the measured span.
    context->End(before.get());
    dispatchWork();
    context->End(after.get());
    UINT64 end = 0;
    ASSERT_EQ(poll(*context.get(), before.get(), start), S_OK);
    ASSERT_EQ(poll(*context.get(), after.get(), end), S_OK);
    EXPECT_GT(start, 0u);
    EXPECT_GT(end, start);
}

TEST_F(LayerQueryTest, DisjointAnswersOnceEndedWithNanoseconds) {
    Ref<ID3D11Query> disjoint = makeQuery(*device.get(), D3D11_QUERY_TIMESTAMP_DISJOINT);
    // The same query serves both rounds, so Begin must discard the first round's answer before the
    // second can report a different Disjoint value.
    for (const bool reported : {false, true}) {
        SCOPED_TRACE(reported);
        layerHooks().reportDisjoint(reported);
        D3D11_QUERY_DATA_TIMESTAMP_DISJOINT data;
        context->Begin(disjoint.get());
        EXPECT_EQ(context->GetData(disjoint.get(), &data, sizeof data, 0), S_FALSE);
        context->End(disjoint.get());
        // Asked once without polling: this answer has to be there as soon as End returns.
        ASSERT_EQ(context->GetData(disjoint.get(), &data, sizeof data, 0), S_OK);
        // Frequency is in ticks per second, so one tick is a nanosecond and a difference of 1500
        // ticks is 1.5 microseconds.
        EXPECT_EQ(data.Frequency, 1'000'000'000u);
        EXPECT_EQ(data.Disjoint, reported ? 1 : 0);
    }
    EXPECT_TRUE(layerHooks().violations().empty());
}

TEST_F(LayerQueryWorkTest, UnansweredQueriesStayUnansweredUntilTheHookIsCleared) {
    const D3D11_QUERY types[] = {D3D11_QUERY_EVENT, D3D11_QUERY_TIMESTAMP,
                                 D3D11_QUERY_TIMESTAMP_DISJOINT};
    std::vector<Ref<ID3D11Query>> queries;
    for (D3D11_QUERY type : types)
        queries.push_back(makeQuery(*device.get(), type));
    // Set before the Ends, so no query can answer in between.
    layerHooks().leaveQueriesUnanswered(true);
    // Index 2 is the disjoint query, the only kind that takes a Begin.
    context->Begin(queries[2].get());
    dispatchWork();
    for (const Ref<ID3D11Query>& query : queries)
        context->End(query.get());
    // Shared by all three kinds: the largest result, a UINT64 and a BOOL with padding, takes 16
    // bytes.
    std::array<uint8_t, 16> data{};
    const UINT sizes[] = {sizeof(BOOL), sizeof(UINT64),
                          sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT)};
    for (std::size_t q = 0; q < queries.size(); ++q) {
        SCOPED_TRACE(q);
        for (int i = 0; i < 100; ++i)
            ASSERT_EQ(context->GetData(queries[q].get(), data.data(), sizes[q], 0), S_FALSE);
    }
    layerHooks().leaveQueriesUnanswered(false);
    // No new End is issued, so the answers must come from the ones made while the hook was set.
    for (std::size_t q = 0; q < queries.size(); ++q) {
        SCOPED_TRACE(q);
        HRESULT result = S_FALSE;
        for (int i = 0; i < pollLimit && result == S_FALSE; ++i)
            result = context->GetData(queries[q].get(), data.data(), sizes[q], 0);
        EXPECT_EQ(result, S_OK);
    }
}

struct SizeCase {
    D3D11_QUERY type;
    UINT size;
};

TEST_F(LayerQueryTest, GetDataNeedsTheSizeOfTheQuerysData) {
    const SizeCase cases[] = {
        {D3D11_QUERY_EVENT, sizeof(UINT64)},
        {D3D11_QUERY_EVENT, 0},
        {D3D11_QUERY_TIMESTAMP, sizeof(BOOL)},
        {D3D11_QUERY_TIMESTAMP_DISJOINT, sizeof(UINT64)},
        {D3D11_QUERY_TIMESTAMP_DISJOINT, sizeof(D3D11_QUERY_DATA_TIMESTAMP_DISJOINT) + 1},
    };
    // Larger than any size in the table, and shared by the cases, so a refused call that wrote
    // anything would show as a nonzero byte.
    std::array<uint8_t, 32> data{};
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.size);
        SCOPED_TRACE(c.type);
        layerHooks().clear();
        Ref<ID3D11Query> query = makeQuery(*device.get(), c.type);
        // Pairs the End below with a Begin, leaving the size as the only mistake.
        if (c.type == D3D11_QUERY_TIMESTAMP_DISJOINT)
            context->Begin(query.get());
        context->End(query.get());
        EXPECT_EQ(context->GetData(query.get(), data.data(), c.size, 0), E_INVALIDARG);
        EXPECT_TRUE(violated("GetData: the size does not match"));
        EXPECT_EQ(data, (std::array<uint8_t, 32>{}));
    }
}

TEST_F(LayerQueryTest, OnlyDisjointQueriesBegin) {
    Ref<ID3D11Query> event = makeQuery(*device.get(), D3D11_QUERY_EVENT);
    context->Begin(event.get());
    EXPECT_TRUE(violated("Begin: only timestamp-disjoint queries"));
    // The refused Begin must leave the query usable and its type unchanged.
    D3D11_QUERY_DESC desc;
    event->GetDesc(&desc);
    EXPECT_EQ(desc.Query, D3D11_QUERY_EVENT);
    // The cast yields a kind other than the three used above, and creation must refuse it without
    // handing out an object.
    const D3D11_QUERY_DESC occlusion{static_cast<D3D11_QUERY>(1), 0};
    Ref<ID3D11Query> unsupported;
    EXPECT_EQ(device->CreateQuery(&occlusion, unsupported.put()), E_INVALIDARG);
    EXPECT_FALSE(unsupported);
}

} // namespace

} // namespace velloran::gpu::test
