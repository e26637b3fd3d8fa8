// Loads every installed library (linked without --as-needed) and ends: each library's own
// initialisation runs and its needs are resolved.
#include <cstdio>

int main() {
  std::printf("every library loaded\n");
  return 0;
}
