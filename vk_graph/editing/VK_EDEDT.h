// The editor of one contour (VK_EDGE_EDITOR), the base of the polyline and arc editors, and the
// interface a contour editor needs from the editor that owns it (VK_EDGE_OWNER).
//
// A contour editor edits `edge`, whose start point in its element is `firstPoint`: hit tests,
// covers and marks are all taken from there. With no scenario running its exclusive-or feedback
// is the contour's edit marks (MarkEdge); with one running, the scenario's preview.
//
// The owner is the editor held as this editor's frozen-call receiver (normally the element
// editor). What a contour editor asks of it is small: the element the contour lies in (to reach
// the contour before this one and the element's origin) and the insertion of a new contour
// after a split. An owner implements VK_EDGE_OWNER next to being a frozen call.
#pragma once

#include "VK_GEDIT.h"

class VK_GELEMENT;

class VK_GRAPH_API VK_EDGE_OWNER {
 public:
  virtual ~VK_EDGE_OWNER();
  // The element that holds the edited contour, or null.
  virtual VK_GELEMENT* GetElement() const = 0;
  // After a split: `first` replaces the edited contour, `second` (may be null) follows it,
  // and a new contour of class classId (4618 polyline, 4622 fillet, 4620 arc) is inserted
  // between them for the user to draw. The caller keeps first and second.
  virtual vk_boolean InsertNewEdge(VK_EDGE* first, VK_EDGE* second, unsigned long classId) = 0;
};

class VK_GRAPH_API VK_EDGE_EDITOR : public VK_GRAPHICAL_EDITOR {
 public:
  static constexpr unsigned long Id = 4616;

  VK_EDGE_EDITOR();
  explicit VK_EDGE_EDITOR(VK_EDGE& edge);
  // Copies edge, space and firstPoint.
  VK_EDGE_EDITOR(const VK_EDGE_EDITOR& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;

  // Running scenario: the engine's; otherwise the contour's edit marks.
  void PaintXOR(VK_PSPACE& space, const VK_POINT* points, vk_boolean show) const override;
  // The contour's own hit test at firstPoint; false without a contour.
  vk_boolean DecodeHit(const VK_POINT& point, HIT_RESULT& hit) const override;
  VK_OBJECT* GetCurrentData() const override;

  void Init() { edge = nullptr; }
  void SetEditEdge(VK_EDGE& e) { edge = &e; }
  VK_EDGE* GetEditEdge() const { return edge; }
  void SetFirstPoint(const VK_POINT& p) { firstPoint = p; }
  const VK_POINT& GetFirstPoint() const { return firstPoint; }

  // The editor that owns this one: its frozen-call receiver (not owned), or null.
  VK_FROZEN_CALL* GetOwnerEditor() const { return receiver; }
  // The owner's contour interface, when the owner has one.
  VK_EDGE_OWNER* GetEdgeOwner() const;

 protected:
  // Whether the feedback is on screen, so that a handler's toggles keep it current. A
  // scenario started before its feedback is first shown draws nothing: the show that follows
  // draws the whole preview.
  bool feedbackShown() const { return space && xorShown; }

  VK_EDGE* edge;
  VK_POINT firstPoint;
};

// Turns the space's exclusive-or drawing on for a scope and puts back what was there.
class VK_XOR_SCOPE {
 public:
  explicit VK_XOR_SCOPE(VK_PSPACE* s);
  ~VK_XOR_SCOPE();
  VK_XOR_SCOPE(const VK_XOR_SCOPE&) = delete;
  VK_XOR_SCOPE& operator=(const VK_XOR_SCOPE&) = delete;

 private:
  VK_PSPACE* space;
  bool wasOn;
};
