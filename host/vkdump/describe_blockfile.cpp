// Block files (a heap of blocks with a ring of free-list records) and the name tree kept in
// them. Everything is read from the bytes; every walk is bounded by the file's size.
#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>

#include "dump.h"

namespace vkdump {
namespace {

// Checks a block file made of a 12-byte header (root block offset, end offset, record size), a
// ring of 92-byte free-list records starting at offset 12, and size-prefixed blocks from offset
// 104 up to the end offset. Walker::run reads the header and then calls ring(), blocks() and
// tree() in that order. ring() collects the free entries and records as pieces, blocks() steps
// between those pieces, and tree() relies on the block starts that blocks() found. Each fault
// becomes a violation, and dump returns 1 when any was found.
const uint32_t none = 0xFFFFFFFFu;
const uint32_t recordSize = 92;
const uint32_t rootRecord = 12;
const uint32_t firstBlock = 104;
const uint32_t nodeSize = 488;
const uint32_t maxKeys = 20;
const uint32_t minKeys = 10;

// u32 does no bounds check of its own, so a read is preceded by has() or by a check that the
// offset starts a block in use. has() adds in 64 bits, so an offset near 2^32 cannot wrap past the
// size.
struct Bytes {
  const uint8_t* data;
  size_t size;
  bool has(uint64_t at, uint64_t n) const { return at + n <= size; }
  uint32_t u32(uint64_t at) const {
    const uint8_t* p = data + at;
    // The top byte is cast to uint32_t because shifting a promoted int left by 24 could overflow
    // into the sign bit.
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
  }
};

std::string num(uint64_t v) { return std::to_string(v); }

class Walker {
 public:
  Walker(const uint8_t* d, size_t n, std::ostream* o) : b{d, n}, out(o) {}
  BlockFileSummary run();

 private:
  // A stretch that blocks() must step over instead of reading it as a size-prefixed block: a free
  // entry, or a free-list record when record is true.
  struct Piece {
    uint32_t start, size;
    bool record;
  };
  // say() dereferences out unchecked, so each caller first tests out, which is null for a silent
  // check.
  void say(const std::string& s, int indent = 0) {
    *out << std::string(static_cast<size_t>(indent) * 2, ' ') << s << "\n";
  }
  // A violation is always recorded and printed only when there is a stream.
  void violation(const std::string& s) {
    r.violations.push_back(s);
    if (out) *out << "!! " << s << "\n";
  }
  void ring();
  void blocks();
  void tree();
  void node(uint32_t at, int depth, const std::string* lo, const std::string* hi, size_t& budget);

  Bytes b;
  std::ostream* out;
  BlockFileSummary r;
  std::vector<Piece> pieces;
  // Offsets of the size prefixes of blocks in use, which tree() and node() consult to accept only
  // real blocks.
  std::set<uint32_t> usedStarts;
  std::set<uint32_t> visitedNodes;
  // Depths of all leaves seen; more than one value means the tree is unbalanced.
  std::set<int> leafDepths;
  size_t treeKeys = 0;
};

BlockFileSummary Walker::run() {
  // 104 bytes hold the header (12) and the first free-list record (92).
  if (!b.has(0, firstBlock)) {
    violation("file of " + num(b.size) + " bytes is shorter than the header and the root record (104 bytes)");
    return r;
  }
  r.root = b.u32(0);
  r.end = b.u32(4);
  uint32_t rs = b.u32(8);
  if (out) say("header: root block " + (r.root == none ? std::string("none") : num(r.root)) + ", end offset " + num(r.end) +
      ", record size " + num(rs) + ", file size " + num(b.size));
  if (rs != recordSize) violation("record size " + num(rs) + ", expected 92");
  // With the end offset before 104 there is no used area to walk, so the checks stop here.
  if (r.end < firstBlock) {
    violation("end offset " + num(r.end) + " lies inside the header");
    return r;
  }
  if (r.root == none && r.end != firstBlock) violation("blocks in use but no root block");
  ring();
  blocks();
  tree();
  std::ostringstream s;
  s << "block file: " << r.used.size() << " block(s) in use, " << r.freeSpace.size() << " free entr"
    << (r.freeSpace.size() == 1 ? "y" : "ies") << ", " << r.records << " free-list record(s); "
    << r.violations.size() << " violation(s)";
  if (out) say(s.str());
  return r;
}

// Follows the next links from offset 12 until one points back to 12. The limit allows one record
// per 92 bytes plus two; for a 1000-byte file that is 1000/92+2 = 12.
void Walker::ring() {
  uint32_t at = rootRecord;
  std::set<uint32_t> seen;
  size_t limit = b.size / recordSize + 2;
  for (;;) {
    seen.insert(at);
    ++r.records;
    if (!b.has(at, recordSize)) {
      violation("broken ring: free-list record at " + num(at) + " lies beyond the end of the file");
      return;
    }
    uint32_t magic = b.u32(at), count = b.u32(at + 84), next = b.u32(at + 88);
    if (out) say("free-list record at " + num(at) + ": " + num(count) + " entr" + (count == 1 ? "y" : "ies") + ", next " +
        num(next) + (magic == 0x1234 ? "" : ", magic " + num(magic)));
    if (magic != 0x1234) violation("free-list record at " + num(at) + ": bad magic number " + num(magic));
    if (count > 10) violation("free-list record at " + num(at) + ": entry count " + num(count) + " above 10");
    uint64_t prevEnd = 0;
    // At most 10 entries are read even when the count is larger, because a record has slots for
    // only 10 starts (bytes 4..43) and 10 sizes (bytes 44..83).
    for (uint32_t i = 0; i < count && i < 10; ++i) {
      uint32_t st = b.u32(at + 4 + 4 * i), sz = b.u32(at + 44 + 4 * i);
      uint64_t stop = static_cast<uint64_t>(st) + sz;
      if (out) say("entry " + num(i) + ": free " + num(st) + ".." + num(stop) + " (" + num(sz) + " bytes)", 1);
      // An entry outside 104..end is kept out of pieces so the block walk ignores it, yet it still
      // reaches freeSpace below.
      if (sz == 0 || st < firstBlock || stop > r.end)
        violation("free entry " + num(st) + ".." + num(stop) + " lies outside the used area 104.." + num(r.end));
      else
        pieces.push_back(Piece{st, sz, false});
      // Within one record the entries must rise with gaps between them.
      if (i > 0 && st < prevEnd)
        violation("free-list record at " + num(at) + ": entries out of order or overlapping at " + num(st));
      else if (i > 0 && st == prevEnd)  // freeing joins neighbours within a record
        violation("free-list record at " + num(at) + ": entries touch at " + num(st) + " without being joined");
      prevEnd = stop;
      r.freeSpace.emplace_back(st, sz);
    }
    if (next == rootRecord) return;
    if (next < firstBlock || static_cast<uint64_t>(next) + recordSize > r.end) {
      violation("broken ring: next record " + num(next) + " after " + num(at) + " lies outside the used area");
      return;
    }
    if (seen.count(next) || seen.size() > limit) {
      violation("broken ring: it loops at " + num(next) + " without returning to offset 12");
      return;
    }
    // Only records after the first become pieces; the one at 12 lies before the block area.
    pieces.push_back(Piece{next, recordSize, true});
    at = next;
  }
}

void Walker::blocks() {
  // Sorting by start lets both the overlap check and the walk move forward once through the
  // pieces.
  std::sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& c) { return a.start < c.start; });
  for (size_t i = 1; i < pieces.size(); ++i) {
    uint64_t prevEnd = static_cast<uint64_t>(pieces[i - 1].start) + pieces[i - 1].size;
    if (prevEnd > pieces[i].start)
      violation(std::string("blocks overlapping: ") + (pieces[i - 1].record ? "record" : "free space") + " at " +
                num(pieces[i - 1].start) + ".." + num(prevEnd) + " and " + (pieces[i].record ? "record" : "free space") +
                " at " + num(pieces[i].start));
  }
  if (out) say("blocks:");
  uint64_t p = firstBlock;
  size_t k = 0;
  // Each step either skips a piece that starts at p or reads a block whose size includes its
  // 4-byte prefix. For example, a 492-byte block at 104 has data at 108, and the next block starts
  // at 596.
  while (p < r.end) {
    // A piece starting before p lies inside something already walked.
    while (k < pieces.size() && pieces[k].start < p) {
      violation("free space inside a used block: " + std::string(pieces[k].record ? "record" : "free entry") + " at " +
                num(pieces[k].start));
      ++k;
    }
    if (k < pieces.size() && pieces[k].start == p) {
      if (out) say(num(p) + ": " + (pieces[k].record ? "free-list record" : "free") + ", " + num(pieces[k].size) + " bytes", 1);
      p += pieces[k].size;
      ++k;
      continue;
    }
    if (!b.has(p, 4)) {
      violation("block at " + num(p) + ": its size prefix lies beyond the end of the file");
      return;
    }
    uint32_t s = b.u32(p);
    uint64_t stop = p + s;
    std::string what = p + 4 == r.root ? ", the root block" : "";
    if (out) say(num(p) + ": block of " + num(s) + " bytes, data at " + num(p + 4) + what, 1);
    // A size below 5 leaves no byte after the prefix; a size of 0 would also stop p from
    // advancing.
    if (s < 5 || stop > r.end) {
      violation("block at " + num(p) + ": size " + num(s) + " does not fit the used area up to " + num(r.end));
      return;
    }
    // A block may not run over the next free stretch.
    if (k < pieces.size() && stop > pieces[k].start) {
      violation("free space inside a used block: block " + num(p) + ".." + num(stop) + " contains " +
                (pieces[k].record ? "the record" : "free space") + " at " + num(pieces[k].start));
      return;
    }
    r.used.emplace_back(static_cast<uint32_t>(p), s);
    usedStarts.insert(static_cast<uint32_t>(p));
    p = stop;
  }
  if (p != r.end) violation("blocks end at " + num(p) + ", not at the end offset " + num(r.end));
  // The root is a data offset, so its block starts 4 bytes earlier.
  if (r.root != none && !usedStarts.count(r.root - 4))
    violation("root block " + num(r.root) + " is not a block in use");
}

void Walker::tree() {
  // A root block of 8 bytes, meaning a prefix plus one offset, holds the offset of the top node; a
  // root block of any other size carries no tree.
  if (r.root == none || !usedStarts.count(r.root - 4) || !b.has(r.root, 4)) return;
  uint32_t rootSize = b.u32(r.root - 4);
  if (rootSize != 8) {
    if (out) say("root block of " + num(rootSize) + " bytes: no name tree");
    return;
  }
  r.tree = true;
  uint32_t top = b.u32(r.root);
  if (top == none) {
    if (out) say("name tree: empty");
    return;
  }
  if (out) say("name tree: root node at " + num(top));
  // The budget allows one node per 492-byte block; a 10000-byte file gives 10000/492+1 = 21
  // visits.
  size_t budget = b.size / (nodeSize + 4) + 1;
  node(top, 1, nullptr, nullptr, budget);
  if (leafDepths.size() > 1)
    violation("leaves at different depths (" + num(static_cast<uint64_t>(*leafDepths.begin())) + " to " +
              num(static_cast<uint64_t>(*leafDepths.rbegin())) + ")");
  r.height = leafDepths.empty() ? 0 : *leafDepths.rbegin();
  r.nodes = visitedNodes.size();
  std::ostringstream s;
  s << "name tree: " << treeKeys << " key(s) in " << r.nodes << " node(s), height " << r.height << ", fill ";
  // Fill is the share of the 20-key slots in use; 30 keys in 2 nodes give 30*100/40 = 75%.
  s << (r.nodes ? treeKeys * 100 / (r.nodes * maxKeys) : 0) << "%";
  if (out) say(s.str());
}

// lo and hi are the parent's separator keys that bound this subtree (null at the open ends). The
// budget is shared across the whole walk.
void Walker::node(uint32_t at, int depth, const std::string* lo, const std::string* hi, size_t& budget) {
  if (budget == 0 || depth > 64) {
    violation("child offsets form a cycle (walk stopped at node " + num(at) + ")");
    return;
  }
  --budget;
  if (!visitedNodes.insert(at).second) {
    violation("child offsets form a cycle or share the node at " + num(at));
    return;
  }
  // A node is a 488-byte body laid out as the count at 0, 21 child offsets at 4, 20 values at 88
  // and 20 keys of 16 bytes at 168.
  if (at < firstBlock + 4 || !usedStarts.count(at - 4) || b.u32(at - 4) != nodeSize + 4 || !b.has(at, nodeSize)) {
    violation("node at " + num(at) + " is not a 492-byte block in use");
    return;
  }
  uint32_t count = b.u32(at);
  uint32_t first = b.u32(at + 4);
  // A leaf is marked by its first child slot holding none.
  bool leaf = first == none;
  std::string fill = num(count) + "/20";
  if (out) say("node at " + num(at) + " (depth " + num(static_cast<uint64_t>(depth)) + ", " + (leaf ? "leaf" : "inner") +
          "): " + fill + " keys",
      depth);
  if (count > maxKeys) {
    violation("node at " + num(at) + ": count " + num(count) + " above 20");
    // Clamping keeps the key and child reads inside the node body.
    count = maxKeys;
  }
  bool isRoot = depth == 1;
  if (!isRoot && count < minKeys)
    violation("node at " + num(at) + " holds " + num(count) + " keys, below the minimum of 10");
  if (isRoot && count < 1) violation("root node at " + num(at) + " holds no key");
  std::vector<std::string> keys;
  for (uint32_t i = 0; i < count; ++i) {
    // Key slot i lies at 168+16i and its value at 88+4i; for i = 2 these are 200 and 96.
    const char* k = reinterpret_cast<const char*>(b.data + at + 168 + 16 * i);
    const void* z = memchr(k, 0, 16);
    if (!z) violation("node at " + num(at) + ": key " + num(i) + " has no terminating zero within 16 bytes");
    keys.emplace_back(k, z ? static_cast<const char*>(z) - k : 16);
    uint32_t v = b.u32(at + 88 + 4 * i);
    if (out) say("\"" + printable(keys.back()) + "\" = " + num(v), depth + 1);
    const std::string& key = keys.back();
    // Keys must rise strictly and stay strictly between lo and hi.
    if ((i > 0 && !(keys[i - 1] < key)) || (lo && !(*lo < key)) || (hi && !(key < *hi)))
      violation("keys out of order at node " + num(at) + ": \"" + printable(key) + "\"");
  }
  if (leaf) {
    leafDepths.insert(depth);
    for (uint32_t i = 0; i < count; ++i) r.pairs.emplace_back(keys[i], b.u32(at + 88 + 4 * i));
    treeKeys += count;
    return;
  }
  // An inner node has count+1 children at 4+4i, and child i lies between keys i-1 and i. Each pair
  // is appended right after its left subtree, so in a sound tree r.pairs comes out in key order.
  for (uint32_t i = 0; i <= count; ++i) {
    uint32_t child = b.u32(at + 4 + 4 * i);
    if (child == none) {
      violation("inner node at " + num(at) + ": child " + num(i) + " missing");
      // A missing child is reported and skipped, but its key is still appended.
      continue;
    }
    node(child, depth + 1, i > 0 ? &keys[i - 1] : lo, i < count ? &keys[i] : hi, budget);
    if (i < count) {
      r.pairs.emplace_back(keys[i], b.u32(at + 88 + 4 * i));
      ++treeKeys;
    }
  }
}

bool probe(const uint8_t* data, size_t size) {
  // Files of stored objects carry the header marker at offset 4; block files their end offset.
  if (size < 12) return false;
  Bytes b{data, size};
  if (b.u32(4) == 0xAAAA) return false;
  // The file is taken as a block file when the record size field reads 92 or the first record's
  // magic at offset 12 matches.
  return b.u32(8) == recordSize || (size >= 16 && b.u32(12) == 0x1234);
}

int dump(const uint8_t* data, size_t size, std::ostream& out) {
  return checkBlockFile(data, size, &out).violations.empty() ? 0 : 1;
}

const bool registered = registerFormat("block file", probe, dump);

}  // namespace

// Passing a null out runs the same checks silently and returns only the summary.
BlockFileSummary checkBlockFile(const uint8_t* data, size_t size, std::ostream* out) {
  return Walker(data, size, out).run();
}

}  // namespace vkdump
