/*
 * Checks that an icon name becomes a resource path, and that a path is returned even for an icon
 * that does not exist.
 */
#include "app/ui/uiIconPath.h"

#include <QFile>

#include <gtest/gtest.h>

namespace velloran::app {
namespace {

TEST(uiIconPath, namesTheEmbeddedIcon) {
    EXPECT_EQ(uiIconPath("undo").toStdString(), ":/velloran/icons/ui_undo.svg");
    EXPECT_TRUE(QFile::exists(uiIconPath("falloff_hard")));
    EXPECT_FALSE(QFile::exists(uiIconPath("no_such_icon")));
}

} // namespace
} // namespace velloran::app
