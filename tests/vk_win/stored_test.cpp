// Fonts, bitmaps, list items, positions and pointer objects: their stored forms byte by byte,
// reading them back through the factory, and damaged forms refused without harm. Bitmaps from
// the resource module and from files by name.
#include <memory>
#include <sstream>
#include <vector>

#include "VK_FACT.h"
#include "VK_GRES.h"
#include "VK_STOR.h"
#include "VK_WIN.h"  // the editor's include of the layer
#include "dump.h"
#include "vk_test.h"
#include "vk_win_test.h"

using vktest::hex;
using vktest::hexOf;
using vktest::readFile;
using vktest::writeFile;

namespace {

void store(const VK_OBJECT& o, const char* name) {
  VK_STORAGE s(name);
  ASSERT_TRUE(o.StoreTo(&s));
  EXPECT_EQ(s.CurrentAddr(), o.BinaryStoreSize());
}

// Reads one object the way loaders do: class id, factory, ReadFrom.
std::unique_ptr<VK_OBJECT> load(const char* name) {
  VK_STORAGE s(name);
  unsigned long id = 0;
  if (!s.Read(id)) return nullptr;
  std::unique_ptr<VK_OBJECT> o(BuildObject(id));
  if (!o || !o->ReadFrom(&s)) return nullptr;
  return o;
}

TEST(Stored, Font) {
  vktest::TempDir dir;
  VK_FONT f("Helv", VK_FONT_BOLD);
  store(f, "f.bin");
  std::vector<uint8_t> expect = hex("03 14 00 00 AA AA 00 00  07 00  48 65 6C 76");
  expect.resize(8 + 2 + 32, 0);
  EXPECT_EQ(hexOf(readFile("f.bin")), hexOf(expect));
  auto back = load("f.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ClassId(), 5123u);
  EXPECT_TRUE(back->IsEqual(&f));
  EXPECT_STREQ(static_cast<VK_FONT*>(back.get())->GetFamily(), "Helv");
  EXPECT_TRUE(static_cast<VK_FONT*>(back.get())->IsBold());

  // Damaged: a weight out of range, a name without its zero, a short file.
  std::vector<uint8_t> bad = expect;
  bad[8] = 0;
  writeFile("bad1.bin", bad);
  bad = expect;
  for (size_t i = 10; i < bad.size(); ++i) bad[i] = 'x';
  writeFile("bad2.bin", bad);
  writeFile("bad3.bin", std::vector<uint8_t>(expect.begin(), expect.begin() + 20));
  for (const char* name : {"bad1.bin", "bad2.bin", "bad3.bin"}) {
    VK_FONT g("Keep", VK_FONT_NORMAL);
    VK_STORAGE s(name);
    EXPECT_FALSE(g.ReadFrom(&s)) << name;
    EXPECT_STREQ(g.GetFamily(), "Keep") << name;
    EXPECT_EQ(g.GetWeight(), VK_FONT_NORMAL) << name;
  }
}

TEST(Stored, FontAttributes) {
  VK_FONT longName("A family name longer than thirty-one bytes", 9);
  EXPECT_EQ(std::string(longName.GetFamily()).size(), 31u);
  EXPECT_EQ(VK_FONT("x", 0).GetWeight(), VK_FONT_NORMAL);
  FATTRS fat = VK_FONT("Courier", VK_FONT_BOLD).GetAttributes();
  EXPECT_STREQ(fat.szFacename, "Courier");
  EXPECT_TRUE(fat.fsSelection & FATTR_SEL_BOLD);
  VK_FONT a("courier"), b("COURIER"), c("courier", VK_FONT_BOLD);
  EXPECT_TRUE(a.IsEqual(&b));
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_FALSE(a.IsEqual(&c));
  // Copies are held by nobody; sharing is by holder count.
  a.refCount = 2;
  VK_FONT d(a);
  EXPECT_EQ(d.refCount, 0);
}

TEST(Stored, Bitmap) {
  vktest::TempDir dir;
  const uint32_t px[2] = {0x112233, 0xA0B0C0};
  VK_BITMAP bm(2, 1, px);
  store(bm, "b.bin");
  EXPECT_EQ(hexOf(readFile("b.bin")),
            hexOf(hex("04 14 00 00 AA AA 00 00  02 00 00 00  01 00 00 00  33 22 11  C0 B0 A0")));
  auto back = load("b.bin");
  ASSERT_TRUE(back);
  VK_BITMAP* b = static_cast<VK_BITMAP*>(back.get());
  EXPECT_TRUE(b->IsEqual(&bm));
  EXPECT_EQ(b->Pixel(1, 0), 0xA0B0C0u);
  EXPECT_EQ(b->Pixel(2, 0), 0xFFFFFFFFu);

  // An empty bitmap stores its two zero sizes.
  store(VK_BITMAP(), "e.bin");
  EXPECT_EQ(readFile("e.bin").size(), 16u);
  back = load("e.bin");
  ASSERT_TRUE(back);
  EXPECT_TRUE(static_cast<VK_BITMAP*>(back.get())->IsEmpty());

  // Damaged: pixels missing, sizes out of range, one side zero. The bitmap stays as it was.
  struct Bad { const char* name; const char* bytes; } bad[] = {
      {"short.bin", "04 14 00 00 AA AA 00 00  02 00 00 00  01 00 00 00  33 22 11  C0 B0"},
      {"huge.bin", "04 14 00 00 AA AA 00 00  FF FF FF FF  FF FF FF FF  00"},
      {"wide.bin", "04 14 00 00 AA AA 00 00  01 20 00 00  01 00 00 00  00 00 00"},
      {"half.bin", "04 14 00 00 AA AA 00 00  00 00 00 00  05 00 00 00"},
  };
  for (const Bad& k : bad) {
    writeFile(k.name, hex(k.bytes));
    VK_BITMAP keep(2, 1, px);
    VK_STORAGE s(k.name);
    EXPECT_FALSE(keep.ReadFrom(&s)) << k.name;
    EXPECT_TRUE(keep.IsEqual(&bm)) << k.name;
  }
}

TEST(Stored, ListItemPositionPointer) {
  vktest::TempDir dir;
  VK_LISTITEM item("Keep X const");
  EXPECT_TRUE(item.IsKindOf(4645));
  EXPECT_TRUE(item.IsKindOf(4112));
  store(item, "i.bin");
  auto back = load("i.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(back->ClassId(), 4645u);
  EXPECT_STREQ(static_cast<VK_LISTITEM*>(back.get())->Data(), "Keep X const");

  VK_VCOORD pos(15, 200, 160, 200);
  store(pos, "p.bin");
  EXPECT_EQ(hexOf(readFile("p.bin")),
            hexOf(hex("15 14 00 00 AA AA 00 00  0F 00 00 00  C8 00 00 00  A0 00 00 00  C8 00 00 00")));
  back = load("p.bin");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsEqual(&pos));
  EXPECT_EQ(pos.Rectangle(VK_RECTANGLE(0, 0, 799, 599)), VK_RECTANGLE(15, 200, 174, 399));

  VK_POINTER ptr(114);
  store(ptr, "ptr.bin");
  EXPECT_EQ(hexOf(readFile("ptr.bin")), hexOf(hex("05 14 00 00 AA AA 00 00  72 00")));
  back = load("ptr.bin");
  ASSERT_TRUE(back);
  EXPECT_EQ(static_cast<VK_POINTER*>(back.get())->GetId(), 114);
}

TEST(ResourceBitmap, FromTheModule) {
  ASSERT_TRUE(VkResourceModuleAvailable());  // found beside this library in the build tree
  VK_BITMAP arrow(static_cast<unsigned short>(303));
  ASSERT_FALSE(arrow.IsEmpty());
  EXPECT_EQ(arrow.Width(), 13u);
  EXPECT_EQ(arrow.Height(), 13u);
  EXPECT_EQ(arrow.ResourceId(), 303);
  const VK_GRES_RESOURCE* r = VkFindResource(VK_GRES_BITMAP, 303);
  ASSERT_NE(r, nullptr);
  for (unsigned y = 0; y < 13; ++y)
    for (unsigned x = 0; x < 13; ++x) ASSERT_EQ(arrow.Pixel(x, y), VkGresColorAt(r, x, y) & 0xFFFFFF) << x << "," << y;
  // Drawn, its lower-left pixel lands on the point.
  vkwintest::Canvas c(20, 20);
  ASSERT_TRUE(c.ps.DrawBitmap(arrow, VK_POINT(3, 4)));
  EXPECT_EQ(c.at(3, 4), arrow.Pixel(0, 0));
  EXPECT_EQ(c.at(15, 16), arrow.Pixel(12, 12));
  // The stone texture with 24 bits a pixel, and an id the module does not hold.
  EXPECT_EQ(VK_BITMAP(static_cast<unsigned short>(404)).Width(), 126u);
  vktest::MessageRecorder rec;
  VK_BITMAP none(static_cast<unsigned short>(999));
  EXPECT_TRUE(none.IsEmpty());
  EXPECT_EQ(none.GetHandle(), 0u);
}

TEST(ResourceBitmap, ModuleNamedByTheHost) {
  vktest::MessageRecorder rec;
  VkSetResourceModule("no_such_module_here");
  EXPECT_FALSE(VkResourceModuleAvailable());
  EXPECT_TRUE(VK_BITMAP(static_cast<unsigned short>(303)).IsEmpty());
  EXPECT_EQ(rec.count(VK_MSG_WARNING), 1u);  // said once, not at every request
  VkSetResourceModule(VK_GRES_LIBRARY);
  EXPECT_EQ(VK_BITMAP(static_cast<unsigned short>(303)).Width(), 13u);
  VkSetResourceModule(nullptr);
  EXPECT_TRUE(VkResourceModuleAvailable());
}

// A 24-bit BMP file of w x h pixels (0x00RRGGBB, rows from the bottom).
std::vector<uint8_t> bmp(int w, int h, const std::vector<uint32_t>& px) {
  const int stride = (w * 3 + 3) / 4 * 4, size = 54 + stride * h;
  std::vector<uint8_t> b(size, 0);
  auto put = [&](int at, uint32_t v, int n) { for (int i = 0; i < n; ++i) b[at + i] = (v >> (8 * i)) & 0xFF; };
  b[0] = 'B';
  b[1] = 'M';
  put(2, size, 4);
  put(10, 54, 4);
  put(14, 40, 4);
  put(18, w, 4);
  put(22, h, 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, stride * h, 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) put(54 + y * stride + x * 3, px[y * w + x], 3);
  return b;
}

TEST(FileBitmap, CurrentDirectoryThenDataFolder) {
  vktest::TempDir dir;
  vktest::MessageRecorder rec;
  // Not here: the generated file of the build tree.
  std::string found = VkFindDataFile("t1.bmp");
  ASSERT_FALSE(found.empty());
  EXPECT_NE(found, "t1.bmp");
  VK_BITMAP fromData("t1.bmp");
  EXPECT_FALSE(fromData.IsEmpty());
  // A file of that name here wins.
  writeFile("t1.bmp", bmp(2, 2, {0xFF0000, 0x00FF00, 0x0000FF, 0x123456}));
  EXPECT_EQ(VkFindDataFile("t1.bmp"), "t1.bmp");
  VK_BITMAP local("t1.bmp");
  ASSERT_EQ(local.Width(), 2u);
  EXPECT_EQ(local.Pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(local.Pixel(1, 1), 0x123456u);
  vkwintest::Canvas c(10, 10);
  ASSERT_TRUE(c.ps.DrawBitmap(local, VK_POINT(4, 4)));
  EXPECT_EQ(c.at(5, 5), 0x123456u);
  // Missing and damaged files give an empty bitmap.
  EXPECT_TRUE(VK_BITMAP("missing.bmp").IsEmpty());
  std::vector<uint8_t> cut = bmp(4, 4, std::vector<uint32_t>(16, 0));
  cut.resize(60);
  writeFile("cut.bmp", cut);
  EXPECT_TRUE(VK_BITMAP("cut.bmp").IsEmpty());
  EXPECT_TRUE(VK_BITMAP(static_cast<const char*>(nullptr)).IsEmpty());
  // Stored and read back, a file bitmap keeps its pixels.
  store(local, "l.bin");
  auto back = load("l.bin");
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->IsEqual(&local));
}

TEST(Stored, VkdumpReadsEveryForm) {
  vktest::TempDir dir;
  const uint32_t px[4] = {1, 2, 3, 4};
  {
    VK_STORAGE s("all.bin");
    ASSERT_TRUE(VK_FONT("Helv", VK_FONT_BOLD).StoreTo(&s));
    ASSERT_TRUE(VK_BITMAP(2, 2, px).StoreTo(&s));
    ASSERT_TRUE(VK_POINTER(151).StoreTo(&s));
    ASSERT_TRUE(VK_VCOORD(1, -2, 3, 4).StoreTo(&s));
    ASSERT_TRUE(VK_LISTITEM("Keep Y const").StoreTo(&s));
    ASSERT_TRUE(VK_VWINDOW().StoreTo(&s));
  }
  std::vector<uint8_t> bytes = readFile("all.bin");
  std::ostringstream out;
  EXPECT_EQ(vkdump::dumpFile(bytes.data(), bytes.size(), out), 0) << out.str();
  for (const char* want : {"VK_FONT::", "family = \"Helv\"", "weight class = 7", "VK_BITMAP::", "width = 2",
                           "pixels: 12 bytes", "pointer resource = 151", "y = -2", "VK_LISTITEM::",
                           "text = \"Keep Y const\"", "VK_VWINDOW::", "6 object(s)"}) {
    EXPECT_NE(out.str().find(want), std::string::npos) << want << "\n" << out.str();
  }
  // A damaged bitmap is reported, not read past.
  std::ostringstream bad;
  std::vector<uint8_t> cut = hex("04 14 00 00 AA AA 00 00  FF 00 00 00  FF 00 00 00  00");
  EXPECT_EQ(vkdump::dumpFile(cut.data(), cut.size(), bad), 1);
  EXPECT_NE(bad.str().find("exceed"), std::string::npos) << bad.str();
}

}  // namespace
