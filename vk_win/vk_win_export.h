// Symbol export of the window layer: everything is hidden unless marked with VK_WIN_API.
#pragma once

#define VK_WIN_API __attribute__((visibility("default")))
