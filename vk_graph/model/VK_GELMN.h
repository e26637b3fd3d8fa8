// The drawable unit of a picture: a start point and a list of edges, painted with a texture.
// An element answers whether a point hits one of its edges, lies near the border of its cover
// or lies inside its outline (even-odd rule); it moves and transforms its edges, draws its
// outline as one path and stores itself. Text elements (vk_gtext.h) derive from it.
#pragma once

#include "VK_EDGE.h"
#include "VK_GEOM.h"
#include "VK_SLIST.h"
#include "VK_STR.h"
#include "vk_graph_export.h"
#include "vk_tmatr.h"
#include "vk_txtur.h"

class VK_GOBJECT;
class VK_GELEMENT_EDITOR;
class VK_PSPACE;

class VK_GRAPH_API VK_GELEMENT : public VK_SLIST {
 public:
  static constexpr unsigned long Id = 4615;

  // First point (0, 0), zero cover, empty name, no owner, a copy of the default texture.
  VK_GELEMENT();
  // First point p, cover (p, p).
  explicit VK_GELEMENT(const VK_POINT& p);
  // Name, cover and first point; a copy of the source's texture; a copy of every edge, each
  // chained to the next; no owner.
  VK_GELEMENT(const VK_GELEMENT& other);
  VK_GELEMENT& operator=(const VK_GELEMENT&) = delete;
  // Lets go of the texture, then the edges go with the list.
  ~VK_GELEMENT() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The edge list (header, count, every edge whole), the first point (8 bytes), the cover
  // (16 bytes), the texture, the name.
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // The current edges are destroyed first; afterwards each edge is chained to the next. A
  // member of the edge list that is not an edge fails the read.
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // The edge list takes edges only (class 4608 or derived); anything else is refused with
  // null / 0 and nothing changes. Insert and Append append, growing the cover by the edge's
  // inside cover.
  VK_OBJECT* Insert(VK_OBJECT* e) override;
  VK_OBJECT* Prepend(VK_OBJECT* e) override;
  VK_OBJECT* Append(VK_OBJECT* e) override;
  VK_OBJECT* Remove(const VK_OBJECT* e) override;
  VK_OBJECT* Find(const VK_OBJECT* e) const override;
  unsigned int OccurrencesOf(const VK_OBJECT* e) const override;
  vk_boolean Contains(const VK_OBJECT* e) const override;

  // The element operations, in this order.

  // Current position := first point, then every edge draws itself; false at the first edge
  // that fails. Inside the texture phases this builds the element's path.
  virtual vk_boolean Draw(VK_PSPACE& ps) const;
  // First point and cover, then each edge from its partner (paired in list order, up to the
  // shorter list).
  virtual void FastCopy(const VK_GELEMENT& src);
  virtual void Transpose(const VK_POINT& shift);
  // Points through VK_TRANSFORM_MATRIX::Map; the space is needed only by text elements, which
  // measure their text in it.
  virtual void ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m);
  // Edges, then the inside of the outline, then the border of the cover (codes of HIT_RESULT).
  virtual vk_boolean HitTest(const VK_POINT& p, HIT_RESULT& hit) const;
  // cover := the first point grown by every edge's cover.
  virtual void CorrectCover();
  // A new editor of this element, owned by the caller.
  virtual VK_GELEMENT_EDITOR* Editor() const;
  // The cover outlined in edit palette row 3; true when both the move and the box succeed.
  virtual vk_boolean MarkElement(VK_PSPACE& ps) const;

  // Paints the element with its texture's three phases.
  vk_boolean Paint(VK_PSPACE& ps) const;
  // Pen := edit palette row 2, then Draw.
  vk_boolean DrawContains(VK_PSPACE& ps) const;
  // Pen := edit palette row 6, current position := first point, every edge draws itself.
  vk_boolean MarkEdges(VK_PSPACE& ps) const;

  // The edge just before e; null when e is the first edge or not in the list.
  VK_EDGE* GetPreviosEdge(const VK_EDGE* e) const;
  // The start point of e; false, with the last point of the outline, when e is not here.
  vk_boolean FirstPoint(const VK_EDGE& e, VK_POINT& out) const;
  // The first edge that p hits (tested only when p lies in the cover), with its start point.
  VK_EDGE* FindEdge(const VK_POINT& p, VK_POINT& out) const;

  void SetName(const VK_STRING& n) { name = n; }
  const VK_STRING& GetName() const { return name; }
  // Takes t (counting itself among its holders) and lets go of the old texture, which is
  // destroyed unless another holder counts itself. A null texture is refused.
  void SetTexture(VK_TEXTURE* t);
  // The element's own texture (one it shared with other elements until now is copied first).
  VK_TEXTURE* GetTexture() const;
  // Shares a common texture that looks the same as the element's own, when there is one (the
  // own one goes); for a caller done changing what GetTexture gave it.
  void ShareTexture();
  const VK_POINT& GetFirstPoint() const { return firstPoint; }
  void SetFirstPoint(const VK_POINT& p) { firstPoint = p; }
  const VK_RECTANGLE& GetCover() const { return cover; }
  void SetCover(const VK_RECTANGLE& r) { cover = r; }
  // The object whose element list holds this element; null when free. Kept by the object.
  VK_GOBJECT* GetOwner() const { return owner; }
  void SetOwner(VK_GOBJECT* o) { owner = o; }
  // Each edge's chain := the next edge of the list, the last one's := null.
  void LinkChain();

  static const VK_TEXTURE& GetDefaultTexture();
  static VK_RGB GetDefaultForeColor();
  static VK_RGB GetDefaultBackColor();
  // The default texture takes every attribute of t.
  static void SetDefaultTexture(const VK_TEXTURE& t);
  // The default colour and the default texture's colour.
  static void SetDefaultForeColor(const VK_RGB& c);
  static void SetDefaultBackColor(const VK_RGB& c);

 protected:
  // The crossings of the closing segment a → b with the leftward ray from p (the edges' rule).
  static VK_TEXTURE* sharedDefaultTexture();
  static void dropSharedDefault();
  static VK_TEXTURE* sharedLike(const VK_TEXTURE& t);
  static long closingCrossings(const VK_POINT& p, const VK_POINT& a, const VK_POINT& b);

  VK_POINT firstPoint;
  VK_STRING name;
  VK_RECTANGLE cover;
  // Elements made with the default texture, or read with a common one, share one texture
  // until GetTexture hands it out; the texture's sharedByElements tells.
  mutable VK_TEXTURE* texture;
  VK_GOBJECT* owner;

  static VK_RGB default_fore_color;
  static VK_RGB default_back_color;
  static VK_TEXTURE& defaultTexture();
};
