// Smallest host: builds an object by class id through the installed libraries' factory,
// stores it and reads it back.
#include <cstdio>

#include "VK_FACT.h"
#include "VK_STOR.h"
#include "VK_STR.h"

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "host_example.dat";
  {
    VK_STORAGE s(name);
    VK_STRING text("picture");
    if (!s.Erase() || !text.StoreTo(&s)) return 1;
  }
  VK_STORAGE s(name);
  unsigned long id = 0;
  if (!s.Read(id)) return 1;
  VK_OBJECT* back = BuildObject(id);
  if (!back || !back->ReadFrom(&s) || !back->IsKindOf(4112)) return 1;
  std::printf("read back a %s\n", back->ClassName());
  delete back;
  return 0;
}
