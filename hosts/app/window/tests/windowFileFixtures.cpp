#include "windowFileFixtures.h"

#include "exchange/AlembicMeshWriter.h"
#include "mesh/ScalpMesh.h"
#include "windowFixtures.h"

#include <QFile>

#include <stdexcept>

namespace velloran::app::windowtest {

QString WindowFiles::path(const QString& name) const { return folder_.filePath(name); }

QString WindowFiles::text(const QString& name, const QByteArray& content) const {
    const QString target = path(name);
    QFile file(target);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        throw std::runtime_error("cannot write the test file " + target.toStdString());
    return target;
}

QString WindowFiles::savedGroom(const QString& name) const {
    const QString target = path(name);
    fixtureGroom()->save(target.toStdString());
    return target;
}

QString WindowFiles::squareObj(const QString& name, float side, float uvShift) const {
    const QString obj = QString("v 0 0 0\nv %1 0 0\nv %1 0 %1\nv 0 0 %1\n"
                                "vt %2 %2\nvt %3 %2\nvt %3 %3\nvt %2 %3\n"
                                "f 1/1 3/3 2/2\nf 1/1 4/4 3/3\n")
                            .arg(side)
                            .arg(uvShift)
                            .arg(uvShift + 1.0f);
    return text(name, obj.toUtf8());
}

QString WindowFiles::squareAbc(const QString& name) const {
    const QString target = path(name);
    const ScalpMesh square({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 2, 1}, {0, 3, 2}});
    AlembicMeshWriter writer(target.toStdString(), "head", 0.0, 1.0 / 24.0);
    writer.writeFrame(square);
    writer.close();
    return target;
}

} // namespace velloran::app::windowtest
