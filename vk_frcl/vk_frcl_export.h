// Symbol export of the late-binding library. Everything is hidden by default; the classes and
// functions of the public interface are marked with this.
#pragma once

#define VK_FRCL_API __attribute__((visibility("default")))
