// Helpers shared by the test executables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "VK_MISC.h"

namespace vktest {

// A fresh empty directory for one test, removed afterwards; the test runs inside it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
  std::string oldCwd_;
};

// Reads a whole file; empty when it cannot be read.
std::vector<uint8_t> readFile(const std::string& name);
void writeFile(const std::string& name, const std::vector<uint8_t>& bytes);
// "AA BB 0c" -> bytes; blanks and line breaks are ignored.
std::vector<uint8_t> hex(const std::string& text);
// bytes -> "AA BB 0C"
std::string hexOf(const std::vector<uint8_t>& bytes);

// Records every message that reaches the handler, instead of printing and asking.
class MessageRecorder {
 public:
  struct Message {
    unsigned char kind;
    unsigned short code;
    std::string text;
  };
  MessageRecorder();
  ~MessageRecorder();
  std::vector<Message> messages;
  size_t count(unsigned char kind) const;

 private:
  static int handler(unsigned char kind, unsigned short code, char* text);
  VK_MESSAGE_HANDLER previous_;
};

// Code page 866 bytes of a UTF-8 text (for comparing framework texts).
std::string cp866(const std::string& utf8);

}  // namespace vktest
