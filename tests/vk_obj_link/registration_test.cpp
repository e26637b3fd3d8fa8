// Only the factory's free functions and the root's virtual operations are used here: nothing
// in this program refers to a class of the library by itself.
#include <gtest/gtest.h>

#include <cstring>

#include "VK_FACT.h"

TEST(Registration, SurvivesTheLinker) {
  VK_OBJECT* s = BuildObject(4112);
  ASSERT_NE(s, nullptr);
  EXPECT_STREQ(s->ClassName(), "VK_STRING::");
  EXPECT_EQ(s->BinaryStoreSize(), 12u);  // an empty string
  delete s;

  const struct {
    unsigned long id;
    const char* name;
  } classes[] = {{4100, "VK_HASH_TABLE::"}, {4103, "VK_SLIST::"}, {4104, "VK_DLIST::"}, {4105, "VK_CLIST::"},
                 {4116, "VK_STORAGE::"},    {4119, "VK_INT::"},   {4125, "VK_VECTOR::"}};
  for (const auto& c : classes) {
    VK_OBJECT* o = BuildObject(c.name);
    ASSERT_NE(o, nullptr) << c.name;
    EXPECT_EQ(o->ClassId(), c.id);
    delete o;
  }
}
