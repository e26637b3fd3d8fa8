// The doubly linked circular chain that VK_DLIST and VK_CLIST both keep: the list holds its
// node count and its last node, whose successor is the first node. Internal to the library.
#pragma once

#include "VK_MISC.h"
#include "VK_OBJ.h"

struct VK_DLIST_NODE {
  VK_DLIST_NODE* next;
  VK_DLIST_NODE* prev;
  VK_OBJECT* element;
};

namespace vk_dchain {

// A new node for obj linked right after `after`; with no `after` (empty list) it becomes the
// only node and the last one. The list's last node is otherwise left to the caller.
inline VK_DLIST_NODE* link(VK_DLIST_NODE*& last, unsigned int& count, VK_DLIST_NODE* after,
                           VK_OBJECT* obj) {
  VK_DLIST_NODE* n = new VK_DLIST_NODE{nullptr, nullptr, obj};
  if (after) {
    n->next = after->next;
    n->prev = after;
    after->next->prev = n;
    after->next = n;
  } else {
    n->next = n->prev = n;
    last = n;
  }
  ++count;
  return n;
}

// Unlinks and frees n and answers its element (refCount left to the caller). Removing the
// last node makes its predecessor the last; removing the only node empties the list.
inline VK_OBJECT* unlink(VK_DLIST_NODE*& last, unsigned int& count, VK_DLIST_NODE* n) {
  if (n->next == n) {
    last = nullptr;
  } else {
    n->prev->next = n->next;
    n->next->prev = n->prev;
    if (n == last) last = n->prev;
  }
  --count;
  VK_OBJECT* x = n->element;
  delete n;
  return x;
}

// Empties the list node by node (a null element must not stop it), lowering each element's
// refCount and, when asked, destroying those that nobody else holds.
inline void release(VK_DLIST_NODE*& last, unsigned int& count, bool destroy) {
  while (last) {
    VK_OBJECT* x = unlink(last, count, last->next);
    VkRelease(x);
    if (destroy) SmartDestroy(x);
  }
}

// Calls visit(node) for every node from the first to the last; visit answers false to stop.
template <typename Visit>
void forEach(VK_DLIST_NODE* last, Visit visit) {
  if (!last) return;
  VK_DLIST_NODE* n = last->next;
  for (;;) {
    VK_DLIST_NODE* next = n->next;  // visit may not unlink, but the end test must not read n
    bool end = n == last;
    if (!visit(n) || end) return;
    n = next;
  }
}

// The first node whose element passes the test, or null.
template <typename Test>
VK_DLIST_NODE* findNode(VK_DLIST_NODE* last, Test test) {
  VK_DLIST_NODE* found = nullptr;
  forEach(last, [&](VK_DLIST_NODE* n) {
    if (test(n->element)) found = n;
    return !found;
  });
  return found;
}

inline bool hasNullElement(VK_DLIST_NODE* last) {
  return findNode(last, [](const VK_OBJECT* x) { return x == nullptr; }) != nullptr;
}

// Steps i times from the first node; coming back to the first node reports the index warning.
inline VK_OBJECT* at(VK_DLIST_NODE* last, unsigned int i, const char* source, unsigned short line,
                     const char* text) {
  if (!last) return nullptr;
  VK_DLIST_NODE* first = last->next;
  VK_DLIST_NODE* n = first;
  for (unsigned int k = 0; k < i; ++k) {
    n = n->next;
    if (n == first) {
      SystemMessage(VK_MSG_WARNING, source, line, 0, "%s", text);
      return nullptr;
    }
  }
  return n->element;
}

// Pairwise over two chains of the same length; a null element equals only a null.
inline vk_boolean equal(VK_DLIST_NODE* a, VK_DLIST_NODE* b) {
  if (!a || !b) return a == b ? 1 : 0;
  VK_DLIST_NODE *x = a->next, *y = b->next;
  for (;;) {
    if (!x->element || !y->element) {
      if (x->element != y->element) return 0;
    } else if (x->element->IsEqual(y->element) != 1) {
      return 0;
    }
    if (x == a || y == b) return 1;
    x = x->next;
    y = y->next;
  }
}

inline sorted_status compare(VK_DLIST_NODE* a, VK_DLIST_NODE* b) {
  if (!a || !b) return sorted_equal;
  VK_DLIST_NODE *x = a->next, *y = b->next;
  for (;;) {
    sorted_status r;
    if (!x->element || !y->element)
      r = x->element == y->element ? sorted_equal : sorted_unrelated;
    else
      r = x->element->CompareTo(y->element);
    if (r != sorted_equal) return r;
    if (x == a || y == b) return sorted_equal;
    x = x->next;
    y = y->next;
  }
}

}  // namespace vk_dchain
