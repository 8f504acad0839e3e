/*
 * Supplies grooms, comparisons and files for the groom file tests. everyMemberGroom fills a
 * GroomFile with values that are easy to lose in text, and firstDifference names the first member
 * in which two grooms differ, which lets a test write a groom, read it and see what changed. The
 * same... helpers in the unnamed namespace compare the nested types, some by bits and some by
 * value. TemporaryFolder owns a folder on disk for as long as it lives, and readText and writeText
 * move whole files without changing a byte.
 */
#include "groomFixtures.h"

#include "file/PrototypeJson.h"
#include "guides/GuideSet.h"
#include "mesh/ScalpMesh.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <stdlib.h>

namespace velloran::filetest {

namespace {

// Two triangles that form one polygon, hence the polygon list {2}. `offset` moves only the first
// point, which is enough to tell the scalp, the extra scalp and the collider apart. -0.0f and
// 1e-30f show whether the sign of zero and tiny values survive.
std::shared_ptr<ScalpMesh> quad(float offset) {
    auto mesh = std::make_shared<ScalpMesh>(
        std::vector<Vec3f>{{offset, 0, 0}, {1, 0.1f, 0}, {1, 1, -0.0f}, {0, 1, 1e-30f}},
        std::vector<ScalpMesh::Triangle>{{0, 1, 2}, {0, 2, 3}});
    mesh->setRestPoints({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}});
    mesh->setPolygons({2});
    mesh->setSubdivision(2, "cage");
    return mesh;
}

bool sameMesh(const ScalpMesh* a, const ScalpMesh* b) {
    // Two missing meshes are the same, and a missing one never equals a present one. The return
    // also keeps null from being dereferenced below.
    if (a == nullptr || b == nullptr)
        return a == b;
    // The names are compared first, so both meshes have each set that the loop looks up.
    if (a->colorSetNames() != b->colorSetNames())
        return false;
    for (const std::string& name : a->colorSetNames())
        if (*a->colorSet(name) != *b->colorSet(name))
            return false;
    auto samePoints = [](const std::vector<Vec3f>& p, const std::vector<Vec3f>& q) {
        return p.size() == q.size() &&
               std::equal(p.begin(), p.end(), q.begin(), [](const Vec3f& u, const Vec3f& v) {
                   // Compares bits, so -0 differs from 0. bit_cast compiles only while Vec3f is
                   // exactly as large as three 32-bit values.
                   return std::bit_cast<std::array<uint32_t, 3>>(u) ==
                          std::bit_cast<std::array<uint32_t, 3>>(v);
               });
    };
    // The subdivision source matters only when there are levels: two meshes at level 0 are the
    // same whatever their sources say.
    return samePoints(a->points(), b->points()) && a->triangles() == b->triangles() &&
           a->cornerUvs() == b->cornerUvs() && samePoints(a->restPoints(), b->restPoints()) &&
           a->polygons() == b->polygons() && a->subdivisionLevels() == b->subdivisionLevels() &&
           (a->subdivisionLevels() == 0 || a->subdivisionSource() == b->subdivisionSource());
}

// Guides are compared in order, so the same guides in another order count as different.
bool sameGuides(const GuideSet* a, const GuideSet* b) {
    if (a == nullptr || b == nullptr)
        return a == b;
    if (a->guides.size() != b->guides.size())
        return false;
    for (std::size_t i = 0; i < a->guides.size(); ++i) {
        const Guide& g = a->guides[i];
        const Guide& h = b->guides[i];
        // The point counts must be compared first: std::equal gets no end for the second range and
        // would read past it if h had fewer points. Coordinates are compared by value here, so -0
        // equals 0, unlike in sameMesh.
        if (g.id != h.id || !(g.root == h.root) || g.points.size() != h.points.size() ||
            !std::equal(g.points.begin(), g.points.end(), h.points.begin(),
                        [](const Vec3f& u, const Vec3f& v) {
                            return u.x == v.x && u.y == v.y && u.z == v.z;
                        }))
            return false;
    }
    return true;
}

bool samePrototype(const InstancePrototype& a, const InstancePrototype& b) {
    // Lays the vectors out as plain floats, so that std::vector's own == can compare them, lengths
    // included.
    auto flat = [](const std::vector<Vec3f>& v) {
        std::vector<float> out;
        for (const Vec3f& p : v)
            out.insert(out.end(), {p.x, p.y, p.z});
        return out;
    };
    return flat(a.positions) == flat(b.positions) && flat(a.normals) == flat(b.normals) &&
           a.indices == b.indices && a.uvs == b.uvs && a.hash == b.hash && a.valid == b.valid;
}

// Pairs are compared in order, with the old and new sides kept apart, so a pair with its sides
// swapped is a difference.
bool sameMarkers(const std::vector<MarkerPair>& a, const std::vector<MarkerPair>& b) {
    auto same = [](const MarkerSide& s, const MarkerSide& t) {
        return s.location == t.location && s.point.x == t.point.x && s.point.y == t.point.y &&
               s.point.z == t.point.z;
    };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](auto& p, auto& q) {
               return same(p.oldSide, q.oldSide) && same(p.newSide, q.newSide);
           });
}

} // namespace

GroomFile everyMemberGroom() {
    GroomFile groom;
    groom.graph = R"({"backdrops":[],"output":""})";
    groom.hierarchy = R"({"guides":[],"version":1})";
    auto scalp = quad(0.0f);
    // Uvs belong to triangle corners, not points: two triangles need six, and the points 0 and 2
    // that both share appear twice. The colour set below has six entries for the same reason.
    scalp->setCornerUvs({{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}});
    scalp->setColorSet("density", std::vector<ScalpMesh::Color>(6, {0.5f, 0.25f, 1, 1}));
    groom.scalp = scalp;
    // Taken from this scalp, so the stored hash fits the mesh in the same record.
    groom.topology = scalp->topologyHash();
    groom.scalps = {{"beard", quad(2.0f)}};
    auto guides = std::make_shared<GuideSet>();
    guides->addGuide(7, {{0, 0, 0}, {0.1f, 1, 0}}).root = {1, 0.1f, 0.25f};
    // The id is 2^64 - 1, the largest there is. It would not survive a trip through a double,
    // which holds integers exactly only up to 2^53, or through a signed 64-bit integer.
    guides->addGuide(18446744073709551615ull, {{1, 2, 3}}).root = {0, 0, 0};
    groom.guides = guides;
    groom.parts = R"({"parts":[1]})";
    groom.correctives = R"([{"frame":1}])";
    groom.flow = R"({"lines":[]})";
    groom.sculpts = R"({"Sculpt1":{"guides":[]}})";
    groom.controls = {{"length", 0.1f}, {"weight", -2.0f}};
    groom.maps = {{"density", {"vertices", "", 1}}, {"tint", {"texture", "maps/tint.png", 4}}};
    groom.colliders = {{"body", quad(5.0f)}};
    groom.followScalp = true;
    groom.scaleSource = ScaleMode::transform;
    groom.scaleReference = 12.5;
    groom.scaleTransformReference = 0.1;
    groom.scalpCache = {"/caches/scalp.abc", "/head", "", ""};
    groom.guideCache = {"/caches/guides.abc", "", "", ""};
    groom.cardBake = {"/bakes/cards", "strands.abc", "", ""};
    // The stamp has its top bit set, so it needs all 64 bits unsigned.
    groom.simCaches = {{"Simulate1", {"/bakes/sim.abc", "/hair", 0xABCDEF0123456789ull, "", ""}}};
    InstancePrototype prototype;
    prototype.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    prototype.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    prototype.indices = {0, 1, 2};
    prototype.uvs = {{0, 0}, {1, 0}, {0, 1}};
    // The hash is made from the points and indices, so it has to come after both are filled in.
    prototype.hash = prototypeHash(prototype);
    prototype.valid = true;
    groom.prototypes = {{"leaf", prototype}};
    // 29.97 has no exact binary form, and firstDifference compares with ==, so the text must carry
    // enough digits to give the same double again.
    groom.framesPerSecond = 29.97;
    groom.units = "mm";
    groom.upAxis = "Z";
    groom.source = "/scenes/head.obj";
    groom.searchPaths = {"/assets", "$ASSETS/tex"};
    MarkerPair pair;
    pair.oldSide = {{0, 0.25f, 0.25f}, {0.5f, 0.25f, 0}};
    pair.newSide = {{-1, 0, 0}, {1, 2, 3}};
    groom.transferMarkers = {pair};
    groom.referencePhotos = R"([{"path":"front.png"}])";
    return groom;
}

// Returns the name of the first differing member, or an empty string when no check fails. The
// whole table is worked out before the loop looks at it, so the order decides only which name is
// reported, and text that is not JSON throws even if an earlier member differs.
std::string firstDifference(const GroomFile& a, const GroomFile& b) {
    auto sameJson = [](const std::string& x, const std::string& y) {
        // Empty text means the member is absent and is not valid JSON, so it equals only another
        // empty text and is never parsed. Other texts are compared as parsed values, so spacing
        // and the order of keys do not count.
        if (x.empty() || y.empty())
            return x == y;
        return nlohmann::json::parse(x) == nlohmann::json::parse(y);
    };
    const std::pair<const char*, bool> checks[] = {
        {"graph", sameJson(a.graph, b.graph)},
        {"hierarchy", sameJson(a.hierarchy, b.hierarchy)},
        {"scalp", sameMesh(a.scalp.get(), b.scalp.get())},
        {"scalps",
         a.scalps.size() == b.scalps.size() &&
             (a.scalps.empty() || (a.scalps[0].name == b.scalps[0].name &&
                                   sameMesh(a.scalps[0].mesh.get(), b.scalps[0].mesh.get())))},
        {"guides", sameGuides(a.guides.get(), b.guides.get())},
        {"parts", sameJson(a.parts, b.parts)},
        {"correctives", sameJson(a.correctives, b.correctives)},
        {"flow", sameJson(a.flow, b.flow)},
        {"sculpts", sameJson(a.sculpts, b.sculpts)},
        {"controls", a.controls == b.controls},
        {"maps", a.maps == b.maps},
        {"colliders", a.colliders.size() == b.colliders.size() &&
                          std::equal(a.colliders.begin(), a.colliders.end(), b.colliders.begin(),
                                     [](auto& x, auto& y) {
                                         return x.first == y.first &&
                                                sameMesh(x.second.get(), y.second.get());
                                     })},
        {"topology", a.topology == b.topology},
        {"followScalp", a.followScalp == b.followScalp},
        {"scaleSource", a.scaleSource == b.scaleSource},
        {"scaleReference", a.scaleReference == b.scaleReference},
        {"scaleTransformReference", a.scaleTransformReference == b.scaleTransformReference},
        {"scalpCache",
         a.scalpCache.file == b.scalpCache.file && a.scalpCache.object == b.scalpCache.object},
        {"guideCache",
         a.guideCache.file == b.guideCache.file && a.guideCache.object == b.guideCache.object},
        {"cardBake",
         a.cardBake.prefix == b.cardBake.prefix && a.cardBake.strands == b.cardBake.strands},
        {"simCaches", a.simCaches.size() == b.simCaches.size() &&
                          std::equal(a.simCaches.begin(), a.simCaches.end(), b.simCaches.begin(),
                                     [](auto& x, auto& y) {
                                         // A bake is compared by file, object and stamp.
                                         // Differences in its other members do not count.
                                         return x.first == y.first &&
                                                x.second.file == y.second.file &&
                                                x.second.object == y.second.object &&
                                                x.second.stamp == y.second.stamp;
                                     })},
        {"prototypes",
         a.prototypes.size() == b.prototypes.size() &&
             std::equal(a.prototypes.begin(), a.prototypes.end(), b.prototypes.begin(),
                        [](auto& x, auto& y) {
                            return x.first == y.first && samePrototype(x.second, y.second);
                        })},
        {"framesPerSecond", a.framesPerSecond == b.framesPerSecond},
        {"units", a.units == b.units},
        {"upAxis", a.upAxis == b.upAxis},
        {"source", a.source == b.source},
        {"searchPaths", a.searchPaths == b.searchPaths},
        {"transferMarkers", sameMarkers(a.transferMarkers, b.transferMarkers)},
        {"referencePhotos", sameJson(a.referencePhotos, b.referencePhotos)},
    };
    for (const auto& [name, same] : checks)
        if (!same)
            return name;
    return {};
}

TemporaryFolder::TemporaryFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velloran-file-XXXXXX").string();
    // mkdtemp replaces the six X's in place with a unique ending and creates the folder, so it
    // needs the string's writable buffer, and `pattern` holds the real path afterwards. If it
    // fails, the constructor throws and the destructor does not run, so nothing is removed.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    path_ = pattern;
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    // The overload with an error code reports failure without throwing. An exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(path_, ignored);
}

std::string readText(const std::string& path) {
    // Binary mode keeps line ends as they are. A file that cannot be opened reads as empty text.
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeText(const std::string& path, const std::string& text) {
    // The stream is a temporary that closes at the end of this statement, so the text has been
    // handed to the file before the function returns. An existing file is replaced.
    std::ofstream(path, std::ios::binary) << text;
}

} // namespace velloran::filetest
