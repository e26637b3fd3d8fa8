// The picture's z-order and spatial index. VK_QTREE answers which elements lie under a point or
// inside a rectangle (a quadtree over element covers) and in which order they are stacked (a
// flattened z-order of the graphic objects, and of the elements inside each object). A query
// collects its elements into a VK_ZSELECT_TREE sorted by z key, which the caller walks bottom
// first (to repaint in painter's order) or top first (to find the topmost element under the
// pointer). The editors keep the index in step with the object tree.
//
// Filing an element at a node follows the rectangle relation of the node's bounds to the cover:
// disjoint, or a cover holding the whole node, files nothing there or below; a cover that
// overlaps without holding a corner of the node goes down to the children (a leaf keeps it);
// a cover holding some of the node's corners is kept by the node and goes down as well.
//
// Scale: the tree is built to the given depth, and a leaf that fills up splits further (by the
// same filing rule) while that thins it out, so that a query reads only elements near it. Index
// records point at their object's slot, which knows its own place in the z-order, so moving a
// slot rewrites one number per slot rather than every element's record. An element that no node
// holds (its cover takes in the whole area, or lies outside it) is kept aside and still answers
// queries, and so do the parts of filed covers that reach beyond the area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "VK_GEOM.h"
#include "vk_graph_export.h"

class VK_GELEMENT;
class VK_GOBJECT;
class VK_PSPACE;
class VK_ZRECORD;

// A z key: the object's place in the flattened z-order (0 = bottom), then the element's place
// inside its object (0 = bottom; 0xFFFFFFFF in the key of an object itself).
struct VK_GRAPH_API VK_ZINDEX {
  static constexpr uint32_t ObjectKey = 0xFFFFFFFFu;

  VK_ZINDEX() : object(0), element(0) {}
  VK_ZINDEX(uint32_t object, uint32_t element) : object(object), element(element) {}

  bool operator==(const VK_ZINDEX& o) const { return object == o.object && element == o.element; }
  bool operator!=(const VK_ZINDEX& o) const { return !(*this == o); }
  bool operator<(const VK_ZINDEX& o) const {
    return object != o.object ? object < o.object : element < o.element;
  }

  uint32_t object;
  uint32_t element;
};

// The z-order of one graphic object: its elements from bottom to top.
class VK_GRAPH_API VK_ZOBJECT_SLOT {
 public:
  static constexpr uint32_t Spare = 20;

  // No object, capacity 2, nothing used.
  VK_ZOBJECT_SLOT();
  // The object's elements in reverse list order (its last element at the bottom), capacity
  // count + 20.
  explicit VK_ZOBJECT_SLOT(VK_GOBJECT* o);
  VK_ZOBJECT_SLOT(const VK_ZOBJECT_SLOT&) = delete;
  VK_ZOBJECT_SLOT& operator=(const VK_ZOBJECT_SLOT&) = delete;
  ~VK_ZOBJECT_SLOT();

  // e at place j (0..count), those above moving up; the array grows before it fills.
  void InsertAt(uint32_t j, VK_GELEMENT* e, VK_ZRECORD* record);
  // Takes out the element at j, those above moving down.
  void RemoveAt(uint32_t j);

  VK_GOBJECT* object;
  VK_GELEMENT** elements;
  uint32_t capacity;
  uint32_t count;
  // Where the slot lies in the z-order, kept by the index.
  uint32_t index;
  // Each element's index record, beside the element.
  VK_ZRECORD** records;
  // The object's own record.
  VK_ZRECORD* record;
};

class VK_ZSELECT_TREE;
class VK_QTREE_FOUND;

// A quadtree node. It fills one cache line, and its filed elements lie in one block as two
// arrays: the covers they were filed by (all that a query reads of an element it passes over),
// then each one's record and element side by side (read only for an element found). A node
// whose sides are at most 65536 units keeps each cover cut to its own area, in 16-bit
// coordinates from its lower-left corner: a query reaches a node only when it meets the node's
// area, and then the cut cover meets the query exactly when the whole cover does.
class VK_GRAPH_API VK_QTREE_SLOT {
 public:
  // A leaf fuller than this splits when its side allows and splitting thins it out.
  static constexpr uint32_t SplitCount = 40;
  // Sides below which a node never splits.
  static constexpr int32_t MinSplitSide = 24;

  // capacity zeroed entries; with depth > 0 four children of depth − 1 (lower left, lower
  // right, upper left, upper right).
  VK_QTREE_SLOT(const VK_RECTANGLE& bounds, uint32_t capacity, unsigned long depth);
  VK_QTREE_SLOT(const VK_QTREE_SLOT&) = delete;
  VK_QTREE_SLOT& operator=(const VK_QTREE_SLOT&) = delete;
  ~VK_QTREE_SLOT();

  // Files the record's element by cover c here and below; false when this node and its
  // subtree take nothing (disjoint, or c holds the whole node).
  vk_boolean Insert(const VK_RECTANGLE& c, VK_ZRECORD* record);
  // Takes the record out of every node where cover c filed it.
  void Remove(const VK_RECTANGLE& c, const VK_ZRECORD* record);
  // Elements whose cover grown by t contains p / whose cover meets r.
  void Select(const VK_POINT& p, const VK_POINT& t, VK_ZSELECT_TREE& result) const;
  void Select(const VK_RECTANGLE& r, VK_ZSELECT_TREE& result) const;

  const VK_RECTANGLE& GetBounds() const { return bounds; }
  vk_boolean IsLeaf() const { return children ? 0 : 1; }
  const VK_QTREE_SLOT* Child(unsigned i) const { return i < 4 && children ? children + i : nullptr; }
  uint32_t Entries() const { return count; }
  VK_GELEMENT* ElementAt(uint32_t i) const;
  // Whether this very node files e.
  vk_boolean Holds(const VK_GELEMENT* e) const;
  // Nodes and filed entries of this subtree.
  size_t Nodes() const;
  size_t FiledEntries() const;

 private:
  VK_QTREE_SLOT()
      : bounds(), capacity(0), count(0), covers(nullptr), children(nullptr), nextSplitCheck(SplitCount),
        shortCovers(false) {}
  void build(const VK_RECTANGLE& b, uint32_t cap, unsigned long depth);
  struct Filed {
    VK_ZRECORD* record;
    VK_GELEMENT* element;
  };
  struct ShortCover {
    uint16_t x1, y1, x2, y2;
  };
  size_t coverBytes() const { return shortCovers ? sizeof(ShortCover) : sizeof(VK_RECTANGLE); }
  Filed* filed() const { return reinterpret_cast<Filed*>(static_cast<char*>(covers) + coverBytes() * capacity); }
  // The elements whose cover meets the area from (x1, y1) to (x2, y2), this node being reached.
  void selectArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, VK_QTREE_FOUND& found) const;
  // The four children's areas (lower left, lower right, upper left, upper right).
  void quartersOf(VK_RECTANGLE* q) const;
  // Where the lower right and upper right children start, and the upper ones.
  VK_POINT highStart() const {
    return VK_POINT(lowEnd.x == INT32_MAX ? INT32_MAX : lowEnd.x + 1, lowEnd.y == INT32_MAX ? INT32_MAX : lowEnd.y + 1);
  }
  // Gives the arrays room for cap entries, keeping the used ones.
  void reserve(uint32_t cap);
  // The same, with the node's relation to c already known to file something here or below.
  void file(unsigned rel, const VK_RECTANGLE& c, VK_ZRECORD* record);
  void unfile(unsigned rel, const VK_RECTANGLE& c, const VK_ZRECORD* record);
  void add(const VK_RECTANGLE& c, VK_ZRECORD* record);
  void split();
  bool worthSplitting() const;

  alignas(64) VK_RECTANGLE bounds;
  uint32_t capacity;
  uint32_t count;
  // The block of the two arrays, capacity entries each.
  void* covers;
  // The four children side by side (lower left, lower right, upper left, upper right); null in a
  // leaf. Their areas are worked out from this node's bounds, so that only the children
  // concerned are visited.
  VK_QTREE_SLOT* children;
  uint32_t nextSplitCheck;
  // Where the children's areas end: lower left and upper left reach to lowEnd.x, lower right
  // and upper right start right after it and reach to farEnd.x; likewise in y. A query that
  // reaches this node tests only the sides inside it, the others lying on or beyond its own.
  VK_POINT lowEnd;
  VK_POINT farEnd;
  bool shortCovers;
};
static_assert(sizeof(VK_QTREE_SLOT) == 64, "a quadtree node fills one cache line");

// A node of the selection tree; nodes come from a class-wide stack of at most 101 freed blocks.
struct VK_GRAPH_API VK_ZSELECT_SLOT {
  static constexpr unsigned PoolLimit = 101;
  static void* operator new(size_t size);
  static void operator delete(void* p, size_t size);
  static unsigned PooledBlocks();

  VK_ZSELECT_SLOT* greater;
  VK_ZSELECT_SLOT* smaller;
  VK_ZINDEX key;
  VK_GELEMENT* element;
  int height;  // of the subtree rooted here, for balancing
};

// Elements sorted by z key. Kept balanced, so that keys arriving in order (as they usually
// do) cost O(log n) each.
class VK_GRAPH_API VK_ZSELECT_TREE {
 public:
  VK_ZSELECT_TREE() : root(nullptr), count(0), block(nullptr), blockSize(0) {}
  VK_ZSELECT_TREE(const VK_ZSELECT_TREE&) = delete;
  VK_ZSELECT_TREE& operator=(const VK_ZSELECT_TREE&) = delete;
  ~VK_ZSELECT_TREE();

  // Adds e under key; a node for the same element or with an equal key already present makes
  // the new one be discarded (false).
  vk_boolean Insert(const VK_ZINDEX& key, VK_GELEMENT* e);
  // fn for every element, bottom first (increasing keys).
  void ApplyDec(void (*fn)(VK_GELEMENT*, void*), void* data) const;
  // fn for every element, top first (decreasing keys).
  void ApplyInc(void (*fn)(VK_GELEMENT*, void*), void* data) const;
  // Paints every element with its texture, bottom first.
  void PaintContains(VK_PSPACE& ps) const;

  unsigned Entries() const { return count; }
  vk_boolean IsEmpty() const { return root ? 0 : 1; }
  // Height of the tree (0 when empty).
  int Height() const;
  // Discards every node.
  void Clear();

 private:
  // An empty tree takes a query's finds all at once, sorted by key, as a balanced tree.
  friend class VK_QTREE_FOUND;

  VK_ZSELECT_SLOT* root;
  unsigned count;
  // The nodes of a large query's finds, in one block in key order (so that a walk reads them one
  // after another) and freed with it; nodes inserted later come one by one.
  VK_ZSELECT_SLOT* block;
  unsigned blockSize;
};

class VK_GRAPH_API VK_QTREE {
 public:
  static constexpr uint32_t SlotStep = 20;
  // Levels built at construction at most; deeper levels come from splitting full leaves.
  static constexpr unsigned long MaxBuiltDepth = 6;

  // The root node over bounds with `depth` levels below it; no objects.
  VK_QTREE(const VK_RECTANGLE& bounds, unsigned long depth);
  VK_QTREE(const VK_QTREE&) = delete;
  VK_QTREE& operator=(const VK_QTREE&) = delete;
  ~VK_QTREE();

  // Files o and its subtree into the z-order: on top of everything when after is null,
  // otherwise right above after (above after's whole subtree when exact is 0). Answers the last
  // object inserted (the top of o's subtree); null, inserting nothing, when o is already
  // indexed or after is not.
  VK_GOBJECT* InsertAfter(const VK_GOBJECT* after, VK_GOBJECT* o, vk_boolean exact);
  // Takes o and its subtree out of the index; o, or null when o is not indexed.
  VK_GOBJECT* Remove(VK_GOBJECT* o);
  // e into its owner's slot right above after (on top when after is null or not in that slot).
  // An owner without a record is reported as a serious error and nothing is inserted.
  void InsertAfter(const VK_GOBJECT* owner, const VK_GELEMENT* after, VK_GELEMENT* e);
  // e into its owner's slot at place (0 = bottom; beyond the top: on top), those from there
  // up moving up one: where e lies when it is its owner's element count − 1 − place'th element
  // of the list. Nothing when the owner has no record or e is indexed already.
  void InsertAt(const VK_GOBJECT* owner, uint32_t place, VK_GELEMENT* e);
  // e, or null when it is not indexed.
  VK_GELEMENT* Remove(VK_GELEMENT* e);
  // Inside e's slot, e right above after (on top when after is null).
  void ChangeOrder(const VK_GELEMENT* after, VK_GELEMENT* e);
  // o's slot right above target (above target's subtree when exact is 0; on top of everything
  // when target is null), then its sub-objects after it. Answers the last object moved (the top
  // of o's subtree); null when o is not indexed.
  VK_GOBJECT* ChangeOrder(const VK_GOBJECT* target, VK_GOBJECT* o, vk_boolean exact);
  // Files e again by its current cover.
  void ChangeCover(const VK_GELEMENT* e);
  // The same for every element of o and of its subtree.
  void ChangeCover(const VK_GOBJECT* o);
  // Every element whose cover grown by the edges' vertex tolerance contains p.
  void Select(const VK_POINT& p, VK_ZSELECT_TREE& result) const;
  // Every element whose cover meets r.
  void Select(const VK_RECTANGLE& r, VK_ZSELECT_TREE& result) const;
  // e's key; false (key unchanged) when e is not indexed.
  vk_boolean GetOrder(const VK_GELEMENT* e, VK_ZINDEX& key) const;
  // The element at key, or null when either index is out of range.
  VK_GELEMENT* GetElement(const VK_ZINDEX& key) const;
  // The object of slot k, or null.
  VK_GOBJECT* GetObject(uint32_t k) const;
  // The root's outline in 0xFF00FF, and again in 0x00FFFF when it holds elements.
  void DebugPaint(VK_PSPACE& ps) const;

  const VK_QTREE_SLOT* GetRoot() const { return root; }
  uint32_t Objects() const { return count; }
  const VK_ZOBJECT_SLOT* GetSlot(uint32_t k) const { return k < count ? slots[k] : nullptr; }
  // Index records held (objects and elements).
  unsigned Records() const { return recordCount; }
  // Room for n records (objects and elements) without growing, for filing a whole picture.
  void Reserve(size_t n);
  // Elements that no node holds.
  size_t Unfiled() const { return unfiled.size(); }

 private:
  VK_ZRECORD* find(const void* key) const;
  VK_ZRECORD* addRecord(const void* key, VK_ZOBJECT_SLOT* slot, uint32_t position);
  void dropRecord(VK_ZRECORD* r);
  VK_ZRECORD* newRecord(const void* key);
  void freeRecord(VK_ZRECORD* r);
  void growTable(size_t room);
  void file(VK_ZRECORD* r, const VK_RECTANGLE& cover);
  void unfile(VK_ZRECORD* r);
  void insertSlot(uint32_t at, VK_ZOBJECT_SLOT* slot);
  void removeSlot(uint32_t at);
  void moveSlot(uint32_t from, uint32_t to);
  void renumber(uint32_t from, uint32_t to);
  void renumberElements(VK_ZOBJECT_SLOT* slot, uint32_t from);
  void selectListed(const std::vector<VK_ZRECORD*>& list, const VK_POINT* p, const VK_RECTANGLE* r,
                    VK_ZSELECT_TREE& result) const;

  VK_QTREE_SLOT* root;
  VK_ZOBJECT_SLOT** slots;
  // The records by the address they stand for: open addressing with linear probing over a
  // power of two of places, filled to at most 70 %; taking one out shifts the rest of its run
  // back, so that no marks are left behind.
  VK_ZRECORD** table;
  uint32_t tableShift;  // 64 − log2 of the places
  uint32_t recordCount;
  // Records are carved from blocks and reused once dropped.
  std::vector<VK_ZRECORD*> recordBlocks;
  std::vector<VK_ZRECORD*> spareRecords;
  uint32_t blockUsed;
  uint32_t capacity;
  uint32_t count;
  std::vector<VK_ZRECORD*> unfiled;
  std::vector<VK_ZRECORD*> overhanging;
};
