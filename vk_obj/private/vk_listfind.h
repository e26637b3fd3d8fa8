// FindFirst and FindNext of the three lists' iterators, written once over the iterator's own
// Reset, Current and Increment. Internal to the library.
#pragma once

#include "VK_OBJ.h"

namespace vk_listfind {

// Where the search begins: on the first element, or on the element after the cursor.
enum class From { first, next };

// How a search that finds nothing ends. A list with an end stops when Increment() reports the
// end, and the cursor stays there. The circular list never ends: it looks at each of its
// elements once (one full round) and puts the cursor back where the search began.
enum class Bound { listEnd, oneRound };

// The first element after the starting point that obj->IsEqual; the cursor stays on it. The
// anchor is the iterator's node pointer (null for an inert iterator, which finds nothing);
// count is the list's number of elements, used only by the round.
template <Bound bound, class Iterator, class Node>
VK_OBJECT* find(Iterator& it, Node*& anchor, unsigned int count, const VK_OBJECT* obj, From from) {
  if (!anchor || !obj) return nullptr;
  if (from == From::first) it.Reset();
  Node* start = anchor;
  if (from == From::next && !it.Increment()) return nullptr;
  if constexpr (bound == Bound::listEnd) {
    (void)count;
    (void)start;
    for (;;) {
      VK_OBJECT* x = it.Current();
      if (x && obj->IsEqual(x)) return x;
      if (!it.Increment()) return nullptr;
    }
  } else {
    for (unsigned int k = 0; k < count; ++k) {
      VK_OBJECT* x = it.Current();
      if (x && obj->IsEqual(x)) return x;
      it.Increment();
    }
    anchor = start;
    return nullptr;
  }
}

}  // namespace vk_listfind
