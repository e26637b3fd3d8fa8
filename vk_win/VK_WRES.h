// Where the window layer finds its pictures: the resource module (pointer shapes and bitmaps
// by number) and the data folder of the bitmap files read by name.
//
// The resource module is loaded through the module calls on first use. Unless a host names
// one, it is "VK_GRES" found as a bare module name (the loader's search path, then the
// installed library folder); failing that, next to this library's own file, then in the
// vk_gres folder beside it (the layout of a build tree).
//
// A bitmap file given by a bare name is looked up in the current directory first, then in
// the installed data folder, then in the build tree's folder of generated files beside this
// library. A name with a slash is opened as it stands.
#pragma once

#include <string>

#include "VK_OBJ.h"
#include "vk_win_export.h"

struct VK_GRES_RESOURCE;

// Names the resource module (a bare module name or a path); the next request loads it. Null
// goes back to the default search. The module loaded before is let go.
VK_WIN_API void VkSetResourceModule(const char* name);
// Whether a resource module is loaded or can be loaded now.
VK_WIN_API vk_boolean VkResourceModuleAvailable();
// The resource of that kind (1 pointer, 2 bitmap, 3 menu) and number, or null when the module
// is missing or does not hold it.
VK_WIN_API const VK_GRES_RESOURCE* VkFindResource(unsigned kind, unsigned id);
// The path a bitmap file name stands for, empty when there is no such file.
VK_WIN_API std::string VkFindDataFile(const char* name);
