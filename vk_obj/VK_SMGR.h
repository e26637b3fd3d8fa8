// Block files: one storage file turned into a heap of variable-sized blocks. Freed space is
// kept in a ring of on-disk free-list records and reused first fit; freeing the last block
// shrinks the used area instead.
//
// The whole ring of free-list records is kept in memory once the file has been opened (and
// checked); reads and writes go to offsets of the file without seeking, and every change is
// written through at once, so the file is complete after each Allocate and Deallocate.
// Changes inside the file's present length are copied into a shared mapping of the file (the
// system's own copy of its pages, which a killed process leaves behind just as it leaves a
// written block), so that they cost no call into the system; a change past the end is
// written, and so the file grows exactly as far as its blocks are written.
//
// File layout (unsigned 32-bit little-endian values):
//   0   root block offset (0xFFFFFFFF while there is none)
//   4   end offset: first byte after the used area
//   8   free-list record size, always 92
//   12  the root free-list record
//   104 first block
// A block is a 4-byte size prefix (whole size, prefix included) and the caller's bytes.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "VK_STOR.h"

// "No block" / "not found", as the file and the interface write it.
const unsigned long VK_NO_BLOCK = 0xFFFFFFFFUL;

const unsigned long FREE_LIST_MAGIC = 0x1234;
const int FREE_LIST_ENTRIES = 10;
const unsigned long FREE_LIST_RECORD_SIZE = 92;
const unsigned long ROOT_FREE_LIST_OFFSET = 12;
const unsigned long FIRST_BLOCK_OFFSET = 104;

// One free-list record, in memory as on disk (92 bytes). Entries 0 to count - 1 are in use,
// sorted by start; each is a free block's start (its size prefix) and whole size.
struct VK_OBJ_API FREE_LIST_DATA {
  uint32_t magic;
  uint32_t start[FREE_LIST_ENTRIES];
  uint32_t size[FREE_LIST_ENTRIES];
  uint32_t count;
  uint32_t next;

  FREE_LIST_DATA();
  void Initialize(unsigned long next);
  // First fit: the start of size bytes taken from the first entry large enough, or 0xFFFFFFFF.
  unsigned long Allocate(unsigned long size);
  vk_boolean AddFreeSpace(unsigned long start, unsigned long size);
  vk_boolean Coalesce(unsigned long start, unsigned long size);
  void AttemptMerge(int i);
  vk_boolean EnterFreeSpace(unsigned long start, unsigned long size);
  void SlideLeft(int i);
  void SlideRight(int i);

  // The 92-byte stored form.
  void ToBytes(unsigned char out[FREE_LIST_RECORD_SIZE]) const;
  void FromBytes(const unsigned char in[FREE_LIST_RECORD_SIZE]);
  // True when the entries in use are sorted, do not overlap and lie inside [first, end).
  vk_boolean EntriesSound(unsigned long first, unsigned long end) const;
  // True when (start, size) overlaps an entry in use.
  vk_boolean Overlaps(unsigned long start, unsigned long size) const;
};

class VK_OBJ_API VK_STORAGE_MANAGER : public VK_STORAGE {
 public:
  VK_STORAGE_MANAGER();
  explicit VK_STORAGE_MANAGER(const char* name);
  explicit VK_STORAGE_MANAGER(const VK_STORAGE& s);
  ~VK_STORAGE_MANAGER() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Formats an empty file, or reads the header and the root record of an existing one.
  void Init();
  // Load(name), then Init() when that succeeded.
  vk_boolean Init(const char* name);

  // Offset of n usable bytes, or 0xFFFFFFFF (n = 0, or the file cannot give them).
  unsigned long Allocate(unsigned long n);
  // As Allocate, and the block's n bytes are written from p together with its size prefix.
  unsigned long AllocateWith(const void* p, unsigned long n);
  // Frees the block whose usable bytes start at offset; the root block is never freed.
  void Deallocate(unsigned long offset);

  vk_boolean IsRootFreeList() const;
  vk_boolean OnlyRootFreeList() const;
  void StorageMgrErr(int code);

  // Offset of the root block (0xFFFFFFFF while there is none) and of the end of the used area.
  unsigned long RootBlock() const { return root; }
  unsigned long EndOffset() const { return end; }
  // True when the file is a sound block file and may be changed. A damaged one (found while
  // opening it) is only read: changing it could overwrite blocks that are still in use.
  vk_boolean IsUsable() const { return usable; }

  // n bytes read from / written to the file at offset, without moving the stream: the
  // stream's own buffer goes to the file first, so that both views of the file agree. The
  // block file and the name tree do all their input and output through these.
  vk_boolean ReadAt(unsigned long offset, void* p, unsigned long n);
  vk_boolean WriteAt(unsigned long offset, const void* p, unsigned long n);

 protected:
  FREE_LIST_DATA current;
  uint32_t root;
  uint32_t end;
  uint32_t currentOffset;

 private:
  unsigned long AllocateBlock(unsigned long s);
  unsigned long AllocateInFreeList(unsigned long s);
  unsigned long AllocateAtEnd(unsigned long s);
  vk_boolean writePrefix(unsigned long start, unsigned long s);
  void AddToFreeList(unsigned long start, unsigned long size);
  vk_boolean CheckForEnd(unsigned long start, unsigned long size);
  void AddFreeList(unsigned long start, unsigned long size);
  void DeleteFreeList();
  vk_boolean ReadFreeList(unsigned long offset, FREE_LIST_DATA& rec);
  vk_boolean WriteFreeList(unsigned long offset, const FREE_LIST_DATA& rec);
  vk_boolean ReadCurrent(unsigned long offset);
  vk_boolean WriteCurrent();
  vk_boolean ReadU32At(unsigned long offset, uint32_t& v);
  vk_boolean WriteU32At(unsigned long offset, uint32_t v, int seekError = 5);
  vk_boolean Verify();
  unsigned long MaxRecords() const;

  // The ring's records as the file holds them, by offset (read once when the file is opened
  // and written through on every change), with indexes over them: how many free entries
  // there are of each size, every entry by its start with its record, the records with room
  // for one more entry, each record's predecessor, and labels that grow along the ring from
  // the root record, so that the first record after the current one that can take a freed
  // block is found without walking the ring.
  struct FreeEntry {
    uint32_t size;
    uint32_t record;
  };
  void keepRecord(unsigned long offset, const FREE_LIST_DATA& rec);
  void unindexRecord(unsigned long offset);
  void dropRecord(unsigned long offset);
  void labelRing();
  void labelAfter(unsigned long offset, unsigned long after);
  unsigned long largestFree() const;
  unsigned long predecessorOf(unsigned long offset) const;
  unsigned long recordTaking(unsigned long start, unsigned long size) const;
  std::unordered_map<uint32_t, FREE_LIST_DATA> records;
  std::map<uint32_t, uint32_t> freeSizes;
  std::map<uint32_t, FreeEntry> freeEntries;
  std::unordered_map<uint32_t, uint32_t> roomy;
  std::unordered_map<uint32_t, uint32_t> previous;
  std::unordered_map<uint32_t, uint64_t> ringLabel;

  // The shared mapping of the file (none when the system offers none): its base, and how much
  // of the file is known to exist (the file is never shorter while it is open).
  void mapFile();
  void unmapFile();
  unsigned char* mapped(unsigned long offset, unsigned long n) const;
  unsigned char* map = nullptr;
  // The bytes AllocateWith writes behind the next size prefix.
  const void* body = nullptr;
  unsigned long bodyLength = 0;
  uint64_t mapKnown = 0;
  FILE* mapStream = nullptr;
  unsigned long mapGeneration = 0;

  vk_boolean usable;
  // Set by StorageMgrErr; lets an operation that hit an error answer failure.
  vk_boolean failed;
};
