// Smallest host: stores an object into a file and reads it back through the installed libraries.
#include <cstdio>

#include "VK_OBJ.h"
#include "VK_STOR.h"

int main(int argc, char** argv) {
  const char* name = argc > 1 ? argv[1] : "host_example.dat";
  {
    VK_STORAGE s(name);
    VK_STORAGE named("picture.dat");
    if (!s.Erase() || !named.StoreTo(&s)) return 1;
  }
  VK_STORAGE s(name);
  VK_STORAGE back;
  if (!back.ReadFrom(&s) || !back.GetName()) return 1;
  std::printf("read back a storage on \"%s\"\n", back.GetName());
  return 0;
}
