/*
 * Tests how the layer's context keeps the compute shader bindings: which views it accepts in which
 * slot, what it unbinds on a read-write conflict, and who holds references. Each test binds
 * objects through the CSSet calls, reads the slots back through the CSGet calls and compares them
 * with what was set. A broken rule does not surface as an error from the call, since these calls
 * return nothing; it shows up as a text in the violations of layerHooks, which pile up until
 * cleared.
 */
#include "layerTestFixture.h"

#include <functional>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

using LayerBindingTest = LayerTest;

// What CSGet* hands out, without the references it added.
template <class View>
std::vector<View*> bound(ID3D11DeviceContext& context,
                         void (ID3D11DeviceContext::*get)(UINT, UINT, View**), UINT slots) {
    // The vector starts out with null pointers, so a slot that is not filled reads as unbound.
    std::vector<View*> views(slots);
    (context.*get)(0, slots, views.data());
    for (View* view : views) {
        if (view)
            view->Release();
    }
    return views;
}

std::vector<ID3D11ShaderResourceView*> boundResources(ID3D11DeviceContext& context) {
    return bound(context, &ID3D11DeviceContext::CSGetShaderResources, 9);
}

std::vector<ID3D11UnorderedAccessView*> boundAccess(ID3D11DeviceContext& context) {
    return bound(context, &ID3D11DeviceContext::CSGetUnorderedAccessViews, 4);
}

// The later binding for writing wins: every read view of the same resource is removed and
// reported, whatever slot it is in.
TEST_F(LayerBindingTest, BindingAResourceForAccessUnbindsItsShaderResourceViews) {
    Ref<ID3D11Buffer> shared = rawBuffer(16);
    Ref<ID3D11Buffer> other = rawBuffer(16);
    Ref<ID3D11ShaderResourceView> sharedRead = resourceView(shared.get());
    Ref<ID3D11ShaderResourceView> otherRead = resourceView(other.get());
    ID3D11ShaderResourceView* reads[] = {otherRead.get(), sharedRead.get(), sharedRead.get()};
    // Puts the other buffer at t4 and the shared one at both t5 and t6. Reading one resource
    // through several slots is allowed, so nothing is reported yet.
    context->CSSetShaderResources(4, 3, reads);
    EXPECT_TRUE(layerHooks().violations().empty());

    Ref<ID3D11UnorderedAccessView> sharedWrite = accessView(shared.get());
    ID3D11UnorderedAccessView* writes[] = {sharedWrite.get()};
    context->CSSetUnorderedAccessViews(1, 1, writes, nullptr);

    std::vector<ID3D11ShaderResourceView*> expected(9, nullptr);
    expected[4] = otherRead.get();
    EXPECT_EQ(boundResources(*context.get()), expected);
    EXPECT_EQ(boundAccess(*context.get())[1], sharedWrite.get());
    // One violation for each slot that was emptied, not one for the call. The view at t4 belongs
    // to another resource and stays.
    ASSERT_EQ(layerHooks().violations().size(), 2u);
    EXPECT_TRUE(violated("CSSetUnorderedAccessViews: the resource is bound at t5"));
    EXPECT_TRUE(violated("CSSetUnorderedAccessViews: the resource is bound at t6"));
}

// The opposite order: a resource already bound for writing keeps that binding, and the later read
// view is replaced by null.
TEST_F(LayerBindingTest, AShaderResourceViewOfAResourceBoundForAccessBindsNull) {
    Ref<ID3D11Buffer> shared = rawBuffer(16);
    Ref<ID3D11Buffer> other = rawBuffer(16);
    Ref<ID3D11UnorderedAccessView> sharedWrite = accessView(shared.get());
    ID3D11UnorderedAccessView* writes[] = {sharedWrite.get()};
    context->CSSetUnorderedAccessViews(0, 1, writes, nullptr);

    Ref<ID3D11ShaderResourceView> sharedRead = resourceView(shared.get());
    Ref<ID3D11ShaderResourceView> otherRead = resourceView(other.get());
    ID3D11ShaderResourceView* reads[] = {sharedRead.get(), otherRead.get()};
    context->CSSetShaderResources(0, 2, reads);

    // Only t0 is refused; the second view of the same call still arrives at t1.
    std::vector<ID3D11ShaderResourceView*> expected(9, nullptr);
    expected[1] = otherRead.get();
    EXPECT_EQ(boundResources(*context.get()), expected);
    EXPECT_EQ(boundAccess(*context.get())[0], sharedWrite.get());
    ASSERT_EQ(layerHooks().violations().size(), 1u);
    EXPECT_TRUE(violated("CSSetShaderResources: the resource of t0 is bound as an unordered"));
}

// Each call below breaks exactly one rule, and a refused view or buffer must leave all slots
// empty.
TEST_F(LayerBindingTest, SlotsTheKernelsDoNotDeclareAreRefused) {
    Ref<ID3D11Buffer> buffer = rawBuffer(16);
    Ref<ID3D11ShaderResourceView> read = resourceView(buffer.get());
    Ref<ID3D11UnorderedAccessView> write = accessView(buffer.get());
    Ref<ID3D11Texture2D> texture = accessTexture(2);
    Ref<ID3D11UnorderedAccessView> image = accessView(texture.get());
    Ref<ID3D11Buffer> constants = constantBuffer(1);
    ID3D11ShaderResourceView* reads[] = {read.get()};
    ID3D11UnorderedAccessView* writes[] = {write.get()};
    ID3D11UnorderedAccessView* images[] = {image.get()};
    ID3D11Buffer* blocks[] = {constants.get()};
    ID3D11Buffer* notConstants[] = {buffer.get()};

    // The two cases for u0-u2 test both directions: a buffer view at u3, which is the texture's
    // place, and a texture view at u0.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"only t0-t8", [&] { context->CSSetShaderResources(9, 1, reads); }},
        {"only u0-u3", [&] { context->CSSetUnorderedAccessViews(4, 1, writes, nullptr); }},
        {"u0-u2 take buffer views",
         [&] { context->CSSetUnorderedAccessViews(3, 1, writes, nullptr); }},
        {"u0-u2 take buffer views",
         [&] { context->CSSetUnorderedAccessViews(0, 1, images, nullptr); }},
        {"only b0", [&] { context->CSSetConstantBuffers(1, 1, blocks); }},
        {"constant buffer bind flag", [&] { context->CSSetConstantBuffers(0, 1, notConstants); }},
    };
    for (const auto& [problem, call] : cases) {
        SCOPED_TRACE(problem);
        // Drops the previous case's violation, so that the count of 1 speaks for this call alone.
        layerHooks().clear();
        call();
        ASSERT_EQ(layerHooks().violations().size(), 1u);
        EXPECT_TRUE(violated(problem)) << layerHooks().violations()[0];
        EXPECT_EQ(boundResources(*context.get()),
                  std::vector<ID3D11ShaderResourceView*>(9, nullptr));
        EXPECT_EQ(boundAccess(*context.get()), std::vector<ID3D11UnorderedAccessView*>(4, nullptr));
        ID3D11Buffer* bound = nullptr;
        // Null is expected, so there is no reference to release afterwards.
        context->CSGetConstantBuffers(0, 1, &bound);
        EXPECT_EQ(bound, nullptr);
    }
    // Nulls for slots the layer does not keep unbind nothing and break no rule.
    layerHooks().clear();
    ID3D11ShaderResourceView* none[] = {nullptr, nullptr};
    context->CSSetShaderResources(20, 2, none);
    EXPECT_TRUE(layerHooks().violations().empty());
}

// Follows one set of objects through three stages: held by test and context, by the context alone,
// and by the references that the CSGet calls returned.
TEST_F(LayerBindingTest, WhatIsBoundStaysAliveAndCSGetAddsAReference) {
    Ref<ID3D11Buffer> buffer = rawBuffer(16);
    Ref<ID3D11Buffer> constants = constantBuffer(3);
    Ref<ID3D11ShaderResourceView> read = resourceView(buffer.get());
    Ref<ID3D11ComputeShader> shader =
        makeShader("#version 450\nlayout(local_size_x = 1) in;\nvoid main() {}\n");
    ID3D11ShaderResourceView* reads[] = {read.get()};
    ID3D11Buffer* blocks[] = {constants.get()};
    context->CSSetShader(shader.get(), nullptr, 0);
    context->CSSetShaderResources(8, 1, reads);
    context->CSSetConstantBuffers(0, 1, blocks);
    // The serials are noted while the pointers are still held, since they are compared after the
    // test has given up its own references.
    const uint64_t serials[] = {serialOf(read.get()), serialOf(constants.get()),
                                serialOf(shader.get())};
    const uint64_t live = layerHooks().liveObjects();
    // The context holds the read view, and the view in turn holds its buffer, so even the buffer
    // that was never bound directly survives.
    buffer.reset();
    read.reset();
    constants.reset();
    shader.reset();
    EXPECT_EQ(layerHooks().liveObjects(), live);

    Ref<ID3D11ShaderResourceView> gotRead;
    Ref<ID3D11Buffer> gotConstants;
    Ref<ID3D11ComputeShader> gotShader;
    // put hands over the address of an empty pointer, and the Ref then owns the reference that the
    // call added.
    context->CSGetShaderResources(8, 1, gotRead.put());
    context->CSGetConstantBuffers(0, 1, gotConstants.put());
    // Starts at a value other than 0, so that the 0 below proves that the call wrote it.
    UINT instances = 5;
    context->CSGetShader(gotShader.put(), nullptr, &instances);
    EXPECT_EQ(instances, 0u);
    EXPECT_EQ(serialOf(gotRead.get()), serials[0]);
    EXPECT_EQ(serialOf(gotConstants.get()), serials[1]);
    EXPECT_EQ(serialOf(gotShader.get()), serials[2]);

    // Unbinding leaves the caller's references from CSGet* as the only ones.
    ID3D11ShaderResourceView* noReads[] = {nullptr};
    ID3D11Buffer* noBlocks[] = {nullptr};
    context->CSSetShaderResources(8, 1, noReads);
    context->CSSetConstantBuffers(0, 1, noBlocks);
    context->CSSetShader(nullptr, nullptr, 0);
    // The context has let go, but the three references from the CSGet calls still keep everything
    // alive.
    EXPECT_EQ(layerHooks().liveObjects(), live);
    gotRead.reset();
    gotConstants.reset();
    gotShader.reset();
    // Four objects go with three references: the view, the buffer only the view was holding, the
    // constant buffer and the shader.
    EXPECT_EQ(layerHooks().liveObjects(), live - 4);
}

// Binding null is logged like any other binding. The list is compared as a whole, so an extra call
// or a different order fails the test, and the first entry comes from creating the buffer.
TEST_F(LayerBindingTest, SetCallsAreLoggedByName) {
    Ref<ID3D11Buffer> buffer = rawBuffer(16);
    ID3D11Buffer* blocks[] = {nullptr};
    ID3D11ShaderResourceView* reads[] = {nullptr};
    ID3D11UnorderedAccessView* writes[] = {nullptr};
    context->CSSetShader(nullptr, nullptr, 0);
    context->CSSetConstantBuffers(0, 1, blocks);
    context->CSSetShaderResources(0, 1, reads);
    context->CSSetUnorderedAccessViews(0, 1, writes, nullptr);
    std::vector<std::string> operations;
    for (const LayerCall& call : layerHooks().calls())
        operations.push_back(call.operation);
    EXPECT_EQ(operations,
              (std::vector<std::string>{"CreateBuffer", "CSSetShader", "CSSetConstantBuffers",
                                        "CSSetShaderResources", "CSSetUnorderedAccessViews"}));
}

} // namespace

} // namespace velloran::gpu::test
