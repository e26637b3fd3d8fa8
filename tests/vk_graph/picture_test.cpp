#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_GOBJ.h"
#include "VK_STOR.h"
#include "dump.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_pictf.h"
#include "vk_zord.h"

namespace {

using graphtest::Canvas;
using vktest::hex;

const std::string kSample = std::string(VK_SOURCE_DIR) + "/samples/house.vkp";
const std::string kRender = std::string(VK_BINARY_DIR) + "/host/vkrender/vkrender";

bool exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> header(uint32_t id) { return u32(id) + u32(0xAAAA); }

// Picture files whose first member at some depth is `member`; what would follow it is left
// out, as reading must stop there.
std::vector<uint8_t> topLevel(const std::vector<uint8_t>& m) { return header(4103) + u32(1) + m; }
std::vector<uint8_t> inElements(const std::vector<uint8_t>& m) { return topLevel(header(4610) + u32(1) + m); }
std::vector<uint8_t> inEdges(const std::vector<uint8_t>& m) { return inElements(header(4615) + u32(1) + m); }
std::vector<uint8_t> inSubObjects(const std::vector<uint8_t>& m) {
  return topLevel(header(4610) + u32(0) + header(4103) + u32(1) + m);
}

std::vector<uint8_t> text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

struct Picture : ::testing::Test, graphtest::DefaultTolerances {
  vktest::TempDir dir;
};

// The longest name the file system allows takes a picture (the new file written beside it
// cannot be that name with an ending), and nothing else is left in the folder.
TEST_F(Picture, TheLongestNameTakesAPicture) {
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture(kSample.c_str(), objects), VK_PICTURE_OK);
  const std::string longest = std::string(251, 'a') + ".vkp";
  ASSERT_EQ(VkStorePicture(longest.c_str(), objects), VK_PICTURE_OK);
  EXPECT_EQ(vktest::readFile(longest), vktest::readFile(kSample));
  std::vector<std::string> names;
  if (DIR* d = ::opendir(".")) {
    while (dirent* e = ::readdir(d))
      if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    ::closedir(d);
  }
  EXPECT_EQ(names, (std::vector<std::string>{longest}));
}

TEST_F(Picture, SampleRoundTripsByteForByte) {
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture(kSample.c_str(), objects), VK_PICTURE_OK);
  ASSERT_EQ(objects.Entries(), 3u);
  const VK_GOBJECT* house = static_cast<VK_GOBJECT*>(objects.First());
  EXPECT_EQ(house->GetName(), VK_STRING("house"));
  EXPECT_EQ(house->GetSubObjects().Entries(), 2u);
  ASSERT_EQ(VkStorePicture("again.vkp", objects), VK_PICTURE_OK);
  EXPECT_EQ(vktest::readFile("again.vkp"), vktest::readFile(kSample));
  EXPECT_FALSE(exists("again.vkp.new"));

  // The paper's own class id at the head of the list is a picture too.
  auto bytes = vktest::readFile(kSample);
  bytes[0] = 0x24;  // 4644
  bytes[1] = 0x12;
  vktest::writeFile("paper.vkp", bytes);
  VK_SLIST again;
  EXPECT_EQ(VkLoadPicture("paper.vkp", again), VK_PICTURE_OK);
  EXPECT_EQ(again.Entries(), 3u);
}

TEST_F(Picture, DumpShowsTheTree) {
  const auto bytes = vktest::readFile(kSample);
  std::ostringstream out;
  EXPECT_EQ(vkdump::dumpFile(bytes.data(), bytes.size(), out), 0);
  const std::string s = out.str();
  for (const char* expected : {"VK_GOBJECT::", "VK_GELEMENT::", "VK_GTEXT::", "VK_TEXTURE::", "VK_ARC::",
                               "VK_POLYFILLET::", "text = \"house\"", "text = \"window\"", "text = \"Sample\"",
                               "sub-objects: object class 4103", "char box = ", "pattern = 16"})
    EXPECT_NE(s.find(expected), std::string::npos) << expected;
  // Each line carries the offset where its field starts (the roof element begins at 0x18: its
  // polyline takes 0x24..0x58, the first point and the cover follow, then the texture at 0x70).
  for (const char* expected : {"00000058        first point = (400, 1100)",
                               "00000060        cover = (400, 1100) - (1600, 1600)",
                               "00000070        texture: object class 4632",
                               "00000078          fore = 0x800000", "00000084          line width = 3"})
    EXPECT_NE(s.find(expected), std::string::npos) << expected << "\n" << s;
  // The door is a sub-object of the house: indented deeper than the house's own elements.
  const size_t house = s.find("element 0: object class 4610");
  const size_t door = s.find("text = \"door\"");
  ASSERT_NE(door, std::string::npos);
  EXPECT_LT(house, door);
}

// Classes that open or create files, or load modules, are refused wherever a picture names
// them; nothing is created and the caller's list is left as it was.
TEST_F(Picture, CraftedFilesOpenNothing) {
  const std::vector<uint8_t> storage = header(4116) + text("created.dat");
  const std::vector<uint8_t> manager = header(4117) + text("created.dat");
  const std::vector<uint8_t> module = header(4868) + std::vector<uint8_t>{1} + header(4112) + u32(3) +
                                      std::vector<uint8_t>{'l', 'i', 'b'};
  // Without the restriction the storage would indeed create its file.
  {
    vktest::writeFile("member.dat", storage);
    VK_STORAGE in("member.dat");
    unsigned long id = 0;
    ASSERT_TRUE(in.Read(id));
    std::unique_ptr<VK_OBJECT> o(BuildObject(id));
    ASSERT_TRUE(o);
    o->ReadFrom(&in);
    ASSERT_TRUE(exists("created.dat"));
    std::remove("created.dat");
    std::unique_ptr<VK_OBJECT> m(BuildObject(4868));
    ASSERT_TRUE(m) << "modules are registered, so refusing them is the restriction's doing";
  }
  vktest::MessageRecorder quiet;
  for (const auto& member : {storage, manager, module}) {
    for (auto place : {topLevel, inElements, inEdges, inSubObjects}) {
      vktest::writeFile("crafted.vkp", place(member));
      VK_SLIST objects;
      objects.Append(new VK_GOBJECT());
      EXPECT_EQ(VkLoadPicture("crafted.vkp", objects), VK_PICTURE_DAMAGED);
      EXPECT_EQ(objects.Entries(), 1u);
      EXPECT_FALSE(exists("created.dat"));
    }
  }
  EXPECT_EQ(VK_BUILD_RESTRICTION::Allows(4116), 1);  // only while a picture is read
}

TEST_F(Picture, DamagedFiles) {
  const auto sample = vktest::readFile(kSample);
  VK_SLIST objects;
  vktest::MessageRecorder quiet;
  // Members of the wrong kind, though of classes a picture holds.
  const std::vector<uint8_t> string = header(4112) + u32(1) + std::vector<uint8_t>{'x'};
  const std::vector<uint8_t> element = header(4615) + u32(0);
  const std::vector<uint8_t> object = header(4610) + u32(0);
  for (const auto& bytes : {topLevel(string), topLevel(element), inElements(object), inSubObjects(element),
                            inEdges(element), inElements(string)}) {
    vktest::writeFile("kind.vkp", bytes);
    EXPECT_EQ(VkLoadPicture("kind.vkp", objects), VK_PICTURE_DAMAGED);
  }
  // Every shorter prefix of the sample is damaged, and so is the sample with a byte more.
  for (size_t n = 4; n < sample.size(); ++n) {
    vktest::writeFile("short.vkp", std::vector<uint8_t>(sample.begin(), sample.begin() + (long)n));
    ASSERT_EQ(VkLoadPicture("short.vkp", objects), VK_PICTURE_DAMAGED) << n;
  }
  vktest::writeFile("long.vkp", sample + std::vector<uint8_t>{0});
  EXPECT_EQ(VkLoadPicture("long.vkp", objects), VK_PICTURE_DAMAGED);
  vktest::writeFile("string.vkp", string);
  EXPECT_EQ(VkLoadPicture("string.vkp", objects), VK_PICTURE_NOT_PICTURE);
  vktest::writeFile("empty.vkp", {});
  EXPECT_EQ(VkLoadPicture("empty.vkp", objects), VK_PICTURE_NOT_PICTURE);
  EXPECT_EQ(VkLoadPicture("missing.vkp", objects), VK_PICTURE_CANNOT_OPEN);
  EXPECT_FALSE(exists("missing.vkp"));
  EXPECT_EQ(objects.Entries(), 0u);
  // A count far beyond what the file holds is refused before anything is read.
  vktest::writeFile("count.vkp", header(4103) + u32(0x7FFFFFFF) + header(4610));
  EXPECT_EQ(VkLoadPicture("count.vkp", objects), VK_PICTURE_DAMAGED);
}

TEST_F(Picture, WritingFailsWithoutHarm) {
  VK_SLIST objects;
  objects.Append(modeltest::object({modeltest::rectangle(0, 0, 5, 5)}));
  vktest::MessageRecorder messages;  // the storage warns that it cannot open the file
  EXPECT_EQ(VkStorePicture("no/such/dir.vkp", objects), VK_PICTURE_CANNOT_WRITE);
  EXPECT_EQ(messages.count(VK_MSG_WARNING), 1u);
  ASSERT_EQ(mkdir("taken.vkp", 0700), 0);  // a directory cannot be replaced by the picture
  EXPECT_EQ(VkStorePicture("taken.vkp", objects), VK_PICTURE_CANNOT_WRITE);
  EXPECT_FALSE(exists("taken.vkp.new"));
  ASSERT_EQ(VkStorePicture("fine.vkp", objects), VK_PICTURE_OK);
  VK_SLIST back;
  ASSERT_EQ(VkLoadPicture("fine.vkp", back), VK_PICTURE_OK);
  EXPECT_EQ(back.Entries(), 1u);
}

// Painting through the index, as the editor window paints, gives the picture the objects draw
// themselves, in the same order.
TEST_F(Picture, IndexPaintsAsTheObjectsDraw) {
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture(kSample.c_str(), objects), VK_PICTURE_OK);
  MATRIXLF quarter{};
  quarter.fxM11 = quarter.fxM22 = 65536 / 4;
  quarter.lM33 = 1;
  Canvas direct(650, 550), indexed(650, 550);
  for (Canvas* c : {&direct, &indexed}) ASSERT_TRUE(GpiSetDefaultViewMatrix(c->ps.GetHandle(), 9, &quarter, TRANSFORM_REPLACE));
  VK_SLIST_ITERATOR it(objects);
  while (VK_OBJECT* o = it()) static_cast<VK_GOBJECT*>(o)->Draw(direct.ps);
  VK_QTREE index(VK_RECTANGLE(0, 0, 2599, 2199), 4);
  VK_SLIST_ITERATOR again(objects);
  while (VK_OBJECT* o = again()) index.InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
  VK_ZSELECT_TREE all;
  index.Select(VK_RECTANGLE(0, 0, 2599, 2199), all);
  EXPECT_EQ(all.Entries(), 8u);
  all.PaintContains(indexed.ps);
  EXPECT_EQ(indexed.snapshot(), direct.snapshot());
  EXPECT_EQ(direct.pixel(250, 125), 0xE0C080u);  // the walls
}

// Under the leak checker the program is told what fontconfig keeps for the whole process.
int run(const std::string& command) {
  const std::string env = "LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp ";
  const int status = std::system((env + command + " 2>err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pixel at paper point (x, y) of a PNG that shows the paper at `scale` (y up in paper, down
// in the file).
uint32_t pngPixel(const std::string& file, double scale, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(file.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const int h = cairo_image_surface_get_height(s);
  const int px = (int)(x * scale), py = h - 1 - (int)(y * scale);
  uint32_t v;
  std::memcpy(&v, cairo_image_surface_get_data(s) + (size_t)py * cairo_image_surface_get_stride(s) + 4 * (size_t)px, 4);
  cairo_surface_destroy(s);
  return v & 0xFFFFFF;
}

TEST_F(Picture, RenderProgram) {
  ASSERT_EQ(run(kRender + " " + kSample + " full.png"), 0);
  ASSERT_EQ(run(kRender + " " + kSample + " small.png 650 550"), 0);
  struct Spot {
    const char* what;
    int x, y;
    uint32_t colour;
  } spots[] = {{"walls", 1000, 500, 0xE0C080}, {"door", 750, 500, 0x804000}, {"window pane", 1225, 775, 0x80C0FF},
               {"window frame", 1090, 640, 0xFFFFFF}, {"sun", 2000, 1800, 0xFFFF00}, {"sky", 2400, 300, 0xFFFFFF}};
  for (const Spot& s : spots) {
    EXPECT_EQ(pngPixel("full.png", 1.0, s.x, s.y), s.colour) << s.what;
    EXPECT_EQ(pngPixel("small.png", 0.25, s.x, s.y), s.colour) << s.what;
  }
  cairo_surface_t* full = cairo_image_surface_create_from_png("full.png");
  EXPECT_EQ(cairo_image_surface_get_width(full), 2600);
  EXPECT_EQ(cairo_image_surface_get_height(full), 2200);
  cairo_surface_destroy(full);

  ASSERT_EQ(run(kRender + " " + kSample + " out.svg 400 300"), 0);
  ASSERT_EQ(run(kRender + " " + kSample + " out.PDF"), 0);
  const auto svg = vktest::readFile("out.svg"), pdf = vktest::readFile("out.PDF");
  EXPECT_NE(std::string(svg.begin(), svg.end()).find("<svg"), std::string::npos);
  EXPECT_EQ(std::string(pdf.begin(), pdf.begin() + 5), "%PDF-");

  vktest::writeFile("bad.vkp", topLevel(header(4116) + text("created.dat")));
  EXPECT_EQ(run(kRender + " bad.vkp bad.png"), 1);
  EXPECT_FALSE(exists("bad.png"));
  EXPECT_FALSE(exists("created.dat"));
  const auto err = vktest::readFile("err.txt");
  EXPECT_NE(std::string(err.begin(), err.end()).find("damaged picture file"), std::string::npos);
  EXPECT_EQ(run(kRender + " " + kSample + " out.gif"), 2);
  EXPECT_EQ(run(kRender + " " + kSample + " out.png 0 10"), 2);
  EXPECT_EQ(run(kRender), 2);
}

}  // namespace
