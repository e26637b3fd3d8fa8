// Strings: shared text records, substrings, comparison and hashing under the switches, the
// Rabin-Karp search, conversions, text stream input and the stored form.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "VK_INT.h"
#include "VK_STOR.h"
#include "VK_STR.h"
#include "vk_test.h"

using vktest::hex;

namespace {

// Builds the text from Data and Length, so the result does not depend on a terminating zero.
std::string text(const VK_STRING& s) { return std::string(s.Data(), s.Length()); }

// Restores the process-wide switches after each test.
class String : public ::testing::Test {
 protected:
  // These are the values every test starts from: case-sensitive comparison, leading white space
  // skipped on input, and hash hits accepted without checking the bytes.
  void TearDown() override {
    VK_STRING::caseSensitive = 1;
    VK_STRING::skipWhite = 1;
    VK_STRING::paranoidCheck = 0;
  }
};

TEST_F(String, CopiesShareTheTextUntilOneChanges) {
  VK_STRING a("abc");
  VK_STRING b(a);
  // Copy construction shares one text record, so the Data pointers are equal. Appending to b gives
  // b a record of its own and leaves a unchanged.
  EXPECT_EQ(a.Data(), b.Data());
  b += VK_STRING("d");
  EXPECT_EQ(text(a), "abc");
  EXPECT_EQ(text(b), "abcd");

  VK_STRING c;
  c = a;
  EXPECT_EQ(c.Data(), a.Data());
  // Self-assignment keeps the text.
  c = c;
  EXPECT_EQ(text(c), "abc");
  // Copy makes a separate record, unlike assignment and Duplicate, which share.
  VK_STRING own = a.Copy();
  EXPECT_NE(own.Data(), a.Data());
  EXPECT_EQ(text(own), "abc");
  std::unique_ptr<VK_OBJECT> dup(a.Duplicate());
  EXPECT_EQ(static_cast<VK_STRING*>(dup.get())->Data(), a.Data());
  // NewSpecies gives an empty string of the same class.
  std::unique_ptr<VK_OBJECT> species(a.NewSpecies());
  EXPECT_EQ(static_cast<VK_STRING*>(species.get())->Length(), 0u);

  // a shares its record with c, yet prepending to a leaves c as it was.
  a.Prepend(VK_STRING(">"));
  EXPECT_EQ(text(a), ">abc");
  EXPECT_EQ(text(c), "abc");
  a += a;
  EXPECT_EQ(text(a), ">abc>abc");
}

TEST_F(String, SubstringAssignment) {
  VK_STRING a("abc");
  VK_STRING other(a);
  a(0, 1) = "X";  // same length: in place, after taking a record of its own
  EXPECT_EQ(text(a), "Xbc");
  EXPECT_EQ(text(other), "abc");

  VK_STRING s("abcdef");
  VK_SUBSTRING view = s(1, 2);
  // Assigning three characters into a view of two grows the string by one, and the view's length
  // becomes 3 so that it covers the new text.
  view = VK_STRING("XYZ");
  EXPECT_EQ(text(s), "aXYZdef");
  EXPECT_EQ(view.length, 3u);
  // Assigning empty text deletes the three characters "XYZ" under the view.
  s(1, 3) = "";
  EXPECT_EQ(text(s), "adef");
  s(4, 0) = "!";  // an empty view at the end inserts there
  EXPECT_EQ(text(s), "adef!");
  // Comparing a view with a string looks only at the view's characters, here "def".
  EXPECT_EQ(s(1, 3) == VK_STRING("def"), 1);
  EXPECT_EQ(s(1, 3) != VK_STRING("def"), 0);
  EXPECT_EQ(text(VK_STRING(s(0, 2))), "ad");
  // Assigning s into a view spanning all of it leaves the text unchanged.
  s(0, 5) = s;  // a string assigned into itself
  EXPECT_EQ(text(s), "adef!");
}

TEST_F(String, OutOfRangeIsWarnedAndChangesNothing) {
  vktest::MessageRecorder rec;
  VK_STRING s("abc");
  // Start 2 plus length 5 runs past the 3 characters, so the view is warned with kind 2 as soon as
  // it is made.
  VK_SUBSTRING bad = s(2, 5);
  ASSERT_EQ(rec.messages.size(), 1u);
  EXPECT_EQ(rec.messages[0].kind, 2);
  EXPECT_EQ(rec.messages[0].text,
            "File \"VK_STR\" String 563\nSubString(2, 5) cannot be constructed from String 3 elements long.");
  bad = "XYZWV";
  EXPECT_EQ(text(s), "abc");
  // Converting the bad view keeps only the part from index 2 to the end, "c".
  EXPECT_EQ(text(VK_STRING(bad)), "c");  // only the part inside the string
  // A negative start is warned as well.
  s(-1, 1);
  EXPECT_EQ(rec.messages.size(), 2u);
  s(7, 0);  // an empty view is not checked when it is made
  EXPECT_EQ(rec.messages.size(), 2u);

  // 3 and -1 fall outside 0..2 and are warned, while 2 is inside and posts nothing, leaving four
  // messages.
  s.AssertElement(3);
  s.AssertElement(-1);
  s.AssertElement(2);
  ASSERT_EQ(rec.messages.size(), 4u);
  EXPECT_EQ(rec.messages[2].text, "File \"VK_STR\" String 556\nIndex (3) out of range [0->2].");
  EXPECT_EQ(rec.messages[3].text, "File \"VK_STR\" String 556\nIndex (-1) out of range [0->2].");
  // On a view the allowed range is the view's own, [0->1], and the warning comes from a different
  // source line.
  s(0, 2).AssertElement(2);
  ASSERT_EQ(rec.messages.size(), 5u);
  EXPECT_EQ(rec.messages[4].text, "File \"VK_STR\" String 571\nIndex (2) out of range [0->1].");
}

TEST_F(String, ResizeAndCase) {
  VK_STRING s("ab");
  // Growing pads with blanks, shrinking cuts the text, and resizing to the same length changes
  // nothing.
  s.Resize(4);
  EXPECT_EQ(text(s), "ab  ");
  s.Resize(1);
  EXPECT_EQ(text(s), "a");
  s.Resize(1);
  EXPECT_EQ(text(s), "a");
  VK_STRING h("Hello");
  EXPECT_EQ(text(h.ToUpper()), "HELLO");
  EXPECT_EQ(h.ToUpper().Length(), 5u);
  EXPECT_EQ(text(h.ToLower()), "hello");
  // Bytes outside ASCII (code page 866 letters) are left as they are.
  VK_STRING cyr(vktest::cp866("Бумага x").c_str());
  // Only the ASCII 'x' changes case.
  EXPECT_EQ(text(cyr.ToUpper()), vktest::cp866("Бумага X"));
}

TEST_F(String, ComparisonAndHashFollowCaseSensitivity) {
  VK_STRING abc("abc"), abd("abd"), ab("ab"), ABC("ABC");
  EXPECT_EQ(abc < abd, 1);
  EXPECT_EQ(ab < abc, 1);
  EXPECT_EQ(abc > ab, 1);
  EXPECT_EQ(abc <= abc, 1);
  EXPECT_EQ(abc >= abd, 0);
  EXPECT_EQ(ABC != abc, 1);
  // Case-sensitively "ABC" sorts first, because 'A' (0x41) is below 'a' (0x61).
  EXPECT_EQ(ABC.CompareTo(&abc), sorted_less);
  EXPECT_EQ(abd.CompareTo(&abc), sorted_greater);
  EXPECT_NE(ABC.Hash(), abc.Hash());
  VK_STRING high("\xE0"), low("a");
  EXPECT_EQ(low < high, 1);  // bytes compare unsigned

  // With case folded, equality, CompareTo and Hash all agree, so strings that compare equal also
  // hash equal.
  VK_STRING::caseSensitive = 0;
  EXPECT_EQ(ABC == abc, 1);
  EXPECT_EQ(ABC.IsEqual(&abc), 1);
  EXPECT_EQ(ABC.CompareTo(&abc), sorted_equal);
  EXPECT_EQ(ABC.Hash(), abc.Hash());
  // After folding, the strings first differ at 'c' against 'd'.
  EXPECT_EQ(VK_STRING("abC") < VK_STRING("ABD"), 1);

  VK_INT five(5);
  // Against a non-string the result is 0 and unrelated.
  EXPECT_EQ(abc.IsEqual(&five), 0);
  EXPECT_EQ(abc.CompareTo(&five), sorted_unrelated);
}

TEST_F(String, HashLiteral) {
  EXPECT_EQ(VK_STRING().Hash(), 0u);
  // The bytes are paired into 16-bit little-endian words: "ab" gives 0x6261, which is then XORed
  // with the length 2.
  EXPECT_EQ(VK_STRING("ab").Hash(), 2u ^ 0x6261u);
  // An odd last byte is XORed alone: 'c' is 0x63.
  EXPECT_EQ(VK_STRING("abc").HashLiteral(), 3u ^ 0x6261u ^ 0x63u);
  // The length counts as 16 bits: 65537 bytes hash as their first byte with length 1.
  VK_STRING longer(65537u, 'z');
  EXPECT_EQ(longer.HashLiteral(), 1u ^ 'z');
  EXPECT_EQ(vkCharMask.Word(0), 0x0000);
  EXPECT_EQ(vkCharMask.Word(1), 0x00FF);
}

TEST_F(String, Index) {
  VK_STRING s("abcabc");
  struct Case {
    const char* pattern;
    int start, result;
  } cases[] = {{"cab", 0, 2}, {"abc", 1, 3}, {"abcd", 3, -1}, {"", 2, 2}, {"abc", 0, 0}, {"c", 5, 5},
               {"c", 6, -1},  {"", 6, 6},    {"", 7, -1},     {"bc", -4, 1}, {"abcabc", 0, 0}, {"abcabca", 0, -1}};
  for (const Case& c : cases) EXPECT_EQ(s.Index(VK_STRING(c.pattern), c.start), c.result) << c.pattern << " " << c.start;
  EXPECT_EQ(s.Contains(VK_STRING("ca")), 1);
  EXPECT_EQ(s.Contains(VK_STRING("CA")), 0);
  VK_STRING::caseSensitive = 0;
  // Index follows caseSensitive; FindIndex matches bytes exactly and finds no "CA".
  EXPECT_EQ(s.Index(VK_STRING("CA"), 0), 2);
  EXPECT_EQ(s.FindIndex(VK_STRING("CA"), 0), -1);
}

TEST_F(String, HashHitsAreAcceptedUnlessParanoid) {
  // 32^5 = M + 39, so these two 6-byte texts hash alike modulo M.
  VK_STRING t("BAAA@A"), p("AAAAAH");
  // Without the paranoid check FindIndex accepts this hash hit at 0, although the texts differ.
  EXPECT_EQ(t.FindIndex(p, 0), 0);
  VK_STRING::paranoidCheck = 1;
  EXPECT_EQ(t.FindIndex(p, 0), -1);
  // The false hit at 2, "BAAA@A", is rejected and the real match at 8 is returned.
  EXPECT_EQ(VK_STRING("xxBAAA@AAAAAAHx").FindIndex(p, 0), 8);
}

// The first window whose hash equals the pattern's, each hash computed from scratch.
int hashHitReference(const std::string& hay, const std::string& needle, size_t start) {
  // The reference uses base 32 and this modulus.
  const uint64_t M = 33554393;
  // Reducing after every step keeps h below M, which is under 2^25, so h*32+255 fits in 64 bits
  // with room to spare.
  auto hash = [M](const unsigned char* b, size_t n) {
    uint64_t h = 0;
    for (size_t i = 0; i < n; ++i) h = (h * 32 + b[i]) % M;
    return h;
  };
  const auto* h = reinterpret_cast<const unsigned char*>(hay.data());
  uint64_t hp = hash(reinterpret_cast<const unsigned char*>(needle.data()), needle.size());
  for (size_t w = start; w + needle.size() <= hay.size(); ++w)
    if (hash(h + w, needle.size()) == hp) return static_cast<int>(w);
  return -1;
}

TEST_F(String, SearchAgreesWithReferences) {
  // A fixed seed makes every round repeatable.
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::string hay, needle;
    size_t n = rng() % 200 + 1, m = rng() % 12;
    // Both alphabets contain bytes above 0x7F to test unsigned byte handling; neither contains
    // zero, since the strings pass through c_str.
    const char* alphabet = round % 2 ? "ab\xC0\xFF" : "\x01\x7F\x80\xFE";
    for (size_t i = 0; i < n; ++i) hay += alphabet[rng() % 4];
    for (size_t i = 0; i < m; ++i) needle += alphabet[rng() % 4];
    // Every third round cuts the needle from the haystack, so a real match exists.
    if (round % 3 == 0 && m <= n) needle = hay.substr(rng() % (n - m + 1), m);
    // The start can reach n+1, one beyond the end of the text.
    size_t start = rng() % (n + 2);
    // With the paranoid check on, the result must equal std::string::find.
    VK_STRING::paranoidCheck = 1;
    size_t expected = hay.find(needle, start);
    int got = VK_STRING(hay.c_str()).FindIndex(VK_STRING(needle.c_str()), static_cast<int>(start));
    ASSERT_EQ(got, expected == std::string::npos ? -1 : static_cast<int>(expected)) << hay << " / " << needle;
    VK_STRING::paranoidCheck = 0;
    got = VK_STRING(hay.c_str()).FindIndex(VK_STRING(needle.c_str()), static_cast<int>(start));
    // Without the check, the result is the first hash hit; this is compared only where the
    // reference applies, a non-empty needle and a start within the text.
    if (start <= n && !needle.empty()) {
      ASSERT_EQ(got, hashHitReference(hay, needle, start)) << hay << " / " << needle;
    }
  }
  // Long patterns: 32^(P-1) and the rolled hashes are far beyond 32 bits before reduction.
  std::string big;
  // Bytes 0x80 to 0xFF, never zero.
  for (int i = 0; i < 5000; ++i) big += static_cast<char>(0x80 + rng() % 128);
  std::string tail = big.substr(3000, 1500);
  // The 1500-byte pattern taken at 3000 must be found there, by both the hash-hit reference and
  // find.
  EXPECT_EQ(VK_STRING(big.c_str()).FindIndex(VK_STRING(tail.c_str()), 0), hashHitReference(big, tail, 0));
  EXPECT_EQ(hashHitReference(big, tail, 0), static_cast<int>(big.find(tail)));
}

TEST_F(String, Conversions) {
  EXPECT_EQ(text(VK_STRING(12)), "12");
  EXPECT_EQ(text(VK_STRING(-7L)), "-7");
  // A float prints 4 significant digits and a double 10; trailing zeros are dropped, so 2.0 prints
  // as "2".
  EXPECT_EQ(text(VK_STRING(3.14159265358979f)), "3.142");
  EXPECT_EQ(text(VK_STRING(3.14159265358979)), "3.141592654");
  EXPECT_EQ(text(VK_STRING(2.0)), "2");
  EXPECT_EQ(text(VK_STRING(3u, 'x')), "xxx");
  // The integer conversion reads the leading digits and stops at 'x'; with no leading digit the
  // result is 0.
  EXPECT_EQ(static_cast<int>(VK_STRING("42x")), 42);
  EXPECT_EQ(static_cast<int>(VK_STRING("x42")), 0);
  EXPECT_EQ(static_cast<long>(VK_STRING("-100000")), -100000L);
  EXPECT_DOUBLE_EQ(static_cast<double>(VK_STRING("2.5e3")), 2500.0);
  EXPECT_FLOAT_EQ(static_cast<float>(VK_STRING("0.25")), 0.25f);
  // A null pointer gives an empty string.
  EXPECT_EQ(text(VK_STRING(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(text(VK_STRING("ab") + "cd"), "abcd");
  EXPECT_EQ(text("cd" + VK_STRING("ab")), "cdab");
  VK_STRING base("ab");
  VK_STRING same = base + nullptr;
  EXPECT_EQ(text(same), "ab");
  // Adding nullptr keeps the text but returns a new record.
  EXPECT_NE(same.Data(), base.Data());
  std::ostringstream os;
  VK_STRING("printed").PrintTo(os);
  EXPECT_EQ(os.str(), "printed");
}

TEST_F(String, TextStreamInput) {
  std::istringstream in("  foo bar");
  VK_STRING s;
  in >> s;
  EXPECT_EQ(text(s), "foo");
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(rest, " bar");

  // A reading loop sees every token, the last one too, and then ends.
  std::istringstream words("one\ttwo\n three");
  std::vector<std::string> got;
  while (words >> s) got.push_back(text(s));
  EXPECT_EQ(got, (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_EQ(s.Length(), 0u);

  std::istringstream lines("\n\n  first line \nsecond\nlast");
  // ReadLine skips empty lines and leading blanks but keeps the trailing blank.
  s.ReadLine(lines);
  EXPECT_EQ(text(s), "first line ");
  s.ReadLine(lines);
  EXPECT_EQ(text(s), "second");
  s.ReadLine(lines);
  EXPECT_EQ(text(s), "last");
  EXPECT_FALSE(s.ReadLine(lines));

  // With skipping off, leading blanks stay in the line, and ReadToken fails on text that starts
  // with a blank.
  VK_STRING::skipWhite = 0;
  std::istringstream raw("  x\ny");
  s.ReadLine(raw);
  EXPECT_EQ(text(s), "  x");
  std::istringstream token(" x");
  EXPECT_FALSE(s.ReadToken(token));  // nothing before the blank
  EXPECT_EQ(s.Length(), 0u);

  std::string big(1000, 'q');
  std::istringstream file("line one\n" + big + "\n");
  // ReadFile takes everything, newlines included, and a 1000-character line is kept whole.
  s.ReadFile(file);
  EXPECT_EQ(text(s), "line one\n" + big + "\n");
}

// Derives from String, so TearDown still resets the switches.
class StringStorage : public String {
 protected:
  vktest::TempDir dir;
};

TEST_F(StringStorage, StoredForm) {
  VK_STRING s("abc");
  // 15 is 4 bytes of class id, a 4-byte word, a 4-byte length and 3 text bytes, with no zero.
  EXPECT_EQ(s.BinaryStoreSize(), 15u);
  {
    VK_STORAGE st("s.dat");
    EXPECT_EQ(s.StoreTo(&st), 1);
    VK_STRING empty;
    EXPECT_EQ(empty.StoreTo(&st), 1);
  }
  // The empty string stores a zero length and no text.
  EXPECT_EQ(vktest::hexOf(vktest::readFile("s.dat")),
            "10 10 00 00 AA AA 00 00 03 00 00 00 61 62 63 10 10 00 00 AA AA 00 00 00 00 00 00");
  VK_STORAGE st("s.dat");
  VK_STRING back("old"), empty("old");
  VK_STRING sharer(back);
  // back shares its record with sharer; reading gives back a new record, and sharer keeps "old".
  EXPECT_EQ(back.ReadFrom(&st), 1);
  EXPECT_EQ(text(back), "abc");
  EXPECT_EQ(text(sharer), "old");
  EXPECT_EQ(empty.ReadFrom(&st), 1);
  EXPECT_EQ(empty.Length(), 0u);
}

TEST_F(StringStorage, BadLengthsFailWithoutTouchingTheText) {
  struct Case {
    const char* what;
    const char* bytes;
  } cases[] = {
      {"4 GiB length in a 20-byte file", "10 10 00 00 AA AA 00 00 FF FF FF FF 61 62 63 64 65 66 67 68"},
      {"2 GiB length in a 20-byte file", "10 10 00 00 AA AA 00 00 F0 FF FF 7F 61 62 63 64 65 66 67 68"},
      {"length one beyond the file", "10 10 00 00 AA AA 00 00 04 00 00 00 61 62 63"},
      {"length cut short", "10 10 00 00 AA AA 00 00 03 00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vktest::writeFile("b.dat", hex(c.bytes));
    VK_STORAGE st("b.dat");
    VK_STRING s("kept");
    // Each length exceeds the bytes that follow, or the length field itself is cut short, so the
    // read fails before the text is replaced.
    EXPECT_EQ(s.ReadFrom(&st), 0);
    EXPECT_EQ(text(s), "kept");
  }
  // A long text one byte short.
  auto bytes = hex("10 10 00 00 AA AA 00 00 88 13 00 00");  // 5000
  bytes.resize(bytes.size() + 4999, 'x');
  vktest::writeFile("b.dat", bytes);
  VK_STORAGE st("b.dat");
  VK_STRING s("kept");
  // 4999 of the 5000 bytes are present, so the read fails; one more byte in the copy below makes
  // it succeed.
  EXPECT_EQ(s.ReadFrom(&st), 0);
  EXPECT_EQ(text(s), "kept");
  bytes.push_back('x');
  vktest::writeFile("c.dat", bytes);
  VK_STORAGE whole("c.dat");
  EXPECT_EQ(s.ReadFrom(&whole), 1);
  EXPECT_EQ(s.Length(), 5000u);
}

}  // namespace
