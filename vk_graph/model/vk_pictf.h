// Picture files: a storage file holding the stored list of a picture's top-level graphic
// objects, each with its subtree (the stored form the paper keeps its objects in).
//
// A picture file is outside input. While one is read, the factory may build only the classes a
// picture holds, so that a crafted file cannot make the program open or create a file (a stored
// storage reopens the file it names) or load a module; and every list must hold the kind of
// member it stands for.
#pragma once

#include "VK_SLIST.h"
#include "vk_graph_export.h"

enum VK_PICTURE_STATUS {
  VK_PICTURE_OK = 0,
  VK_PICTURE_CANNOT_OPEN = 1,   // missing or unreadable
  VK_PICTURE_NOT_PICTURE = 2,   // does not start with a stored list of objects
  VK_PICTURE_DAMAGED = 3,       // truncated, a class a picture does not hold, a member of the
                                // wrong kind, or bytes after the list
  VK_PICTURE_CANNOT_WRITE = 4
};

// Class ids of the stored top-level list: a plain list, or the paper.
const unsigned long VK_PICTURE_LIST_ID = 4103;
const unsigned long VK_PICTURE_PAPER_ID = 4644;

// Appends the picture's top-level objects to `objects` (owned by that list afterwards). On any
// failure nothing is appended and the file is left as it was.
VK_GRAPH_API VK_PICTURE_STATUS VkLoadPicture(const char* fileName, VK_SLIST& objects);
// Writes the list into a new file beside fileName and then puts it in fileName's place, so
// that a failed write leaves an existing picture as it was.
VK_GRAPH_API VK_PICTURE_STATUS VkStorePicture(const char* fileName, const VK_SLIST& objects);
// A short English description of a status.
VK_GRAPH_API const char* VkPictureStatusText(VK_PICTURE_STATUS status);
// The zero-terminated list of class ids the factory may build while a picture is read.
VK_GRAPH_API const unsigned long* VkPictureClasses();
