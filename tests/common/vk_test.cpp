/*
 * Test helpers that run each test in its own temporary working directory, read and write whole
 * binary files, convert between hex text and bytes, and capture framework messages.
 * MessageRecorder swaps in a static handler for the framework's message handler and restores the
 * old one on destruction. The handler finds its recorder through a file-scope pointer, so only one
 * recorder can be live at a time. cp866 turns UTF-8 test strings into single-byte framework text.
 */
#include "vk_test.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vktest {

namespace {
// The recorder the static handler appends to; the framework callback carries no user pointer, so
// the instance is reached through this pointer.
MessageRecorder* activeRecorder = nullptr;
}

TempDir::TempDir() {
  // VK_TEST_TMP overrides the system temp directory as the parent of each test directory.
  const char* base = getenv("VK_TEST_TMP");
  std::filesystem::path root = base ? base : std::filesystem::temp_directory_path().string();
  std::filesystem::create_directories(root);
  std::string templ = (root / "vkXXXXXX").string();
  // mkdtemp rewrites the trailing XXXXXX in place, so it needs a mutable, NUL-terminated copy of
  // the template.
  std::vector<char> buf(templ.begin(), templ.end());
  buf.push_back(0);
  if (!mkdtemp(buf.data())) abort();
  path_ = buf.data();
  // Remembers the old working directory so the destructor can step out before deleting the
  // directory.
  oldCwd_ = std::filesystem::current_path().string();
  std::filesystem::current_path(path_);
}

TempDir::~TempDir() {
  // The error_code overloads keep the destructor from throwing if restoring or removing fails.
  std::error_code ec;
  std::filesystem::current_path(oldCwd_, ec);
  std::filesystem::remove_all(path_, ec);
}

std::vector<uint8_t> readFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> hex(const std::string& text) {
  std::vector<uint8_t> out;
  // Holds the pending high nibble, or -1. An odd trailing digit is dropped: "AB1" gives only 0xAB.
  int nibble = -1;
  for (char ch : text) {
    int v;
    if (ch >= '0' && ch <= '9') v = ch - '0';
    else if (ch >= 'a' && ch <= 'f') v = ch - 'a' + 10;
    else if (ch >= 'A' && ch <= 'F') v = ch - 'A' + 10;
    else continue;
    if (nibble < 0) {
      nibble = v;
    } else {
      out.push_back(static_cast<uint8_t>(nibble << 4 | v));
      nibble = -1;
    }
  }
  return out;
}

std::string hexOf(const std::vector<uint8_t>& bytes) {
  std::string s;
  char b[4];
  for (size_t i = 0; i < bytes.size(); ++i) {
    // "%02X" of one byte writes two characters and the NUL, which fits the 4-byte buffer.
    snprintf(b, sizeof b, "%02X", bytes[i]);
    if (i) s += ' ';
    s += b;
  }
  return s;
}

MessageRecorder::MessageRecorder() {
  activeRecorder = this;
  previous_ = SetSystemMessageHandler(&MessageRecorder::handler);
}

MessageRecorder::~MessageRecorder() {
  SetSystemMessageHandler(previous_);
  activeRecorder = nullptr;
}

// Returning 0 answers any question the framework asks without prompting; the text is copied, so
// the caller may reuse its buffer.
int MessageRecorder::handler(unsigned char kind, unsigned short code, char* text) {
  if (activeRecorder) activeRecorder->messages.push_back(Message{kind, code, text});
  return 0;
}

size_t MessageRecorder::count(unsigned char kind) const {
  size_t n = 0;
  for (const Message& m : messages)
    if (m.kind == kind) ++n;
  return n;
}

std::string cp866(const std::string& utf8) {
  // Inverse of the framework's table, for the Cyrillic letters used in its texts.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    unsigned cp = 0;
    // Only two-byte sequences are decoded. For example, D0 90 gives (0x10 << 6) | 0x10 = 0x410,
    // which maps to byte 0x80.
    if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size()) {
      cp = (c & 0x1Fu) << 6 | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
      i += 2;
    } else {
      ADD_FAILURE() << "cp866(): unsupported character in test text";
      return out;
    }
    if (cp >= 0x410 && cp <= 0x43F) out += static_cast<char>(0x80 + (cp - 0x410));
    else if (cp >= 0x440 && cp <= 0x44F) out += static_cast<char>(0xE0 + (cp - 0x440));
    else if (cp == 0x401) out += static_cast<char>(0xF0);
    else if (cp == 0x451) out += static_cast<char>(0xF1);
    else ADD_FAILURE() << "cp866(): no code page 866 byte for U+" << std::hex << cp;
  }
  return out;
}

}  // namespace vktest
