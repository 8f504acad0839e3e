/*
 * Runs small GLSL compute shaders through the Direct3D 11 calls and checks which data they reach,
 * what the call log records and how bad shader text is refused. Shaders name GL binding points
 * while the tests bind Direct3D registers, so a correct result depends on the layer's mapping
 * between the two. Each dispatch needs the shader and its views set on the context first; outputs
 * are then read back as words, or as texels through GL. The log identifies objects by serial, with
 * 0 for an empty register.
 */
#include "layerTestFixture.h"

#include "gpu/detail/GLFunctions.h"

#include <array>
#include <numeric>

namespace velloran::gpu::test {

namespace {

using namespace d3d11;

class LayerDispatchTest : public LayerTest {
protected:
    // Runs the shader with `read` at t0 and `write` at u0.
    void dispatch(ID3D11ComputeShader* shader, ID3D11ShaderResourceView* read,
                  ID3D11UnorderedAccessView* write, UINT groups) {
        // State is set before Dispatch, which uses whatever is bound at that moment. The addresses
        // of the parameters serve as arrays of one view, and groups counts along x only.
        context->CSSetShader(shader, nullptr, 0);
        context->CSSetShaderResources(0, 1, &read);
        context->CSSetUnorderedAccessViews(0, 1, &write, nullptr);
        context->Dispatch(groups, 1, 1);
    }
};

// Binding 1 is t0 and binding 4 is u0. Adding 1 makes each result odd, so even input 0 gives 1 and
// can be told from a word that was never written.
const char* const doubling = R"(#version 450
layout(local_size_x = 64) in;
layout(std430, binding = 1) readonly buffer In { uint inWords[]; };
layout(std430, binding = 4) buffer Out { uint outWords[]; };
void main() {
    uint i = gl_GlobalInvocationID.x;
    outWords[i] = 2u * inWords[i] + 1u;
}
)";

TEST_F(LayerDispatchTest, AShaderReadsT0AndWritesU0) {
    std::vector<uint32_t> input(128);
    std::iota(input.begin(), input.end(), 0u);
    Ref<ID3D11Buffer> in = rawBuffer(input);
    Ref<ID3D11Buffer> out = rawBuffer(4 * 128);
    Ref<ID3D11ShaderResourceView> read = resourceView(in.get());
    Ref<ID3D11UnorderedAccessView> write = accessView(out.get());
    Ref<ID3D11ComputeShader> shader = makeShader(doubling);
    // Two groups of 64 invocations cover all 128 words; one group would leave the upper half at
    // zero.
    dispatch(shader.get(), read.get(), write.get(), 2);

    std::vector<uint32_t> expected(128);
    for (uint32_t i = 0; i < 128; ++i)
        expected[i] = 2 * i + 1;
    EXPECT_EQ(readWords(out.get()), expected);
    EXPECT_TRUE(layerHooks().violations().empty());
}

TEST_F(LayerDispatchTest, AViewBindsOnlyItsElements) {
    std::vector<uint32_t> input(64);
    std::iota(input.begin(), input.end(), 0u);
    Ref<ID3D11Buffer> in = rawBuffer(input);
    Ref<ID3D11Buffer> out = rawBuffer(4 * 64);
    // Elements 16..47 of the input land in elements 0..31 of the output.
    const D3D11_SHADER_RESOURCE_VIEW_DESC readDesc = rawResourceDesc(32, 16);
    const D3D11_UNORDERED_ACCESS_VIEW_DESC writeDesc = rawAccessDesc(32);
    Ref<ID3D11ShaderResourceView> read;
    Ref<ID3D11UnorderedAccessView> write;
    ASSERT_EQ(device->CreateShaderResourceView(in.get(), &readDesc, read.put()), S_OK);
    ASSERT_EQ(device->CreateUnorderedAccessView(out.get(), &writeDesc, write.put()), S_OK);
    Ref<ID3D11ComputeShader> shader = makeShader(R"(#version 450
layout(local_size_x = 1) in;
layout(std430, binding = 1) readonly buffer In { uint inWords[]; };
layout(std430, binding = 4) buffer Out { uint outWords[]; };
void main() { outWords[0] = uint(inWords.length()); outWords[1] = inWords[0]; }
)");
    dispatch(shader.get(), read.get(), write.get(), 1);
    const std::vector<uint32_t> words = readWords(out.get());
    ASSERT_EQ(words.size(), 64u);
    // The shader's length() must report the 32 elements of the view and not the 64 words of the
    // buffer.
    EXPECT_EQ(words[0], 32u);
    // Index 0 in the shader is word 16 of the buffer, whose value equals its index.
    EXPECT_EQ(words[1], 16u);
}

enum class Slot { Resource, Access, Image, Constants };

// Pairs a Direct3D register with the GL binding a shader must declare to reach it. GL numbers
// storage buffers, images and uniform blocks separately, so u3 and b0 can both be binding 0
// without a clash.
struct Register {
    const char* name;
    Slot kind;
    UINT slot;
    int binding;
};

// Builds a shader that touches the one register under test. Inputs are copied to word 0 of binding
// 4, which is u0, so they show up in the first output; a buffer written by the shader receives 777
// directly. For t3 the shader declares In at binding 7 and copies its first word.
std::string registerShader(const Register& r) {
    const std::string binding = std::to_string(r.binding);
    const std::string head = "#version 450\nlayout(local_size_x = 1) in;\n";
    const std::string out = "layout(std430, binding = 4) buffer Out { uint outWords[]; };\n";
    switch (r.kind) {
    case Slot::Resource:
        return head + out + "layout(std430, binding = " + binding +
               ") readonly buffer In { uint inWords[]; };\n"
               "void main() { outWords[0] = inWords[0]; }\n";
    case Slot::Access:
        return head + "layout(std430, binding = " + binding +
               ") buffer Target { uint target[]; };\nvoid main() { target[0] = 777u; }\n";
    // Writes the texel at x = 1, whose four distinct channels are floats 4 to 7 of what texels()
    // returns.
    case Slot::Image:
        return head + "layout(rgba32f, binding = " + binding +
               ") writeonly uniform image2D target;\n"
               "void main() { imageStore(target, ivec2(1, 0), vec4(1.0, 2.0, 3.0, 4.0)); }\n";
    case Slot::Constants:
        return head + out + "layout(std140, binding = " + binding +
               ") uniform Block { uint value; };\nvoid main() { outWords[0] = value; }\n";
    }
    // Reached only if kind holds none of the enumerators.
    return std::string();
}

// Every register holds a resource of its own, so that a shader reading the wrong GL binding
// sees another register's value.
class LayerRegisterTest : public LayerTest {
protected:
    // Drops the references before the base class tears down. As members they would otherwise last
    // until the fixture object is destroyed, which comes after TearDown.
    void TearDown() override {
        inputs = {};
        reads = {};
        outputs = {};
        texture.reset();
        writes = {};
        constants.reset();
        LayerTest::TearDown();
    }

    // Called once per case, so new buffers replace the old ones and a word written by an earlier
    // shader cannot pass for a result of the current one.
    void bindAll() {
        for (UINT t = 0; t < 9; ++t) {
            // The value names the register: t0 holds 100 and t8 holds 108, all different from the
            // 555 in b0 and the 777 a shader writes.
            inputs[t] = rawBuffer(std::vector<uint32_t>{100 + t});
            reads[t] = resourceView(inputs[t].get());
            ID3D11ShaderResourceView* view = reads[t].get();
            context->CSSetShaderResources(t, 1, &view);
        }
        for (UINT u = 0; u < 3; ++u) {
            outputs[u] = rawBuffer(4);
            writes[u] = accessView(outputs[u].get());
        }
        // u3 takes a texture while u0 to u2 take buffers, so both kinds of view are set in one
        // call.
        texture = accessTexture(2);
        writes[3] = accessView(texture.get());
        ID3D11UnorderedAccessView* views[] = {writes[0].get(), writes[1].get(), writes[2].get(),
                                              writes[3].get()};
        context->CSSetUnorderedAccessViews(0, 4, views, nullptr);
        constants = constantBuffer(555);
        ID3D11Buffer* blocks[] = {constants.get()};
        context->CSSetConstantBuffers(0, 1, blocks);
    }

    // Reads the texture through GL itself, using the name behind the layer's object, and therefore
    // needs a current GL context. The 8 floats are two RGBA texels, and the size is passed in
    // bytes: 4 * 8 = 32.
    std::vector<float> texels() {
        gpu::detail::GLFunctions gl;
        EXPECT_TRUE(gpu::detail::loadGLFunctions(gl));
        std::vector<float> values(8);
        gl.GetTextureImage(glNameOf(texture.get()), 0, GL_RGBA, GL_FLOAT,
                           static_cast<GLsizei>(4 * values.size()), values.data());
        return values;
    }

    std::array<Ref<ID3D11Buffer>, 9> inputs;
    std::array<Ref<ID3D11ShaderResourceView>, 9> reads;
    std::array<Ref<ID3D11Buffer>, 3> outputs;
    Ref<ID3D11Texture2D> texture;
    std::array<Ref<ID3D11UnorderedAccessView>, 4> writes;
    Ref<ID3D11Buffer> constants;
};

TEST_F(LayerRegisterTest, EachRegisterIsTheGLBindingTheKernelsDeclare) {
    // The numbers are not consecutive: t0 to t2 use 1 to 3, u0 to u2 use 4 to 6, t3 to t6 continue
    // at 7 to 10, and t7 and t8 use 12 and 13. A change to the layer's mapping has to agree with
    // this table.
    const Register cases[] = {
        {"t0", Slot::Resource, 0, 1},  {"t1", Slot::Resource, 1, 2},  {"t2", Slot::Resource, 2, 3},
        {"t3", Slot::Resource, 3, 7},  {"t4", Slot::Resource, 4, 8},  {"t5", Slot::Resource, 5, 9},
        {"t6", Slot::Resource, 6, 10}, {"t7", Slot::Resource, 7, 12}, {"t8", Slot::Resource, 8, 13},
        {"u0", Slot::Access, 0, 4},    {"u1", Slot::Access, 1, 5},    {"u2", Slot::Access, 2, 6},
        {"u3", Slot::Image, 3, 0},     {"b0", Slot::Constants, 0, 0},
    };
    for (const Register& r : cases) {
        SCOPED_TRACE(r.name);
        bindAll();
        Ref<ID3D11ComputeShader> shader = makeShader(registerShader(r));
        context->CSSetShader(shader.get(), nullptr, 0);
        context->Dispatch(1, 1, 1);
        std::array<uint32_t, 3> written{};
        for (UINT u = 0; u < 3; ++u)
            written[u] = readWords(outputs[u].get()).at(0);
        // Words that should stay untouched are compared as well. For t3 the result is {103, 0, 0},
        // for u1 it is {0, 777, 0}, and for the image all three stay zero.
        std::array<uint32_t, 3> expected{};
        if (r.kind == Slot::Resource)
            expected[0] = 100 + r.slot;
        else if (r.kind == Slot::Access)
            expected[r.slot] = 777;
        else if (r.kind == Slot::Constants)
            expected[0] = 555;
        EXPECT_EQ(written, expected);
        // A new texture's texels are undefined, so only the written one is compared.
        const std::vector<float> all = texels();
        const std::vector<float> second(all.begin() + 4, all.end());
        const std::vector<float> stored{1.0f, 2.0f, 3.0f, 4.0f};
        if (r.kind == Slot::Image)
            EXPECT_EQ(second, stored);
        else
            EXPECT_NE(second, stored);
        EXPECT_TRUE(layerHooks().violations().empty());
    }
}

TEST_F(LayerDispatchTest, LogsTheGroupsAndTheSerialsOfWhatIsBound) {
    Ref<ID3D11Buffer> in = rawBuffer(64);
    Ref<ID3D11Buffer> out = rawBuffer(64);
    Ref<ID3D11Buffer> constants = constantBuffer(0);
    Ref<ID3D11Texture2D> texture = accessTexture(4);
    Ref<ID3D11ShaderResourceView> read = resourceView(in.get());
    Ref<ID3D11UnorderedAccessView> write = accessView(out.get());
    Ref<ID3D11UnorderedAccessView> image = accessView(texture.get());
    Ref<ID3D11ComputeShader> shader = makeShader(doubling);
    ID3D11ShaderResourceView* reads[] = {read.get()};
    ID3D11UnorderedAccessView* writes[] = {write.get()};
    ID3D11UnorderedAccessView* images[] = {image.get()};
    ID3D11Buffer* blocks[] = {constants.get()};
    context->CSSetShader(shader.get(), nullptr, 0);
    context->CSSetShaderResources(0, 1, reads);
    // The same view sits at t0 and t7, so the log must repeat its serial and keep zeros in the
    // registers between.
    context->CSSetShaderResources(7, 1, reads);
    context->CSSetUnorderedAccessViews(2, 1, writes, nullptr);
    context->CSSetUnorderedAccessViews(3, 1, images, nullptr);
    context->CSSetConstantBuffers(0, 1, blocks);
    // Three different group counts, so swapped axes would show in the log.
    context->Dispatch(3, 2, 1);

    ASSERT_FALSE(layerHooks().calls().empty());
    // Creations are logged too, so the dispatch is taken from the end of the list.
    const LayerCall& call = layerHooks().calls().back();
    EXPECT_EQ(call.operation, "Dispatch");
    EXPECT_EQ(call.groups, (std::array<UINT, 3>{3, 2, 1}));
    EXPECT_EQ(call.shader, serialOf(shader.get()));
    EXPECT_EQ(call.constants, serialOf(constants.get()));
    std::array<uint64_t, 9> resources{};
    resources[0] = resources[7] = serialOf(in.get());
    EXPECT_EQ(call.resources, resources);
    // The serials belong to the buffer and texture behind the views, not to the views. Registers
    // u0 and u1 were never set and read 0.
    EXPECT_EQ(call.unorderedAccess,
              (std::array<uint64_t, 4>{0, 0, serialOf(out.get()), serialOf(texture.get())}));
    EXPECT_EQ(call.created, 0u);
}

TEST_F(LayerDispatchTest, WithoutAShaderNothingRuns) {
    Ref<ID3D11Buffer> out = rawBuffer(4 * 64);
    Ref<ID3D11UnorderedAccessView> write = accessView(out.get());
    ID3D11UnorderedAccessView* writes[] = {write.get()};
    context->CSSetUnorderedAccessViews(0, 1, writes, nullptr);
    context->Dispatch(1, 1, 1);
    // The refused dispatch must still appear in the log, with 0 for the shader, and leave the
    // bound output at zeros.
    EXPECT_TRUE(violated("Dispatch: no compute shader is set"));
    ASSERT_FALSE(layerHooks().calls().empty());
    EXPECT_EQ(layerHooks().calls().back().shader, 0u);
    EXPECT_EQ(readWords(out.get()), std::vector<uint32_t>(64, 0));
}

struct BadShader {
    const char* name;
    std::string text;
    // Follows the "CreateComputeShader: " prefix in the expected violation, which tells the
    // failing stage apart.
    const char* problem;
};

TEST_F(LayerDispatchTest, ShaderTextThatDoesNotBuildCreatesNothing) {
    // Each text fails at a different point: the first does not compile, the second compiles but
    // has no main to link, and the third has no text at all.
    const BadShader cases[] = {
        {"syntax error", "#version 450\nlayout(local_size_x = 1) in;\nvoid main() { oops }\n",
         "the shader does not compile"},
        {"no entry point", "#version 450\nlayout(local_size_x = 1) in;\n",
         "the shader does not link"},
        {"empty", "", "needs the shader's text"},
    };
    for (const BadShader& c : cases) {
        SCOPED_TRACE(c.name);
        layerHooks().clear();
        const uint64_t live = layerHooks().liveObjects();
        ID3D11ComputeShader* shader = nullptr;
        EXPECT_EQ(device->CreateComputeShader(c.text.data(), c.text.size(), nullptr, &shader),
                  E_INVALIDARG);
        EXPECT_EQ(shader, nullptr);
        // Compile and link failures must not leave a live object behind, just as the null result
        // and the created serial of 0 say.
        EXPECT_EQ(layerHooks().liveObjects(), live);
        ASSERT_EQ(layerHooks().calls().size(), 1u);
        EXPECT_EQ(layerHooks().calls()[0].created, 0u);
        // The message falls back to an empty string when no violation was logged, so printing the
        // failure does not index an empty list.
        EXPECT_TRUE(violated(std::string("CreateComputeShader: ") + c.problem))
            << (layerHooks().violations().empty() ? "" : layerHooks().violations()[0]);
    }
}

TEST_F(LayerDispatchTest, ShaderTextIsTakenByLengthAndWithoutLinkage) {
    // Only the length counts: the bytes after it would not compile.
    const std::string text = std::string(doubling) + "garbage(";
    const std::size_t length = std::string(doubling).size();
    Ref<ID3D11ComputeShader> shader;
    EXPECT_EQ(device->CreateComputeShader(text.data(), length, nullptr, shader.put()), S_OK);
    EXPECT_TRUE(shader);
    int notALinkage = 0;
    // Only has to be non-null. It points to an int, so the layer must refuse it without using it
    // as an object. The text and length are the ones accepted above, which leaves the linkage as
    // the cause.
    auto* linkage = reinterpret_cast<ID3D11ClassLinkage*>(&notALinkage);
    Ref<ID3D11ComputeShader> linked;
    EXPECT_EQ(device->CreateComputeShader(doubling, length, linkage, linked.put()), E_INVALIDARG);
    EXPECT_FALSE(linked);
}

} // namespace

} // namespace velloran::gpu::test
