#include "VK_RMGR.h"

#include <algorithm>
#include <cstring>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "VK_MISC.h"

namespace {

const uint32_t none = 0xFFFFFFFFU;
// A node's block: the node and the block's size prefix.
const unsigned long nodeBlockSize = RESORCE_NODE_SIZE + 4;
// No sound file can be deeper: with at least 11 children below every inner node but the root,
// a tree of 40 levels would need more nodes than a 4 GB file holds.
const int maxHeight = 40;
// Leaves kept in memory at most (inner nodes are always kept): some 64 MB of nodes.
const size_t leavesKept = 131072;

void putU32(unsigned char* p, uint32_t v) {
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

uint32_t getU32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Byte order of unsigned values up to the terminating zero; keys never run past 16 bytes.
int compareKeys(const char* a, const char* b) { return strncmp(a, b, RESORCE_KEY_SIZE); }

// The same order for two whole 16-byte keys (a node's, or a name cut to its stored form): the
// first byte that differs, or ends both, decides.
inline int compareStored(const char* a, const char* b) {
#if defined(__SSE2__)
  const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a));
  const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b));
  const unsigned differ = ~static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y))) & 0xFFFFU;
  const unsigned ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_setzero_si128())));
  const unsigned m = differ | ends;
  if (m == 0) return 0;
  const int i = __builtin_ctz(m);
  return static_cast<int>(static_cast<unsigned char>(a[i])) - static_cast<int>(static_cast<unsigned char>(b[i]));
#else
  return compareKeys(a, b);
#endif
}

// Position of the first key not below key in a node.
template <int (*compare)(const char*, const char*)>
int searchNode(const RESORCE_NODE& node, const char* key) {
  int n = static_cast<int>(std::min<uint32_t>(node.count, RESORCE_KEYS));
  if (n == 0 || compare(key, node.keys[0]) <= 0) return 0;
  if (compare(key, node.keys[n - 1]) > 0) return n;
  int lo = 0, hi = n - 1;  // keys[lo] < key <= keys[hi]
  while (hi - lo > 1) {
    int mid = (lo + hi) / 2;
    if (compare(key, node.keys[mid]) <= 0)
      hi = mid;
    else
      lo = mid;
  }
  return hi;
}

// The same for a name already cut to its stored form.
int searchStored(const RESORCE_NODE& node, const char* key) { return searchNode<compareStored>(node, key); }

// The stored form of a name: at most 15 bytes, zero-filled to 16.
void cutKey(const char* key, char out[RESORCE_KEY_SIZE]) {
  strncpy(out, key, RESORCE_KEY_SIZE - 1);
  out[RESORCE_KEY_SIZE - 1] = 0;
}

bool keyTerminated(const char* k) { return memchr(k, 0, RESORCE_KEY_SIZE) != nullptr; }

}  // namespace

// ---------------------------------------------------------------------------------------------
// RESORCE_NODE

RESORCE_NODE::RESORCE_NODE() {
  memset(this, 0, sizeof *this);
  children[0] = children[1] = none;
  values[0] = none;
}

RESORCE_NODE::RESORCE_NODE(const char* key, unsigned long value) {
  memset(this, 0, sizeof *this);
  count = 1;
  children[0] = children[1] = none;
  values[0] = static_cast<uint32_t>(value);
  cutKey(key ? key : "", keys[0]);
}

int RESORCE_NODE::BinarySearch(const char* key) const { return searchNode<compareKeys>(*this, key); }

// The node's fields lie in memory as in the file; on a little-endian machine the stored form is
// the node's own bytes.
static_assert(sizeof(RESORCE_NODE) == RESORCE_NODE_SIZE, "a node is its stored form");

void RESORCE_NODE::ToBytes(unsigned char out[RESORCE_NODE_SIZE]) const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  memcpy(out, this, RESORCE_NODE_SIZE);
#else
  putU32(out, count);
  for (int i = 0; i <= RESORCE_KEYS; ++i) putU32(out + 4 + 4 * i, children[i]);
  for (int i = 0; i < RESORCE_KEYS; ++i) putU32(out + 88 + 4 * i, values[i]);
  memcpy(out + 168, keys, sizeof keys);
#endif
}

void RESORCE_NODE::FromBytes(const unsigned char in[RESORCE_NODE_SIZE]) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  memcpy(static_cast<void*>(this), in, RESORCE_NODE_SIZE);
#else
  count = getU32(in);
  for (int i = 0; i <= RESORCE_KEYS; ++i) children[i] = getU32(in + 4 + 4 * i);
  for (int i = 0; i < RESORCE_KEYS; ++i) values[i] = getU32(in + 88 + 4 * i);
  memcpy(keys, in + 168, sizeof keys);
#endif
}

// ---------------------------------------------------------------------------------------------
// VK_RESOURCE_MANAGER

VK_RESOURCE_MANAGER::VK_RESOURCE_MANAGER(VK_STORAGE_MANAGER& s)
    : sm(&s), rootOffset(none), cachedOffset(none), pendingValue(none), pendingRight(none), height(0),
      usable(0) {
  memset(pendingKey, 0, sizeof pendingKey);
  if (!sm->file) return;
  if (sm->RootBlock() != VK_NO_BLOCK) {
    if (!readRootOffset()) return;
    if (rootOffset != none && !loadRoot()) return;
    usable = sm->IsUsable();
    return;
  }
  unsigned long at = sm->Allocate(4);
  if (at == VK_NO_BLOCK) return;
  usable = 1;
  WriteRootOffset();
}

VK_RESOURCE_MANAGER::~VK_RESOURCE_MANAGER() {}

void VK_RESOURCE_MANAGER::DiskTreeErr(int code) const {
  switch (code) {
    case 0:
      SystemMessage(VK_MSG_SERIOUS, "VK_RMGR", 449, 0, "ERROR DURING READ diskTreeErr");
      break;
    case 1:
      SystemMessage(VK_MSG_SERIOUS, "VK_RMGR", 452, 0, "ERROR DURING WRITE diskTreeErr");
      break;
    case 5:
      SystemMessage(VK_MSG_SERIOUS, "VK_RMGR", 455, 0, "ERROR DURING LSEEK diskTreeErr");
      break;
    default:
      break;
  }
}

void VK_RESOURCE_MANAGER::damaged() const { DiskTreeErr(0); }

// ----- the nodes kept in memory

RESORCE_NODE* VK_RESOURCE_MANAGER::NodeTable::find(uint32_t offset) const {
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t i = home(offset);; i = (i + 1) & mask) {
    const Slot& s = slots[i];
    if (s.offset == offset) return at(s.place);
    if (s.offset == none) return nullptr;
  }
}

RESORCE_NODE* VK_RESOURCE_MANAGER::NodeTable::put(uint32_t offset, const RESORCE_NODE& n) {
  if ((count + 1) * 2 > slots.size()) grow();
  const size_t mask = slots.size() - 1;
  size_t i = home(offset);
  for (; slots[i].offset != none; i = (i + 1) & mask)
    if (slots[i].offset == offset) {
      RESORCE_NODE* kept = at(slots[i].place);
      *kept = n;
      slots[i].linksEnd = 0;
      return kept;
    }
  uint32_t place;
  if (!freePlaces.empty()) {
    place = freePlaces.back();
    freePlaces.pop_back();
  } else {
    place = placesUsed++;
    if (place / chunkNodes >= chunks.size()) chunks.emplace_back(new RESORCE_NODE[chunkNodes]);
  }
  slots[i] = Slot{offset, place, 0};
  ++count;
  RESORCE_NODE* kept = at(place);
  *kept = n;
  return kept;
}

// Removal from a linear-probing table: later entries of the same run move back into the gap.
void VK_RESOURCE_MANAGER::NodeTable::erase(uint32_t offset) {
  if (slots.empty()) return;
  const size_t mask = slots.size() - 1;
  size_t i = home(offset);
  while (slots[i].offset != offset) {
    if (slots[i].offset == none) return;
    i = (i + 1) & mask;
  }
  freePlaces.push_back(slots[i].place);
  --count;
  for (size_t j = (i + 1) & mask; slots[j].offset != none; j = (j + 1) & mask) {
    size_t h = home(slots[j].offset);
    // The entry at j may fill the gap at i when its home does not lie in (i, j].
    bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
    if (stays) continue;
    slots[i] = slots[j];
    i = j;
  }
  slots[i] = Slot{none, 0, 0};
}

uint32_t* VK_RESOURCE_MANAGER::NodeTable::linksChecked(uint32_t offset, const RESORCE_NODE& n) {
  if (slots.empty()) return nullptr;
  const size_t mask = slots.size() - 1;
  for (size_t i = home(offset);; i = (i + 1) & mask) {
    Slot& s = slots[i];
    if (s.offset == offset) return at(s.place) == &n ? &s.linksEnd : nullptr;
    if (s.offset == none) return nullptr;
  }
}

void VK_RESOURCE_MANAGER::NodeTable::grow() {
  std::vector<Slot> old;
  old.swap(slots);
  size_t n = old.empty() ? 1024 : old.size() * 2;
  slots.assign(n, Slot{none, 0, 0});
  shift = 32;
  for (size_t m = n; m > 1; m /= 2) --shift;
  const size_t mask = n - 1;
  for (const Slot& s : old) {
    if (s.offset == none) continue;
    size_t i = home(s.offset);
    while (slots[i].offset != none) i = (i + 1) & mask;
    slots[i] = s;
  }
}

const RESORCE_NODE* VK_RESOURCE_MANAGER::kept(unsigned long offset) const {
  return nodes.find(static_cast<uint32_t>(offset));
}

// Kept as a read gives it back: a leaf's links all "none".
void VK_RESOURCE_MANAGER::keep(unsigned long offset, const RESORCE_NODE& n) {
  if (n.IsLeaf() && !nodes.find(static_cast<uint32_t>(offset)) && nodes.size() >= leavesKept) return;
  RESORCE_NODE* k = nodes.put(static_cast<uint32_t>(offset), n);
  if (k->IsLeaf())
    for (int i = 1; i <= RESORCE_KEYS; ++i) k->children[i] = none;
}

// A node's block goes back to the block file; whatever is written there next is no node.
void VK_RESOURCE_MANAGER::freeNode(unsigned long offset) {
  forget(offset);
  if (cachedOffset == offset) cachedOffset = none;
  sm->Deallocate(offset);
}

bool VK_RESOURCE_MANAGER::writable() const { return usable && sm->IsUsable() && sm->file; }

bool VK_RESOURCE_MANAGER::validOffset(unsigned long offset) const {
  return offset != none && offset >= FIRST_BLOCK_OFFSET + 4 && offset + RESORCE_NODE_SIZE <= sm->EndOffset();
}

unsigned long VK_RESOURCE_MANAGER::nodeBudget() const {
  unsigned long e = sm->EndOffset();
  return e > FIRST_BLOCK_OFFSET ? (e - FIRST_BLOCK_OFFSET) / nodeBlockSize + 1 : 1;
}

int VK_RESOURCE_MANAGER::minimumFor(unsigned long offset) const {
  return offset == rootOffset ? 1 : RESORCE_MIN_KEYS;
}

int VK_RESOURCE_MANAGER::holdsMinimum(const RESORCE_NODE& n, unsigned long offset) const {
  return static_cast<int>(n.count) >= minimumFor(offset) ? 1 : 0;
}

// The one answer to a node that cannot be sound at its place: reported, and the tree is left
// as it is (it answers reads only from now on).
int VK_RESOURCE_MANAGER::corrupt() {
  damaged();
  usable = 0;
  return treeDamaged;
}

void VK_RESOURCE_MANAGER::copyEntry(RESORCE_NODE& to, int at, const RESORCE_NODE& from, int pos) {
  memcpy(to.keys[at], from.keys[pos], RESORCE_KEY_SIZE);
  to.values[at] = from.values[pos];
}

// Removes key pos with the link to its right; the later entries move down.
void VK_RESOURCE_MANAGER::removeEntry(RESORCE_NODE& n, int pos) {
  int count = static_cast<int>(n.count);
  for (int m = pos; m + 1 < count; ++m) {
    copyEntry(n, m, n, m + 1);
    n.children[m + 1] = n.children[m + 2];
  }
  n.count = static_cast<uint32_t>(count - 1);
}

// The node at offset as memory holds it (the root, a kept node, or the one cached node), read
// through GetNode when memory does not hold it; null after an error. Only to be read, and only
// until the next change of the tree: whoever changes a node changes a copy and writes it.
const RESORCE_NODE* VK_RESOURCE_MANAGER::view(unsigned long offset) {
  if (offset == none) return nullptr;
  if (offset == rootOffset) return &root;
  if (const RESORCE_NODE* k = kept(offset)) return k;
  return GetNode(offset);
}

// A copy of the node at offset.
bool VK_RESOURCE_MANAGER::load(unsigned long offset, RESORCE_NODE& out) {
  const RESORCE_NODE* n = view(offset);
  if (!n) return false;
  out = *n;
  return true;
}

// As load, and the node must fit its place at depth.
bool VK_RESOURCE_MANAGER::loadChecked(unsigned long offset, int depth, RESORCE_NODE& out) {
  if (!load(offset, out)) return false;
  if (nodeFits(out, offset, depth)) return true;
  corrupt();
  return false;
}

// A copy of the node at offset taken from the cache or read past it, leaving the cache as it is.
bool VK_RESOURCE_MANAGER::loadCopy(unsigned long offset, RESORCE_NODE& out) {
  if (cachedOffset == offset) {
    out = cached;
    return true;
  }
  return ReadNode(&out, offset) != 0;
}

// The root offset lives in the storage manager's root block, a block of at least 4 bytes.
bool VK_RESOURCE_MANAGER::readRootOffset() {
  unsigned long rb = sm->RootBlock();
  unsigned long prefix = 0, value = 0;
  if (rb < FIRST_BLOCK_OFFSET + 4 || rb + 4 > sm->EndOffset()) {
    damaged();
    return false;
  }
  unsigned char b[8];
  if (!sm->file) {
    DiskTreeErr(5);
    return false;
  }
  if (!sm->ReadAt(rb - 4, b, sizeof b)) {
    DiskTreeErr(0);
    return false;
  }
  prefix = getU32(b);
  value = getU32(b + 4);
  if (prefix < 8) {
    damaged();
    return false;
  }
  rootOffset = static_cast<uint32_t>(value);
  return true;
}

// Reads the root and finds the tree's height down its leftmost path.
bool VK_RESOURCE_MANAGER::loadRoot() {
  uint32_t at = rootOffset;
  rootOffset = none;
  if (!ReadNode(&root, at)) return false;
  int h = 1;
  RESORCE_NODE n = root;
  while (!n.IsLeaf()) {
    if (h >= maxHeight || !ReadNode(&n, n.children[0])) {
      if (h >= maxHeight) damaged();
      return false;
    }
    ++h;
  }
  rootOffset = at;
  height = h;
  if (!nodeFits(root, rootOffset, 1)) {
    damaged();
    rootOffset = none;
    height = 0;
    return false;
  }
  return true;
}

// What a node must satisfy at its place: a leaf exactly at the tree's depth, and an inner
// node's children all inside the used area (count and keys were checked when it was read).
bool VK_RESOURCE_MANAGER::nodeFits(const RESORCE_NODE& n, unsigned long offset, int depth) {
  if (n.count > static_cast<uint32_t>(RESORCE_KEYS)) return false;
  if (depth < 1 || depth > height) return false;
  if ((n.IsLeaf() != 0) != (depth == height)) return false;
  if (n.IsLeaf()) return true;
  // A kept node's links, once found inside the used area, stay inside it until the node
  // changes or the area shrinks below where they were checked.
  const unsigned long end = sm->EndOffset();
  uint32_t* checked = nodes.linksChecked(static_cast<uint32_t>(offset), n);
  if (checked && *checked != 0 && *checked <= end) return true;
  // Every link names a node block inside the used area ("none" lies past any end).
  uint32_t low = none, high = 0;
  for (uint32_t i = 0; i <= n.count; ++i) {
    low = std::min(low, n.children[i]);
    high = std::max(high, n.children[i]);
  }
  if (!validOffset(low) || !validOffset(high)) return false;
  if (checked) *checked = static_cast<uint32_t>(end);
  return true;
}

vk_boolean VK_RESOURCE_MANAGER::ReadNode(RESORCE_NODE* node, unsigned long offset) {
  if (!node) return 0;
  if (!validOffset(offset)) {
    corrupt();
    return 0;
  }
  if (const RESORCE_NODE* k = kept(offset)) {
    if (node != k) *node = *k;
    return 1;
  }
  unsigned char b[nodeBlockSize];
  if (!sm->file) {
    DiskTreeErr(5);
    usable = 0;
    return 0;
  }
  if (!sm->ReadAt(offset - 4, b, sizeof b)) {
    DiskTreeErr(0);
    usable = 0;
    return 0;
  }
  RESORCE_NODE n;
  n.FromBytes(b + 4);
  bool ok = getU32(b) == nodeBlockSize && n.count <= static_cast<uint32_t>(RESORCE_KEYS);
  for (uint32_t i = 0; ok && i < n.count; ++i) ok = keyTerminated(n.keys[i]);
  if (!ok) {
    corrupt();
    return 0;
  }
  // A leaf's links carry no meaning; keep them all "none" so that keys moved between leaves
  // never carry a stray link along.
  if (n.IsLeaf())
    for (int i = 1; i <= RESORCE_KEYS; ++i) n.children[i] = none;
  keep(offset, n);
  *node = n;
  return 1;
}

RESORCE_NODE* VK_RESOURCE_MANAGER::GetNode(unsigned long offset) {
  if (offset == none) return nullptr;
  if (offset == rootOffset) return &root;
  if (offset == cachedOffset) return &cached;
  cachedOffset = none;
  if (!ReadNode(&cached, offset)) return nullptr;
  cachedOffset = static_cast<uint32_t>(offset);
  return &cached;
}

unsigned long VK_RESOURCE_MANAGER::WriteNode(RESORCE_NODE* node, unsigned long offset) {
  if (!node) return VK_NO_BLOCK;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const void* b = node;  // the stored form is the node's own bytes
#else
  unsigned char b[RESORCE_NODE_SIZE];
  node->ToBytes(b);
#endif
  if (offset == VK_NO_BLOCK) {
    // A new node's block is written whole, size prefix and node together.
    offset = sm->AllocateWith(b, RESORCE_NODE_SIZE);
    if (offset == VK_NO_BLOCK) return VK_NO_BLOCK;
    keep(offset, *node);
  } else if (!sm->file) {
    DiskTreeErr(5);
    return offset;
  } else if (sm->WriteAt(offset, b, RESORCE_NODE_SIZE)) {
    keep(offset, *node);
  } else {
    forget(offset);  // what the file holds there now is unknown: read it again when asked
    DiskTreeErr(1);
  }
  // Keep the copies in memory equal to the file.
  if (offset == rootOffset && node != &root) root = *node;
  if (offset == cachedOffset && node != &cached) cached = *node;
  return offset;
}

void VK_RESOURCE_MANAGER::PutNode(RESORCE_NODE* node) {
  if (node == &root && rootOffset != none)
    WriteNode(&root, rootOffset);
  else if (node == &cached && cachedOffset != none)
    WriteNode(&cached, cachedOffset);
}

void VK_RESOURCE_MANAGER::WriteRootOffset() {
  unsigned long rb = sm->RootBlock();
  if (rb == VK_NO_BLOCK || !sm->file) {
    DiskTreeErr(5);
    return;
  }
  unsigned char b[4];
  putU32(b, rootOffset);
  if (!sm->WriteAt(rb, b, sizeof b)) DiskTreeErr(1);
}

// ----- insertion

vk_boolean VK_RESOURCE_MANAGER::InsertKeyAndValue(const char* key, unsigned long value) {
  if (!key || !writable()) return 0;
  char k[RESORCE_KEY_SIZE];
  cutKey(key, k);
  int r = insertAt(k, value, rootOffset, 1);
  if (r != 0) return r == 1 ? 1 : 0;
  RESORCE_NODE top(pendingKey, pendingValue);
  top.children[0] = rootOffset;
  top.children[1] = pendingRight;
  unsigned long at = WriteNode(&top, VK_NO_BLOCK);
  if (at == VK_NO_BLOCK) return 0;
  root = top;
  rootOffset = static_cast<uint32_t>(at);
  ++height;
  WriteRootOffset();
  return 1;
}

int VK_RESOURCE_MANAGER::InsertInChildren(const char* key, unsigned long value, unsigned long offset) {
  if (!key || !writable()) return 2;
  char k[RESORCE_KEY_SIZE];
  cutKey(key, k);
  int depth = depthOf(offset);
  if (depth == 0) return 2;
  int r = insertAt(k, value, offset, depth);
  return r == treeDamaged ? 2 : r;
}

int VK_RESOURCE_MANAGER::insertAt(const char* key, unsigned long value, unsigned long offset, int depth) {
  if (offset == none) {
    memcpy(pendingKey, key, RESORCE_KEY_SIZE);
    pendingValue = static_cast<uint32_t>(value);
    pendingRight = none;
    return 0;
  }
  const RESORCE_NODE* seen = view(offset);
  if (!seen) return treeDamaged;
  if (!nodeFits(*seen, offset, depth)) return corrupt();
  int i = searchStored(*seen, key);
  if (i < static_cast<int>(seen->count) && compareStored(seen->keys[i], key) == 0) return 2;
  unsigned long child = seen->IsLeaf() ? none : seen->children[i];
  int r = insertAt(key, value, child, depth + 1);
  if (r != 0) return r;

  // The node takes the key from below: changed in a copy, which is then written.
  RESORCE_NODE copy;
  if (!load(offset, copy)) return treeDamaged;
  RESORCE_NODE* node = &copy;
  int n = static_cast<int>(node->count);
  int j = searchStored(*node, pendingKey);
  if (n < RESORCE_KEYS) {
    for (int m = n; m > j; --m) {
      memcpy(node->keys[m], node->keys[m - 1], RESORCE_KEY_SIZE);
      node->values[m] = node->values[m - 1];
      node->children[m + 1] = node->children[m];
    }
    memcpy(node->keys[j], pendingKey, RESORCE_KEY_SIZE);
    node->values[j] = pendingValue;
    node->children[j + 1] = pendingRight;
    node->count = static_cast<uint32_t>(n + 1);
    WriteNode(node, offset);
    return 1;
  }

  // Split the 21 keys: 10 stay, the 11th goes up, the last 10 go to a new node.
  char k[RESORCE_KEYS + 1][RESORCE_KEY_SIZE];
  uint32_t v[RESORCE_KEYS + 1];
  uint32_t c[RESORCE_KEYS + 2];
  for (int m = 0, src = 0; m <= RESORCE_KEYS; ++m) {
    if (m == j) {
      memcpy(k[m], pendingKey, RESORCE_KEY_SIZE);
      v[m] = pendingValue;
    } else {
      memcpy(k[m], node->keys[src], RESORCE_KEY_SIZE);
      v[m] = node->values[src];
      ++src;
    }
  }
  for (int m = 0, src = 0; m <= RESORCE_KEYS + 1; ++m) c[m] = m == j + 1 ? pendingRight : node->children[src++];

  const int keep = RESORCE_MIN_KEYS;
  RESORCE_NODE right;
  right.count = RESORCE_KEYS - keep;
  for (int m = 0; m < RESORCE_KEYS - keep; ++m) {
    memcpy(right.keys[m], k[keep + 1 + m], RESORCE_KEY_SIZE);
    right.values[m] = v[keep + 1 + m];
  }
  for (int m = 0; m <= RESORCE_KEYS - keep; ++m) right.children[m] = c[keep + 1 + m];
  unsigned long rightAt = WriteNode(&right, VK_NO_BLOCK);
  if (rightAt == VK_NO_BLOCK) return treeDamaged;

  for (int m = 0; m < keep; ++m) {
    memcpy(node->keys[m], k[m], RESORCE_KEY_SIZE);
    node->values[m] = v[m];
  }
  for (int m = 0; m <= keep; ++m) node->children[m] = c[m];
  node->count = keep;
  WriteNode(node, offset);

  memcpy(pendingKey, k[keep], RESORCE_KEY_SIZE);
  pendingValue = v[keep];
  pendingRight = static_cast<uint32_t>(rightAt);
  return 0;
}

// ----- search

unsigned long VK_RESOURCE_MANAGER::Find(const char* key) {
  unsigned long v;
  return FindKeyAndValue(key, v);
}

unsigned long VK_RESOURCE_MANAGER::FindKeyAndValue(const char* key, unsigned long& value) {
  value = VK_NO_BLOCK;
  if (!key) return value;
  char k[RESORCE_KEY_SIZE];
  cutKey(key, k);
  unsigned long at = rootOffset;
  for (int depth = 1; at != none; ++depth) {
    const RESORCE_NODE* node = at == rootOffset ? &root : kept(at);
    if (!node) node = GetNode(at);
    if (!node) return value;
    if (!nodeFits(*node, at, depth)) {
      corrupt();
      return value;
    }
    int i = searchStored(*node, k);
    if (i < static_cast<int>(node->count) && compareStored(node->keys[i], k) == 0) {
      value = node->values[i];
      return value;
    }
    if (node->IsLeaf()) break;
    at = node->children[i];
  }
  return value;
}

// ----- removal

int VK_RESOURCE_MANAGER::Remove(const char* key) {
  if (!key) return 2;
  if (!writable()) return 0;
  char k[RESORCE_KEY_SIZE];
  cutKey(key, k);
  int r = removeAt(k, rootOffset, 1);
  if (r == treeDamaged) return 0;
  if (r != 0) return r;
  // The root lost its last key: its only child, if any, becomes the root.
  uint32_t old = rootOffset;
  uint32_t next = root.IsLeaf() ? none : root.children[0];
  rootOffset = none;
  freeNode(old);
  --height;
  if (next == none)
    root = RESORCE_NODE();
  else if (cachedOffset == next)
    root = cached;
  else if (!ReadNode(&root, next))
    root = RESORCE_NODE();  // an input error, reported; the tree answers reads only from now on
  rootOffset = next;
  WriteRootOffset();
  return 1;
}

int VK_RESOURCE_MANAGER::RemoveFromChildren(const char* key, unsigned long offset) {
  if (!key) return 2;
  if (!writable()) return 2;
  char k[RESORCE_KEY_SIZE];
  cutKey(key, k);
  int depth = depthOf(offset);
  if (depth == 0) return 2;
  int r = removeAt(k, offset, depth);
  return r == treeDamaged ? 2 : r;
}

// Removal runs in named steps. Each step loads the nodes it needs by offset into copies of
// its own (through GetNode, so that the one cached node and the reads stay those of a single
// pass) and writes them back through WriteNode, which keeps the root and the cached node equal
// to the file; no step holds a pointer into the cache across another step.
int VK_RESOURCE_MANAGER::removeAt(const char* key, unsigned long offset, int depth) {
  if (offset == none) return 2;
  // The way down only reads; a node is copied where a step changes it.
  const RESORCE_NODE* seen = view(offset);
  if (!seen) return treeDamaged;
  if (!nodeFits(*seen, offset, depth)) return corrupt();
  int i = searchStored(*seen, key);
  bool found = i < static_cast<int>(seen->count) && compareStored(seen->keys[i], key) == 0;
  if (seen->IsLeaf()) {
    if (!found) return 2;
    RESORCE_NODE leaf = *seen;
    return removeFromLeaf(leaf, offset, i);
  }

  uint32_t childAt = seen->children[i];
  if (found) {
    RESORCE_NODE node = *seen;
    if (!swapWithPredecessor(key, node, offset, depth, i)) return treeDamaged;
  }
  int r = removeAt(key, childAt, depth + 1);
  if (r != 0) return r;
  return refillChild(offset, depth, i);
}

int VK_RESOURCE_MANAGER::removeFromLeaf(RESORCE_NODE& leaf, unsigned long offset, int i) {
  removeEntry(leaf, i);
  WriteNode(&leaf, offset);
  return holdsMinimum(leaf, offset);
}

// The key at position i of an inner node trades places with its predecessor, the last key of
// the rightmost leaf below children[i]; the whole path is read and checked before anything is
// written. The key then lies in a leaf, where the next step removes it.
bool VK_RESOURCE_MANAGER::swapWithPredecessor(const char* key, const RESORCE_NODE& node, unsigned long offset,
                                              int depth, int i) {
  uint32_t leafAt = node.children[i];
  RESORCE_NODE leaf;
  for (int d = depth + 1;; ++d) {
    if (!loadChecked(leafAt, d, leaf)) return false;
    if (leaf.count == 0) {
      corrupt();
      return false;
    }
    if (leaf.IsLeaf()) break;
    leafAt = leaf.children[leaf.count];
  }
  int last = static_cast<int>(leaf.count) - 1;
  char predKey[RESORCE_KEY_SIZE];
  memcpy(predKey, leaf.keys[last], RESORCE_KEY_SIZE);
  uint32_t predValue = leaf.values[last];
  memcpy(leaf.keys[last], key, RESORCE_KEY_SIZE);
  leaf.values[last] = node.values[i];
  WriteNode(&leaf, leafAt);

  RESORCE_NODE parent;
  if (!load(offset, parent)) return false;
  memcpy(parent.keys[i], predKey, RESORCE_KEY_SIZE);
  parent.values[i] = predValue;
  WriteNode(&parent, offset);
  return true;
}

// children[i] of the node at offset fell below its minimum: it is refilled from a sibling, the
// left one when it is the node's last child, else the right one.
int VK_RESOURCE_MANAGER::refillChild(unsigned long offset, int depth, int i) {
  RESORCE_NODE node;
  if (!load(offset, node)) return treeDamaged;
  int n = static_cast<int>(node.count);
  if (n == 0) return corrupt();
  bool fromLeft = i == n;
  int sep = fromLeft ? i - 1 : i;
  uint32_t childAt = node.children[i];
  uint32_t sibAt = node.children[fromLeft ? i - 1 : i + 1];
  // Links that meet each other or lead back to the node itself belong to a damaged file: the
  // steps below would write one node over another and free a block still in use.
  if (childAt == sibAt || childAt == offset || sibAt == offset) return corrupt();
  RESORCE_NODE child, sib;
  if (!loadCopy(childAt, child) || !loadCopy(sibAt, sib)) return treeDamaged;
  if (!nodeFits(sib, sibAt, depth + 1)) return corrupt();

  if (static_cast<int>(sib.count) > RESORCE_MIN_KEYS) {
    if (fromLeft)
      borrowFromLeft(node, sep, child, sib);
    else
      borrowFromRight(node, sep, child, sib);
    WriteNode(&child, childAt);
    WriteNode(&sib, sibAt);
    WriteNode(&node, offset);
    return 1;
  }
  if (fromLeft) return mergeChildren(node, offset, sep, sib, sibAt, child, childAt);
  return mergeChildren(node, offset, sep, child, childAt, sib, sibAt);
}

// The separating key moves down to the end of the child, the sibling's first key moves up.
void VK_RESOURCE_MANAGER::borrowFromRight(RESORCE_NODE& node, int sep, RESORCE_NODE& child, RESORCE_NODE& sib) {
  int cn = static_cast<int>(child.count), sn = static_cast<int>(sib.count);
  copyEntry(child, cn, node, sep);
  child.children[cn + 1] = sib.children[0];
  child.count = static_cast<uint32_t>(cn + 1);
  copyEntry(node, sep, sib, 0);
  for (int m = 0; m + 1 < sn; ++m) copyEntry(sib, m, sib, m + 1);
  for (int m = 0; m < sn; ++m) sib.children[m] = sib.children[m + 1];
  sib.count = static_cast<uint32_t>(sn - 1);
}

// The separating key moves down to the front of the child, the sibling's last key moves up.
void VK_RESOURCE_MANAGER::borrowFromLeft(RESORCE_NODE& node, int sep, RESORCE_NODE& child, RESORCE_NODE& sib) {
  int cn = static_cast<int>(child.count), sn = static_cast<int>(sib.count);
  for (int m = cn; m > 0; --m) copyEntry(child, m, child, m - 1);
  for (int m = cn + 1; m > 0; --m) child.children[m] = child.children[m - 1];
  copyEntry(child, 0, node, sep);
  child.children[0] = sib.children[sn];
  child.count = static_cast<uint32_t>(cn + 1);
  copyEntry(node, sep, sib, sn - 1);
  sib.count = static_cast<uint32_t>(sn - 1);
}

// The left node, the separating key and the right node become one node in the left node's
// block; the right node's block is freed and the parent loses the key and the link to it.
int VK_RESOURCE_MANAGER::mergeChildren(RESORCE_NODE& node, unsigned long offset, int sep, RESORCE_NODE& left,
                                       uint32_t leftAt, const RESORCE_NODE& right, uint32_t rightAt) {
  int ln = static_cast<int>(left.count), rn = static_cast<int>(right.count);
  if (ln + 1 + rn > RESORCE_KEYS) return corrupt();
  copyEntry(left, ln, node, sep);
  for (int m = 0; m < rn; ++m) copyEntry(left, ln + 1 + m, right, m);
  for (int m = 0; m <= rn; ++m) left.children[ln + 1 + m] = right.children[m];
  left.count = static_cast<uint32_t>(ln + 1 + rn);
  WriteNode(&left, leftAt);
  if (cachedOffset == rightAt) cachedOffset = none;
  removeEntry(node, sep);
  WriteNode(&node, offset);
  freeNode(rightAt);
  return holdsMinimum(node, offset);
}

// Depth of a node (root = 1), from the levels below it down its leftmost path; 0 when the
// offset leads nowhere sound.
int VK_RESOURCE_MANAGER::depthOf(unsigned long offset) {
  if (offset == none) return height + 1;
  if (offset == rootOffset) return 1;
  RESORCE_NODE n;
  int levels = 1;
  if (!ReadNode(&n, offset)) return 0;
  while (!n.IsLeaf()) {
    if (levels >= height || !ReadNode(&n, n.children[0])) return 0;
    ++levels;
  }
  return height - levels + 1;
}

// ----- whole-tree walks

// Visits a subtree in key order, each node read into a frame of its own so that the one cached
// node is not re-read on the way back. The budget (the number of node blocks the used area
// can hold) stops walks over child links that form a cycle, and every key must follow the one
// before it, which a node reached twice or keys out of order cannot.
bool VK_RESOURCE_MANAGER::walk(unsigned long offset, int depth, WalkState& w) {
  if (offset == none) return true;
  if (w.budget == 0) {
    corrupt();
    return false;
  }
  --w.budget;
  RESORCE_NODE n;
  if (offset == rootOffset && depth == 1)
    n = root;
  else if (offset == cachedOffset)
    n = cached;
  else if (!ReadNode(&n, offset))
    return false;
  if (!nodeFits(n, offset, depth)) {
    corrupt();
    return false;
  }
  if (w.count) *w.count += static_cast<int>(n.count);
  bool leaf = n.IsLeaf();
  for (uint32_t i = 0; i <= n.count; ++i) {
    if (!leaf && !walk(n.children[i], depth + 1, w)) return false;
    if (i == n.count) break;
    if (w.haveLast && compareStored(w.last, n.keys[i]) >= 0) {
      corrupt();
      return false;
    }
    memcpy(w.last, n.keys[i], RESORCE_KEY_SIZE);
    w.haveLast = true;
    if (w.fn) w.fn(n.keys[i], n.values[i], w.data);
  }
  if (w.postOrder) w.postOrder->push_back(offset);
  return true;
}

void VK_RESOURCE_MANAGER::OperateOnChildren(unsigned long offset, void (*fn)(const char*, unsigned long, void*),
                                            void* data) {
  WalkState w;
  w.budget = nodeBudget();
  w.fn = fn;
  w.data = data;
  int depth = depthOf(offset);
  if (depth > 0) walk(offset, depth, w);
}

void VK_RESOURCE_MANAGER::CountChildren(unsigned long offset, int& count) {
  WalkState w;
  w.budget = nodeBudget();
  w.count = &count;
  int depth = depthOf(offset);
  if (depth > 0) walk(offset, depth, w);
}

void VK_RESOURCE_MANAGER::ApplyToKeyAndValue(void (*fn)(const char*, unsigned long, void*), void* data) {
  if (!fn) return;
  OperateOnChildren(rootOffset, fn, data);
}

int VK_RESOURCE_MANAGER::Entries() {
  int c = 0;
  CountChildren(rootOffset, c);
  return c;
}

int VK_RESOURCE_MANAGER::Height() { return rootOffset == none ? 0 : height; }

// Frees a subtree's blocks, children first. The whole subtree is read and checked first: a
// block reached twice (a damaged file) must not be freed twice.
void VK_RESOURCE_MANAGER::DeleteChildren(unsigned long offset) {
  if (offset == none || !writable()) return;
  std::vector<unsigned long> order;
  WalkState w;
  w.budget = nodeBudget();
  w.postOrder = &order;
  int depth = depthOf(offset);
  if (depth == 0 || !walk(offset, depth, w)) return;
  std::vector<unsigned long> sorted(order);
  std::sort(sorted.begin(), sorted.end());
  if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
    corrupt();
    return;
  }
  cachedOffset = none;
  for (unsigned long at : order) freeNode(at);
}

void VK_RESOURCE_MANAGER::Clear() {
  if (!writable()) return;
  if (rootOffset != none) {
    DeleteChildren(rootOffset);
    if (!writable()) return;  // damaged: nothing was freed
  }
  rootOffset = none;
  root = RESORCE_NODE();
  cachedOffset = none;
  height = 0;
  WriteRootOffset();
}
