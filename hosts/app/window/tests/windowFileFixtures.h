#pragma once

#include <QString>
#include <QTemporaryDir>

namespace velloran::app::windowtest {

// A scratch folder of the files the window's file commands read: fixture grooms, meshes and
// texts, each at the name given.
class WindowFiles {
public:
    QString path(const QString& name) const;
    // The file with the bytes of the text.
    QString text(const QString& name, const QByteArray& content) const;
    // The fixture groom (fixtureGroom) saved there.
    QString savedGroom(const QString& name) const;
    // A square of side `side` on the XZ plane at the origin, as an OBJ with UVs shifted by
    // `uvShift` and as an Alembic mesh.
    QString squareObj(const QString& name, float side = 1.0f, float uvShift = 0.0f) const;
    QString squareAbc(const QString& name) const;

private:
    QTemporaryDir folder_;
};

} // namespace velloran::app::windowtest
