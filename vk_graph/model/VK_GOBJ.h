// One node of a picture's object tree: an ordered list of elements (what is drawn) and an
// ordered list of sub-objects, with a name, a cover, an anchor point, the browser's collapsed
// flag and a pointer to the owning object. It draws itself (elements, then sub-objects),
// answers hit tests for its elements, moves and transforms its subtree and stores itself.
#pragma once

#include "VK_GELMN.h"
#include "VK_GEOM.h"
#include "VK_SLIST.h"
#include "VK_STR.h"
#include "vk_graph_export.h"
#include "vk_tmatr.h"

class VK_PSPACE;

class VK_GRAPH_API VK_GOBJECT : public VK_SLIST {
 public:
  static constexpr unsigned long Id = 4610;
  // Entries the class-wide drawing buffer starts with; it grows for larger objects.
  static constexpr unsigned int DrawBufferSize = 200;

  // Everything zero, empty lists and name, not collapsed, no owner.
  VK_GOBJECT();
  // Cover (p, p), anchor p.
  explicit VK_GOBJECT(const VK_POINT& p);
  // A copy of every element (owned by the copy) and of every sub-object, the cover and the
  // name; no owner, not collapsed, anchor (0, 0) until the next CorrectCover.
  VK_GOBJECT(const VK_GOBJECT& other);
  VK_GOBJECT& operator=(const VK_GOBJECT&) = delete;
  // Members that another holder keeps alive are left without owner.
  ~VK_GOBJECT() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The element list (header, count, every element whole), the sub-object list (the same), the
  // name, the cover (16 bytes), the anchor (8 bytes).
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // Replaces both lists. Members of the wrong kind fail the read. Afterwards every member's
  // owner is this object and the object is not collapsed.
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // The element list takes elements only (class 4615 or derived); anything else is refused
  // with null / 0 and nothing changes. Insert, Append and Prepend make this object the
  // element's owner and grow the cover by the element's cover.
  VK_OBJECT* Insert(VK_OBJECT* e) override;
  VK_OBJECT* Prepend(VK_OBJECT* e) override;
  VK_OBJECT* Append(VK_OBJECT* e) override;
  // Takes out that very element (not merely an equal one), leaves it without owner, and
  // corrects the cover.
  VK_OBJECT* Remove(const VK_OBJECT* e) override;
  VK_OBJECT* Find(const VK_OBJECT* e) const override;
  unsigned int OccurrencesOf(const VK_OBJECT* e) const override;
  vk_boolean Contains(const VK_OBJECT* e) const override;

  // The object operations.
  virtual vk_boolean HitTest(const VK_POINT& p, HIT_RESULT& hit) const;

  // Paints the elements last to first (the first element ends on top) with their textures,
  // then every sub-object in order; true.
  vk_boolean Draw(VK_PSPACE& ps) const;
  // Outlines of every element in edit palette row 0, then the sub-objects'.
  vk_boolean DrawContains(VK_PSPACE& ps) const;

  // Sub-objects. Each one's owner is kept as this object.
  void AppendSubObject(VK_GOBJECT* o);
  void PrependSubObject(VK_GOBJECT* o);
  // o right after the sub-object `after` (first when after is null); o, or null with nothing
  // inserted when after is not a sub-object of this one.
  VK_GOBJECT* InsertAfter(const VK_GOBJECT* after, VK_GOBJECT* o);
  // Takes o out of the sub-object list (o is not destroyed) and clears its owner.
  void RemoveSubObject(VK_GOBJECT* o);
  VK_SLIST_ITERATOR GetSubListIterator() const { return VK_SLIST_ITERATOR(subObjects); }
  const VK_SLIST& GetSubObjects() const { return subObjects; }
  // The deepest last descendant (this object when it has none).
  VK_GOBJECT* LastSubObject() const;
  // This object without sub-objects, else the LastSubObject of its first sub-object.
  VK_GOBJECT* LastOfFirstSubObject() const;
  // The outermost collapsed object of the run of collapsed objects met first going up from
  // this one; null when none on the way is collapsed.
  VK_GOBJECT* GetCollapseOwner() const;
  // Whether o is this object (with includeSelf) or a sub-object of it at any depth.
  vk_boolean IsContains(const VK_GOBJECT* o, vk_boolean includeSelf) const;

  // Covers.
  void CorrectCover();
  void CorrectCover(const VK_RECTANGLE& r);
  VK_RECTANGLE FullCover() const;
  const VK_RECTANGLE& GetCover() const { return cover; }
  const VK_POINT& GetAnchor() const { return anchor; }
  // Put back exactly as they were read or kept (an edit history restoring a stored state).
  void SetCover(const VK_RECTANGLE& r) { cover = r; }
  void SetAnchor(const VK_POINT& p) { anchor = p; }

  // Transformations of the whole subtree.
  void Transpose(const VK_POINT& shift);
  void ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m);
  // Cover, then every element and sub-object from its partner; both trees have the same shape.
  void FastCopy(const VK_GOBJECT& src);

  void SetName(const VK_STRING& n) { name = n; }
  const VK_STRING& GetName() const { return name; }
  vk_boolean IsCollapsed() const { return collapsed; }
  void SetCollapsed(vk_boolean c) { collapsed = c ? 1 : 0; }
  VK_GOBJECT* GetOwner() const { return owner; }
  void SetOwner(VK_GOBJECT* o) { owner = o; }

 private:
  VK_OBJECT* adopt(VK_OBJECT* e);
  void orphanMembers();

  VK_RECTANGLE cover;
  VK_POINT anchor;
  VK_SLIST subObjects;
  VK_STRING name;
  vk_boolean collapsed;
  VK_GOBJECT* owner;
};
