/* A module with one entry point, loaded by the module-call tests. */
__attribute__((visibility("default"))) int pm_test_answer(void) { return 42; }
