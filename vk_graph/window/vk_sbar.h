// Scroll bars of the object browser: a self-drawn bar that is thin (4 pixels) until the pointer
// reaches it and then widens to 15, with an arrow at each end that repeats while held (a window
// timer) and a thumb with a grip that can be dragged. Every change of position goes to the
// bar's receiver as an event carrying a VK_SCROLL_ACTION. The arithmetic is SCROLL_MASHIN's.
//
// Geometry inside the bar (pixels, origin lower left): each arrow takes the 15 pixels at its
// end; the track between them is length − 30 pixels long. Position 0 is at the top of a
// vertical bar and at the left of a horizontal one.
#pragma once

#include <cstdint>

#include "VK_BITMAP.h"
#include "VK_WINDOW.h"
#include "vk_graph_export.h"

// Nonzero: a horizontal bar.
typedef unsigned char sb_style;

// entries, visible, position, step. CorrectPosition keeps the last page full: when
// position + visible ≥ entries, position := max(entries − visible, 0).
class VK_GRAPH_API SCROLL_MASHIN {
 public:
  SCROLL_MASHIN() : entries(0), visible(0), position(0), step(0) {}
  SCROLL_MASHIN(unsigned long entries, unsigned long visible, unsigned long position, unsigned long step)
      : entries(static_cast<uint32_t>(entries)), visible(static_cast<uint32_t>(visible)),
        position(static_cast<uint32_t>(position)), step(static_cast<uint32_t>(step)) {}

  void Clear();
  void AppendEntries(unsigned long n);
  void PrependEnties(unsigned long n);
  void InsertAfter(unsigned long index, unsigned long n);
  vk_boolean RemoveAfter(unsigned long index, unsigned long n);
  void CorrectPosition();
  // len · visible / entries (0 without entries), at most len.
  long CalcPointerLength(long len) const;
  // len · position / entries (0 without entries).
  long GetScreenPosition(long len) const;
  // To an entry: answers the screen offset.
  long SetPosition(unsigned long p, long len);
  // From a screen offset (clamped to [0, len]): answers the position.
  unsigned long SetPosition(long s, long len);
  unsigned long CorrectDecrementSize(unsigned long d) const;
  vk_boolean IsCanIncrement() const;
  unsigned long Decrement(unsigned long d);
  unsigned long DecrementUsePage();
  unsigned long DecrementUseStep();
  unsigned long Increment(unsigned long d);
  unsigned long IncrementUsePage();
  unsigned long IncrementUseStep();

  uint32_t entries;
  uint32_t visible;
  uint32_t position;
  uint32_t step;
};

class VK_GRAPH_API VK_SCROLL_ACTION : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 4656;
  VK_SCROLL_ACTION() : oldPosition(0), newPosition(0), visible(0), entries(0) {}
  VK_SCROLL_ACTION(const VK_SCROLL_ACTION& other) = default;
  VK_SCROLL_ACTION(unsigned long oldPosition, unsigned long newPosition, unsigned long visible,
                   unsigned long entries)
      : oldPosition(static_cast<uint32_t>(oldPosition)), newPosition(static_cast<uint32_t>(newPosition)),
        visible(static_cast<uint32_t>(visible)), entries(static_cast<uint32_t>(entries)) {}
  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  uint32_t oldPosition;
  uint32_t newPosition;
  uint32_t visible;
  uint32_t entries;
};

class VK_GRAPH_API VK_SCROLLBAR : public VK_WINDOW {
 public:
  static constexpr unsigned long Id = 4649;
  static constexpr unsigned long RepeatTimer = 1021;
  // Timer delays: before the first repeat of a horizontal bar, of a vertical one, and between
  // repeats.
  static constexpr unsigned long FirstDelayHorizontal = 120, FirstDelayVertical = 80, RepeatDelay = 80;
  enum : unsigned char {
    Idle = 0,
    IncrementPressed = 1,
    DecrementPressed = 2,
    IncrementRepeat = 3,
    DecrementRepeat = 4,
    Dragging = 5,
    Collapsed = 6
  };
  // Thin and wide thickness of the bar.
  static constexpr long Thin = 4, Wide = 15;

  VK_SCROLLBAR();
  VK_SCROLLBAR(const VK_SCROLLBAR& other);
  VK_SCROLLBAR& operator=(const VK_SCROLLBAR&) = delete;
  VK_SCROLLBAR(sb_style horizontal, const VK_POINT& origin, long length, unsigned long entries,
               unsigned long position, unsigned long visible, unsigned long step);
  ~VK_SCROLLBAR() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  vk_boolean Timer(unsigned long id) override;
  vk_boolean MouseMove(const VK_POINT& point, unsigned short hitTest, unsigned short keyFlags) override;
  vk_boolean MouseButtonDClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                               unsigned short keyFlags) override;
  vk_boolean MouseButtonPress(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;
  vk_boolean MouseButtonRelease(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                unsigned short keyFlags) override;
  void HideBar(VK_PSPACE& ps) const;
  void PaintBar(VK_PSPACE& ps, vk_boolean pressed) const;

  unsigned long GetPosition() const { return machine->position; }
  void SetPosition(unsigned long p);
  void SetEntries(unsigned long n);
  void SetVisibleLength(unsigned long v);
  void GenerateEvent(unsigned short code, unsigned long old);

  const SCROLL_MASHIN& Machine() const { return *machine; }
  unsigned char State() const { return state; }
  vk_boolean IsHorizontal() const { return horizontal ? 1 : 0; }
  // The thumb's rectangle in the bar (corners inside); false when no thumb is drawn.
  vk_boolean ThumbRect(VK_RECTANGLE& r) const;

 private:
  long length() const;
  void step(vk_boolean increment);
  void drawArrow(vk_boolean increment, vk_boolean pressed);
  void drawArrow(VK_PSPACE& ps, vk_boolean increment, vk_boolean pressed) const;
  void resize(vk_boolean widen);

  SCROLL_MASHIN* machine;
  int32_t grabOffset;
  sb_style horizontal;
  unsigned char state;
};
