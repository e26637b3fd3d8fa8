// Reading the member lists of the picture model. A stored list is read the way every loader
// reads one (class id, BuildObject, ReadFrom), but strictly: a member of the wrong kind, or one
// the list refuses, fails the whole read instead of being dropped, so that a damaged picture is
// reported rather than silently thinned out.
#pragma once

#include "VK_FACT.h"
#include "VK_OBJ.h"
#include "VK_STOR.h"

// Reads the header of `header` (full, or behind a class id already taken), the count, and each
// member, handing every member that is a kind of kindId to accept(member), which answers whether
// it took it. Stops with false at the first failure; a member not taken is destroyed.
template <typename Accept>
vk_boolean VkReadStrictList(VK_STORAGE* s, VK_OBJECT& header, unsigned long kindId, Accept accept) {
  VK_LOAD_DEPTH depth;
  if (depth.Exceeded() || !s) return 0;
  if (!header.VK_OBJECT::ReadFrom(s)) return 0;
  unsigned long n = 0;
  if (!s->Read(n)) return 0;
  // Every member costs at least its header: a count the rest of the file cannot hold is damage.
  // (Asked of the file only for counts worth its seeks; a short loop ends at the file's end.)
  if (n > 4096 && n > s->Remaining() / 8) return 0;
  for (unsigned long i = 0; i < n; ++i) {
    unsigned long id = 0;
    if (!s->Read(id)) return 0;
    VK_OBJECT* member = BuildObject(id);
    if (!member) return 0;
    if (!member->IsKindOf(kindId) || !member->ReadFrom(s) || !accept(member)) {
      SmartDestroy(member);
      return 0;
    }
  }
  return 1;
}
