/*
 * Checks compiled shader packs through their reflection data, so a changed uniform layout, vertex
 * input or set of target languages fails here under the pack's name. One test takes each row of a
 * table through stage, uniform block, inputs and generated variants in turn. The other loads from
 * a temporary folder and pins down what a missing file, junk bytes and a good pack each give.
 * Nothing is drawn.
 */
#include "app/render/loadViewportShader.h"

#include "renderFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtGui/private/qshaderdescription_p.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace velloran::app {
namespace {

using Type = QShaderDescription::VariableType;

struct Input {
    int location;
    const char* name;
    Type type;
};

// What one pack must expose. blockBytes also fixes how many members the uniform block has, so
// together with colorMember it describes the whole block.
struct PackContract {
    const char* name;
    QShader::Stage stage;
    int blockBytes;
    const char* colorMember;   // the block's second member
    std::vector<Input> inputs; // checked for vertex shaders only
    // Compared as an exact set: an extra GLSL version fails just as a missing one does.
    std::set<std::string> glsl;
};

// Must stay above the table, whose rows copy it: objects in one file are initialised in order of
// definition.
const std::set<std::string> everyGlsl{"100 es", "120", "150"};

const PackContract packContracts[] = {
    {"lines_lit.vert",
     QShader::VertexStage,
     160,
     "color",
     {{0, "position", Type::Vec3},
      {1, "normal", Type::Vec3},
      {2, "tangent", Type::Vec3},
      {3, "uv", Type::Vec2}},
     everyGlsl},
    {"lines_lit.frag", QShader::FragmentStage, 160, "color", {}, {"150"}},
    {"lines_lit_mask.frag", QShader::FragmentStage, 160, "color", {}, {"400"}},
    {"strands.vert",
     QShader::VertexStage,
     160,
     "color",
     {{0, "position", Type::Vec3}, {1, "uv", Type::Vec2}},
     everyGlsl},
    {"strands_colored.vert",
     QShader::VertexStage,
     160,
     "itemColor",
     {{0, "position", Type::Vec3}, {1, "color", Type::Vec4}, {2, "uv", Type::Vec2}},
     everyGlsl},
    {"strands.frag", QShader::FragmentStage, 160, "color", {}, {"150"}},
    {"strands_mask.frag", QShader::FragmentStage, 160, "color", {}, {"400"}},
    {"flat.vert", QShader::VertexStage, 128, "color", {{0, "position", Type::Vec3}}, everyGlsl},
    {"flat_colored.vert",
     QShader::VertexStage,
     128,
     "itemColor",
     {{0, "position", Type::Vec3}, {1, "color", Type::Vec4}},
     everyGlsl},
    {"flat.frag", QShader::FragmentStage, 128, "color", {}, everyGlsl},
    {"surface.vert",
     QShader::VertexStage,
     128,
     "color",
     {{0, "position", Type::Vec3}, {1, "normal", Type::Vec3}},
     everyGlsl},
    {"surface.frag", QShader::FragmentStage, 128, "color", {}, everyGlsl},
    {"dots.vert",
     QShader::VertexStage,
     144,
     "itemColor",
     {{0, "position", Type::Vec3}, {1, "offset", Type::Vec2}, {2, "color", Type::Vec4}},
     everyGlsl},
};

// ES is a flag beside the number, so version 100 with GlslEs becomes "100 es" and plain 150
// becomes "150", the spelling used in the table.
std::string versionText(const QShaderVersion& version) {
    return std::to_string(version.version()) +
           (version.flags() & QShaderVersion::GlslEs ? " es" : "");
}

TEST(viewportShadersTest, EveryPackKeepsItsContract) {
    // In block order; the null entry is the second member, whose name comes from the row. A
    // smaller block uses a prefix: 128 bytes end at light, 144 at viewport, 160 at lines. A row
    // above 160 bytes needs more names here, or the loop reads past the array.
    const char* blockMembers[] = {"mvp",   nullptr,    "highlight", "camera",
                                  "light", "viewport", "lines"};
    for (const PackContract& contract : packContracts) {
        SCOPED_TRACE(contract.name);
        const QShader shader = loadViewportShader(QString::fromLatin1(contract.name));
        ASSERT_TRUE(shader.isValid());
        EXPECT_EQ(shader.stage(), contract.stage);

        const QShaderDescription description = shader.description();
        ASSERT_EQ(description.uniformBlocks().size(), 1);
        const QShaderDescription::UniformBlock block = description.uniformBlocks()[0];
        EXPECT_EQ(block.blockName, "buf");
        EXPECT_EQ(block.binding, 0);
        EXPECT_EQ(block.size, contract.blockBytes);
        // The matrix fills 64 bytes, the room of four vectors, yet counts as one member, hence the
        // 3: 160 / 16 - 3 = 7, and 128 gives 5.
        ASSERT_EQ(block.members.size(), contract.blockBytes / 16 - 3);
        for (int i = 0; i < block.members.size(); ++i) {
            const QShaderDescription::BlockVariable& member = block.members[i];
            // The vectors follow the matrix without gaps: member 1 at 64, member 2 at 80, member 6
            // at 144.
            EXPECT_EQ(member.offset, i == 0 ? 0 : 48 + 16 * i) << member.name.constData();
            EXPECT_EQ(member.name,
                      QByteArray(blockMembers[i] ? blockMembers[i] : contract.colorMember));
            EXPECT_EQ(member.type, i == 0 ? Type::Mat4 : Type::Vec4);
        }

        if (contract.stage == QShader::VertexStage) {
            const QList<QShaderDescription::InOutVariable> inputs = description.inputVariables();
            // Compared first, so that an input the table does not list fails too; the loop below
            // only looks for the listed ones.
            ASSERT_EQ(inputs.size(), qsizetype(contract.inputs.size()));
            for (const Input& expected : contract.inputs) {
                // Matched by location, so the order in which reflection lists the inputs does not
                // matter.
                const auto found = std::find_if(inputs.begin(), inputs.end(), [&](const auto& v) {
                    return v.location == expected.location;
                });
                ASSERT_NE(found, inputs.end()) << "location " << expected.location;
                EXPECT_EQ(found->name, QByteArray(expected.name));
                EXPECT_EQ(found->type, expected.type) << expected.name;
            }
        }

        std::set<std::string> glsl;
        bool spirv = false;
        bool hlsl = false;
        bool msl = false;
        for (const QShaderKey& key : shader.availableShaders()) {
            const QShaderVersion version = key.sourceVersion();
            switch (key.source()) {
            case QShader::GlslShader:
                glsl.insert(versionText(version));
                break;
            case QShader::SpirvShader:
                // One key with the expected version is enough; further keys of the same language
                // do not clear the flag.
                spirv = spirv || version.version() == 100;
                break;
            case QShader::HlslShader:
                hlsl = hlsl || version.version() == 50;
                break;
            case QShader::MslShader:
                msl = msl || version.version() == 12;
                break;
            default:
                break;
            }
        }
        EXPECT_EQ(glsl, contract.glsl);
        EXPECT_TRUE(spirv);
        EXPECT_TRUE(hlsl);
        EXPECT_TRUE(msl);
    }
}

TEST(viewportShadersTest, AMissingPackWarnsAndBadBytesGiveAnInvalidShader) {
    const QTemporaryDir folder;
    const QString root = folder.path() + QLatin1Char('/');
    QFile junk(root + QStringLiteral("junk.frag.qsb"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("not a shader pack");
    junk.close();
    // A good pack beside the junk shows that the folder is really searched, so the two failures
    // below come from the files and not from the path.
    QFile::copy(QStringLiteral(":/velloran/shaders/flat.vert.qsb"), root + "flat.vert.qsb");

    const CapturedMessages messages;
    EXPECT_FALSE(loadViewportShader(QStringLiteral("strands.vert"), root).isValid());
    EXPECT_FALSE(loadViewportShader(QStringLiteral("junk.frag"), root).isValid());
    EXPECT_TRUE(loadViewportShader(QStringLiteral("flat.vert"), root).isValid());
    // The missing pack is the one message expected: the junk pack is invalid but adds nothing to
    // this list.
    EXPECT_EQ(messages.ours(), QStringList{QStringLiteral(
                                   "Velloran: shader strands.vert is missing from the resources")});
}

} // namespace
} // namespace velloran::app
