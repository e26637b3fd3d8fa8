// Describers of the contours: the edge base (inside cover), polylines and fillets (their points),
// arcs (middle and end point).
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

// One point as a line "name = (x, y)".
bool point(Context& c, const std::string& name) {
  const size_t start = c.r.pos();
  int32_t x, y;
  if (!c.r.i32(x) || !c.r.i32(y)) return c.failAt(start, "truncated point " + name);
  c.lineAt(start, name + " = (" + std::to_string(x) + ", " + std::to_string(y) + ")");
  return true;
}

bool describeEdge(Context& c, uint32_t) { return point(c, "cover lower left") && point(c, "cover upper right"); }

bool describePolyline(Context& c, uint32_t id) {
  if (!describeEdge(c, id)) return false;
  uint32_t n;
  if (!c.fieldU32("count", &n)) return false;
  if ((uint64_t)n * 8 > c.r.remaining())
    return c.fail("point count " + std::to_string(n) + " needs " + std::to_string((uint64_t)n * 8) +
                  " bytes, " + std::to_string(c.r.remaining()) + " left");
  for (uint32_t i = 0; i < n; ++i)
    if (!point(c, "point " + std::to_string(i))) return false;
  return true;
}

bool describeArc(Context& c, uint32_t id) {
  return describeEdge(c, id) && point(c, "middle") && point(c, "end");
}

const bool registered = registerClass(4608, "VK_EDGE::", describeEdge) &&
                        registerClass(4618, "VK_POLYLINE::", describePolyline) &&
                        registerClass(4620, "VK_ARC::", describeArc) &&
                        registerClass(4622, "VK_POLYFILLET::", describePolyline);

}  // namespace
}  // namespace vkdump
