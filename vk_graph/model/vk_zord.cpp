#include "vk_zord.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_MISC.h"
#include "VK_PSPACE.h"

// An index record: the object or element it stands for, with its place in the z-order. The
// place is kept as the slot (which knows its own index) and the element's place in it, and the
// record remembers the cover its element was filed by, so that taking the element out of the
// quadtree visits only the nodes that hold it.
class VK_ZRECORD {
 public:
  enum Where : uint8_t { Nowhere = 0, InTree = 1, Aside = 2 };

  explicit VK_ZRECORD(const void* key)
      : slot(nullptr), position(VK_ZINDEX::ObjectKey), key(key), where(Nowhere), asideAt(0),
        overhangAt(NotOverhanging) {}

  static constexpr uint32_t NotOverhanging = 0xFFFFFFFFu;

  VK_ZINDEX Key() const { return VK_ZINDEX(slot->index, position); }
  VK_GELEMENT* Element() const { return static_cast<VK_GELEMENT*>(const_cast<void*>(key)); }

  // What a query reads first, so that it lies in one cache line of the record.
  VK_ZOBJECT_SLOT* slot;
  uint32_t position;
  const void* key;
  Where where;
  uint32_t asideAt;     // place in the list of unfiled elements
  uint32_t overhangAt;  // place in the list of filed elements reaching beyond the area
  VK_RECTANGLE filed;
};

namespace {

// Grows an array of n used entries to a new capacity, the new entries zeroed.
template <typename T>
T* regrow(T* old, uint32_t used, uint32_t capacity) {
  T* a = new T[capacity]();
  if (old && used) std::memcpy(static_cast<void*>(a), static_cast<const void*>(old), sizeof(T) * used);
  delete[] old;
  return a;
}

// 20 more entries while small; by half once large, so that building a large array stays linear.
uint32_t grownCapacity(uint32_t capacity, uint32_t step) { return capacity + std::max(step, capacity / 2); }

bool containsGrown(const VK_RECTANGLE& c, const VK_POINT& p, const VK_POINT& t) {
  return (int64_t)p.x >= (int64_t)c.x1 - t.x && (int64_t)p.x <= (int64_t)c.x2 + t.x &&
         (int64_t)p.y >= (int64_t)c.y1 - t.y && (int64_t)p.y <= (int64_t)c.y2 + t.y;
}

bool meets(const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

VK_RECTANGLE normalized(VK_RECTANGLE r) { return r.Normalize(); }

// Freed selection nodes, most recent last.
void* selectPool[VK_ZSELECT_SLOT::PoolLimit];
unsigned selectPooled = 0;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Object slots

VK_ZOBJECT_SLOT::VK_ZOBJECT_SLOT()
    : object(nullptr), elements(new VK_GELEMENT*[2]()), capacity(2), count(0), index(0),
      records(new VK_ZRECORD*[2]()), record(nullptr) {}

VK_ZOBJECT_SLOT::VK_ZOBJECT_SLOT(VK_GOBJECT* o) : object(o), count(0), index(0), record(nullptr) {
  const uint32_t n = o ? o->Entries() : 0;
  capacity = n + Spare;
  elements = new VK_GELEMENT*[capacity]();
  records = new VK_ZRECORD*[capacity]();
  if (!o) return;
  uint32_t j = n;
  VK_SLIST_ITERATOR it(o);
  while (VK_OBJECT* e = it()) elements[--j] = static_cast<VK_GELEMENT*>(e);
  count = n;
}

VK_ZOBJECT_SLOT::~VK_ZOBJECT_SLOT() {
  delete[] elements;
  delete[] records;
}

void VK_ZOBJECT_SLOT::InsertAt(uint32_t j, VK_GELEMENT* e, VK_ZRECORD* r) {
  if (j > count) j = count;
  if (count + 1 >= capacity) {
    const uint32_t c = grownCapacity(capacity, Spare);
    elements = regrow(elements, count, c);
    records = regrow(records, count, c);
    capacity = c;
  }
  std::memmove(elements + j + 1, elements + j, sizeof(*elements) * (count - j));
  std::memmove(records + j + 1, records + j, sizeof(*records) * (count - j));
  elements[j] = e;
  records[j] = r;
  ++count;
}

void VK_ZOBJECT_SLOT::RemoveAt(uint32_t j) {
  if (j >= count) return;
  std::memmove(elements + j, elements + j + 1, sizeof(*elements) * (count - j - 1));
  std::memmove(records + j, records + j + 1, sizeof(*records) * (count - j - 1));
  --count;
  elements[count] = nullptr;
  records[count] = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Quadtree nodes

namespace {

// The window layer's rectangle relation (VkRectangleRelation), inline: filing, removal and
// splitting ask it for every node they pass.
inline unsigned relation(const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  if (!(b.x1 <= a.x2 && a.x1 <= b.x2 && b.y1 <= a.y2 && a.y1 <= b.y2)) return VK_RECTANGLES_DISJOINT;
  const bool left = a.x1 >= b.x1 && a.x1 <= b.x2, right = a.x2 >= b.x1 && a.x2 <= b.x2;
  const bool bottom = a.y1 >= b.y1 && a.y1 <= b.y2, top = a.y2 >= b.y1 && a.y2 <= b.y2;
  return (left && bottom ? VK_CORNER_LOWER_LEFT : 0u) | (right && bottom ? VK_CORNER_LOWER_RIGHT : 0u) |
         (left && top ? VK_CORNER_UPPER_LEFT : 0u) | (right && top ? VK_CORNER_UPPER_RIGHT : 0u);
}

int32_t clamped(int64_t v) { return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(v, INT32_MIN), INT32_MAX)); }

// The four children of a node, as construction lays them out: lower left, lower right, upper
// left, upper right, each half the node plus one unit.
void quarters(const VK_RECTANGLE& b, VK_RECTANGLE* q) {
  const int64_t w = ((int64_t)b.x2 - b.x1 + 1) / 2 + 1, h = ((int64_t)b.y2 - b.y1 + 1) / 2 + 1;
  const int64_t x1 = b.x1, y1 = b.y1;
  q[0] = VK_RECTANGLE(clamped(x1), clamped(y1), clamped(x1 + w - 1), clamped(y1 + h - 1));
  q[1] = VK_RECTANGLE(clamped(x1 + w), clamped(y1), clamped(x1 + 2 * w - 1), clamped(y1 + h - 1));
  q[2] = VK_RECTANGLE(clamped(x1), clamped(y1 + h), clamped(x1 + w - 1), clamped(y1 + 2 * h - 1));
  q[3] = VK_RECTANGLE(clamped(x1 + w), clamped(y1 + h), clamped(x1 + 2 * w - 1), clamped(y1 + 2 * h - 1));
}

}  // namespace

VK_QTREE_SLOT::VK_QTREE_SLOT(const VK_RECTANGLE& b, uint32_t cap, unsigned long depth) : VK_QTREE_SLOT() {
  build(b, cap, depth);
}

void VK_QTREE_SLOT::build(const VK_RECTANGLE& b, uint32_t cap, unsigned long depth) {
  bounds = b;
  shortCovers = (int64_t)b.x2 - b.x1 <= 0xFFFF && (int64_t)b.y2 - b.y1 <= 0xFFFF;
  reserve(cap ? cap : 1);
  VK_RECTANGLE q[4];
  quarters(bounds, q);
  lowEnd = VK_POINT(q[0].x2, q[0].y2);
  farEnd = VK_POINT(q[3].x2, q[3].y2);
  if (depth == 0) return;
  children = new VK_QTREE_SLOT[4];
  for (int i = 0; i < 4; ++i) children[i].build(q[i], cap, depth - 1);
}

// The children's areas as quarters() makes them, from what the node keeps.
void VK_QTREE_SLOT::quartersOf(VK_RECTANGLE* q) const {
  const VK_POINT h = highStart();
  // Set side by side: the constructor is not inlined here.
  auto set = [](VK_RECTANGLE& r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    r.x1 = x1;
    r.y1 = y1;
    r.x2 = x2;
    r.y2 = y2;
  };
  set(q[0], bounds.x1, bounds.y1, lowEnd.x, lowEnd.y);
  set(q[1], h.x, bounds.y1, farEnd.x, lowEnd.y);
  set(q[2], bounds.x1, h.y, lowEnd.x, farEnd.y);
  set(q[3], h.x, h.y, farEnd.x, farEnd.y);
}

VK_QTREE_SLOT::~VK_QTREE_SLOT() {
  ::operator delete(covers);
  delete[] children;
}

namespace {

// Which of a node's children (bit i for child i: lower left, lower right, upper left, upper
// right) an area from x1 to x2 and y1 to y2 reaches, the node itself being reached.
inline unsigned childrenReached(int64_t x1, int64_t y1, int64_t x2, int64_t y2, const VK_POINT& lowEnd,
                                const VK_POINT& highStart) {
  const unsigned low = x1 <= lowEnd.x ? 5u : 0u, high = x2 >= highStart.x ? 10u : 0u;
  const unsigned bottom = y1 <= lowEnd.y ? 3u : 0u, top = y2 >= highStart.y ? 12u : 0u;
  return (low | high) & (bottom | top);
}

}  // namespace

void VK_QTREE_SLOT::reserve(uint32_t cap) {
  const size_t bytes = (coverBytes() + sizeof(Filed)) * cap;
  char* block = static_cast<char*>(::operator new(bytes));
  std::memset(block, 0, bytes);
  if (covers) {
    std::memcpy(block, covers, coverBytes() * count);
    std::memcpy(block + coverBytes() * cap, static_cast<const void*>(filed()), sizeof(Filed) * count);
    ::operator delete(covers);
  }
  covers = block;
  capacity = cap;
}

VK_GELEMENT* VK_QTREE_SLOT::ElementAt(uint32_t i) const { return i < count ? filed()[i].element : nullptr; }

vk_boolean VK_QTREE_SLOT::Holds(const VK_GELEMENT* e) const {
  const Filed* f = filed();
  for (uint32_t i = 0; i < count; ++i)
    if (f[i].element == e) return 1;
  return 0;
}

size_t VK_QTREE_SLOT::Nodes() const {
  size_t n = 1;
  if (children)
    for (int i = 0; i < 4; ++i) n += children[i].Nodes();
  return n;
}

size_t VK_QTREE_SLOT::FiledEntries() const {
  size_t n = count;
  if (children)
    for (int i = 0; i < 4; ++i) n += children[i].FiledEntries();
  return n;
}

void VK_QTREE_SLOT::add(const VK_RECTANGLE& c, VK_ZRECORD* record) {
  if (count == capacity) reserve(grownCapacity(capacity, 20));
  if (shortCovers) {
    auto cut = [](int32_t v, int32_t from, int32_t to) {
      return static_cast<uint16_t>((int64_t)std::min(std::max(v, from), to) - from);
    };
    static_cast<ShortCover*>(covers)[count] =
        ShortCover{cut(c.x1, bounds.x1, bounds.x2), cut(c.y1, bounds.y1, bounds.y2), cut(c.x2, bounds.x1, bounds.x2),
                   cut(c.y2, bounds.y1, bounds.y2)};
  } else {
    static_cast<VK_RECTANGLE*>(covers)[count] = c;
  }
  filed()[count] = Filed{record, record->Element()};
  ++count;
}

vk_boolean VK_QTREE_SLOT::Insert(const VK_RECTANGLE& c, VK_ZRECORD* record) {
  const unsigned rel = relation(bounds, c);
  if (rel == VK_RECTANGLES_DISJOINT || rel == 15) return 0;
  file(rel, c, record);
  return 1;
}

void VK_QTREE_SLOT::file(unsigned rel, const VK_RECTANGLE& c, VK_ZRECORD* record) {
  const bool leaf = children == nullptr;
  if (rel != 0 || leaf) add(c, record);
  if (!leaf) {
    VK_RECTANGLE q[4];
    quartersOf(q);
    for (int i = 0; i < 4; ++i) {
      const unsigned r = relation(q[i], c);
      if (r != VK_RECTANGLES_DISJOINT && r != 15) children[i].file(r, c, record);
    }
  } else if (count > nextSplitCheck) {
    if (worthSplitting())
      split();
    else
      nextSplitCheck = count * 2;  // look again once the leaf has doubled
  }
}

// The same walk as filing, so that only the nodes that hold the element are visited. Within a
// node the entries keep their order.
void VK_QTREE_SLOT::Remove(const VK_RECTANGLE& c, const VK_ZRECORD* record) {
  const unsigned rel = relation(bounds, c);
  if (rel == VK_RECTANGLES_DISJOINT || rel == 15) return;
  unfile(rel, c, record);
}

void VK_QTREE_SLOT::unfile(unsigned rel, const VK_RECTANGLE& c, const VK_ZRECORD* record) {
  const bool leaf = children == nullptr;
  if (rel != 0 || leaf) {
    Filed* f = filed();
    for (uint32_t i = 0; i < count; ++i) {
      if (f[i].record != record) continue;
      const size_t after = count - i - 1;
      char* c = static_cast<char*>(covers);
      std::memmove(c + coverBytes() * i, c + coverBytes() * (i + 1), coverBytes() * after);
      std::memmove(f + i, f + i + 1, sizeof(*f) * after);
      --count;
      break;
    }
  }
  if (leaf) return;
  VK_RECTANGLE q[4];
  quartersOf(q);
  for (int i = 0; i < 4; ++i) {
    const unsigned r = relation(q[i], c);
    if (r != VK_RECTANGLES_DISJOINT && r != 15) children[i].unfile(r, c, record);
  }
}

// Splitting pays when most entries would move down (those that overlap without holding a corner)
// and the copies filed in the children stay few; covers crossing the whole node would only be
// copied into several children.
bool VK_QTREE_SLOT::worthSplitting() const {
  const int64_t w = (int64_t)bounds.x2 - bounds.x1 + 1, h = (int64_t)bounds.y2 - bounds.y1 + 1;
  if (w < 2 * MinSplitSide || h < 2 * MinSplitSide) return false;
  VK_RECTANGLE quarter[4];
  quartersOf(quarter);
  uint32_t moving = 0, copies = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const VK_RECTANGLE& c = filed()[i].record->filed;
    if (relation(bounds, c) == 0) ++moving;
    for (const VK_RECTANGLE& q : quarter) {
      const unsigned rel = relation(q, c);
      if (rel != VK_RECTANGLES_DISJOINT && rel != 15) ++copies;
    }
  }
  return moving * 2 >= count && copies <= count * 2;
}

void VK_QTREE_SLOT::split() {
  const uint32_t n = count;
  // The whole covers, from the records: this node may keep them cut to its area.
  std::vector<VK_RECTANGLE> oldCovers(n);
  std::vector<VK_ZRECORD*> oldRecords(n);
  for (uint32_t i = 0; i < n; ++i) {
    oldRecords[i] = filed()[i].record;
    oldCovers[i] = oldRecords[i]->filed;
  }
  count = 0;
  VK_RECTANGLE q[4];
  quartersOf(q);
  children = new VK_QTREE_SLOT[4];
  for (int i = 0; i < 4; ++i) children[i].build(q[i], 8, 0);  // smaller arrays than construction's
  // Every entry is filed again by the rule of an inner node: kept here when it holds one of the
  // node's corners, and passed to the children in every case.
  for (uint32_t i = 0; i < n; ++i) {
    if (relation(bounds, oldCovers[i]) != 0) add(oldCovers[i], oldRecords[i]);
    for (int k = 0; k < 4; ++k) children[k].Insert(oldCovers[i], oldRecords[i]);
  }
}

// The entries a query found, gathered before they go into the result: each key is read from the
// entry's record, which lies elsewhere in memory, so the records (and the elements, which the
// caller reads next) are asked for as they are found, and their reads overlap with the rest of
// the walk and with one another instead of following one by one. Into a tree that was empty,
// every find is kept until the walk ends and the tree is then built in one go: sorted by key
// (the first of equal keys kept, as inserting them one by one would keep it) and linked as a
// balanced tree, with no rotations. Into a tree that held entries, each goes in on its own.
class VK_QTREE_FOUND {
 public:
  explicit VK_QTREE_FOUND(VK_ZSELECT_TREE& result)
      : result(result), intoEmpty(result.root == nullptr), n(0), many(nullptr), mark(0) {}
  // The kept list loses this query's finds, whether the query ended or was cut short.
  ~VK_QTREE_FOUND() {
    if (!many) return;
    many->resize(mark);
    if (mark == 0 && many->capacity() > KeptLimit) std::vector<Find>().swap(*many);
  }

  void Add(VK_ZRECORD* r, VK_GELEMENT* e) {
    __builtin_prefetch(r);
    __builtin_prefetch(e);
    records[n] = r;
    elements[n] = e;
    if (++n == Room) Flush();
  }

  // The walk is over: the finds go into the result.
  void Done() {
    if (intoEmpty && !many) {
      // Few finds: sorted in place, without the list.
      Find few[Room];
      unsigned m = 0;
      for (unsigned i = 0; i < n; ++i) {
        const VK_ZINDEX key = records[i]->Key();
        unsigned j = m;
        while (j > 0 && key < few[j - 1].key) --j;
        if (j > 0 && few[j - 1].key == key) continue;
        std::memmove(few + j + 1, few + j, sizeof(*few) * (m - j));
        few[j] = Find{key, elements[i]};
        ++m;
      }
      n = 0;
      result.root = balanced(few, 0, m);
      result.count = m;
      return;
    }
    Flush();
    if (!intoEmpty) return;
    const auto begin = many->begin() + (ptrdiff_t)mark;
    std::stable_sort(begin, many->end(), [](const Find& a, const Find& b) { return a.key < b.key; });
    const auto end = std::unique(begin, many->end(), [](const Find& a, const Find& b) { return a.key == b.key; });
    const unsigned m = (unsigned)(end - begin);
    VK_ZSELECT_SLOT* nodes = static_cast<VK_ZSELECT_SLOT*>(::operator new(sizeof(VK_ZSELECT_SLOT) * m));
    result.root = linked(&*begin, nodes, 0, m);
    result.block = nodes;
    result.blockSize = m;
    result.count = m;
  }

 private:
  static constexpr unsigned Room = 64;
  // The list of finds is kept from query to query (a query of a whole view finds thousands, and
  // a fresh list each time would leave the heap cut up for the painting that follows), unless
  // it grew beyond this many.
  static constexpr size_t KeptLimit = 1 << 16;

  struct Find {
    VK_ZINDEX key;
    VK_GELEMENT* element;
  };

  // A query made while another is gathering (none is today) appends after the other's finds.
  static std::vector<Find>& kept() {
    static thread_local std::vector<Find> list;
    return list;
  }

  // The buffered finds' keys are read (their records were asked for meanwhile).
  void Flush() {
    if (intoEmpty) {
      if (!many) {  // taken when the finds outgrow the buffer
        many = &kept();
        mark = many->size();
      }
      for (unsigned i = 0; i < n; ++i) many->push_back(Find{records[i]->Key(), elements[i]});
    } else {
      for (unsigned i = 0; i < n; ++i) result.Insert(records[i]->Key(), elements[i]);
    }
    n = 0;
  }


  // The same into a block: the node of the i-th find is the block's i-th.
  static VK_ZSELECT_SLOT* linked(const Find* sorted, VK_ZSELECT_SLOT* nodes, unsigned from, unsigned to) {
    if (from == to) return nullptr;
    const unsigned mid = from + (to - from) / 2;
    VK_ZSELECT_SLOT* s = nodes + mid;
    s->key = sorted[mid].key;
    s->element = sorted[mid].element;
    s->smaller = linked(sorted, nodes, from, mid);
    s->greater = linked(sorted, nodes, mid + 1, to);
    s->height = 1 + std::max(s->smaller ? s->smaller->height : 0, s->greater ? s->greater->height : 0);
    return s;
  }

  static VK_ZSELECT_SLOT* balanced(const Find* sorted, unsigned from, unsigned to) {
    if (from == to) return nullptr;
    const unsigned mid = from + (to - from) / 2;
    VK_ZSELECT_SLOT* s = new VK_ZSELECT_SLOT;
    s->key = sorted[mid].key;
    s->element = sorted[mid].element;
    s->smaller = balanced(sorted, from, mid);
    s->greater = balanced(sorted, mid + 1, to);
    s->height = 1 + std::max(s->smaller ? s->smaller->height : 0, s->greater ? s->greater->height : 0);
    return s;
  }

  VK_ZSELECT_TREE& result;
  const bool intoEmpty;
  unsigned n;
  VK_ZRECORD* records[Room];
  VK_GELEMENT* elements[Room];
  std::vector<Find>* many;  // the kept list, once the finds outgrew the buffer
  size_t mark;              // where this query's finds begin in it
};

// A point query is the query of the area around p within the tolerance: a cover grown by t
// contains p exactly when the cover meets that area.
void VK_QTREE_SLOT::Select(const VK_POINT& p, const VK_POINT& t, VK_ZSELECT_TREE& result) const {
  const int64_t x1 = (int64_t)p.x - t.x, y1 = (int64_t)p.y - t.y, x2 = (int64_t)p.x + t.x, y2 = (int64_t)p.y + t.y;
  // The node is visited when p lies within the tolerance of it: an element near p may be filed
  // only on the other side of a node border.
  if (!(bounds.x1 <= x2 && x1 <= bounds.x2 && bounds.y1 <= y2 && y1 <= bounds.y2)) return;
  VK_QTREE_FOUND found(result);
  selectArea(x1, y1, x2, y2, found);
  found.Done();
}

void VK_QTREE_SLOT::Select(const VK_RECTANGLE& r, VK_ZSELECT_TREE& result) const {
  if (!meets(bounds, r)) return;
  VK_QTREE_FOUND found(result);
  selectArea(r.x1, r.y1, r.x2, r.y2, found);
  found.Done();
}

void VK_QTREE_SLOT::selectArea(int64_t x1, int64_t y1, int64_t x2, int64_t y2, VK_QTREE_FOUND& found) const {
  const Filed* f = filed();
  if (shortCovers) {
    // The area in the node's own coordinates; cut to just outside its sides, which changes no
    // comparison with a cover inside them.
    auto local = [](int64_t v, int32_t from) { return (int32_t)std::min<int64_t>(std::max<int64_t>(v - from, -1), 0x10000); };
    const int32_t lx = local(x1, bounds.x1), ly = local(y1, bounds.y1), hx = local(x2, bounds.x1), hy = local(y2, bounds.y1);
    const ShortCover* c = static_cast<const ShortCover*>(covers);
    for (uint32_t i = 0; i < count; ++i)
      if (c[i].x1 <= hx && lx <= c[i].x2 && c[i].y1 <= hy && ly <= c[i].y2) found.Add(f[i].record, f[i].element);
  } else {
    const VK_RECTANGLE* c = static_cast<const VK_RECTANGLE*>(covers);
    for (uint32_t i = 0; i < count; ++i)
      if (c[i].x1 <= x2 && x1 <= c[i].x2 && c[i].y1 <= y2 && y1 <= c[i].y2) found.Add(f[i].record, f[i].element);
  }
  if (!children) return;
  const unsigned reached = childrenReached(x1, y1, x2, y2, lowEnd, highStart());
  for (int i = 0; i < 4; ++i)
    if (reached & (1u << i)) children[i].selectArea(x1, y1, x2, y2, found);
}

// ---------------------------------------------------------------------------------------------
// Selection tree

void* VK_ZSELECT_SLOT::operator new(size_t size) {
  if (size == sizeof(VK_ZSELECT_SLOT) && selectPooled > 0) return selectPool[--selectPooled];
  return ::operator new(size);
}

void VK_ZSELECT_SLOT::operator delete(void* p, size_t size) {
  if (!p) return;
  if (size == sizeof(VK_ZSELECT_SLOT) && selectPooled < PoolLimit) {
    selectPool[selectPooled++] = p;
    return;
  }
  ::operator delete(p);
}

unsigned VK_ZSELECT_SLOT::PooledBlocks() { return selectPooled; }

namespace {

int heightOf(const VK_ZSELECT_SLOT* n) { return n ? n->height : 0; }

void fix(VK_ZSELECT_SLOT* n) { n->height = 1 + std::max(heightOf(n->smaller), heightOf(n->greater)); }

VK_ZSELECT_SLOT* rotateToSmaller(VK_ZSELECT_SLOT* n) {  // the greater child rises
  VK_ZSELECT_SLOT* g = n->greater;
  n->greater = g->smaller;
  g->smaller = n;
  fix(n);
  fix(g);
  return g;
}

VK_ZSELECT_SLOT* rotateToGreater(VK_ZSELECT_SLOT* n) {  // the smaller child rises
  VK_ZSELECT_SLOT* s = n->smaller;
  n->smaller = s->greater;
  s->greater = n;
  fix(n);
  fix(s);
  return s;
}

VK_ZSELECT_SLOT* rebalance(VK_ZSELECT_SLOT* n) {
  fix(n);
  const int b = heightOf(n->smaller) - heightOf(n->greater);
  if (b > 1) {
    if (heightOf(n->smaller->smaller) < heightOf(n->smaller->greater)) n->smaller = rotateToSmaller(n->smaller);
    return rotateToGreater(n);
  }
  if (b < -1) {
    if (heightOf(n->greater->greater) < heightOf(n->greater->smaller)) n->greater = rotateToGreater(n->greater);
    return rotateToSmaller(n);
  }
  return n;
}

// Same element: equal; otherwise the object index decides, then the element index.
int compareWith(const VK_ZSELECT_SLOT* n, const VK_ZINDEX& key, const VK_GELEMENT* e) {
  if (n->element == e) return 0;
  if (key.object != n->key.object) return key.object < n->key.object ? -1 : 1;
  if (key.element != n->key.element) return key.element < n->key.element ? -1 : 1;
  return 0;
}

VK_ZSELECT_SLOT* insertInto(VK_ZSELECT_SLOT* n, const VK_ZINDEX& key, VK_GELEMENT* e, bool& added) {
  if (!n) {
    VK_ZSELECT_SLOT* s = new VK_ZSELECT_SLOT;
    s->greater = s->smaller = nullptr;
    s->key = key;
    s->element = e;
    s->height = 1;
    added = true;
    return s;
  }
  const int c = compareWith(n, key, e);
  if (c == 0) return n;
  if (c < 0)
    n->smaller = insertInto(n->smaller, key, e, added);
  else
    n->greater = insertInto(n->greater, key, e, added);
  return added ? rebalance(n) : n;
}

// In-order walks with an explicit stack: a balanced tree of any size fits in 96 levels.
template <bool Increasing>
void walk(const VK_ZSELECT_SLOT* root, void (*fn)(VK_GELEMENT*, void*), void* data) {
  const VK_ZSELECT_SLOT* stack[96];
  int top = 0;
  const VK_ZSELECT_SLOT* n = root;
  while (n || top > 0) {
    while (n) {
      stack[top++] = n;
      n = Increasing ? n->smaller : n->greater;
    }
    n = stack[--top];
    fn(n->element, data);
    n = Increasing ? n->greater : n->smaller;
  }
}

void paintOne(VK_GELEMENT* e, void* ps) { e->Paint(*static_cast<VK_PSPACE*>(ps)); }

}  // namespace

VK_ZSELECT_TREE::~VK_ZSELECT_TREE() { Clear(); }

void VK_ZSELECT_TREE::Clear() {
  // Unlinks by rotating smaller subtrees up, so that no stack is needed. When every node lies
  // in the block, the block goes at once.
  VK_ZSELECT_SLOT* n = count == blockSize ? nullptr : root;
  VK_ZSELECT_SLOT* const blockEnd = block + blockSize;
  while (n) {
    if (n->smaller) {
      VK_ZSELECT_SLOT* s = n->smaller;
      n->smaller = s->greater;
      s->greater = n;
      n = s;
    } else {
      VK_ZSELECT_SLOT* next = n->greater;
      if (std::less<const VK_ZSELECT_SLOT*>()(n, block) || !std::less<const VK_ZSELECT_SLOT*>()(n, blockEnd)) delete n;
      n = next;
    }
  }
  ::operator delete(block);
  block = nullptr;
  blockSize = 0;
  root = nullptr;
  count = 0;
}

vk_boolean VK_ZSELECT_TREE::Insert(const VK_ZINDEX& key, VK_GELEMENT* e) {
  bool added = false;
  root = insertInto(root, key, e, added);
  if (added) ++count;
  return added ? 1 : 0;
}

void VK_ZSELECT_TREE::ApplyDec(void (*fn)(VK_GELEMENT*, void*), void* data) const {
  if (fn) walk<true>(root, fn, data);
}

void VK_ZSELECT_TREE::ApplyInc(void (*fn)(VK_GELEMENT*, void*), void* data) const {
  if (fn) walk<false>(root, fn, data);
}

void VK_ZSELECT_TREE::PaintContains(VK_PSPACE& ps) const { ApplyDec(paintOne, &ps); }

int VK_ZSELECT_TREE::Height() const { return heightOf(root); }

// ---------------------------------------------------------------------------------------------
// The index

namespace {

// Records per block; under the address sanitizer each record is its own allocation, so that a
// record used after it was dropped is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool PooledRecords = false;
#else
constexpr bool PooledRecords = true;
#endif
constexpr uint32_t RecordBlock = 4096;
constexpr uint32_t SmallestTableShift = 64 - 6;

// The place where a search for key starts: the whole address mixed (Fibonacci hashing), as
// addresses handed out one after another would otherwise fill the table in long runs.
inline size_t home(const void* key, uint32_t shift) {
  return static_cast<size_t>(((static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key)) >> 4) * 0x9E3779B97F4A7C15ull) >>
                             shift);
}

}  // namespace

VK_QTREE::VK_QTREE(const VK_RECTANGLE& bounds, unsigned long depth)
    : root(new VK_QTREE_SLOT(normalized(bounds), 20, std::min(depth, MaxBuiltDepth))),
      slots(new VK_ZOBJECT_SLOT*[SlotStep]()), table(new VK_ZRECORD*[size_t(1) << (64 - SmallestTableShift)]()),
      tableShift(SmallestTableShift), recordCount(0), blockUsed(RecordBlock), capacity(SlotStep), count(0) {}

// Every record belongs to one slot (the object's own, or an element's); a second record of an
// element that one object holds twice stays outside the table, which finds the first.
VK_QTREE::~VK_QTREE() {
  delete root;
  for (uint32_t k = 0; k < count; ++k) {
    if (!PooledRecords) {
      delete slots[k]->record;
      for (uint32_t j = 0; j < slots[k]->count; ++j) delete slots[k]->records[j];
    }
    delete slots[k];
  }
  delete[] slots;
  for (VK_ZRECORD* block : recordBlocks) ::operator delete(block);
  delete[] table;
}

VK_ZRECORD* VK_QTREE::newRecord(const void* key) {
  if (!spareRecords.empty()) {
    VK_ZRECORD* r = spareRecords.back();
    spareRecords.pop_back();
    return new (r) VK_ZRECORD(key);
  }
  if (!PooledRecords) return new VK_ZRECORD(key);
  if (blockUsed == RecordBlock) {
    recordBlocks.push_back(static_cast<VK_ZRECORD*>(::operator new(sizeof(VK_ZRECORD) * RecordBlock)));
    blockUsed = 0;
  }
  return new (recordBlocks.back() + blockUsed++) VK_ZRECORD(key);
}

void VK_QTREE::freeRecord(VK_ZRECORD* r) {
  if (!PooledRecords) {
    delete r;
    return;
  }
  r->~VK_ZRECORD();
  spareRecords.push_back(r);
}

VK_ZRECORD* VK_QTREE::find(const void* key) const {
  if (!key) return nullptr;
  const size_t mask = (size_t(1) << (64 - tableShift)) - 1;
  for (size_t i = home(key, tableShift);; i = (i + 1) & mask) {
    VK_ZRECORD* r = table[i];
    if (!r || r->key == key) return r;
  }
}

void VK_QTREE::Reserve(size_t n) {
  if (n > UINT32_MAX) n = UINT32_MAX;
  growTable(n);
}

// Doubles the places until room records fill at most 70 % of them, and files every record anew.
void VK_QTREE::growTable(size_t room) {
  uint32_t shift = tableShift;
  while (shift > 32 && (uint64_t)room * 10 > (uint64_t(1) << (64 - shift)) * 7) --shift;
  if (shift == tableShift) return;
  const size_t oldPlaces = size_t(1) << (64 - tableShift), places = size_t(1) << (64 - shift);
  VK_ZRECORD** old = table;
  table = new VK_ZRECORD*[places]();
  tableShift = shift;
  for (size_t i = 0; i < oldPlaces; ++i) {
    if (!old[i]) continue;
    size_t j = home(old[i]->key, shift);
    while (table[j]) j = (j + 1) & (places - 1);
    table[j] = old[i];
  }
  delete[] old;
}

VK_ZRECORD* VK_QTREE::addRecord(const void* key, VK_ZOBJECT_SLOT* slot, uint32_t position) {
  VK_ZRECORD* r = newRecord(key);
  r->slot = slot;
  r->position = position;
  if ((uint64_t(recordCount) + 1) * 10 > (uint64_t(1) << (64 - tableShift)) * 7) growTable(size_t(recordCount) + 1);
  const size_t mask = (size_t(1) << (64 - tableShift)) - 1;
  size_t i = home(key, tableShift);
  while (table[i] && table[i]->key != key) i = (i + 1) & mask;
  if (!table[i]) {
    table[i] = r;
    ++recordCount;
  }
  return r;
}

// Takes r out of the table when the table holds r itself, moving back the records after it in
// its run that may take its place.
void VK_QTREE::dropRecord(VK_ZRECORD* r) {
  const size_t mask = (size_t(1) << (64 - tableShift)) - 1;
  size_t i = home(r->key, tableShift);
  while (table[i] && table[i]->key != r->key) i = (i + 1) & mask;
  if (table[i] == r) {
    table[i] = nullptr;
    --recordCount;
    for (size_t j = (i + 1) & mask; table[j]; j = (j + 1) & mask) {
      const size_t h = home(table[j]->key, tableShift);
      // The record at j stays when its home lies cyclically in (i, j].
      if (i <= j ? (i < h && h <= j) : (i < h || h <= j)) continue;
      table[i] = table[j];
      table[j] = nullptr;
      i = j;
    }
  }
  freeRecord(r);
}

namespace {

// Takes r out of a list that keeps each record's place in it.
void dropFrom(std::vector<VK_ZRECORD*>& list, uint32_t VK_ZRECORD::*place, VK_ZRECORD* r) {
  VK_ZRECORD* last = list.back();
  list[r->*place] = last;
  last->*place = r->*place;
  list.pop_back();
}

}  // namespace

// An element no node takes is kept aside; one filed in the tree whose cover reaches beyond the
// area is listed as well, for queries outside the area, which the tree does not answer.
void VK_QTREE::file(VK_ZRECORD* r, const VK_RECTANGLE& cover) {
  r->filed = normalized(cover);
  if (root->Insert(r->filed, r)) {
    r->where = VK_ZRECORD::InTree;
    if (relation(r->filed, root->GetBounds()) != 15) {
      r->overhangAt = static_cast<uint32_t>(overhanging.size());
      overhanging.push_back(r);
    }
    return;
  }
  r->where = VK_ZRECORD::Aside;
  r->asideAt = static_cast<uint32_t>(unfiled.size());
  unfiled.push_back(r);
}

void VK_QTREE::unfile(VK_ZRECORD* r) {
  if (r->where == VK_ZRECORD::InTree) {
    root->Remove(r->filed, r);
    if (r->overhangAt != VK_ZRECORD::NotOverhanging) {
      dropFrom(overhanging, &VK_ZRECORD::overhangAt, r);
      r->overhangAt = VK_ZRECORD::NotOverhanging;
    }
  } else if (r->where == VK_ZRECORD::Aside) {
    dropFrom(unfiled, &VK_ZRECORD::asideAt, r);
  }
  r->where = VK_ZRECORD::Nowhere;
}

void VK_QTREE::renumber(uint32_t from, uint32_t to) {
  for (uint32_t k = from; k < to && k < count; ++k) slots[k]->index = k;
}

void VK_QTREE::renumberElements(VK_ZOBJECT_SLOT* slot, uint32_t from) {
  for (uint32_t j = from; j < slot->count; ++j) slot->records[j]->position = j;
}

void VK_QTREE::insertSlot(uint32_t at, VK_ZOBJECT_SLOT* slot) {
  if (count + 1 > capacity) {
    const uint32_t c = grownCapacity(capacity, SlotStep);
    slots = regrow(slots, count, c);
    capacity = c;
  }
  std::memmove(slots + at + 1, slots + at, sizeof(*slots) * (count - at));
  slots[at] = slot;
  ++count;
  renumber(at, count);
}

void VK_QTREE::removeSlot(uint32_t at) {
  std::memmove(slots + at, slots + at + 1, sizeof(*slots) * (count - at - 1));
  --count;
  slots[count] = nullptr;
  renumber(at, count);
}

void VK_QTREE::moveSlot(uint32_t from, uint32_t to) {
  if (from == to) return;
  VK_ZOBJECT_SLOT* s = slots[from];
  if (from < to)
    std::memmove(slots + from, slots + from + 1, sizeof(*slots) * (to - from));
  else
    std::memmove(slots + to + 1, slots + to, sizeof(*slots) * (from - to));
  slots[to] = s;
  renumber(std::min(from, to), std::max(from, to) + 1);
}

VK_GOBJECT* VK_QTREE::InsertAfter(const VK_GOBJECT* after, VK_GOBJECT* o, vk_boolean exact) {
  if (!o || find(o)) return nullptr;
  uint32_t at = count;
  if (after) {
    VK_ZRECORD* ra = find(after);
    if (!ra || ra->position != VK_ZINDEX::ObjectKey) return nullptr;
    if (!exact && !after->GetSubObjects().IsEmpty()) {
      VK_ZRECORD* top = find(after->LastSubObject());
      if (top && top->position == VK_ZINDEX::ObjectKey) ra = top;
    }
    at = ra->slot->index + 1;
  }
  VK_ZOBJECT_SLOT* slot = new VK_ZOBJECT_SLOT(o);
  // An element indexed already (held by another object too) keeps its one place.
  uint32_t kept = 0;
  for (uint32_t j = 0; j < slot->count; ++j) {
    VK_GELEMENT* e = slot->elements[j];
    if (find(e)) continue;
    slot->elements[kept++] = e;
  }
  slot->count = kept;
  insertSlot(at, slot);
  slot->record = addRecord(o, slot, VK_ZINDEX::ObjectKey);
  for (uint32_t j = 0; j < slot->count; ++j) {
    VK_ZRECORD* r = addRecord(slot->elements[j], slot, j);
    slot->records[j] = r;
    file(r, slot->elements[j]->GetCover());
  }
  VK_GOBJECT* last = o;
  VK_SLIST_ITERATOR subs = o->GetSubListIterator();
  while (VK_OBJECT* s = subs()) {
    VK_GOBJECT* top = InsertAfter(last, static_cast<VK_GOBJECT*>(s), 1);
    if (top) last = top;
  }
  return last;
}

VK_GOBJECT* VK_QTREE::Remove(VK_GOBJECT* o) {
  VK_ZRECORD* r = find(o);
  if (!r || r->position != VK_ZINDEX::ObjectKey) return nullptr;
  VK_ZOBJECT_SLOT* slot = r->slot;
  for (uint32_t j = 0; j < slot->count; ++j) {
    unfile(slot->records[j]);
    dropRecord(slot->records[j]);
  }
  removeSlot(slot->index);
  dropRecord(r);
  delete slot;
  VK_SLIST_ITERATOR subs = o->GetSubListIterator();
  while (VK_OBJECT* s = subs()) Remove(static_cast<VK_GOBJECT*>(s));
  return o;
}

void VK_QTREE::InsertAfter(const VK_GOBJECT* owner, const VK_GELEMENT* after, VK_GELEMENT* e) {
  VK_ZRECORD* ro = find(owner);
  if (!ro || ro->position != VK_ZINDEX::ObjectKey) {
    SystemMessage(VK_MSG_SERIOUS, "vk_zord", 639, 0, "zkey of owner of element is nil");
    return;
  }
  if (!e || find(e)) return;
  VK_ZOBJECT_SLOT* slot = ro->slot;
  uint32_t at = slot->count;
  if (after) {
    VK_ZRECORD* ra = find(after);
    if (ra && ra->slot == slot && ra->position != VK_ZINDEX::ObjectKey) at = ra->position + 1;
  }
  VK_ZRECORD* r = addRecord(e, slot, at);
  slot->InsertAt(at, e, r);
  renumberElements(slot, at);
  file(r, e->GetCover());
}

void VK_QTREE::InsertAt(const VK_GOBJECT* owner, uint32_t place, VK_GELEMENT* e) {
  VK_ZRECORD* ro = find(owner);
  if (!ro || ro->position != VK_ZINDEX::ObjectKey || !e || find(e)) return;
  VK_ZOBJECT_SLOT* slot = ro->slot;
  const uint32_t at = std::min(place, slot->count);
  VK_ZRECORD* r = addRecord(e, slot, at);
  slot->InsertAt(at, e, r);
  renumberElements(slot, at);
  file(r, e->GetCover());
}

VK_GELEMENT* VK_QTREE::Remove(VK_GELEMENT* e) {
  VK_ZRECORD* r = find(e);
  if (!r || r->position == VK_ZINDEX::ObjectKey) return nullptr;
  VK_ZOBJECT_SLOT* slot = r->slot;
  const uint32_t j = r->position;
  slot->RemoveAt(j);
  renumberElements(slot, j);
  unfile(r);
  dropRecord(r);
  return e;
}

void VK_QTREE::ChangeOrder(const VK_GELEMENT* after, VK_GELEMENT* e) {
  VK_ZRECORD* r = find(e);
  if (!r || r->position == VK_ZINDEX::ObjectKey) return;
  VK_ZOBJECT_SLOT* slot = r->slot;
  const uint32_t j = r->position;
  uint32_t to;  // place of e once it has been taken out
  if (after) {
    VK_ZRECORD* ra = find(after);
    if (!ra || ra->slot != slot || ra->position == VK_ZINDEX::ObjectKey || ra == r) return;
    const uint32_t a = ra->position;
    if (a + 1 == j) return;
    to = a < j ? a + 1 : a;
  } else {
    if (j + 1 == slot->count) return;
    to = slot->count - 1;
  }
  slot->RemoveAt(j);
  slot->InsertAt(to, e, r);
  renumberElements(slot, std::min(j, to));
}

VK_GOBJECT* VK_QTREE::ChangeOrder(const VK_GOBJECT* target, VK_GOBJECT* o, vk_boolean exact) {
  VK_ZRECORD* r = find(o);
  if (!r || r->position != VK_ZINDEX::ObjectKey) return nullptr;
  const uint32_t k = r->slot->index;
  if (target != o) {
    uint32_t to;  // place of o's slot once it has been taken out
    if (target) {
      VK_ZRECORD* rt = find(target);
      if (!rt || rt->position != VK_ZINDEX::ObjectKey) return nullptr;
      if (!exact && !target->GetSubObjects().IsEmpty()) {
        VK_ZRECORD* top = find(target->LastSubObject());
        if (top && top->position == VK_ZINDEX::ObjectKey && top != r) rt = top;
      }
      const uint32_t t = rt->slot->index;
      to = t < k ? t + 1 : t;
    } else {
      to = count - 1;
    }
    moveSlot(k, to);
  }
  VK_GOBJECT* last = o;
  VK_SLIST_ITERATOR subs = o->GetSubListIterator();
  while (VK_OBJECT* s = subs()) {
    VK_GOBJECT* top = ChangeOrder(last, static_cast<VK_GOBJECT*>(s), 1);
    if (top) last = top;
  }
  return last;
}

void VK_QTREE::ChangeCover(const VK_GELEMENT* e) {
  VK_ZRECORD* r = find(e);
  if (!r || r->position == VK_ZINDEX::ObjectKey) return;
  unfile(r);
  file(r, e->GetCover());
}

void VK_QTREE::ChangeCover(const VK_GOBJECT* o) {
  VK_ZRECORD* r = find(o);
  if (r && r->position == VK_ZINDEX::ObjectKey) {
    VK_ZOBJECT_SLOT* slot = r->slot;
    for (uint32_t j = 0; j < slot->count; ++j) {
      unfile(slot->records[j]);
      file(slot->records[j], slot->elements[j]->GetCover());
    }
  }
  if (!o) return;
  VK_SLIST_ITERATOR subs = o->GetSubListIterator();
  while (VK_OBJECT* s = subs()) ChangeCover(static_cast<const VK_GOBJECT*>(s));
}

void VK_QTREE::selectListed(const std::vector<VK_ZRECORD*>& list, const VK_POINT* p, const VK_RECTANGLE* r,
                            VK_ZSELECT_TREE& result) const {
  const VK_POINT& t = VK_EDGE::GetVertexHitCover();
  for (VK_ZRECORD* x : list)
    if (p ? containsGrown(x->filed, *p, t) : meets(x->filed, *r)) result.Insert(x->Key(), x->Element());
}

void VK_QTREE::Select(const VK_POINT& p, VK_ZSELECT_TREE& result) const {
  root->Select(p, VK_EDGE::GetVertexHitCover(), result);
  if (!unfiled.empty()) selectListed(unfiled, &p, nullptr, result);
  if (!overhanging.empty() && !root->GetBounds().Contains(p)) selectListed(overhanging, &p, nullptr, result);
}

void VK_QTREE::Select(const VK_RECTANGLE& r, VK_ZSELECT_TREE& result) const {
  const VK_RECTANGLE n = normalized(r);
  root->Select(n, result);
  if (!unfiled.empty()) selectListed(unfiled, nullptr, &n, result);
  if (!overhanging.empty() && relation(n, root->GetBounds()) != 15)
    selectListed(overhanging, nullptr, &n, result);
}

vk_boolean VK_QTREE::GetOrder(const VK_GELEMENT* e, VK_ZINDEX& key) const {
  VK_ZRECORD* r = find(e);
  if (!r || r->position == VK_ZINDEX::ObjectKey) return 0;
  key = r->Key();
  return 1;
}

VK_GELEMENT* VK_QTREE::GetElement(const VK_ZINDEX& key) const {
  if (key.object >= count) return nullptr;
  const VK_ZOBJECT_SLOT* slot = slots[key.object];
  return key.element < slot->count ? slot->elements[key.element] : nullptr;
}

VK_GOBJECT* VK_QTREE::GetObject(uint32_t k) const { return k < count ? slots[k]->object : nullptr; }

void VK_QTREE::DebugPaint(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetColor(0xFF00FF);
  ps.Box(root->GetBounds(), DRO_OUTLINE);
  if (root->Entries()) {
    ps.SetColor(0x00FFFF);
    ps.Box(root->GetBounds(), DRO_OUTLINE);
  }
}
