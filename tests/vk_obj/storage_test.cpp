/*
 * Checks the file wrapper that writes and reads fixed-width little-endian values, text with a
 * terminating zero, and arrays through typed overloads. Each test opens a file by relative name,
 * drives the wrapper, and checks either the raw bytes read back with readFile or the values
 * returned by the matching Read. Beyond byte forms, the tests cover positioning with SeekTo,
 * SeekToEnd and CurrentAddr, a wrapper whose file could not be opened, switching files with Load,
 * Erase, identity and ordering against other objects, and the stored form a wrapper writes of
 * itself and reads back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>

#include "VK_STOR.h"
#include "vk_test.h"

namespace {

using vktest::hex;
using vktest::readFile;

class Storage : public ::testing::Test {
 protected:
  // Lives for each whole test, so every relative file name below is created while it exists.
  vktest::TempDir dir;
};

// Each write appends exactly the bytes of the fixed little-endian form.
TEST_F(Storage, TypedWritesAreByteExact) {
  // Each case pairs one Write overload with the exact bytes the file must hold afterwards. The
  // casts pick the overload, and a long is stored in four bytes. Text is written with its zero,
  // while the counted char form writes exactly the count given and no zero.
  struct Case {
    const char* what;
    std::function<vk_boolean(VK_STORAGE&)> write;
    const char* bytes;
  } cases[] = {
      {"char", [](VK_STORAGE& s) { return s.Write('A'); }, "41"},
      {"uchar", [](VK_STORAGE& s) { return s.Write(static_cast<unsigned char>(0xFE)); }, "FE"},
      {"short -2", [](VK_STORAGE& s) { return s.Write(static_cast<short>(-2)); }, "FE FF"},
      {"ushort", [](VK_STORAGE& s) { return s.Write(static_cast<unsigned short>(0x1234)); }, "34 12"},
      {"int -1", [](VK_STORAGE& s) { return s.Write(-1); }, "FF FF FF FF"},
      {"uint", [](VK_STORAGE& s) { return s.Write(0x01020304u); }, "04 03 02 01"},
      {"long", [](VK_STORAGE& s) { return s.Write(-2L); }, "FE FF FF FF"},
      {"ulong", [](VK_STORAGE& s) { return s.Write(0xAAAAUL); }, "AA AA 00 00"},
      {"double 1.0", [](VK_STORAGE& s) { return s.Write(1.0); }, "00 00 00 00 00 00 F0 3F"},
      {"float 1.0", [](VK_STORAGE& s) { return s.Write(1.0f); }, "00 00 80 3F"},
      {"text ab", [](VK_STORAGE& s) { return s.Write("ab"); }, "61 62 00"},
      {"chars", [](VK_STORAGE& s) { return s.Write("xyz", 2); }, "78 79"},
      {"shorts", [](VK_STORAGE& s) { short v[] = {1, -1}; return s.Write(v, 2); }, "01 00 FF FF"},
      {"ints", [](VK_STORAGE& s) { int v[] = {2, 3}; return s.Write(v, 2); }, "02 00 00 00 03 00 00 00"},
      {"longs", [](VK_STORAGE& s) { long v[] = {-1}; return s.Write(v, 1); }, "FF FF FF FF"},
      {"floats", [](VK_STORAGE& s) { float v[] = {1.0f}; return s.Write(v, 1); }, "00 00 80 3F"},
      {"doubles", [](VK_STORAGE& s) { double v[] = {-2.0}; return s.Write(v, 1); }, "00 00 00 00 00 00 00 C0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The wrapper opens an existing file without truncating it, so leftover bytes from the
    // previous case would otherwise stay in front of the new ones.
    remove("w.dat");
    {
      // The inner scope ends the wrapper before readFile, so the comparison sees the file after
      // the wrapper has finished with it.
      VK_STORAGE s("w.dat");
      EXPECT_EQ(c.write(s), 1);
    }
    EXPECT_EQ(vktest::hexOf(readFile("w.dat")), vktest::hexOf(hex(c.bytes)));
  }
}

TEST_F(Storage, ReadsBackWhatWasWritten) {
  VK_STORAGE s("rw.dat");
  // Values such as 60000 and 4000000000u lie beyond the signed range of their width, to show that
  // the unsigned forms come back intact.
  ASSERT_TRUE(s.Write('c') && s.Write(static_cast<unsigned char>(200)) && s.Write(static_cast<short>(-300)) &&
              s.Write(static_cast<unsigned short>(60000)) && s.Write(-70000) && s.Write(4000000000u) &&
              s.Write(-5L) && s.Write(4000000001UL) && s.Write(2.5f) && s.Write(-0.125) && s.Write("hello"));
  int ints[3] = {7, -8, 9};
  double ds[2] = {1e300, -1e-300};
  ASSERT_TRUE(s.Write(ints, 3) && s.Write(ds, 2));
  // One handle serves both directions, so rewinding is the only step between writing and reading.
  ASSERT_EQ(s.SeekTo(0), 1);
  char c;
  unsigned char uc;
  short sh;
  unsigned short us;
  int i;
  unsigned ui;
  long l;
  unsigned long ul;
  float f;
  double d;
  char text[16];
  int ri[3];
  double rd[2];
  // The format carries no tags, so the reads must follow the write order exactly; each read
  // consumes the width its type implies.
  ASSERT_TRUE(s.Read(c) && s.Read(uc) && s.Read(sh) && s.Read(us) && s.Read(i) && s.Read(ui) && s.Read(l) &&
              s.Read(ul) && s.Read(f) && s.Read(d) && s.Read(text) && s.Read(ri, 3) && s.Read(rd, 2));
  EXPECT_EQ(c, 'c');
  EXPECT_EQ(uc, 200);
  EXPECT_EQ(sh, -300);
  EXPECT_EQ(us, 60000);
  EXPECT_EQ(i, -70000);
  EXPECT_EQ(ui, 4000000000u);
  EXPECT_EQ(l, -5L);
  EXPECT_EQ(ul, 4000000001UL);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(d, -0.125);
  EXPECT_STREQ(text, "hello");
  EXPECT_EQ(ri[1], -8);
  EXPECT_EQ(rd[0], 1e300);
  EXPECT_EQ(rd[1], -1e-300);
  // The position is now at the end of the file, so even a one-byte read fails.
  EXPECT_EQ(s.Read(c), 0);  // end of file
}

TEST_F(Storage, TextReadStopsBehindTheZero) {
  vktest::writeFile("t.dat", hex("61 62 00 63"));
  VK_STORAGE s("t.dat");
  char buf[8];
  // The text read consumes the zero too, so the address after "ab" is 3, not 2.
  ASSERT_EQ(s.Read(buf), 1);
  EXPECT_STREQ(buf, "ab");
  EXPECT_EQ(s.CurrentAddr(), 3u);
  // Only 'c' remains and no zero follows it, so the read fails.
  EXPECT_EQ(s.Read(buf), 0);  // no zero before the end
}

// ReadText bounds the copy by the buffer size. Here 300 bytes cannot fit into 10, so it returns 0,
// yet buf[9] stays zero. From offset 291, nine 'x' bytes and the zero fill exactly 9 + 1 = 10
// bytes.
TEST_F(Storage, BoundedTextReadNeverOverflows) {
  std::vector<uint8_t> bytes(300, 'x');
  bytes.push_back(0);
  vktest::writeFile("t.dat", bytes);
  VK_STORAGE s("t.dat");
  char buf[10] = {};
  EXPECT_EQ(s.ReadText(buf, sizeof buf), 0);
  EXPECT_EQ(buf[9], 0);
  ASSERT_EQ(s.SeekTo(291), 1);
  EXPECT_EQ(s.ReadText(buf, sizeof buf), 1);
  EXPECT_EQ(std::string(buf), "xxxxxxxxx");
}

TEST_F(Storage, IsEmpty) {
  VK_STORAGE s("e.dat");
  EXPECT_EQ(s.IsEmpty(), 1);
  ASSERT_EQ(s.Write(5), 1);
  ASSERT_EQ(s.SeekTo(0), 1);
  EXPECT_EQ(s.IsEmpty(), 0);
  EXPECT_EQ(s.CurrentAddr(), 0u);
  // At offset 2 only two of the four bytes remain; IsEmpty reports that and, as shown above,
  // leaves the position where it was.
  ASSERT_EQ(s.SeekTo(2), 1);
  EXPECT_EQ(s.IsEmpty(), 1);  // fewer than four bytes remain
}

TEST_F(Storage, OpensExistingFileWithoutTruncating) {
  vktest::writeFile("x.dat", hex("01 02 03 04"));
  VK_STORAGE s("x.dat");
  int v;
  // Reading 0x04030201 shows both that the int is read little-endian and that opening kept the
  // four bytes.
  ASSERT_EQ(s.Read(v), 1);
  EXPECT_EQ(v, 0x04030201);
}

TEST_F(Storage, UncreatableNameWarnsOnceAndFailsEverything) {
  vktest::MessageRecorder rec;
  // The directory does not exist, so the constructor posts a single kind-2 message carrying the
  // source tag and the code-page-866 text with the name.
  VK_STORAGE s("no/such/dir/f.dat");
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].kind, 2);
  EXPECT_EQ(rec.messages[0].text,
            "File \"VK_STOR\" String 45\n" + vktest::cp866("Hевозможно откpыть файл no/such/dir/f.dat"));
  int v = 0;
  EXPECT_EQ(s.Write(1), 0);
  EXPECT_EQ(s.Read(v), 0);
  EXPECT_EQ(s.SeekTo(0), 0);
  EXPECT_EQ(s.SeekToEnd(), 0);
  EXPECT_EQ(s.CurrentAddr(), 0u);
  // Five failing calls later there is still only one message, so the failures after construction
  // are silent.
  EXPECT_EQ(rec.messages.size(), 1u);
  // A default-constructed wrapper has neither name nor file and fails in the same way.
  VK_STORAGE none;
  EXPECT_EQ(none.GetName(), nullptr);
  EXPECT_EQ(none.Write('x'), 0);
}

TEST_F(Storage, PositioningAndExistence) {
  VK_STORAGE s("p.dat");
  s.Write(1);
  s.Write(2);
  // Two 4-byte ints put the position at 8.
  EXPECT_EQ(s.CurrentAddr(), 8u);
  ASSERT_EQ(s.SeekTo(4), 1);
  int v;
  ASSERT_EQ(s.Read(v), 1);
  EXPECT_EQ(v, 2);
  ASSERT_EQ(s.SeekToEnd(), 1);
  EXPECT_EQ(s.CurrentAddr(), 8u);
  EXPECT_EQ(s.Exists(), 1);
  EXPECT_EQ(VK_STORAGE::Exists("p.dat"), 1);
  EXPECT_EQ(VK_STORAGE::Exists("q.dat"), 0);
}

TEST_F(Storage, EraseEmptiesTheFile) {
  VK_STORAGE s("er.dat");
  s.Write(1);
  // Erase empties the file but keeps it existing and open, so the next write succeeds.
  EXPECT_EQ(s.Erase(), 1);
  EXPECT_EQ(s.Exists(), 1);
  EXPECT_TRUE(readFile("er.dat").empty());
  EXPECT_EQ(s.Write(2), 1);
}

TEST_F(Storage, LoadSwitchesFiles) {
  VK_STORAGE s("a.dat");
  s.Write(1);
  EXPECT_EQ(s.Load("b.dat"), 1);
  EXPECT_STREQ(s.GetName(), "b.dat");
  s.Write(static_cast<short>(7));
  // A Load that cannot open its file leaves both the previous file and the name in place.
  EXPECT_EQ(s.Load("no/such/dir/c.dat"), 0);  // unchanged
  EXPECT_STREQ(s.GetName(), "b.dat");
  // b.dat is still open in s, so its short must be flushed before readFile sees it.
  fflush(s.file);
  EXPECT_EQ(readFile("b.dat"), hex("07 00"));
  EXPECT_EQ(readFile("a.dat"), hex("01 00 00 00"));
}

TEST_F(Storage, IdentityEqualityAndPrint) {
  // The names differ only in letter case, and both IsEqual and CompareTo treat them as equal.
  VK_STORAGE a("a.dat"), b("A.DAT"), c("c.dat");
  VK_OBJECT o;
  EXPECT_EQ(a.ClassId(), 4116u);
  EXPECT_STREQ(a.ClassName(), "VK_STORAGE::");
  EXPECT_EQ(a.IsKindOf(4096), 1);
  EXPECT_EQ(a.IsEqual(&b), 1);
  EXPECT_EQ(a.IsEqual(&c), 0);
  EXPECT_EQ(a.IsEqual(&o), 0);
  EXPECT_EQ(a.CompareTo(&b), sorted_equal);
  EXPECT_EQ(a.CompareTo(&c), sorted_less);
  EXPECT_EQ(c.CompareTo(&a), sorted_greater);
  EXPECT_EQ(a.CompareTo(&o), sorted_unrelated);
  std::ostringstream os;
  a.PrintTo(os);
  EXPECT_EQ(os.str(), "Current File \"a.dat\"");
}

TEST_F(Storage, NewSpeciesAndDuplicate) {
  VK_STORAGE s("d.dat");
  s.Write(1);
  s.Write(2);
  s.SeekTo(4);
  // NewSpecies yields an unnamed wrapper of the same class with no file.
  VK_OBJECT* n = s.NewSpecies();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(static_cast<VK_STORAGE*>(n)->GetName(), nullptr);
  delete n;
  // The flush makes the two ints written through s visible to the duplicate.
  fflush(s.file);
  VK_STORAGE* d = static_cast<VK_STORAGE*>(s.Duplicate());
  ASSERT_NE(d, nullptr);
  EXPECT_STREQ(d->GetName(), "d.dat");
  // The duplicate keeps both the name and the position 4, so its next read returns the second int.
  EXPECT_EQ(d->CurrentAddr(), 4u);
  int v;
  ASSERT_EQ(d->Read(v), 1);
  EXPECT_EQ(v, 2);
  delete d;
}

TEST_F(Storage, StoredFormAndReadBack) {
  {
    VK_STORAGE out("store.dat");
    VK_STORAGE a("a.dat");
    // 14 is 4 bytes of class id, a 4-byte word, and the six bytes of "a.dat" with its zero.
    EXPECT_EQ(a.BinaryStoreSize(), 14u);
    ASSERT_EQ(a.StoreTo(&out), 1);
    // The write advances out by exactly BinaryStoreSize, so the predicted size and the bytes
    // written agree.
    EXPECT_EQ(out.CurrentAddr(), a.BinaryStoreSize());
  }
  // The first four bytes are 4116, the class id, in little-endian order.
  EXPECT_EQ(readFile("store.dat"), hex("14 10 00 00 AA AA 00 00 61 2E 64 61 74 00"));
  VK_STORAGE in("store.dat");
  VK_STORAGE r;
  ASSERT_EQ(r.ReadFrom(&in), 1);
  EXPECT_STREQ(r.GetName(), "a.dat");
  // Reading the stored form back also opens the named file.
  EXPECT_NE(r.file, nullptr);
}

TEST_F(Storage, StoredNameTooLongFailsTheRead) {
  std::vector<uint8_t> bytes = hex("14 10 00 00 AA AA 00 00");
  bytes.insert(bytes.end(), 250, 'n');
  bytes.push_back(0);
  vktest::writeFile("long.dat", bytes);
  VK_STORAGE in("long.dat");
  VK_STORAGE r;
  // 250 name bytes are more than ReadFrom accepts, so it returns 0 and r is left with no name.
  EXPECT_EQ(r.ReadFrom(&in), 0);
  EXPECT_EQ(r.GetName(), nullptr);
  // 199 bytes of text still fit.
  bytes = hex("14 10 00 00 AA AA 00 00");
  bytes.insert(bytes.end(), 199, 'm');
  bytes.push_back(0);
  vktest::writeFile("fit.dat", bytes);
  VK_STORAGE in2("fit.dat");
  // The same object reads successfully after the earlier failed read.
  EXPECT_EQ(r.ReadFrom(&in2), 1);
  EXPECT_EQ(std::string(r.GetName()), std::string(199, 'm'));
}

}  // namespace
