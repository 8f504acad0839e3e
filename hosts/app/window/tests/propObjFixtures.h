#pragma once

#include "strands/Vec3f.h"

#include <string>

class QString;

namespace velloran::app {
class MainWindow;
}

namespace velloran::app::windowtest {

// An OBJ text of a closed UV sphere named `name`, wound outwards: a pole on each side of y,
// `rings` - 1 rings of `segments` points between them, 2 x `segments` x (`rings` - 1)
// triangles. With an even `rings` and `segments` a multiple of 4 it touches its bounding box.
std::string sphereObj(const std::string& name, Vec3f centre, float radius, int rings, int segments);
// The number of triangles sphereObj writes.
int sphereObjTriangles(int rings, int segments);

// Writes the text to the path, replacing the file.
void writeTextFile(const std::string& path, const std::string& text);

// Writes a sphere named `name` as `name`.obj into the folder and adds it to the window as a prop
// in the clay preset, with no occlusion; false, the window having reported why, when refused.
bool addSphereProp(MainWindow& window, const QString& folder, const std::string& name,
                   Vec3f centre = {0, 0, 0}, float radius = 1.0f);

} // namespace velloran::app::windowtest
