#include "app/window/withPathNamed.h"

#include "../../ui/tests/qtPrinters.h"

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(WithPathNamed, ThePathFollowsOnlyAMessageThatLacksIt) {
    const struct {
        const char* message;
        const char* path;
        const char* named;
    } cases[] = {
        {"'/g/a.groom' is empty", "/g/a.groom", "'/g/a.groom' is empty"},
        {"cannot open '/m/head.obj'", "/m/head.obj", "cannot open '/m/head.obj'"},
        {"the mesh has no triangles", "/m/head.obj", "the mesh has no triangles (/m/head.obj)"},
        // Another file's name is not this one's.
        {"cannot read '/g/b.groom'", "/g/a.groom", "cannot read '/g/b.groom' (/g/a.groom)"},
        {"no scalp", "", "no scalp"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(withPathNamed(QString::fromUtf8(c.message), QString::fromUtf8(c.path)),
                  QString::fromUtf8(c.named))
            << c.message;
}

} // namespace
} // namespace velloran::app
