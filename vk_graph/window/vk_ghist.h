// The editor window's history of picture changes, for undo and redo.
//
// The history does not ask the editors what they changed: between two looks it keeps what the
// picture was (the object tree's shape with every object's name, cover and anchor, and the
// stored form of every element of the objects that can change next: the current object and its
// sub-objects), and when it looks again it records the difference as one step. A step holds,
// for what changed only, the stored forms before and after:
//   - element runs: inside one object (found by its path of indices from the paper), a run of
//     elements replaced by another (equal lengths are restored element by element in place);
//   - objects taken out of the tree or placed into it (each with its own elements and header,
//     its sub-objects being objects of their own), and objects moved to another place;
//   - object headers: name, cover and anchor.
// So a step's memory follows what it changed, not the picture's size. Undo and Redo put the
// stored forms back, keep the window's z-order index in step (element by element, object by
// object; only an object placed first on the paper, which the index cannot file below the
// others, has it built again) and invalidate the changed areas. The history's memory
// is capped; the oldest steps go first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "VK_GEOM.h"
#include "vk_graph_export.h"

class VK_GEDITOR_INTERFACE;
class VK_GELEMENT;
class VK_GOBJECT;
class VK_SLIST;

class VK_GRAPH_API VK_EDIT_HISTORY {
 public:
  // 32 MB of stored forms and records.
  static constexpr size_t DefaultLimit = size_t(32) << 20;

  explicit VK_EDIT_HISTORY(VK_GEDITOR_INTERFACE& window);
  VK_EDIT_HISTORY(const VK_EDIT_HISTORY&) = delete;
  VK_EDIT_HISTORY& operator=(const VK_EDIT_HISTORY&) = delete;
  ~VK_EDIT_HISTORY();

  // No steps; what the picture is now is the base of the next look.
  void Clear();
  // Elements of the watched objects may have changed since the last look.
  void MarkDirty() { dirty = true; }
  // Records what changed since the last look as one step (the redo steps are dropped); answers
  // whether a step was recorded. The tree's shape and headers are always compared, the watched
  // objects' elements when marked dirty or when the current object is another one.
  bool Look();
  // Whether a look would have to compare elements or might find a change of the tree (the
  // tree's shape is compared; no step is recorded).
  bool Pending() const;
  bool IsDirty() const { return dirty; }
  // The object whose subtree's elements are watched: after Undo and Redo, the object the editors
  // go on with (the one watched before, or the first object when that one is gone).
  VK_GOBJECT* WatchedRoot() const { return watchedRoot; }

  bool CanUndo() const { return done > 0; }
  bool CanRedo() const { return done < steps.size(); }
  // Put the picture back to before / after the step; the caller has ended the editors'
  // scenarios and starts them again afterwards. False when there is no step.
  bool Undo();
  bool Redo();

  // The cap on the memory held by the steps (at least the newest step is always kept).
  void SetLimit(size_t bytes);
  size_t GetLimit() const { return limit; }
  // Memory held by the steps (stored forms, paths and records).
  size_t HeldBytes() const { return held; }
  size_t Steps() const { return steps.size(); }
  size_t UndoSteps() const { return done; }
  // A number for the picture as it stands in the history: the same after an undo and the redo
  // of it, different after any other change; a cleared history starts a new one. A host
  // compares it with the one it saw when it saved.
  unsigned long StateId() const { return done ? ids[done - 1] : baseId; }
  // Looks that found a change they could not record (the history was cleared).
  unsigned long Losses() const { return losses; }
  // Undos and redos that built the window's index afresh instead of following the objects
  // they took out and placed.
  unsigned long IndexRebuilds() const { return rebuilds; }

  typedef std::vector<uint32_t> Path;
  struct Header {
    std::string name;
    VK_RECTANGLE cover;
    VK_POINT anchor;
    bool operator==(const Header& o) const {
      return name == o.name && cover == o.cover && anchor == o.anchor;
    }
    bool operator!=(const Header& o) const { return !(*this == o); }
  };
  struct Step;

 private:
  // One object of the tree in preorder: its owner (null: the paper) and its place there.
  struct ShapeEntry {
    VK_GOBJECT* object;
    VK_GOBJECT* parent;
    uint32_t index;
    Header header;
    bool operator==(const ShapeEntry& o) const {
      return object == o.object && parent == o.parent && index == o.index && header == o.header;
    }
  };
  typedef std::unordered_map<const VK_GOBJECT*, size_t> Places;
  static Path pathIn(const std::vector<ShapeEntry>& shape, const Places& places, size_t i);
  struct Watched {
    std::vector<VK_GELEMENT*> elements;
    std::vector<std::string> forms;
  };

  void shapeOf(std::vector<ShapeEntry>& shape) const;
  void watch(VK_GOBJECT* root, std::unordered_map<const VK_GOBJECT*, Watched>* reuse);
  void push(std::unique_ptr<Step> step);
  // Each step's state id, beside the steps; baseId is the state before the first of them.
  std::vector<unsigned long> ids;
  unsigned long baseId = 0;
  static unsigned long lastId;
  void trim();
  void lose();
  bool apply(const Step& step, bool forward);

  VK_GEDITOR_INTERFACE& window;
  std::vector<std::unique_ptr<Step>> steps;
  size_t done = 0;
  size_t held = 0;
  size_t limit = DefaultLimit;
  bool dirty = false;
  unsigned long losses = 0;
  unsigned long rebuilds = 0;
  // What the picture was at the last look.
  std::vector<ShapeEntry> shape;
  VK_GOBJECT* watchedRoot = nullptr;
  std::unordered_map<const VK_GOBJECT*, Watched> watched;
};
