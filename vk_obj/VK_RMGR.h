// Disk tree of named records: a B-tree inside a block file that maps short names (at most 15
// bytes) to 32-bit values. Nodes live in blocks of the storage manager and are written one at
// a time, at once, on every change; the root node stays in memory, and one more node is
// cached. Every node read or written is also kept in memory (inner nodes always, leaves up to
// a bound), so that a node is read from the file once, and checked once as it is read. Lookups
// and the way down of a change read the kept nodes where they lie; a node is copied only to be
// changed, and the changed copy is written.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "VK_SMGR.h"

const int RESORCE_KEYS = 20;
const int RESORCE_MIN_KEYS = 10;
const int RESORCE_KEY_SIZE = 16;
const unsigned long RESORCE_NODE_SIZE = 488;

// One node, in memory as on disk (488 bytes).
struct VK_OBJ_API RESORCE_NODE {
  uint32_t count;
  uint32_t children[RESORCE_KEYS + 1];
  uint32_t values[RESORCE_KEYS];
  char keys[RESORCE_KEYS][RESORCE_KEY_SIZE];

  RESORCE_NODE();
  RESORCE_NODE(const char* key, unsigned long value);
  // Position of the first key not below key.
  int BinarySearch(const char* key) const;
  vk_boolean IsLeaf() const { return children[0] == 0xFFFFFFFFU; }

  void ToBytes(unsigned char out[RESORCE_NODE_SIZE]) const;
  void FromBytes(const unsigned char in[RESORCE_NODE_SIZE]);
};

class VK_OBJ_API VK_RESOURCE_MANAGER {
 public:
  explicit VK_RESOURCE_MANAGER(VK_STORAGE_MANAGER& sm);
  VK_RESOURCE_MANAGER(const VK_RESOURCE_MANAGER&) = delete;
  VK_RESOURCE_MANAGER& operator=(const VK_RESOURCE_MANAGER&) = delete;
  ~VK_RESOURCE_MANAGER();

  // Keys longer than 15 bytes are cut to their first 15 bytes, here and in every lookup.
  vk_boolean InsertKeyAndValue(const char* key, unsigned long value);
  unsigned long Find(const char* key);
  unsigned long FindKeyAndValue(const char* key, unsigned long& value);
  // 1 removed, 2 absent; 0 when the tree could not be changed (a damaged file).
  int Remove(const char* key);
  void Clear();
  int Entries();
  int Height();
  void ApplyToKeyAndValue(void (*fn)(const char* key, unsigned long value, void* data), void* data);

  RESORCE_NODE* GetNode(unsigned long offset);
  vk_boolean ReadNode(RESORCE_NODE* node, unsigned long offset);
  unsigned long WriteNode(RESORCE_NODE* node, unsigned long offset);
  void PutNode(RESORCE_NODE* node);
  void WriteRootOffset();
  int InsertInChildren(const char* key, unsigned long value, unsigned long offset);
  int RemoveFromChildren(const char* key, unsigned long offset);
  void OperateOnChildren(unsigned long offset, void (*fn)(const char*, unsigned long, void*), void* data);
  void CountChildren(unsigned long offset, int& count);
  void DeleteChildren(unsigned long offset);
  void DiskTreeErr(int code) const;

  // Offset of the root node (0xFFFFFFFF for an empty tree).
  unsigned long RootOffset() const { return rootOffset; }
  // False once the file was found damaged; the tree then answers reads only.
  vk_boolean IsUsable() const { return usable; }

 private:
  // Internal result of the recursive steps: the file is damaged, nothing more is changed.
  enum { treeDamaged = -1 };

  int insertAt(const char* key, unsigned long value, unsigned long offset, int depth);
  int removeAt(const char* key, unsigned long offset, int depth);
  int removeFromLeaf(RESORCE_NODE& leaf, unsigned long offset, int i);
  bool swapWithPredecessor(const char* key, const RESORCE_NODE& node, unsigned long offset, int depth, int i);
  int refillChild(unsigned long offset, int depth, int i);
  static void borrowFromRight(RESORCE_NODE& node, int sep, RESORCE_NODE& child, RESORCE_NODE& sib);
  static void borrowFromLeft(RESORCE_NODE& node, int sep, RESORCE_NODE& child, RESORCE_NODE& sib);
  int mergeChildren(RESORCE_NODE& node, unsigned long offset, int sep, RESORCE_NODE& left, uint32_t leftAt,
                    const RESORCE_NODE& right, uint32_t rightAt);
  static void copyEntry(RESORCE_NODE& to, int at, const RESORCE_NODE& from, int pos);
  static void removeEntry(RESORCE_NODE& n, int pos);
  const RESORCE_NODE* view(unsigned long offset);
  bool load(unsigned long offset, RESORCE_NODE& out);
  bool loadChecked(unsigned long offset, int depth, RESORCE_NODE& out);
  bool loadCopy(unsigned long offset, RESORCE_NODE& out);
  int holdsMinimum(const RESORCE_NODE& n, unsigned long offset) const;
  int corrupt();
  struct WalkState {
    unsigned long budget = 0;
    void (*fn)(const char*, unsigned long, void*) = nullptr;
    void* data = nullptr;
    int* count = nullptr;
    std::vector<unsigned long>* postOrder = nullptr;
    char last[RESORCE_KEY_SIZE] = {};
    bool haveLast = false;
  };
  bool walk(unsigned long offset, int depth, WalkState& w);
  int depthOf(unsigned long offset);
  bool nodeFits(const RESORCE_NODE& n, unsigned long offset, int depth);
  bool validOffset(unsigned long offset) const;
  unsigned long nodeBudget() const;
  bool writable() const;
  bool readRootOffset();
  bool loadRoot();
  int minimumFor(unsigned long offset) const;
  void damaged() const;
  // The nodes as the file holds them, by offset.
  const RESORCE_NODE* kept(unsigned long offset) const;
  void keep(unsigned long offset, const RESORCE_NODE& n);
  void forget(unsigned long offset) { nodes.erase(static_cast<uint32_t>(offset)); }
  void freeNode(unsigned long offset);
  // Nodes by offset: an open-addressed table (linear probing, a power of two long, at most
  // half full) of offsets and places in a store whose nodes never move while they are kept.
  class NodeTable {
   public:
    RESORCE_NODE* find(uint32_t offset) const;
    // The node kept at offset, a new one (a copy of n) when there was none.
    RESORCE_NODE* put(uint32_t offset, const RESORCE_NODE& n);
    void erase(uint32_t offset);
    size_t size() const { return count; }
    // For n, the node kept at offset: the end of the used area its links were last found
    // inside (0: not since it was last put). Null when n is not that node.
    uint32_t* linksChecked(uint32_t offset, const RESORCE_NODE& n);

   private:
    struct Slot {
      uint32_t offset;
      uint32_t place;
      uint32_t linksEnd;
    };
    static const uint32_t chunkNodes = 64;
    size_t home(uint32_t offset) const { return (offset * 2654435761U) >> shift; }
    RESORCE_NODE* at(uint32_t place) const { return &chunks[place / chunkNodes][place % chunkNodes]; }
    void grow();
    std::vector<Slot> slots;
    unsigned shift = 32;
    std::vector<std::unique_ptr<RESORCE_NODE[]>> chunks;
    std::vector<uint32_t> freePlaces;
    uint32_t placesUsed = 0;
    size_t count = 0;
  };
  NodeTable nodes;

  VK_STORAGE_MANAGER* sm;
  RESORCE_NODE root;
  uint32_t rootOffset;
  RESORCE_NODE cached;
  uint32_t cachedOffset;
  char pendingKey[RESORCE_KEY_SIZE];
  uint32_t pendingValue;
  uint32_t pendingRight;
  // Levels of the tree; every leaf lies at this depth (root = 1).
  int height;
  vk_boolean usable;
};
