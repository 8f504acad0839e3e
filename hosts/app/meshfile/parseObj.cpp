/*
 * Parses OBJ text in two passes: reserveFor estimates the array sizes, then each line goes through
 * statement, which gathers elements, triangles and per-corner data in one ObjReader. Faces are
 * resolved and fanned into triangles as they are read, against the elements known at that line.
 * finish moves the arrays into a ScalpMesh and the returned ObjData, so a reader serves one text.
 * Malformed elements and faces end the parse with an exception.
 */
#include "app/meshfile/parseObj.h"

#include "app/meshfile/MeshFileError.h"
#include "app/meshfile/detail/objText.h"
#include "app/meshfile/parseFaceCorner.h"
#include "app/meshfile/resolveObjIndex.h"
#include "mesh/ScalpMesh.h"

#include <array>
#include <cstring>
#include <string>

namespace velloran::app {

namespace {

using detail::nextToken;

// A corner's elements resolved to 0-based indices.
struct ResolvedCorner {
    int32_t v = 0;
    int64_t vt = 0;
    int64_t vn = 0;
};

// Everything read so far; the UV and normal flags clear for good at the first corner without
// that element.
struct ObjReader {
    // A view of the caller's source name, used in messages; the caller's string must outlive the
    // reader.
    std::string_view source;
    std::vector<Vec3f> positions;
    std::vector<ScalpMesh::Uv> texcoords;
    std::vector<Vec3f> normals;
    std::vector<ScalpMesh::Triangle> triangles;
    // One entry per face: the number of consecutive triangles it produced.
    std::vector<int32_t> polygons;
    // Three entries per triangle, in step with triangles for as long as hasUvs holds;
    // cornerNormals follows the same rule with hasNormals.
    std::vector<ScalpMesh::Uv> cornerUvs;
    std::vector<Vec3f> cornerNormals;
    bool hasUvs = true;
    bool hasNormals = true;
    // Scratch space for the current face, kept as members so that its storage is reused from face
    // to face.
    std::vector<FaceCorner> corners;
    std::vector<ResolvedCorner> resolved;
    ObjData data;

    // The && order makes x, y and z take successive tokens. Anything after the third number is
    // ignored; on failure out may be partly written.
    bool readVec3(std::string_view rest, Vec3f& out) const {
        return detail::readFloat(nextToken(rest), out.x) &&
               detail::readFloat(nextToken(rest), out.y) &&
               detail::readFloat(nextToken(rest), out.z);
    }

    void vertex(std::string_view rest, uint64_t line) {
        Vec3f p;
        if (!readVec3(rest, p))
            detail::failLine(source, line, "bad vertex");
        positions.push_back(p);
    }

    void texcoord(std::string_view rest, uint64_t line) {
        ScalpMesh::Uv uv{0.0f, 0.0f};
        if (!detail::readFloat(nextToken(rest), uv[0]))
            detail::failLine(source, line, "bad texture coordinate");
        // The second coordinate is optional: "vt 0.5" gives (0.5, 0). A third is ignored.
        if (!detail::readFloat(nextToken(rest), uv[1]))
            uv[1] = 0.0f;
        texcoords.push_back(uv);
    }

    void normal(std::string_view rest, uint64_t line) {
        Vec3f n;
        if (!readVec3(rest, n))
            detail::failLine(source, line, "bad normal");
        normals.push_back(n);
    }

    // Corner UVs are all or none, so the values gathered from earlier corners are discarded too.
    // With the flag cleared, later faces add no more.
    void dropUvs() {
        hasUvs = false;
        cornerUvs = {};
    }

    void dropNormals() {
        hasNormals = false;
        cornerNormals = {};
    }

    // Works in three steps: parse every corner, resolve every index, then emit triangles. The
    // resolve step must finish first, because any corner of the face may clear hasUvs or
    // hasNormals, and the emit step relies on those flags.
    void face(std::string_view rest, uint64_t line) {
        corners.clear();
        for (std::string_view token = nextToken(rest); !token.empty(); token = nextToken(rest))
            corners.push_back(parseFaceCorner(token, source, line));
        if (corners.size() < 3)
            detail::failLine(source, line, "a face needs 3 corners");
        // resize keeps old elements, so vt and vn may still hold values from an earlier face. They
        // are read only while the matching flag is set, which means that every corner has written
        // its own.
        resolved.resize(corners.size());
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const FaceCorner& c = corners[i];
            ResolvedCorner& r = resolved[i];
            // The size passed is the count read so far, so a negative index is relative to the
            // elements above this line, not to the whole file.
            r.v = static_cast<int32_t>(
                resolveObjIndex(c.v, positions.size(), "vertex", source, line));
            // A written index is checked even after the UVs were dropped, so a bad one still fails
            // the parse.
            if (c.vt)
                r.vt = resolveObjIndex(*c.vt, texcoords.size(), "texture coordinate", source, line);
            else if (hasUvs)
                dropUvs();
            if (c.vn)
                r.vn = resolveObjIndex(*c.vn, normals.size(), "normal", source, line);
            else if (hasNormals)
                dropNormals();
        }
        // A face of n corners makes n - 2 triangles; the check for 3 corners above keeps this at 1
        // or more.
        polygons.push_back(static_cast<int32_t>(corners.size() - 2));
        // A quad with corners 0 1 2 3 gives the triangles 0 1 2 and 0 2 3. UVs and normals are
        // pushed in the same corner order, which keeps them aligned with the triangles.
        for (std::size_t k = 1; k + 1 < resolved.size(); ++k) {
            const std::array<const ResolvedCorner*, 3> t{&resolved[0], &resolved[k],
                                                         &resolved[k + 1]};
            triangles.push_back({t[0]->v, t[1]->v, t[2]->v});
            for (const ResolvedCorner* c : t) {
                if (hasUvs)
                    cornerUvs.push_back(texcoords[static_cast<std::size_t>(c->vt)]);
                if (hasNormals)
                    cornerNormals.push_back(normals[static_cast<std::size_t>(c->vn)]);
            }
        }
    }

    // Keywords are matched by exact case, unlike those of an MTL text. The names are the whole
    // rest of the line, so they may contain spaces. An "o" or "g" without a name leaves the field
    // empty, and the next named one fills it.
    void statement(std::string_view line, uint64_t number) {
        std::string_view rest = line;
        const std::string_view keyword = nextToken(rest);
        if (keyword.empty() || keyword[0] == '#')
            return;
        if (keyword == "v")
            vertex(rest, number);
        else if (keyword == "vt")
            texcoord(rest, number);
        else if (keyword == "vn")
            normal(rest, number);
        else if (keyword == "f")
            face(rest, number);
        else if ((keyword == "o" || keyword == "g") && data.objectName.empty())
            data.objectName = detail::skipBlanks(rest);
        else if (keyword == "usemtl" && data.material.empty())
            data.material = detail::skipBlanks(rest);
    }

    // One quick pass counting statements by their first bytes, so that the large arrays are
    // allocated once: growing them copied and faulted in every element again, a third of the
    // time on a million triangles.
    void reserveFor(std::string_view text) {
        std::size_t v = 0;
        std::size_t vt = 0;
        std::size_t vn = 0;
        std::size_t f = 0;
        const char* p = text.data();
        const char* const end = p + text.size();
        // Two bytes are needed because p[1] is read. The counts are capacity hints: an indented
        // statement is missed here but still parsed later, and the arrays then grow as usual.
        while (end - p >= 2) {
            if (p[0] == 'v') {
                v += detail::isBlank(p[1]);
                vt += p[1] == 't';
                vn += p[1] == 'n';
            } else if (p[0] == 'f') {
                f += detail::isBlank(p[1]);
            }
            const void* lineEnd = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (lineEnd == nullptr)
                break;
            p = static_cast<const char*>(lineEnd) + 1;
        }
        positions.reserve(v);
        texcoords.reserve(vt);
        normals.reserve(vn);
        // One triangle per face is assumed; faces with more corners make the array grow past this.
        triangles.reserve(f);
        polygons.reserve(f);
        if (vt > 0)
            cornerUvs.reserve(3 * f);
        if (vn > 0)
            cornerNormals.reserve(3 * f);
    }

    ObjData finish() {
        // Checked before anything is moved out, since the mesh takes over both arrays.
        if (positions.empty() || triangles.empty())
            throw MeshFileError(std::string(source) + ": no faces");
        auto mesh = std::make_shared<ScalpMesh>(std::move(positions), std::move(triangles));
        mesh->setPolygons(std::move(polygons));
        if (hasUvs && !cornerUvs.empty())
            mesh->setCornerUvs(std::move(cornerUvs));
        data.mesh = std::move(mesh);
        if (hasNormals)
            data.cornerNormals = std::move(cornerNormals);
        // data is a member, so a plain return would copy the corner normals instead of moving
        // them.
        return std::move(data);
    }
};

} // namespace

ObjData parseObj(std::string_view text, std::string_view source) {
    ObjReader reader;
    reader.source = source;
    reader.reserveFor(text);
    detail::TextLines lines(text);
    std::string_view line;
    // Each line is handled fully before the next is fetched, so number() is the line that the
    // error messages name.
    while (lines.next(line))
        reader.statement(line, lines.number());
    return reader.finish();
}

std::shared_ptr<const ScalpMesh> meshFromObjText(std::string_view text, std::string_view source) {
    return parseObj(text, source).mesh;
}

} // namespace velloran::app
