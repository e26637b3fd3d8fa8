#include "VK_SMGR.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "VK_FACT.h"
#include "VK_IDS.h"
#include "VK_MISC.h"

namespace {

VK_OBJECT* createStorageManager() { return new VK_STORAGE_MANAGER(); }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_STORAGE_MANAGER_ID, "VK_STORAGE_MANAGER::", createStorageManager);
const unsigned long managerIds[] = {VK_OBJECT_ID, VK_STORAGE_ID, VK_STORAGE_MANAGER_ID, 0};

const char* const errorTexts[] = {
    "Error during read.",
    "Error during write.",
    "Error during open.",
    "Error during close.",
    "Error during file creation.",
    "Error during seek.",
    "Error: wrong free list size.",
    "Error: disk full.",
    "Error: bad free list magic number.",
};

enum {
  errRead = 0,
  errWrite = 1,
  errSeek = 5,
  errListSize = 6,
  errDiskFull = 7,
  errMagic = 8,
};

// The smallest block: a size prefix and one byte.
const unsigned long minBlockSize = 5;
// Bytes a further free-list record asks for; with its prefix it is one 92-byte record.
const unsigned long recordRequest = FREE_LIST_RECORD_SIZE - 4;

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
}  // namespace

// ---------------------------------------------------------------------------------------------
// FREE_LIST_DATA

FREE_LIST_DATA::FREE_LIST_DATA() : magic(FREE_LIST_MAGIC), count(0), next(ROOT_FREE_LIST_OFFSET) {
  memset(start, 0, sizeof start);
  memset(size, 0, sizeof size);
}

void FREE_LIST_DATA::Initialize(unsigned long n) {
  magic = FREE_LIST_MAGIC;
  count = 0;
  next = static_cast<uint32_t>(n);
}

unsigned long FREE_LIST_DATA::Allocate(unsigned long s) {
  for (uint32_t i = 0; i < count; ++i) {
    if (size[i] < s) continue;
    unsigned long r = start[i];
    if (size[i] == s) {
      SlideLeft(static_cast<int>(i));
      --count;
    } else {
      start[i] += static_cast<uint32_t>(s);
      size[i] -= static_cast<uint32_t>(s);
    }
    return r;
  }
  return VK_NO_BLOCK;
}

vk_boolean FREE_LIST_DATA::AddFreeSpace(unsigned long st, unsigned long sz) {
  if (count >= static_cast<uint32_t>(FREE_LIST_ENTRIES)) return 0;
  uint32_t i = 0;
  while (i < count && start[i] <= st) ++i;
  SlideRight(static_cast<int>(i));
  start[i] = static_cast<uint32_t>(st);
  size[i] = static_cast<uint32_t>(sz);
  ++count;
  return 1;
}

vk_boolean FREE_LIST_DATA::Coalesce(unsigned long st, unsigned long sz) {
  for (uint32_t i = 0; i < count; ++i) {
    if (st == static_cast<unsigned long>(start[i]) + size[i]) {
      size[i] += static_cast<uint32_t>(sz);
      AttemptMerge(static_cast<int>(i));
      return 1;
    }
    if (st + sz == start[i]) {
      start[i] = static_cast<uint32_t>(st);
      size[i] += static_cast<uint32_t>(sz);
      return 1;
    }
  }
  return 0;
}

void FREE_LIST_DATA::AttemptMerge(int i) {
  if (i < 0 || static_cast<uint32_t>(i) + 1 >= count) return;
  if (static_cast<unsigned long>(start[i]) + size[i] != start[i + 1]) return;
  size[i] += size[i + 1];
  SlideLeft(i + 1);
  --count;
}

vk_boolean FREE_LIST_DATA::EnterFreeSpace(unsigned long st, unsigned long sz) {
  return Coalesce(st, sz) || AddFreeSpace(st, sz) ? 1 : 0;
}

void FREE_LIST_DATA::SlideLeft(int i) {
  for (uint32_t j = static_cast<uint32_t>(i); j + 1 < count && j + 1 < FREE_LIST_ENTRIES; ++j) {
    start[j] = start[j + 1];
    size[j] = size[j + 1];
  }
}

void FREE_LIST_DATA::SlideRight(int i) {
  for (uint32_t j = std::min<uint32_t>(count, FREE_LIST_ENTRIES - 1); j > static_cast<uint32_t>(i); --j) {
    start[j] = start[j - 1];
    size[j] = size[j - 1];
  }
}

void FREE_LIST_DATA::ToBytes(unsigned char out[FREE_LIST_RECORD_SIZE]) const {
  putU32(out, magic);
  for (int i = 0; i < FREE_LIST_ENTRIES; ++i) {
    putU32(out + 4 + 4 * i, start[i]);
    putU32(out + 44 + 4 * i, size[i]);
  }
  putU32(out + 84, count);
  putU32(out + 88, next);
}

void FREE_LIST_DATA::FromBytes(const unsigned char in[FREE_LIST_RECORD_SIZE]) {
  magic = getU32(in);
  for (int i = 0; i < FREE_LIST_ENTRIES; ++i) {
    start[i] = getU32(in + 4 + 4 * i);
    size[i] = getU32(in + 44 + 4 * i);
  }
  count = getU32(in + 84);
  next = getU32(in + 88);
}

vk_boolean FREE_LIST_DATA::EntriesSound(unsigned long first, unsigned long e) const {
  if (count > static_cast<uint32_t>(FREE_LIST_ENTRIES)) return 0;
  for (uint32_t i = 0; i < count; ++i) {
    unsigned long st = start[i], stop = st + size[i];
    if (size[i] == 0 || st < first || stop > e) return 0;
    if (i > 0 && static_cast<unsigned long>(start[i - 1]) + size[i - 1] > st) return 0;
  }
  return 1;
}

vk_boolean FREE_LIST_DATA::Overlaps(unsigned long st, unsigned long sz) const {
  for (uint32_t i = 0; i < count && i < FREE_LIST_ENTRIES; ++i)
    if (st < static_cast<unsigned long>(start[i]) + size[i] && start[i] < st + sz) return 1;
  return 0;
}

// ---------------------------------------------------------------------------------------------
// VK_STORAGE_MANAGER

VK_STORAGE_MANAGER::VK_STORAGE_MANAGER()
    : root(VK_NO_BLOCK), end(FIRST_BLOCK_OFFSET), currentOffset(ROOT_FREE_LIST_OFFSET), usable(0), failed(0) {}

VK_STORAGE_MANAGER::VK_STORAGE_MANAGER(const char* n)
    : VK_STORAGE(n), root(VK_NO_BLOCK), end(FIRST_BLOCK_OFFSET), currentOffset(ROOT_FREE_LIST_OFFSET),
      usable(0), failed(0) {
  Init();
}

VK_STORAGE_MANAGER::VK_STORAGE_MANAGER(const VK_STORAGE& s)
    : VK_STORAGE(s.GetName()), root(VK_NO_BLOCK), end(FIRST_BLOCK_OFFSET),
      currentOffset(ROOT_FREE_LIST_OFFSET), usable(0), failed(0) {
  Init();
}

VK_STORAGE_MANAGER::~VK_STORAGE_MANAGER() { unmapFile(); }

const char* VK_STORAGE_MANAGER::ClassName() const { return "VK_STORAGE_MANAGER::"; }
unsigned long VK_STORAGE_MANAGER::ClassId() const { return VK_STORAGE_MANAGER_ID; }
const unsigned long* VK_STORAGE_MANAGER::IdArray() const { return managerIds; }
VK_OBJECT* VK_STORAGE_MANAGER::NewSpecies() const { return new VK_STORAGE_MANAGER(); }
VK_OBJECT* VK_STORAGE_MANAGER::Duplicate() const { return nullptr; }

vk_boolean VK_STORAGE_MANAGER::ReadFrom(VK_STORAGE* s) {
  if (!VK_STORAGE::ReadFrom(s)) return 0;
  Init();
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::Init(const char* n) {
  if (!Load(n)) return 0;
  Init();
  return 1;
}

void VK_STORAGE_MANAGER::StorageMgrErr(int code) {
  failed = 1;
  if (code < 0 || code >= static_cast<int>(sizeof errorTexts / sizeof errorTexts[0])) return;
  SystemMessage(VK_MSG_SERIOUS, "VK_SMGR", 303, 0, "VK_STORAGE_MANAGER:: %s", errorTexts[code]);
}

vk_boolean VK_STORAGE_MANAGER::IsRootFreeList() const { return currentOffset == ROOT_FREE_LIST_OFFSET ? 1 : 0; }

vk_boolean VK_STORAGE_MANAGER::OnlyRootFreeList() const {
  return currentOffset == ROOT_FREE_LIST_OFFSET && current.next == ROOT_FREE_LIST_OFFSET ? 1 : 0;
}

unsigned long VK_STORAGE_MANAGER::MaxRecords() const {
  return end >= FIRST_BLOCK_OFFSET ? (end - FIRST_BLOCK_OFFSET) / FREE_LIST_RECORD_SIZE + 1 : 1;
}

// Offsets are 32-bit: the mapping covers every byte a block file can address.
namespace {
const uint64_t mapLength = uint64_t(1) << 32;

// Brings the stream's own buffer and the file into agreement: what it holds to be written goes
// to the file, what it has read ahead is dropped. A stream that holds nothing either way has
// nothing to do (the C library's structure tells, where it is known).
bool syncStream(FILE* f) {
#if defined(__GLIBC__)
  if (f->_IO_write_ptr == f->_IO_write_base && f->_IO_read_ptr == f->_IO_read_end) return true;
#endif
  return std::fflush(f) == 0;
}
}  // namespace

void VK_STORAGE_MANAGER::mapFile() {
  unmapFile();
  if (sizeof(void*) < 8 || !file) return;
  const int fd = fileno(file);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
  void* m = mmap(nullptr, mapLength, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (m == MAP_FAILED) return;
  map = static_cast<unsigned char*>(m);
  mapKnown = static_cast<uint64_t>(st.st_size);
  mapStream = file;
  mapGeneration = Generation();
}

void VK_STORAGE_MANAGER::unmapFile() {
  if (map) munmap(map, mapLength);
  map = nullptr;
  mapKnown = 0;
  mapStream = nullptr;
}

// Where n bytes at offset lie in the mapping; null when they may lie past the end of the file
// (or the stream is no longer the one mapped), and the system reads or writes them instead.
unsigned char* VK_STORAGE_MANAGER::mapped(unsigned long offset, unsigned long n) const {
  if (!map || file != mapStream || Generation() != mapGeneration) return nullptr;
  if (static_cast<uint64_t>(offset) + n > mapKnown) return nullptr;
  return map + offset;
}

vk_boolean VK_STORAGE_MANAGER::ReadAt(unsigned long offset, void* p, unsigned long n) {
  if (!file || !syncStream(file)) return 0;
  if (unsigned char* m = mapped(offset, n)) {
    memcpy(p, m, n);
    return 1;
  }
  const int fd = fileno(file);
  unsigned char* b = static_cast<unsigned char*>(p);
  const uint64_t stop = static_cast<uint64_t>(offset) + n;
  while (n > 0) {
    ssize_t r = pread(fd, b, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    b += r;
    offset += static_cast<unsigned long>(r);
    n -= static_cast<unsigned long>(r);
  }
  if (map && file == mapStream && Generation() == mapGeneration && stop > mapKnown) mapKnown = stop;
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::WriteAt(unsigned long offset, const void* p, unsigned long n) {
  // The flush also drops what the stream has read ahead, which these bytes may change.
  if (!file || !syncStream(file)) return 0;
  if (unsigned char* m = mapped(offset, n)) {
    memcpy(m, p, n);
    return 1;
  }
  const int fd = fileno(file);
  const unsigned char* b = static_cast<const unsigned char*>(p);
  const uint64_t stop = static_cast<uint64_t>(offset) + n;
  while (n > 0) {
    ssize_t r = pwrite(fd, b, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return 0;
    b += r;
    offset += static_cast<unsigned long>(r);
    n -= static_cast<unsigned long>(r);
  }
  if (map && file == mapStream && Generation() == mapGeneration && stop > mapKnown) mapKnown = stop;
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::ReadU32At(unsigned long offset, uint32_t& v) {
  if (!file) {
    StorageMgrErr(errSeek);
    return 0;
  }
  unsigned char b[4];
  if (!ReadAt(offset, b, 4)) {
    StorageMgrErr(errRead);
    return 0;
  }
  v = getU32(b);
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::WriteU32At(unsigned long offset, uint32_t v, int seekError) {
  if (!file) {
    StorageMgrErr(seekError);
    return 0;
  }
  unsigned char b[4];
  putU32(b, v);
  if (!WriteAt(offset, b, 4)) {
    StorageMgrErr(errWrite);
    return 0;
  }
  return 1;
}

void VK_STORAGE_MANAGER::keepRecord(unsigned long offset, const FREE_LIST_DATA& rec) {
  unindexRecord(offset);
  const uint32_t at = static_cast<uint32_t>(offset);
  records[at] = rec;
  for (uint32_t i = 0; i < rec.count && i < static_cast<uint32_t>(FREE_LIST_ENTRIES); ++i) {
    ++freeSizes[rec.size[i]];
    freeEntries[rec.start[i]] = FreeEntry{rec.size[i], at};
  }
  if (rec.count < static_cast<uint32_t>(FREE_LIST_ENTRIES)) roomy[at] = 1;
  previous[rec.next] = at;
}

// Takes a record out of the indexes (its place in the ring stays known).
void VK_STORAGE_MANAGER::unindexRecord(unsigned long offset) {
  auto it = records.find(static_cast<uint32_t>(offset));
  if (it == records.end()) return;
  const FREE_LIST_DATA& old = it->second;
  for (uint32_t i = 0; i < old.count && i < static_cast<uint32_t>(FREE_LIST_ENTRIES); ++i) {
    auto s = freeSizes.find(old.size[i]);
    if (s != freeSizes.end() && --s->second == 0) freeSizes.erase(s);
    // Two records may list the same entry for a moment (the root taking over the next
    // record's entries): only this record's own listing goes.
    auto e = freeEntries.find(old.start[i]);
    if (e != freeEntries.end() && e->second.record == it->first) freeEntries.erase(e);
  }
  roomy.erase(it->first);
  records.erase(it);
}

// A record that has left the ring.
void VK_STORAGE_MANAGER::dropRecord(unsigned long offset) {
  unindexRecord(offset);
  ringLabel.erase(static_cast<uint32_t>(offset));
  auto p = previous.find(static_cast<uint32_t>(offset));
  if (p != previous.end() && records.count(p->second) == 0) previous.erase(p);
}

// Labels 0, 2^32, 2^33 ... along the ring from the root record.
void VK_STORAGE_MANAGER::labelRing() {
  ringLabel.clear();
  uint32_t at = static_cast<uint32_t>(ROOT_FREE_LIST_OFFSET);
  for (uint64_t i = 0; i <= records.size(); ++i) {
    auto it = records.find(at);
    if (it == records.end() || ringLabel.count(at)) break;
    ringLabel[at] = i << 32;
    at = it->second.next;
  }
}

// A new record right after another one in the ring: a label between theirs.
void VK_STORAGE_MANAGER::labelAfter(unsigned long offset, unsigned long after) {
  auto a = ringLabel.find(static_cast<uint32_t>(after));
  auto r = records.find(static_cast<uint32_t>(offset));
  if (a == ringLabel.end() || r == records.end()) {
    labelRing();
    return;
  }
  uint64_t low = a->second, high = low + (uint64_t(1) << 33);
  if (r->second.next != ROOT_FREE_LIST_OFFSET) {
    auto n = ringLabel.find(r->second.next);
    if (n == ringLabel.end()) {
      labelRing();
      return;
    }
    high = n->second;
  }
  if (high - low < 2) {
    labelRing();
    return;
  }
  ringLabel[static_cast<uint32_t>(offset)] = low + (high - low) / 2;
}

unsigned long VK_STORAGE_MANAGER::largestFree() const { return freeSizes.empty() ? 0 : freeSizes.rbegin()->first; }

// The record whose next is offset; offset itself when none is known (a lone root record).
unsigned long VK_STORAGE_MANAGER::predecessorOf(unsigned long offset) const {
  auto p = previous.find(static_cast<uint32_t>(offset));
  if (p == previous.end()) return offset;
  auto r = records.find(p->second);
  if (r == records.end() || r->second.next != offset) return offset;
  return p->first == p->second ? offset : p->second;
}

// The first record from the current one along the ring that the walk of AddToFreeList stops
// at for the block (start, size): one whose entries overlap it, or that joins it to one of its
// entries, or that has room for one more entry; VK_NO_BLOCK when there is none.
unsigned long VK_STORAGE_MANAGER::recordTaking(unsigned long st, unsigned long sz) const {
  auto labelOf = [&](uint32_t r) -> uint64_t {
    auto l = ringLabel.find(r);
    return l == ringLabel.end() ? UINT64_MAX : l->second;
  };
  const uint64_t here = labelOf(currentOffset);
  uint32_t best = static_cast<uint32_t>(VK_NO_BLOCK);
  uint64_t bestDistance = UINT64_MAX;
  auto consider = [&](uint32_t r) {
    const uint64_t l = labelOf(r);
    if (l == UINT64_MAX || here == UINT64_MAX) return;
    const uint64_t d = l >= here ? l - here : l - here + (uint64_t(1) << 63);
    if (d < bestDistance) {
      bestDistance = d;
      best = r;
    }
  };
  // Entries that overlap the block or end where it begins: the last one starting before its
  // end, and any further ones back to the one that ends at its start.
  auto e = freeEntries.lower_bound(static_cast<uint32_t>(st + sz));
  while (e != freeEntries.begin()) {
    --e;
    const unsigned long eEnd = static_cast<unsigned long>(e->first) + e->second.size;
    if (eEnd < st) break;
    consider(e->second.record);
    if (e->first < st) break;
  }
  auto after = freeEntries.find(static_cast<uint32_t>(st + sz));
  if (after != freeEntries.end()) consider(after->second.record);
  for (const auto& r : roomy) consider(r.first);
  return best == static_cast<uint32_t>(VK_NO_BLOCK) ? VK_NO_BLOCK : best;
}

// Reads and checks one record. Anything that a sound file cannot hold (an offset outside the
// used area, more than ten entries, entries out of order or outside the used area, a next
// link that is no record place) is damage: reported, and the file is no longer changed.
vk_boolean VK_STORAGE_MANAGER::ReadFreeList(unsigned long offset, FREE_LIST_DATA& rec) {
  bool placeOk = offset == ROOT_FREE_LIST_OFFSET ||
                 (offset >= FIRST_BLOCK_OFFSET && offset + FREE_LIST_RECORD_SIZE <= end);
  if (!placeOk) {
    StorageMgrErr(errRead);
    usable = 0;
    return 0;
  }
  auto kept = records.find(static_cast<uint32_t>(offset));
  if (kept != records.end()) {
    rec = kept->second;
    return 1;
  }
  unsigned char b[FREE_LIST_RECORD_SIZE];
  if (!file) {
    StorageMgrErr(errSeek);
    usable = 0;
    return 0;
  }
  if (!ReadAt(offset, b, sizeof b)) {
    StorageMgrErr(errRead);
    usable = 0;
    return 0;
  }
  FREE_LIST_DATA r;
  r.FromBytes(b);
  if (r.magic != FREE_LIST_MAGIC) {
    StorageMgrErr(errMagic);
    usable = 0;
    return 0;
  }
  bool nextOk = r.next == ROOT_FREE_LIST_OFFSET ||
                (r.next >= FIRST_BLOCK_OFFSET && static_cast<unsigned long>(r.next) + FREE_LIST_RECORD_SIZE <= end);
  if (!r.EntriesSound(FIRST_BLOCK_OFFSET, end) || !nextOk) {
    StorageMgrErr(errRead);
    usable = 0;
    return 0;
  }
  keepRecord(offset, r);
  rec = r;
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::WriteFreeList(unsigned long offset, const FREE_LIST_DATA& rec) {
  unsigned char b[FREE_LIST_RECORD_SIZE];
  rec.ToBytes(b);
  if (!file) {
    StorageMgrErr(errSeek);
    return 0;
  }
  // Memory keeps what the record is meant to be, as the one record in memory always did.
  keepRecord(offset, rec);
  if (!WriteAt(offset, b, sizeof b)) {
    StorageMgrErr(errWrite);
    return 0;
  }
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::ReadCurrent(unsigned long offset) {
  FREE_LIST_DATA r;
  if (!ReadFreeList(offset, r)) return 0;
  current = r;
  currentOffset = static_cast<uint32_t>(offset);
  return 1;
}

vk_boolean VK_STORAGE_MANAGER::WriteCurrent() { return WriteFreeList(currentOffset, current); }

void VK_STORAGE_MANAGER::Init() {
  usable = 0;
  failed = 0;
  root = static_cast<uint32_t>(VK_NO_BLOCK);
  end = static_cast<uint32_t>(FIRST_BLOCK_OFFSET);
  currentOffset = static_cast<uint32_t>(ROOT_FREE_LIST_OFFSET);
  current.Initialize(ROOT_FREE_LIST_OFFSET);
  records.clear();
  freeSizes.clear();
  freeEntries.clear();
  roomy.clear();
  previous.clear();
  ringLabel.clear();
  unmapFile();
  if (!file || !Exists()) return;
  mapFile();
  SeekTo(0);
  if (IsEmpty()) {
    unsigned char b[FREE_LIST_RECORD_SIZE];
    current.ToBytes(b);
    bool ok = SeekTo(0) && Write(static_cast<unsigned long>(root)) && Write(static_cast<unsigned long>(end)) &&
              Write(FREE_LIST_RECORD_SIZE) && Write(reinterpret_cast<const char*>(b), static_cast<int>(sizeof b));
    if (!ok) {
      StorageMgrErr(errWrite);
      return;
    }
    keepRecord(ROOT_FREE_LIST_OFFSET, current);
    labelRing();
    usable = 1;
    return;
  }
  uint32_t r, e, recordSize;
  if (!ReadU32At(0, r) || !ReadU32At(4, e) || !ReadU32At(8, recordSize)) return;
  root = r;
  end = e;
  if (recordSize != FREE_LIST_RECORD_SIZE) {
    StorageMgrErr(errListSize);
    return;
  }
  if (end < FIRST_BLOCK_OFFSET) {
    StorageMgrErr(errRead);
    return;
  }
  usable = 1;  // ReadFreeList clears it on damage
  if (!ReadCurrent(ROOT_FREE_LIST_OFFSET)) return;
  usable = Verify();
  labelRing();
  failed = 0;
}

// Checks the whole file once when it is opened, so that no later change can land on a block
// in use: the ring must return to the root record, no free entry or record may overlap
// another, and the blocks, read by their size prefixes, must tile the used area exactly
// around the free space and the records. The walks are bounded by the size of the used area.
vk_boolean VK_STORAGE_MANAGER::Verify() {
  struct Piece {
    unsigned long start, size;
  };
  std::vector<Piece> pieces;
  if (root == VK_NO_BLOCK && end != FIRST_BLOCK_OFFSET) {
    StorageMgrErr(errRead);  // blocks without a root block: never written by this class
    return 0;
  }

  std::vector<unsigned long> visited;
  FREE_LIST_DATA rec = current;
  unsigned long limit = MaxRecords();
  for (;;) {
    for (uint32_t i = 0; i < rec.count; ++i) pieces.push_back(Piece{rec.start[i], rec.size[i]});
    if (rec.next == ROOT_FREE_LIST_OFFSET) break;
    unsigned long at = rec.next;
    if (std::find(visited.begin(), visited.end(), at) != visited.end() || visited.size() >= limit) {
      StorageMgrErr(errRead);  // a ring that does not come back to the root record
      return 0;
    }
    visited.push_back(at);
    pieces.push_back(Piece{at, FREE_LIST_RECORD_SIZE});
    if (!ReadFreeList(at, rec)) return 0;
  }

  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) { return a.start < b.start; });
  for (size_t i = 1; i < pieces.size(); ++i)
    if (pieces[i - 1].start + pieces[i - 1].size > pieces[i].start) {
      StorageMgrErr(errRead);
      return 0;
    }

  // Sequential walk over the size prefixes, read in large chunks.
  std::vector<unsigned char> chunk(65536);
  unsigned long chunkStart = 0, chunkLen = 0;
  auto prefixAt = [&](unsigned long p, uint32_t& v) -> bool {
    if (p < chunkStart || p + 4 > chunkStart + chunkLen) {
      if (!SeekTo(p)) return false;
      size_t n = fread(chunk.data(), 1, chunk.size(), file);
      chunkStart = p;
      chunkLen = n;
      if (n < 4) return false;
    }
    v = getU32(chunk.data() + (p - chunkStart));
    return true;
  };
  unsigned long p = FIRST_BLOCK_OFFSET;
  size_t k = 0;
  bool rootSeen = root == VK_NO_BLOCK;
  while (p < end) {
    if (k < pieces.size() && pieces[k].start == p) {
      p += pieces[k++].size;
      continue;
    }
    uint32_t s;
    if (k < pieces.size() && pieces[k].start < p) {
      StorageMgrErr(errRead);  // free space inside a block
      return 0;
    }
    if (!prefixAt(p, s)) {
      StorageMgrErr(errRead);
      return 0;
    }
    unsigned long stop = p + s;
    if (s < minBlockSize || stop > end || (k < pieces.size() && stop > pieces[k].start)) {
      StorageMgrErr(errRead);
      return 0;
    }
    if (p + 4 == root) rootSeen = true;
    p = stop;
  }
  if (p != end || k != pieces.size() || !rootSeen) {
    StorageMgrErr(errRead);
    return 0;
  }
  return 1;
}

unsigned long VK_STORAGE_MANAGER::AllocateInFreeList(unsigned long s) {
  unsigned long st = current.Allocate(s);
  if (st == VK_NO_BLOCK) return VK_NO_BLOCK;
  writePrefix(st, s);
  if (current.count > 0 || current.next == currentOffset)
    WriteCurrent();
  else
    DeleteFreeList();
  return st + 4;
}

unsigned long VK_STORAGE_MANAGER::AllocateAtEnd(unsigned long s) {
  if (s > 0xFFFFFFFFUL - end) {
    StorageMgrErr(errDiskFull);
    return VK_NO_BLOCK;
  }
  unsigned long st = end;
  if (!writePrefix(st, s)) return VK_NO_BLOCK;
  end = static_cast<uint32_t>(st + s);
  WriteU32At(4, end, errDiskFull);
  return st + 4;
}

// A new block's size prefix; for AllocateWith, the block's bytes behind it in the same write.
vk_boolean VK_STORAGE_MANAGER::writePrefix(unsigned long st, unsigned long s) {
  if (!body) return WriteU32At(st, static_cast<uint32_t>(s));
  if (!file) {
    StorageMgrErr(errSeek);
    return 0;
  }
  unsigned char small[512];
  std::vector<unsigned char> large;
  unsigned char* b = small;
  if (4 + bodyLength > sizeof small) {
    large.resize(4 + bodyLength);
    b = large.data();
  }
  putU32(b, static_cast<uint32_t>(s));
  memcpy(b + 4, body, bodyLength);
  body = nullptr;  // a further block taken on the way (a free-list record) is not this one
  if (!WriteAt(st, b, 4 + bodyLength)) {
    StorageMgrErr(errWrite);
    return 0;
  }
  return 1;
}

// The ring walk of an allocation: each record in turn from the current one, then the end.
unsigned long VK_STORAGE_MANAGER::AllocateBlock(unsigned long s) {
  unsigned long from = currentOffset;
  // No free entry anywhere is large enough: the walk would visit every record in vain and
  // stop on the one before the starting record.
  if (largestFree() < s) {
    unsigned long last = predecessorOf(from);
    if (last != currentOffset && !ReadCurrent(last)) return VK_NO_BLOCK;
    return AllocateAtEnd(s);
  }
  for (unsigned long steps = 0;; ++steps) {
    unsigned long r = AllocateInFreeList(s);
    if (r != VK_NO_BLOCK || failed) return failed ? VK_NO_BLOCK : r;
    if (current.next == from) return AllocateAtEnd(s);
    if (steps > MaxRecords()) {  // cannot happen in a file that passed Verify
      StorageMgrErr(errRead);
      usable = 0;
      return VK_NO_BLOCK;
    }
    if (!ReadCurrent(current.next)) return VK_NO_BLOCK;
  }
}

unsigned long VK_STORAGE_MANAGER::Allocate(unsigned long n) {
  if (n == 0 || n > 0xFFFFFFFFUL - 4 || !usable) return VK_NO_BLOCK;
  failed = 0;
  unsigned long r = AllocateBlock(n + 4);
  if (failed || r == VK_NO_BLOCK) return VK_NO_BLOCK;
  if (root == VK_NO_BLOCK) {
    root = static_cast<uint32_t>(r);
    if (!WriteU32At(0, root)) return VK_NO_BLOCK;
  }
  return r;
}

unsigned long VK_STORAGE_MANAGER::AllocateWith(const void* p, unsigned long n) {
  if (!p) return VK_NO_BLOCK;
  body = p;
  bodyLength = n;
  unsigned long r = Allocate(n);
  body = nullptr;
  return r;
}

void VK_STORAGE_MANAGER::Deallocate(unsigned long offset) {
  if (offset == VK_NO_BLOCK || offset == root || !usable) return;
  failed = 0;
  // An offset that is no block start of the used area is a wrong argument: nothing is freed.
  if (offset < FIRST_BLOCK_OFFSET + 4 || offset - 4 >= end) {
    StorageMgrErr(errRead);
    return;
  }
  uint32_t s;
  if (!ReadU32At(offset - 4, s)) return;
  if (s == 0) return;
  // A size that runs past the end of the used area would move the end back over blocks in use.
  if (s < minBlockSize || s > end - (offset - 4)) {
    StorageMgrErr(errRead);
    return;
  }
  AddToFreeList(offset - 4, s);
}

vk_boolean VK_STORAGE_MANAGER::CheckForEnd(unsigned long st, unsigned long sz) {
  if (st + sz < end) return 0;
  end = static_cast<uint32_t>(st);
  WriteU32At(4, end);
  return 1;
}

void VK_STORAGE_MANAGER::AddToFreeList(unsigned long st, unsigned long sz) {
  if (CheckForEnd(st, sz)) return;
  unsigned long from = currentOffset;
  // Where the walk below stops, found through the indexes: the record it would stop at, or,
  // when no record can take the block, the one before the starting record.
  const unsigned long taker = recordTaking(st, sz);
  const unsigned long stop = taker != VK_NO_BLOCK ? taker : predecessorOf(from);
  if (stop != currentOffset && !ReadCurrent(stop)) return;
  if (taker == VK_NO_BLOCK && current.next == from && !current.Overlaps(st, sz)) {
    AddFreeList(st, sz);
    return;
  }
  for (unsigned long steps = 0;; ++steps) {
    if (current.Overlaps(st, sz)) {  // freed twice
      StorageMgrErr(errRead);
      return;
    }
    if (current.EnterFreeSpace(st, sz)) {
      WriteCurrent();
      return;
    }
    if (current.next == from) {
      AddFreeList(st, sz);
      return;
    }
    if (steps > MaxRecords()) {
      StorageMgrErr(errRead);
      usable = 0;
      return;
    }
    if (!ReadCurrent(current.next)) return;
  }
}

void VK_STORAGE_MANAGER::AddFreeList(unsigned long st, unsigned long sz) {
  // A further record is an ordinary block; it never becomes the root block (one exists:
  // something was freed).
  unsigned long place = AllocateBlock(recordRequest + 4);
  if (place == VK_NO_BLOCK || failed) return;
  unsigned long at = place - 4;  // the record overlays the block's size prefix
  FREE_LIST_DATA rec;
  rec.Initialize(current.next);
  rec.AddFreeSpace(st, sz);
  current.next = static_cast<uint32_t>(at);
  WriteCurrent();
  const unsigned long after = currentOffset;
  current = rec;
  currentOffset = static_cast<uint32_t>(at);
  WriteCurrent();
  labelAfter(at, after);
}

void VK_STORAGE_MANAGER::DeleteFreeList() {
  if (OnlyRootFreeList()) return;
  if (IsRootFreeList()) {
    unsigned long nextAt = current.next;
    FREE_LIST_DATA nx;
    if (!ReadFreeList(nextAt, nx)) return;
    current = nx;
    WriteCurrent();
    dropRecord(nextAt);
    AddToFreeList(nextAt, FREE_LIST_RECORD_SIZE);
    return;
  }
  unsigned long emptyAt = currentOffset;
  unsigned long emptyNext = current.next;
  if (!ReadCurrent(ROOT_FREE_LIST_OFFSET)) return;
  for (unsigned long steps = 0; current.next != emptyAt; ++steps) {
    if (steps > MaxRecords()) {
      StorageMgrErr(errRead);
      usable = 0;
      return;
    }
    if (!ReadCurrent(current.next)) return;
  }
  current.next = static_cast<uint32_t>(emptyNext);
  WriteCurrent();
  dropRecord(emptyAt);
  AddToFreeList(emptyAt, FREE_LIST_RECORD_SIZE);
}
