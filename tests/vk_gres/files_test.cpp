// The bitmap files read by name are real Windows BMP files, and the build step that makes
// them (and the module) writes the platform's layout and refuses damaged sources.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "vk_test.h"

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t o) {
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (uint32_t(b[o + 3]) << 24);
}
unsigned le16(const std::vector<uint8_t>& b, size_t o) { return b[o] | (b[o + 1] << 8); }

TEST(NamedFiles, AreWindowsBitmapsOfTheirSizeAndDepth) {
  const struct {
    const char* name;
    unsigned width, height, depth;
  } files[] = {
      {"t1.bmp", 8, 8, 1}, {"t2.bmp", 8, 8, 1}, {"t3.bmp", 8, 8, 1}, {"t4.bmp", 8, 8, 1},
      {"STONE.BMP", 128, 128, 8}, {"STONE1.BMP", 128, 128, 8},
  };
  for (const auto& f : files) {
    SCOPED_TRACE(f.name);
    const std::vector<uint8_t> b = vktest::readFile(std::string(VK_GRES_FILES) + "/" + f.name);
    ASSERT_GE(b.size(), 54u);
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(le32(b, 2), b.size());  // file size
    EXPECT_EQ(le32(b, 14), 40u);      // information header
    EXPECT_EQ(le32(b, 18), f.width);
    EXPECT_EQ(le32(b, 22), f.height);  // positive: rows bottom-up
    EXPECT_EQ(le16(b, 26), 1u);        // planes
    EXPECT_EQ(le16(b, 28), f.depth);
    EXPECT_EQ(le32(b, 30), 0u);  // not compressed
    const uint32_t colours = le32(b, 46);
    EXPECT_EQ(colours, 1u << f.depth);
    const uint32_t stride = (f.width * f.depth + 31) / 32 * 4;
    EXPECT_EQ(le32(b, 10), 54 + colours * 4);  // pixels follow the palette
    EXPECT_EQ(le32(b, 34), stride * f.height);
    EXPECT_EQ(le32(b, 10) + stride * f.height, b.size());
    // A pattern's bit 1 is the foreground: a dark entry over a light background entry.
    if (f.depth == 1) {
      EXPECT_EQ(le32(b, 54), 0xFFFFFFu);
      EXPECT_EQ(le32(b, 58), 0x000000u);
    }
  }
}

// Runs the generator; its exit status and what it printed.
int generate(const std::string& args, std::string* out) {
  const std::string cmd = std::string(VK_GRES_GENERATOR) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[512];
  out->clear();
  while (fgets(buf, sizeof buf, p)) *out += buf;
  const int st = pclose(p);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

void writeText(const std::string& name, const std::string& text) {
  vktest::writeFile(name, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(Generator, WritesRowsBottomUpWithTheLeftPixelInTheHighNibble) {
  vktest::TempDir dir;
  writeText("x.bmp.pix", "file x.bmp\ndepth 4\npixels\nKr.\nWBk\n");
  std::string out;
  ASSERT_EQ(generate("files " + dir.path() + " " + dir.path(), &out), 0) << out;
  const std::vector<uint8_t> b = vktest::readFile("x.bmp");
  ASSERT_EQ(b.size(), 14u + 40 + 64 + 8);
  EXPECT_EQ(le32(b, 54 + 7 * 4), 0xCCCCCCu);  // '.' in a bitmap: the pale grey of the menus
  // Lower row W B k (15, 12, 8), then upper row K r . (0, 1, 7), each padded to 4 bytes.
  EXPECT_EQ(vktest::hexOf(std::vector<uint8_t>(b.end() - 8, b.end())), "FC 80 00 00 01 70 00 00");
}

TEST(Generator, RefusesDamagedSources) {
  const struct {
    const char* file;
    const char* text;
    const char* message;
  } cases[] = {
      {"pointer_1.pix", "pointer 1\ndepth 4\npixels\nK\n", "needs its hot spot"},
      {"bitmap_2.pix", "bitmap 2\ndepth 4\npixels\nKK\nK\n", "rows differ in length"},
      {"bitmap_3.pix", "bitmap 3\ndepth 4\npixels\nKZ\n", "unknown symbol 'Z'"},
      {"bitmap_4.pix", "bitmap 4\ndepth 4\ncolor a 123456\npixels\nKa\n", "extra colours need 8 bits"},
      {"bitmap_5.pix", "bitmap 5\ndepth 4\nhotspot 1 1\npixels\nK\n", "only pointers have a hot spot"},
      {"pointer_6.pix", "pointer 6\ndepth 1\nhotspot 0 0\npixels\nKR\n", "unknown symbol 'R'"},
      {"bitmap_7.pix", "depth 4\npixels\nK\n", "no pointer, bitmap, menu or file line"},
      {"bitmap_8.tex", "bitmap 8\ndepth 4\nsize 8 8\nstones cells 0 1\n", "cells must be positive"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    vktest::TempDir dir;
    writeText(c.file, c.text);
    std::string out;
    EXPECT_EQ(generate("module " + dir.path() + " " + dir.file("out.cpp"), &out), 1);
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find(c.file), std::string::npos) << out;  // says where
  }
  // Two sources for one resource.
  vktest::TempDir dir;
  writeText("a.pix", "bitmap 9\ndepth 4\npixels\nK\n");
  writeText("b.pix", "bitmap 9\ndepth 4\npixels\nW\n");
  std::string out;
  EXPECT_EQ(generate("module " + dir.path() + " " + dir.file("out.cpp"), &out), 1);
  EXPECT_NE(out.find("same resource"), std::string::npos) << out;
}

}  // namespace
