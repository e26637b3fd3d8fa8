/*
 * Checks the text the dump tool writes for stored contours, and how it reports damaged input. The
 * first test stores a polyline, a fillet and an arc one after another and looks for each one's
 * class line, cover, points, end line and the total object count. The second feeds hand-written
 * byte strings that run short or claim too many points, and expects return code 1 with a message
 * naming the field it could not read.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "dump.h"
#include "graph_test.h"
#include "vk_arc.h"
#include "vk_plfil.h"

namespace {

// Dumps the whole buffer into a string and passes dumpFile's return code out through rc.
std::string dump(const std::vector<uint8_t>& b, int* rc) {
  std::ostringstream os;
  *rc = vkdump::dumpFile(b.data(), b.size(), os);
  return os.str();
}

TEST(VkdumpEdges, ShowsStoredContours) {
  vktest::TempDir dir;
  VK_POLYLINE line(VK_POINT(1, -2));
  line.Increase(VK_POINT(30, 40));
  VK_POLYFILLET fillet(VK_POINT(5, 6));
  VK_ARC arc;
  arc.SetMiddlePoint(VK_POINT(7, 8));
  arc.SetLastPoint(VK_POINT(-9, 10));
  arc.SetCount(2);
  // The dump should show the cover's lower left as (-9, 8): the smaller x of the end (-9, 10) and
  // the smaller y of the middle (7, 8).
  arc.RecalcInsideCover();
  std::vector<uint8_t> all;
  // The stored forms are joined into one buffer, so the dump reads them in sequence and reports "3
  // object(s)".
  for (const VK_OBJECT* o : std::initializer_list<const VK_OBJECT*>{&line, &fillet, &arc}) {
    const auto b = graphtest::storedForm(*o);
    all.insert(all.end(), b.begin(), b.end());
  }
  int rc;
  const std::string out = dump(all, &rc);
  EXPECT_EQ(rc, 0) << out;
  for (const char* s : {"object class 4618 VK_POLYLINE::", "cover lower left = (1, -2)", "cover upper right = (30, 40)",
                        "count = 2", "point 1 = (30, 40)", "end of VK_POLYLINE:: (44 bytes)",
                        "object class 4622 VK_POLYFILLET::", "point 0 = (5, 6)", "object class 4620 VK_ARC::",
                        "middle = (7, 8)", "end = (-9, 10)", "cover lower left = (-9, 8)", "3 object(s)"}) {
    EXPECT_NE(out.find(s), std::string::npos) << s << "\n" << out;
  }
}

// In the second case the message prices each point at 8 bytes: 268435455 × 8 = 2147483640.
TEST(VkdumpEdges, ReportsDamage) {
  struct Case {
    const char* bytes;
    const char* message;
  } cases[] = {
      {"0A 12 00 00 AA AA 00 00  01 00 00 00 02 00 00 00 03 00 00 00", "truncated point cover upper right"},
      {"0A 12 00 00 AA AA 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  FF FF FF 0F 01 00",
       "point count 268435455 needs 2147483640 bytes, 2 left"},
      {"0C 12 00 00 AA AA 00 00  00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00  01 00 00 00 02 00 00 00  03",
       "truncated point end"},
  };
  for (const Case& c : cases) {
    int rc;
    const std::string out = dump(vktest::hex(c.bytes), &rc);
    EXPECT_EQ(rc, 1) << c.bytes;
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
  }
}

}  // namespace
