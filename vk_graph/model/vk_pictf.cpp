#include "vk_pictf.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "VK_BITMAP.h"
#include "VK_FACT.h"
#include "VK_FONT.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_STOR.h"
#include "vk_arc.h"
#include "vk_gtext.h"
#include "vk_mload.h"
#include "vk_plfil.h"
#include "vk_txtur.h"

namespace {

// Objects, elements and texts, the edges, textures with their bitmaps, fonts, lists, strings
// and integers. Textures, bitmaps and fonts are read in place by their holders and strings are
// fields, but they are allowed should a list name them.
const unsigned long pictureClasses[] = {VK_GOBJECT::Id, VK_GELEMENT::Id, VK_GTEXT::Id, VK_POLYLINE::Id,
                                        VK_ARC::Id,     VK_POLYFILLET::Id, VK_TEXTURE::Id, VK_BITMAP::Id,
                                        VK_FONT::Id,    4103,            4112,           4119,
                                        0};

// Pictures are read and written in large blocks.
const size_t kFileBuffer = 1 << 16;

// The rename itself reaches the disk with the folder's entries (best effort: a folder that
// cannot be opened for reading still got the file).
void syncFolderOf(const char* fileName) {
  std::string dir(fileName);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The new file written beside the old one: the name with ".new" after it, or, for a name too
// long to take that (the file system allows it, not one more character), a short name of this
// program's own in the same folder.
std::string newFileFor(const std::string& fileName) {
  const size_t slash = fileName.rfind('/');
  const size_t base = slash == std::string::npos ? fileName.size() : fileName.size() - slash - 1;
  if (base + 4 <= NAME_MAX) return fileName + ".new";
  const std::string dir = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);
  return dir + ".vkp-" + std::to_string(::getpid()) + ".new";
}

}  // namespace

const unsigned long* VkPictureClasses() { return pictureClasses; }

const char* VkPictureStatusText(VK_PICTURE_STATUS status) {
  switch (status) {
    case VK_PICTURE_OK:
      return "picture read";
    case VK_PICTURE_CANNOT_OPEN:
      return "cannot open the picture file";
    case VK_PICTURE_NOT_PICTURE:
      return "not a picture file (no stored list of objects at its start)";
    case VK_PICTURE_DAMAGED:
      return "damaged picture file";
    case VK_PICTURE_CANNOT_WRITE:
      return "cannot write the picture file";
  }
  return "unknown picture status";
}

VK_PICTURE_STATUS VkLoadPicture(const char* fileName, VK_SLIST& objects) {
  if (!fileName) return VK_PICTURE_CANNOT_OPEN;
  // Opened for reading only: a missing file must not be created, nor a read-only one refused.
  VK_STORAGE s;
  s.file = std::fopen(fileName, "rb");
  if (!s.file) return VK_PICTURE_CANNOT_OPEN;
  std::setvbuf(s.file, nullptr, _IOFBF, kFileBuffer);
  s.name = new char[std::strlen(fileName) + 1];
  std::strcpy(s.name, fileName);

  unsigned long id = 0;
  if (!s.Read(id) || (id != VK_PICTURE_LIST_ID && id != VK_PICTURE_PAPER_ID)) return VK_PICTURE_NOT_PICTURE;
  VK_BUILD_RESTRICTION onlyPictures(pictureClasses);
  VK_SLIST read;
  const vk_boolean ok = VkReadStrictList(&s, read, VK_GOBJECT::Id, [&read](VK_OBJECT* o) {
    return read.Append(o) == o;
  });
  if (!ok || s.Remaining() != 0) return VK_PICTURE_DAMAGED;
  while (VK_OBJECT* o = read.GetFirst()) objects.Append(o);
  return VK_PICTURE_OK;
}

VK_PICTURE_STATUS VkStorePicture(const char* fileName, const VK_SLIST& objects) {
  if (!fileName) return VK_PICTURE_CANNOT_WRITE;
  const std::string temp = newFileFor(fileName);
  std::remove(temp.c_str());
  bool written;
  {
    VK_STORAGE s(temp.c_str());
    if (s.file) std::setvbuf(s.file, nullptr, _IOFBF, kFileBuffer);
    // On the disk before it takes the old file's place: a crash of the machine right after
    // the rename must not leave an empty picture under the name.
    written = s.file && objects.StoreTo(&s) && std::fflush(s.file) == 0 && ::fsync(fileno(s.file)) == 0;
  }
  if (!written || std::rename(temp.c_str(), fileName) != 0) {
    std::remove(temp.c_str());
    return VK_PICTURE_CANNOT_WRITE;
  }
  syncFolderOf(fileName);
  return VK_PICTURE_OK;
}
