// Symbol export for the framework's shared libraries. Everything is hidden by default;
// the classes and functions of the public interface are marked with these.
#pragma once

#define VK_EXPORT __attribute__((visibility("default")))
#define VK_OBJ_API VK_EXPORT
