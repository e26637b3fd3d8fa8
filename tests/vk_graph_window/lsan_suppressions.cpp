// fontconfig keeps part of its configuration unreachable after loading it, once per process;
// that is not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
