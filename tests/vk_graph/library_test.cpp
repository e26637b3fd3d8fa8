// Element and object libraries: round trips for both families, names, replacement, records of
// the other family, crafted and damaged files, and two programs sharing one file.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VK_FACT.h"
#include "VK_GOBJ.h"
#include "VK_RMGR.h"
#include "VK_SMGR.h"
#include "VK_STR.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_elib.h"
#include "vk_olib.h"

namespace {

using modeltest::rectangle;
using modeltest::solid;

bool exists(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0;
}

long fileSize(const std::string& name) {
  struct stat st;
  return stat(name.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<uint8_t> u32(uint32_t v) { return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; }
std::vector<uint8_t> header(uint32_t id) { return u32(id) + u32(0xAAAA); }
std::vector<uint8_t> text(const std::string& s) {
  std::vector<uint8_t> v(s.begin(), s.end());
  v.push_back(0);
  return v;
}

std::vector<std::string> namesOf(VK_LIBRARY_FILE& lib) {
  VK_SLIST names;
  lib.GetNames(names);
  std::vector<std::string> out;
  VK_SLIST_ITERATOR it(names);
  while (VK_OBJECT* o = it()) out.push_back(static_cast<VK_STRING*>(o)->Data());
  names.ClearAndDestroy();
  return out;
}

// Writes raw record bytes under a name, as a crafted file would hold them.
void putRaw(const std::string& file, const char* key, const std::vector<uint8_t>& bytes) {
  VK_STORAGE_MANAGER sm(file.c_str());
  ASSERT_TRUE(sm.IsUsable());
  VK_RESOURCE_MANAGER rm(sm);
  const unsigned long at = sm.Allocate(static_cast<unsigned long>(bytes.size()));
  ASSERT_NE(at, VK_NO_BLOCK);
  ASSERT_TRUE(sm.SeekTo(at));
  ASSERT_TRUE(sm.Write(reinterpret_cast<const char*>(bytes.data()), static_cast<int>(bytes.size())));
  ASSERT_EQ(rm.InsertKeyAndValue(key, at), 1);
}

VK_GELEMENT* sampleElement(int size, const char* name) {
  VK_GELEMENT* e = rectangle(10, 20, 10 + size, 20 + size / 2, solid(0x3366CC));
  e->SetName(VK_STRING(name));
  e->CorrectCover();
  return e;
}

VK_GOBJECT* sampleObject(int size, const char* name) {
  VK_GOBJECT* o = modeltest::object({sampleElement(size, "body")});
  VK_GOBJECT* sub = modeltest::object({sampleElement(size / 2, "door")});
  sub->SetName(VK_STRING("door"));
  o->AppendSubObject(sub);
  o->SetName(VK_STRING(name));
  return o;
}

// Both families through the same checks: the family's library, how to add and get a shape
// of a given size, and the size a loaded shape shows.
struct Family {
  const char* what;
  std::function<VK_LIBRARY_FILE*(const char*)> open;
  std::function<VK_OBJECT*(int, const char*)> make;
};

struct Libraries : ::testing::Test {
  vktest::TempDir dir;
  vktest::MessageRecorder quiet;
  std::vector<std::unique_ptr<VK_OBJECT>> keep;

  std::vector<Family> families() {
    return {
        {"elements",
         [this](const char* f) {
           auto* l = new VK_ELEMENT_LIB(f);
           keep.emplace_back(l);
           return &l->File();
         },
         [](int s, const char* n) -> VK_OBJECT* { return sampleElement(s, n); }},
        {"objects",
         [this](const char* f) {
           auto* l = new VK_OBJECT_LIB(f);
           keep.emplace_back(l);
           return &l->File();
         },
         [](int s, const char* n) -> VK_OBJECT* { return sampleObject(s, n); }},
    };
  }
};

TEST_F(Libraries, RoundTripsReplacementAndNames) {
  for (Family& f : families()) {
    SCOPED_TRACE(f.what);
    const std::string file = std::string(f.what) + ".lib";
    VK_LIBRARY_FILE* lib = f.open(file.c_str());
    ASSERT_TRUE(lib->HasFile());
    EXPECT_EQ(lib->Entries(), 0u);
    EXPECT_EQ(lib->Get("none"), nullptr);
    EXPECT_EQ(lib->LastStatus(), VK_LIBRARY_NOT_FOUND);

    std::unique_ptr<VK_OBJECT> small(f.make(40, "small")), big(f.make(120, "big"));
    ASSERT_TRUE(lib->Add("Roof", *small));
    ASSERT_TRUE(lib->Add("Abc", *big));
    ASSERT_TRUE(lib->Add("ABCDEFGHIJKLMNOPQRSTU", *small));  // 21 characters
    EXPECT_EQ(lib->Entries(), 3u);
    // Ascending byte order; the long name kept as its first 15 characters.
    EXPECT_EQ(namesOf(*lib), (std::vector<std::string>{"ABCDEFGHIJKLMNO", "Abc", "Roof"}));

    // What comes back stores to the same bytes as what went in.
    for (const char* name : {"Roof", "ABCDEFGHIJKLMNOPQRSTU", "ABCDEFGHIJKLMNO", "ABCDEFGHIJKLMNOxyz"}) {
      std::unique_ptr<VK_OBJECT> back(lib->Get(name));
      ASSERT_TRUE(back) << name;
      EXPECT_EQ(graphtest::storedForm(*back), graphtest::storedForm(*small)) << name;
    }
    EXPECT_EQ(lib->Get("ABCDEFGHIJKLMN"), nullptr);  // 14 characters: another name

    // Replacing keeps the count, points the name at a new block and frees the old one, so
    // that replacing again and again does not grow the file.
    unsigned long before = VK_NO_BLOCK, after = VK_NO_BLOCK;
    {
      VK_STORAGE_MANAGER sm(file.c_str());
      VK_RESOURCE_MANAGER(sm).FindKeyAndValue("Roof", before);
    }
    ASSERT_TRUE(lib->Add("Roof", *big));
    {
      VK_STORAGE_MANAGER sm(file.c_str());
      VK_RESOURCE_MANAGER(sm).FindKeyAndValue("Roof", after);
    }
    EXPECT_NE(before, after);
    EXPECT_EQ(lib->Entries(), 3u);
    std::unique_ptr<VK_OBJECT> replaced(lib->Get("Roof"));
    ASSERT_TRUE(replaced);
    EXPECT_EQ(graphtest::storedForm(*replaced), graphtest::storedForm(*big));
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(lib->Add("Roof", i % 2 ? *big : *small));
    const long size = fileSize(file);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(lib->Add("Roof", i % 2 ? *big : *small));
    EXPECT_EQ(fileSize(file), size);
    EXPECT_EQ(lib->Entries(), 3u);

    // Every change is in the file: another library object on it sees the same.
    VK_LIBRARY_FILE* again = f.open(file.c_str());
    EXPECT_EQ(namesOf(*again), namesOf(*lib));
  }
}

TEST_F(Libraries, RecordsOfTheOtherFamilyAreDiscarded) {
  {
    VK_ELEMENT_LIB elements("mixed.lib");
    std::unique_ptr<VK_GELEMENT> e(sampleElement(30, "e"));
    ASSERT_TRUE(elements.AddElement("elm", *e));
  }
  {
    VK_OBJECT_LIB objects("mixed.lib");
    std::unique_ptr<VK_GOBJECT> o(sampleObject(30, "o"));
    ASSERT_TRUE(objects.AddObject("obj", *o));
    EXPECT_EQ(objects.Entries(), 2u);
    EXPECT_EQ(objects.GetObject("elm"), nullptr);
    EXPECT_EQ(objects.LastStatus(), VK_LIBRARY_WRONG_FAMILY);
    // Nor does a library store a shape of the other family.
    std::unique_ptr<VK_GELEMENT> e(sampleElement(30, "e"));
    EXPECT_FALSE(objects.File().Add("wrong", *e));
  }
  VK_ELEMENT_LIB elements("mixed.lib");
  EXPECT_EQ(elements.GetElement("obj"), nullptr);
  EXPECT_EQ(elements.LastStatus(), VK_LIBRARY_WRONG_FAMILY);
  std::unique_ptr<VK_GELEMENT> e(elements.GetElement("elm"));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->GetName(), VK_STRING("e"));
}

TEST_F(Libraries, WithoutFileNothingIsStoredOrFound) {
  VK_ELEMENT_LIB none;
  std::unique_ptr<VK_ELEMENT_LIB> copy(static_cast<VK_ELEMENT_LIB*>(VK_ELEMENT_LIB("x.ael").Duplicate()));
  VK_OBJECT_LIB noObjects;
  std::unique_ptr<VK_GELEMENT> e(sampleElement(30, "e"));
  std::unique_ptr<VK_GOBJECT> o(sampleObject(30, "o"));
  for (VK_ELEMENT_LIB* lib : {&none, copy.get()}) {
    EXPECT_EQ(lib->Entries(), 0u);
    EXPECT_FALSE(lib->AddElement("e", *e));
    EXPECT_EQ(lib->GetElement("e"), nullptr);
    EXPECT_EQ(lib->LastStatus(), VK_LIBRARY_NO_FILE);
  }
  EXPECT_FALSE(noObjects.AddObject("o", *o));
  EXPECT_EQ(noObjects.GetObject("o"), nullptr);
  // A file that cannot be made.
  VK_ELEMENT_LIB missing("no/such/dir/x.ael");
  EXPECT_FALSE(missing.File().HasFile());
  EXPECT_FALSE(missing.AddElement("e", *e));
}

TEST_F(Libraries, DefaultLibrariesLiveInTheCurrentDirectory) {
  VK_ELEMENT_LIB* elements = GetDefaultElementLib();
  VK_OBJECT_LIB* objects = GetDefaultObjectLib();
  EXPECT_EQ(GetDefaultElementLib(), elements);
  EXPECT_EQ(elements->File().FileName(), dir.file("default.ael"));
  EXPECT_EQ(objects->File().FileName(), dir.file("default.aol"));
  EXPECT_TRUE(exists("default.ael"));
  EXPECT_TRUE(exists("default.aol"));
}

// Classes that open or create files or load modules are refused wherever a record names them;
// nothing is created.
TEST_F(Libraries, CraftedRecordsOpenNothing) {
  const std::vector<uint8_t> storage = header(4116) + text("created.dat");
  const std::vector<uint8_t> manager = header(4117) + text("created.dat");
  const std::vector<uint8_t> module = header(4868) + std::vector<uint8_t>{1} + header(4112) + u32(3) +
                                      std::vector<uint8_t>{'l', 'i', 'b'};
  using Place = std::vector<uint8_t> (*)(const std::vector<uint8_t>&);
  const Place elementPlaces[] = {
      [](const std::vector<uint8_t>& m) { return m; },
      [](const std::vector<uint8_t>& m) { return header(4615) + u32(1) + m; },
  };
  const Place objectPlaces[] = {
      [](const std::vector<uint8_t>& m) { return m; },
      [](const std::vector<uint8_t>& m) { return header(4610) + u32(1) + m; },
      [](const std::vector<uint8_t>& m) { return header(4610) + u32(1) + header(4615) + u32(1) + m; },
      [](const std::vector<uint8_t>& m) { return header(4610) + u32(0) + header(4103) + u32(1) + m; },
  };
  int n = 0;
  for (const auto& member : {storage, manager, module}) {
    for (Place place : elementPlaces) {
      const std::string file = "crafted" + std::to_string(n++) + ".ael";
      { VK_ELEMENT_LIB make(file.c_str()); }
      putRaw(file, "bad", place(member));
      VK_ELEMENT_LIB lib(file.c_str());
      EXPECT_EQ(lib.Entries(), 1u);
      EXPECT_EQ(lib.GetElement("bad"), nullptr);
      EXPECT_NE(lib.LastStatus(), VK_LIBRARY_OK);
      EXPECT_FALSE(exists("created.dat"));
    }
    for (Place place : objectPlaces) {
      const std::string file = "crafted" + std::to_string(n++) + ".aol";
      { VK_OBJECT_LIB make(file.c_str()); }
      putRaw(file, "bad", place(member));
      VK_OBJECT_LIB lib(file.c_str());
      EXPECT_EQ(lib.GetObject("bad"), nullptr);
      EXPECT_NE(lib.LastStatus(), VK_LIBRARY_OK);
      EXPECT_FALSE(exists("created.dat"));
    }
  }
  EXPECT_EQ(VK_BUILD_RESTRICTION::Allows(4116), 1);  // only while a record is read
  // A record running past its block, and one whose block position is outside the file.
  { VK_OBJECT_LIB make("short.aol"); }
  putRaw("short.aol", "cut", header(4610) + u32(3));
  {
    VK_STORAGE_MANAGER sm("short.aol");
    VK_RESOURCE_MANAGER rm(sm);
    ASSERT_EQ(rm.InsertKeyAndValue("far", 0x7FFFFFF0UL), 1);
  }
  VK_OBJECT_LIB lib("short.aol");
  EXPECT_EQ(lib.GetObject("cut"), nullptr);
  EXPECT_EQ(lib.LastStatus(), VK_LIBRARY_DAMAGED_RECORD);
  EXPECT_EQ(lib.GetObject("far"), nullptr);
  EXPECT_EQ(lib.LastStatus(), VK_LIBRARY_DAMAGED_RECORD);
}

// Damaged files answer with a status and nothing else: every operation on every cut and every
// changed byte of a sound library ends, and what it loads is a whole shape.
TEST_F(Libraries, DamagedFilesGiveAnErrorAndNull) {
  {
    VK_OBJECT_LIB lib("sound.aol");
    for (int i = 0; i < 25; ++i) {
      std::unique_ptr<VK_GOBJECT> o(sampleObject(20 + i, "o"));
      ASSERT_TRUE(lib.AddObject(("name" + std::to_string(i)).c_str(), *o));
    }
  }
  const std::vector<uint8_t> sound = vktest::readFile("sound.aol");
  ASSERT_GT(sound.size(), 1000u);
  std::vector<std::vector<uint8_t>> variants;
  for (size_t cut : {size_t(0), size_t(3), size_t(50), size_t(104), size_t(600), sound.size() / 2, sound.size() - 1})
    variants.emplace_back(sound.begin(), sound.begin() + static_cast<long>(cut));
  for (size_t at = 0; at < sound.size(); at += 37) {
    std::vector<uint8_t> v = sound;
    v[at] ^= 0x5A;
    variants.push_back(v);
  }
  variants.push_back(std::vector<uint8_t>(300, 0xFF));
  int damaged = 0;
  for (size_t i = 0; i < variants.size(); ++i) {
    vktest::writeFile("damaged.aol", variants[i]);
    VK_OBJECT_LIB lib("damaged.aol");
    const unsigned long n = lib.Entries();
    EXPECT_LE(n, 26u) << i;
    damaged += lib.LastStatus() == VK_LIBRARY_DAMAGED_FILE;
    VK_SLIST names;
    lib.GetNames(names);
    names.ClearAndDestroy();
    for (int k = 0; k < 25; ++k) {
      std::unique_ptr<VK_GOBJECT> o(lib.GetObject(("name" + std::to_string(k)).c_str()));
      if (o) {
        EXPECT_EQ(o->GetSubObjects().Entries(), 1u) << i;
      }
    }
    std::unique_ptr<VK_GOBJECT> more(sampleObject(10, "more"));
    if (lib.AddObject("more", *more)) {
      std::unique_ptr<VK_GOBJECT> back(lib.GetObject("more"));
      EXPECT_TRUE(back) << i;
    }
  }
  EXPECT_GT(damaged, 5);
  EXPECT_FALSE(exists("created.dat"));
}

// A program waits while another one holds the file and then sees what that one left.
// A tree damaged so that its checks pass and it takes a key it then cannot find (found by the
// library fuzz target): the record is not reported as stored.
TEST_F(Libraries, ATreeThatLosesTheKeyIsNoSuccess) {
  vktest::writeFile("lost.ael", vktest::readFile(std::string(VK_TEST_DATA) + "/lost_key.ael"));
  VK_ELEMENT_LIB lib("lost.ael");
  std::unique_ptr<VK_OBJECT> e(sampleElement(10, "e"));
  const vk_boolean added = lib.AddElement("fuzz", *static_cast<VK_GELEMENT*>(e.get()));
  std::unique_ptr<VK_GELEMENT> back(lib.GetElement("fuzz"));
  EXPECT_EQ(added, back ? 1 : 0);
  if (!added) {
    VK_ELEMENT_LIB again("lost.ael");
    std::unique_ptr<VK_GELEMENT> none(again.GetElement("fuzz"));
    EXPECT_EQ(none, nullptr);
  }
}

TEST_F(Libraries, SecondProgramWaitsForTheLock) {
  { VK_ELEMENT_LIB make("shared.ael"); }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = open("shared.ael", O_RDWR);
    flock(fd, LOCK_EX);
    vktest::writeFile("holding", {1});
    usleep(300 * 1000);
    vktest::writeFile("released", {1});
    flock(fd, LOCK_UN);
    _exit(0);
  }
  while (!exists("holding")) usleep(1000);
  VK_ELEMENT_LIB lib("shared.ael");
  std::unique_ptr<VK_GELEMENT> e(sampleElement(30, "e"));
  EXPECT_TRUE(lib.AddElement("after", *e));
  EXPECT_TRUE(exists("released"));  // the add ran only once the other program let go
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_EQ(lib.Entries(), 1u);
}

// Two programs adding to one file at once lose nothing and damage nothing.
TEST_F(Libraries, TwoProgramsAddingAtOnce) {
  { VK_OBJECT_LIB make("both.aol"); }
  auto work = [](const char* prefix) {
    VK_OBJECT_LIB lib("both.aol");
    for (int i = 0; i < 40; ++i) {
      std::unique_ptr<VK_GOBJECT> o(sampleObject(10 + i, prefix));
      if (!lib.AddObject((std::string(prefix) + std::to_string(i)).c_str(), *o)) return false;
      // Replacing under a name the other program may be reading.
      if (!lib.AddObject("common", *o)) return false;
    }
    return true;
  };
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(work("b") ? 0 : 1);
  EXPECT_TRUE(work("a"));
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  VK_OBJECT_LIB lib("both.aol");
  EXPECT_EQ(lib.Entries(), 81u);
  VK_STORAGE_MANAGER sm("both.aol");
  EXPECT_TRUE(sm.IsUsable());
  for (const char* p : {"a", "b"})
    for (int i = 0; i < 40; ++i) {
      std::unique_ptr<VK_GOBJECT> o(lib.GetObject((std::string(p) + std::to_string(i)).c_str()));
      ASSERT_TRUE(o) << p << i;
      EXPECT_EQ(o->GetName(), VK_STRING(p));
    }
}

// An element whose stored form stops half-way: the program dies while it writes itself.
class DyingElement : public VK_GELEMENT {
 public:
  explicit DyingElement(const VK_GELEMENT& e) : VK_GELEMENT(e) {}
  vk_boolean StoreTo(VK_STORAGE* s) const override {
    s->Write(static_cast<unsigned long>(Id));
    s->Write(0xAAAAUL);
    std::fflush(s->file);
    _exit(0);
  }
};

// A program that dies while it replaces a record leaves the old record under the name: the
// new block is written before the name is pointed at it.
TEST_F(Libraries, DyingWhileReplacingKeepsTheOldRecord) {
  std::unique_ptr<VK_GELEMENT> old(sampleElement(40, "old"));
  {
    VK_ELEMENT_LIB lib("dying.ael");
    ASSERT_TRUE(lib.AddElement("Roof", *old));
    ASSERT_TRUE(lib.AddElement("Wall", *old));
  }
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    VK_ELEMENT_LIB lib("dying.ael");
    DyingElement dying(*old);
    lib.AddElement("Roof", dying);
    _exit(1);  // not reached
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  VK_ELEMENT_LIB lib("dying.ael");
  EXPECT_EQ(lib.Entries(), 2u);
  std::unique_ptr<VK_GELEMENT> back(lib.GetElement("Roof"));
  ASSERT_TRUE(back);
  EXPECT_EQ(graphtest::storedForm(*back), graphtest::storedForm(*old));
  // The file is still sound and takes the next change.
  EXPECT_TRUE(lib.AddElement("Roof", *old));
  EXPECT_EQ(lib.Entries(), 2u);
}

}  // namespace
