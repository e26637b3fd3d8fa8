// Storing and loading single objects for the late-binding tests (inside a TempDir).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_STOR.h"
#include "vk_test.h"

namespace frcltest {

// The stored form of o; checks that BinaryStoreSize tells the bytes written.
inline std::vector<uint8_t> stored(const VK_OBJECT& o) {
  remove("out.dat");
  {
    VK_STORAGE s("out.dat");
    EXPECT_EQ(o.StoreTo(&s), 1);
    EXPECT_EQ(s.CurrentAddr(), o.BinaryStoreSize());
  }
  return vktest::readFile("out.dat");
}

// Loads one object the way every loader does: class id, BuildObject, ReadFrom.
struct Loaded {
  VK_OBJECT* object = nullptr;  // owned by the caller
  vk_boolean result = 0;
  unsigned long left = 0;  // bytes not consumed
};

inline Loaded load(const std::vector<uint8_t>& bytes) {
  Loaded r;
  remove("in.dat");
  vktest::writeFile("in.dat", bytes);
  VK_STORAGE s("in.dat");
  unsigned long id = 0;
  if (!s.Read(id)) return r;
  r.object = BuildObject(id);
  if (r.object) r.result = r.object->ReadFrom(&s);
  r.left = s.Remaining();
  return r;
}

}  // namespace frcltest
