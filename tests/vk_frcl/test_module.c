/* A module with one entry point, loaded by the dynamic module tests. */
__attribute__((visibility("default"))) int vk_frcl_test_answer(void) { return 7; }
