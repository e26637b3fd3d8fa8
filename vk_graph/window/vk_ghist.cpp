#include "vk_ghist.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "VK_FACT.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_MISC.h"
#include "VK_STOR.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_txtur.h"
#include "vk_zord.h"

typedef VK_EDIT_HISTORY::Path Path;
typedef VK_EDIT_HISTORY::Header Header;

namespace {

// An object as a step keeps it when it takes it out or places it: its header and the stored
// forms of its elements. Its sub-objects are objects of their own in the step.
struct ObjectForm {
  Header header;
  std::vector<std::string> elements;
};

// An object taken out of the tree or placed into it. Without a form the object is one that
// moves: the same object is taken out at one place and placed at another in one pass.
struct Placement {
  Path path;
  uint32_t move = 0;
  std::unique_ptr<ObjectForm> form;
};

// Inside one object, the elements from `at` on: `before` replaced by `after`.
struct Run {
  Path object;
  uint32_t at = 0;
  std::vector<std::string> before, after;
};

struct HeaderChange {
  Path before, after;
  Header was, now;
};

// A storage writing into memory.
class MemoryOut {
 public:
  MemoryOut() { s.file = open_memstream(&buffer, &size); }
  ~MemoryOut() {
    if (s.file) std::fclose(s.file);
    s.file = nullptr;
    std::free(buffer);
  }
  MemoryOut(const MemoryOut&) = delete;
  MemoryOut& operator=(const MemoryOut&) = delete;
  bool Ok() const { return s.file != nullptr; }
  VK_STORAGE* Storage() { return &s; }
  long Position() { return std::ftell(s.file); }
  const char* Data() {
    std::fflush(s.file);
    return buffer;
  }

 private:
  char* buffer = nullptr;
  size_t size = 0;
  VK_STORAGE s;
};

// A storage reading one stored form.
class MemoryIn {
 public:
  explicit MemoryIn(const std::string& form) {
    if (!form.empty()) s.file = fmemopen(const_cast<char*>(form.data()), form.size(), "rb");
  }
  VK_STORAGE* Storage() { return s.file ? &s : nullptr; }

 private:
  VK_STORAGE s;
};

Header headerOf(const VK_GOBJECT& o) {
  return Header{std::string(o.GetName().Data(), o.GetName().Length()), o.GetCover(), o.GetAnchor()};
}

void setHeader(VK_GOBJECT& o, const Header& h) {
  o.SetName(VK_STRING(h.name.c_str()));
  o.SetCover(h.cover);
  o.SetAnchor(h.anchor);
}

// Each element as its class id followed by its stored form, all written through one stream.
bool formsOf(const VK_GOBJECT& o, std::vector<VK_GELEMENT*>* elements, std::vector<std::string>& forms) {
  MemoryOut out;
  if (!out.Ok()) return false;
  std::vector<long> ends;
  ends.reserve(o.Entries());
  VK_SLIST_ITERATOR it(o);
  while (VK_OBJECT* x = it()) {
    VK_GELEMENT* e = static_cast<VK_GELEMENT*>(x);
    if (!out.Storage()->Write(static_cast<unsigned long>(e->ClassId())) || !e->StoreTo(out.Storage())) return false;
    ends.push_back(out.Position());
    if (elements) elements->push_back(e);
  }
  const char* data = out.Data();
  forms.reserve(forms.size() + ends.size());
  long start = 0;
  for (long end : ends) {
    forms.emplace_back(data + start, static_cast<size_t>(end - start));
    start = end;
  }
  return true;
}

unsigned long classOf(const std::string& form) {
  unsigned long id = 0;
  MemoryIn in(form);
  if (VK_STORAGE* s = in.Storage()) s->Read(id);
  return id;
}

// The element a form stands for: read into `into` when it is of the form's class (it gets a
// texture of its own first, since a texture may be shared), else a new one; null on failure.
VK_GELEMENT* readElement(const std::string& form, VK_GELEMENT* into) {
  MemoryIn in(form);
  VK_STORAGE* s = in.Storage();
  unsigned long id = 0;
  if (!s || !s->Read(id)) return nullptr;
  if (into && into->ClassId() == id) {
    into->SetTexture(new VK_TEXTURE);
    return into->ReadFrom(s) ? into : nullptr;
  }
  VK_OBJECT* o = BuildObject(id);
  if (!o) return nullptr;
  if (!o->IsKindOf(VK_GELEMENT::Id) || !o->ReadFrom(s)) {
    SmartDestroy(o);
    return nullptr;
  }
  return static_cast<VK_GELEMENT*>(o);
}

VK_GOBJECT* build(const ObjectForm& form) {
  VK_GOBJECT* o = new VK_GOBJECT;
  for (const std::string& f : form.elements)
    if (VK_GELEMENT* e = readElement(f, nullptr)) o->Append(e);
  setHeader(*o, form.header);
  return o;
}

std::unique_ptr<ObjectForm> formOf(const VK_GOBJECT& o, const Header& header) {
  auto form = std::make_unique<ObjectForm>();
  form->header = header;
  if (!formsOf(o, nullptr, form->elements)) return nullptr;
  return form;
}

VK_GOBJECT* childAt(const VK_SLIST& list, uint32_t i) {
  VK_SLIST_ITERATOR it(list);
  VK_OBJECT* x = it();
  for (uint32_t k = 0; x && k < i; ++k) x = it();
  return static_cast<VK_GOBJECT*>(x);
}

// The object at a path; the list it lies in and its owner (null: the paper) through the out
// parameters.
VK_GOBJECT* locate(VK_SLIST& paper, const Path& path, VK_GOBJECT** owner = nullptr) {
  VK_SLIST* list = &paper;
  VK_GOBJECT* o = nullptr;
  VK_GOBJECT* parent = nullptr;
  for (uint32_t i : path) {
    parent = o;
    o = childAt(*list, i);
    if (!o) return nullptr;
    list = const_cast<VK_SLIST*>(&o->GetSubObjects());
  }
  if (owner) *owner = parent;
  return o;
}

VK_GOBJECT* ownerAt(VK_SLIST& paper, const Path& path) {
  if (path.size() <= 1) return nullptr;
  return locate(paper, Path(path.begin(), path.end() - 1));
}

VK_GOBJECT* detach(VK_SLIST& paper, const Path& path) {
  if (path.empty()) return nullptr;
  VK_GOBJECT* owner = ownerAt(paper, path);
  if (path.size() > 1 && !owner) return nullptr;
  VK_SLIST& list = owner ? const_cast<VK_SLIST&>(owner->GetSubObjects()) : paper;
  VK_GOBJECT* o = childAt(list, path.back());
  if (!o) return nullptr;
  if (owner) {
    owner->RemoveSubObject(o);
  } else {
    VK_SLIST_ITERATOR it(paper);
    for (uint32_t k = 0; k < path.back(); ++k) it.Increment();
    it.Remove();
    o->SetOwner(nullptr);
  }
  return o;
}

bool attach(VK_SLIST& paper, const Path& path, VK_GOBJECT* o) {
  if (path.empty() || !o) return false;
  VK_GOBJECT* owner = ownerAt(paper, path);
  if (path.size() > 1 && !owner) return false;
  const uint32_t i = path.back();
  if (owner) {
    VK_GOBJECT* after = i ? childAt(owner->GetSubObjects(), i - 1) : nullptr;
    if (i && !after) return false;
    return owner->InsertAfter(after, o) != nullptr;
  }
  o->SetOwner(nullptr);
  if (i == 0) return paper.Prepend(o) != nullptr;
  VK_SLIST_ITERATOR it(paper);
  for (uint32_t k = 0; k + 1 < i; ++k) it.Increment();
  if (!it.Current()) return false;
  return it.InsertAfter(o) != nullptr;
}

size_t bytesOf(const std::vector<std::string>& forms) {
  size_t n = forms.capacity() * sizeof(std::string);
  for (const std::string& f : forms) n += f.capacity() > 15 ? f.capacity() + 1 : 0;
  return n;
}

size_t bytesOf(const Path& p) { return sizeof(Path) + p.capacity() * sizeof(uint32_t); }

// Indices (into seq) of one longest increasing subsequence.
std::vector<size_t> longestIncreasing(const std::vector<size_t>& seq) {
  std::vector<size_t> tails, prev(seq.size(), SIZE_MAX);
  for (size_t i = 0; i < seq.size(); ++i) {
    size_t lo = 0, hi = tails.size();
    while (lo < hi) {
      size_t mid = (lo + hi) / 2;
      if (seq[tails[mid]] < seq[i]) lo = mid + 1; else hi = mid;
    }
    if (lo > 0) prev[i] = tails[lo - 1];
    if (lo == tails.size()) tails.push_back(i); else tails[lo] = i;
  }
  std::vector<size_t> out;
  for (size_t i = tails.empty() ? SIZE_MAX : tails.back(); i != SIZE_MAX; i = prev[i]) out.push_back(i);
  std::reverse(out.begin(), out.end());
  return out;
}

}  // namespace

struct VK_EDIT_HISTORY::Step {
  // Taken out in reverse preorder of the tree before (paths in it), placed in preorder of the
  // tree after (paths in it); runs and headers by their paths in the tree after / before.
  std::vector<Placement> taken, placed;
  std::vector<Run> runs;
  std::vector<HeaderChange> headers;
  uint32_t moves = 0;
  size_t bytes = 0;

  bool Empty() const { return taken.empty() && placed.empty() && runs.empty() && headers.empty(); }
  size_t Measure() const {
    size_t n = sizeof(Step);
    for (const auto* list : {&taken, &placed})
      for (const Placement& p : *list) {
        n += sizeof(Placement) + bytesOf(p.path);
        if (p.form) n += sizeof(ObjectForm) + p.form->header.name.capacity() + bytesOf(p.form->elements);
      }
    for (const Run& r : runs) n += sizeof(Run) + bytesOf(r.object) + bytesOf(r.before) + bytesOf(r.after);
    for (const HeaderChange& h : headers)
      n += sizeof(HeaderChange) + bytesOf(h.before) + bytesOf(h.after) + h.was.name.capacity() + h.now.name.capacity();
    return n;
  }
};

VK_EDIT_HISTORY::VK_EDIT_HISTORY(VK_GEDITOR_INTERFACE& w) : window(w) { Clear(); }

VK_EDIT_HISTORY::~VK_EDIT_HISTORY() = default;

unsigned long VK_EDIT_HISTORY::lastId = 0;

void VK_EDIT_HISTORY::Clear() {
  steps.clear();
  ids.clear();
  baseId = ++lastId;
  done = 0;
  held = 0;
  dirty = false;
  shapeOf(shape);
  watch(window.GetRoot() ? window.GetRoot()->GetCurrentObject() : nullptr, nullptr);
}

void VK_EDIT_HISTORY::SetLimit(size_t bytes) {
  limit = bytes;
  trim();
}

void VK_EDIT_HISTORY::shapeOf(std::vector<ShapeEntry>& out) const {
  out.clear();
  VK_OBJECT_PAPER* paper = window.GetPaper();
  if (!paper) return;
  out.reserve(shape.size());
  struct Walker {
    std::vector<ShapeEntry>& out;
    void walk(const VK_SLIST& list, VK_GOBJECT* parent) {
      uint32_t i = 0;
      VK_SLIST_ITERATOR it(list);
      while (VK_OBJECT* x = it()) {
        VK_GOBJECT* o = static_cast<VK_GOBJECT*>(x);
        out.push_back(ShapeEntry{o, parent, i++, headerOf(*o)});
        walk(o->GetSubObjects(), o);
      }
    }
  } walker{out};
  walker.walk(*paper, nullptr);
}

VK_EDIT_HISTORY::Path VK_EDIT_HISTORY::pathIn(const std::vector<ShapeEntry>& shape, const Places& places, size_t i) {
  Path path;
  for (;;) {
    path.push_back(shape[i].index);
    if (!shape[i].parent) break;
    auto up = places.find(shape[i].parent);
    if (up == places.end()) break;
    i = up->second;
  }
  std::reverse(path.begin(), path.end());
  return path;
}

// The elements of root and of its sub-objects, kept as the base of the next look; forms
// already made by the look are taken over from reuse.
void VK_EDIT_HISTORY::watch(VK_GOBJECT* root, std::unordered_map<const VK_GOBJECT*, Watched>* reuse) {
  watched.clear();
  watchedRoot = root;
  if (!root) return;
  std::vector<VK_GOBJECT*> pending{root};
  while (!pending.empty()) {
    VK_GOBJECT* o = pending.back();
    pending.pop_back();
    Watched& w = watched[o];
    auto made = reuse ? reuse->find(o) : watched.end();
    if (reuse && made != reuse->end())
      w = std::move(made->second);
    else
      formsOf(*o, &w.elements, w.forms);
    VK_SLIST_ITERATOR it(o->GetSubObjects());
    while (VK_OBJECT* x = it()) pending.push_back(static_cast<VK_GOBJECT*>(x));
  }
}

void VK_EDIT_HISTORY::lose() {
  ++losses;
  SystemMessage(VK_MSG_WARNING, "vk_ghist", 1, 0, "a change could not be recorded; the edit history is cleared");
  Clear();
}

bool VK_EDIT_HISTORY::Pending() const {
  if (dirty) return true;
  std::vector<ShapeEntry> now;
  shapeOf(now);
  if (now.size() != shape.size()) return true;
  return !std::equal(now.begin(), now.end(), shape.begin());
}

bool VK_EDIT_HISTORY::Look() {
  if (!window.GetPaper()) return false;
  VK_GOBJECT* current = window.GetRoot() ? window.GetRoot()->GetCurrentObject() : nullptr;
  const bool elementsToo = dirty || current != watchedRoot;
  std::vector<ShapeEntry> now;
  shapeOf(now);
  // Mostly the tree keeps its shape and headers: then only the watched elements are compared.
  const bool sameTree = now.size() == shape.size() && std::equal(now.begin(), now.end(), shape.begin());
  if (sameTree && !elementsToo) return false;

  Places before, after;
  before.reserve(shape.size());
  after.reserve(now.size());
  for (size_t i = 0; i < shape.size(); ++i) before[shape[i].object] = i;
  for (size_t j = 0; j < now.size(); ++j) after[now[j].object] = j;

  // Objects that stay but change their owner, or their order among the brothers that stay
  // with them (those off one longest run kept in order).
  std::vector<char> moved(shape.size(), 0);
  std::unordered_map<const VK_GOBJECT*, std::vector<size_t>> stayers;
  for (size_t j = 0; j < now.size(); ++j) {
    auto b = before.find(now[j].object);
    if (b == before.end()) continue;
    if (shape[b->second].parent != now[j].parent)
      moved[b->second] = 1;
    else
      stayers[now[j].parent].push_back(b->second);
  }
  for (auto& group : stayers) {
    const std::vector<size_t>& seq = group.second;
    if (std::is_sorted(seq.begin(), seq.end())) continue;
    std::vector<char> kept(seq.size(), 0);
    for (size_t k : longestIncreasing(seq)) kept[k] = 1;
    for (size_t k = 0; k < seq.size(); ++k)
      if (!kept[k]) moved[seq[k]] = 1;
  }

  auto step = std::make_unique<Step>();
  std::unordered_map<const VK_GOBJECT*, uint32_t> moveIds;
  for (size_t i = shape.size(); i-- > 0;) {
    const ShapeEntry& s = shape[i];
    if (!after.count(s.object)) {
      auto w = watched.find(s.object);
      if (w == watched.end()) {
        lose();
        return false;
      }
      Placement p;
      p.path = pathIn(shape, before, i);
      p.form = std::make_unique<ObjectForm>();
      p.form->header = s.header;
      p.form->elements = w->second.forms;
      step->taken.push_back(std::move(p));
    } else if (moved[i]) {
      Placement p;
      p.path = pathIn(shape, before, i);
      p.move = moveIds[s.object] = step->moves++;
      step->taken.push_back(std::move(p));
    }
  }
  for (size_t j = 0; j < now.size(); ++j) {
    const ShapeEntry& n = now[j];
    auto b = before.find(n.object);
    if (b == before.end()) {
      Placement p;
      p.path = pathIn(now, after, j);
      p.form = formOf(*n.object, n.header);
      if (!p.form) {
        lose();
        return false;
      }
      step->placed.push_back(std::move(p));
    } else {
      if (moved[b->second]) {
        Placement p;
        p.path = pathIn(now, after, j);
        p.move = moveIds[n.object];
        step->placed.push_back(std::move(p));
      }
      const ShapeEntry& s = shape[b->second];
      if (s.header != n.header)
        step->headers.push_back(HeaderChange{pathIn(shape, before, b->second), pathIn(now, after, j), s.header, n.header});
    }
  }

  std::unordered_map<const VK_GOBJECT*, Watched> fresh;
  if (elementsToo) {
    std::vector<std::pair<size_t, Run>> runs;
    for (auto& w : watched) {
      auto a = after.find(w.first);
      if (a == after.end()) continue;
      Watched& n = fresh[w.first];
      if (!formsOf(*w.first, &n.elements, n.forms)) {
        lose();
        return false;
      }
      const std::vector<std::string>& was = w.second.forms;
      const std::vector<std::string>& is = n.forms;
      size_t head = 0;
      while (head < was.size() && head < is.size() && was[head] == is[head]) ++head;
      size_t tail = 0;
      while (tail < was.size() - head && tail < is.size() - head &&
             was[was.size() - 1 - tail] == is[is.size() - 1 - tail])
        ++tail;
      if (head == was.size() && head == is.size()) continue;
      Run r;
      r.object = pathIn(now, after, a->second);
      r.at = static_cast<uint32_t>(head);
      r.before.assign(was.begin() + head, was.end() - tail);
      r.after.assign(is.begin() + head, is.end() - tail);
      runs.emplace_back(a->second, std::move(r));
    }
    std::sort(runs.begin(), runs.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (auto& r : runs) step->runs.push_back(std::move(r.second));
  }

  shape = std::move(now);
  if (elementsToo) watch(current, &fresh);
  dirty = false;
  if (step->Empty()) return false;
  step->bytes = step->Measure();
  push(std::move(step));
  return true;
}

void VK_EDIT_HISTORY::push(std::unique_ptr<Step> step) {
  while (steps.size() > done) {
    held -= steps.back()->bytes;
    steps.pop_back();
    ids.pop_back();
  }
  held += step->bytes;
  steps.push_back(std::move(step));
  ids.push_back(++lastId);
  done = steps.size();
  trim();
}

void VK_EDIT_HISTORY::trim() {
  size_t drop = 0;
  while (held > limit && steps.size() - drop > 1 && drop < done) held -= steps[drop++]->bytes;
  if (!drop) return;
  steps.erase(steps.begin(), steps.begin() + static_cast<long>(drop));
  baseId = ids[drop - 1];
  ids.erase(ids.begin(), ids.begin() + static_cast<long>(drop));
  done -= drop;
}

bool VK_EDIT_HISTORY::Undo() {
  if (!CanUndo()) return false;
  --done;
  return apply(*steps[done], false);
}

bool VK_EDIT_HISTORY::Redo() {
  if (!CanRedo()) return false;
  ++done;
  return apply(*steps[done - 1], true);
}

namespace {

// The object right below o in the index: its owner when o is the first sub-object, else the
// last of its previous brother's subtree; null for the paper's first object.
const VK_GOBJECT* preorderBefore(const VK_SLIST& paper, const VK_GOBJECT* o) {
  const VK_GOBJECT* owner = o->GetOwner();
  VK_SLIST_ITERATOR it(owner ? owner->GetSubObjects() : paper);
  const VK_GOBJECT* previous = nullptr;
  while (VK_OBJECT* x = it()) {
    if (x == o) break;
    previous = static_cast<const VK_GOBJECT*>(x);
  }
  if (!previous) return owner;
  while (!previous->GetSubObjects().IsEmpty())
    previous = static_cast<const VK_GOBJECT*>(const_cast<VK_SLIST&>(previous->GetSubObjects()).Last());
  return previous;
}

// What applying a step touched: the paper area to paint again, and whether the index must be
// built again.
struct Touched {
  VK_RECTANGLE area;
  bool hasArea = false;
  bool rebuild = false;
  void include(const VK_RECTANGLE& r) {
    if (hasArea) area.Include(r); else area = r;
    hasArea = true;
  }
};

// Replaces the run `from` at `at` of o's elements by `to`; the elements now in the run go to
// `now`. The index follows element by element unless it is rebuilt anyway.
bool applyRun(VK_GOBJECT& o, uint32_t at, const std::vector<std::string>& from, const std::vector<std::string>& to,
              VK_QTREE* index, Touched& touched, std::vector<VK_GELEMENT*>& now) {
  VK_SLIST_ITERATOR it(o);
  for (uint32_t k = 0; k < at; ++k) it.Increment();
  bool inPlace = from.size() == to.size();
  if (inPlace) {
    VK_SLIST_ITERATOR probe = it;
    for (const std::string& f : to) {
      VK_OBJECT* x = probe.Current();
      if (!x || x->ClassId() != classOf(f)) {
        inPlace = false;
        break;
      }
      probe.Increment();
    }
  }
  if (inPlace) {
    for (const std::string& f : to) {
      VK_GELEMENT* e = static_cast<VK_GELEMENT*>(it.Current());
      touched.include(e->GetCover());
      if (!readElement(f, e)) return false;
      touched.include(e->GetCover());
      if (index) index->ChangeCover(e);
      now.push_back(e);
      it.Increment();
    }
    return true;
  }
  for (size_t k = 0; k < from.size(); ++k) {
    VK_GELEMENT* e = static_cast<VK_GELEMENT*>(it.Current());
    if (!e) return false;
    touched.include(e->GetCover());
    if (index) index->Remove(e);
    it.Remove();
    e->SetOwner(nullptr);
    SmartDestroy(e);
  }
  std::vector<VK_GELEMENT*> made;
  for (const std::string& f : to) {
    VK_GELEMENT* e = readElement(f, nullptr);
    if (!e) {
      for (VK_GELEMENT* m : made) SmartDestroy(m);
      return false;
    }
    made.push_back(e);
  }
  for (size_t k = made.size(); k-- > 0;) {
    it.InsertBefore(made[k]);
    made[k]->SetOwner(&o);
    touched.include(made[k]->GetCover());
  }
  // The first element of a list is on top: the index holds the list's place p at count − 1 − p.
  if (index) {
    const uint32_t count = o.Entries();
    for (size_t k = made.size(); k-- > 0;)
      index->InsertAt(&o, count - 1 - static_cast<uint32_t>(at + k), made[k]);
  }
  now.insert(now.end(), made.begin(), made.end());
  return true;
}

}  // namespace

bool VK_EDIT_HISTORY::apply(const Step& step, bool forward) {
  VK_OBJECT_PAPER* paper = window.GetPaper();
  if (!paper) return false;
  const bool structure = !step.taken.empty() || !step.placed.empty();
  Touched touched;
  bool ok = true;
  std::vector<VK_GOBJECT*> stash(step.moves, nullptr);
  // The index follows every object taken out and placed, as the tree is at that moment; an
  // object it cannot file that way (the paper's first, which has nothing below it) has it
  // built again at the end.
  VK_QTREE* index = window.GetZOrder();
  auto take = [&](const Placement& p) {
    VK_GOBJECT* shown = locate(*paper, p.path);
    if (shown && !touched.rebuild && (!index || !index->Remove(shown))) touched.rebuild = true;
    VK_GOBJECT* o = detach(*paper, p.path);
    if (!o) {
      ok = false;
      touched.rebuild = true;
      return;
    }
    if (p.form)
      SmartDestroy(o);
    else
      stash[p.move] = o;
  };
  auto place = [&](const Placement& p) {
    VK_GOBJECT* o = p.form ? build(*p.form) : stash[p.move];
    if (!o || !attach(*paper, p.path, o)) ok = false;
    if (!p.form) stash[p.move] = nullptr;
    if (!ok) touched.rebuild = true;
    if (touched.rebuild) return;
    const VK_GOBJECT* below = preorderBefore(*paper, o);
    if (!below || !index || !index->InsertAfter(below, o, 1)) touched.rebuild = true;
  };
  // Patches for the watched elements: object, run start, elements before, elements now.
  struct Patch {
    VK_GOBJECT* object;
    uint32_t at;
    size_t removed;
    std::vector<VK_GELEMENT*> now;
    const std::vector<std::string>* forms;
  };
  std::vector<Patch> patches;
  auto run = [&](const Run& r, bool redo) {
    VK_GOBJECT* o = locate(*paper, r.object);
    if (!o) {
      ok = false;
      return;
    }
    const std::vector<std::string>& from = redo ? r.before : r.after;
    const std::vector<std::string>& to = redo ? r.after : r.before;
    Patch p{o, r.at, from.size(), {}, &to};
    if (!applyRun(*o, r.at, from, to, touched.rebuild ? nullptr : window.GetZOrder(), touched, p.now)) ok = false;
    patches.push_back(std::move(p));
  };

  if (forward) {
    for (const Placement& p : step.taken) take(p);
    for (const Placement& p : step.placed) place(p);
    for (const Run& r : step.runs) run(r, true);
    for (const HeaderChange& h : step.headers)
      if (VK_GOBJECT* o = locate(*paper, h.after)) setHeader(*o, h.now); else ok = false;
  } else {
    for (size_t k = step.runs.size(); k-- > 0;) run(step.runs[k], false);
    for (size_t k = step.placed.size(); k-- > 0;) take(step.placed[k]);
    for (size_t k = step.taken.size(); k-- > 0;) place(step.taken[k]);
    for (const HeaderChange& h : step.headers)
      if (VK_GOBJECT* o = locate(*paper, h.before)) setHeader(*o, h.was); else ok = false;
  }
  for (VK_GOBJECT* o : stash)
    if (o) SmartDestroy(o);

  if (touched.rebuild) {
    window.rebuildIndex();
    ++rebuilds;
  }
  if (structure || touched.rebuild || !ok) {
    window.Invalidate();
  } else if (touched.hasArea) {
    VK_RECTANGLE r = touched.area;
    window.DecodeRectangle(r);
    window.Invalidate(&r);
  }

  // The base of the next look: the watched elements patched when the tree kept its shape,
  // else watched afresh.
  shapeOf(shape);
  dirty = false;
  bool rootAlive = false;
  for (const ShapeEntry& s : shape)
    if (s.object == watchedRoot) rootAlive = true;
  if (!ok) {
    lose();
    return false;
  }
  if (structure || !rootAlive) {
    VK_GOBJECT* root = rootAlive ? watchedRoot : (shape.empty() ? nullptr : shape.front().object);
    watch(root, nullptr);
    return true;
  }
  for (Patch& p : patches) {
    auto w = watched.find(p.object);
    if (w == watched.end()) continue;
    Watched& wd = w->second;
    wd.elements.erase(wd.elements.begin() + p.at, wd.elements.begin() + p.at + static_cast<long>(p.removed));
    wd.elements.insert(wd.elements.begin() + p.at, p.now.begin(), p.now.end());
    wd.forms.erase(wd.forms.begin() + p.at, wd.forms.begin() + p.at + static_cast<long>(p.removed));
    wd.forms.insert(wd.forms.begin() + p.at, p.forms->begin(), p.forms->end());
  }
  return true;
}
