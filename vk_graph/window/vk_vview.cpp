/*
 * Draws the visual view as a bevelled two-column table whose rows come from the label and value
 * string lists, and sizes and shows its frame for each run. Paint redraws everything.
 * PaintValueList redraws only the value column and does nothing while the window has no handle or
 * is hidden. StartShow takes the frame height from the label count, so the labels must be filled
 * first.
 */
#include "vk_vview.h"

#include "VK_PSPACE.h"
#include "VK_STR.h"

namespace {
// Before the first start: the height of the platform's default character box.
constexpr long kDefaultRowHeight = 12;
}  // namespace

// The counters start at zero and only grow; the row height keeps its default until StartShow reads
// a character box.
VK_VISUAL_VIEW::VK_VISUAL_VIEW() : rowHeight(kDefaultRowHeight), shows(0), ends(0), valuePaints(0) {
  SetFlag(VK_WF_OWNPAINT);
}

VK_VISUAL_VIEW::~VK_VISUAL_VIEW() {
  labels.ClearAndDestroy();
  values.ClearAndDestroy();
}

void VK_VISUAL_VIEW::AppendLabel(const char* text) { labels.Append(new VK_STRING(text)); }
void VK_VISUAL_VIEW::AppendValue(const char* text) { values.Append(new VK_STRING(text)); }

VK_RECTANGLE VK_VISUAL_VIEW::RowRectangle(long h, unsigned long n, unsigned long i, long x1, long x2) {
  // Row 0 is on top. With h = 12 and n = 3, top = 48, so row 0 spans y 36 to 51 and row 1 spans 21
  // to 36.
  const long top = (h + 4) * long(n);
  return VK_RECTANGLE(x1, top - h - long(i) * (h + 3), x2, top + 3 - long(i) * (h + 3));
}

void VK_VISUAL_VIEW::StartShow() {
  ++shows;
  if (GetHandle()) {
    VK_PSPACE ps;
    if (ps.Bind(GetHandle())) {
      SIZEF box{0, 0};
      // The box height is fixed-point with 16 fraction bits, so the shift keeps the whole pixels;
      // a failed query keeps the previous height.
      if (GpiQueryCharBox(ps, &box)) rowHeight = box.cy >> 16;
    }
  }
  if (VK_FRAME* f = GetFrame()) {
    if (f->GetHandle()) {
      const VK_RECTANGLE at = f->GetPlacement();
      // Keeps the lower-left corner and resizes the frame; with h = 12 and 3 labels the height
      // becomes 98.
      f->SetPlacement(VK_RECTANGLE(at.x1, at.y1, at.x1 + FrameWidth - 1,
                                   at.y1 + FrameHeight(rowHeight, labels.Entries()) - 1));
    }
    f->BringBack();
  }
  Invalidate();
}

void VK_VISUAL_VIEW::EndShow() {
  ++ends;
  if (VK_FRAME* f = GetFrame()) f->Hide();
}

void VK_VISUAL_VIEW::PaintValueList() {
  ++valuePaints;
  if (!GetHandle() || !IsVisible()) return;
  VK_PSPACE ps;
  if (ps.Bind(GetHandle())) UpdateValue(ps);
}

vk_boolean VK_VISUAL_VIEW::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  VK_PSPACE_STATE_GUARD keep(ps);
  ps.SetColor(CLR_PALEGRAY);
  ps.Box(update, DRO_FILL);
  PaintTable(ps);
  UpdateValue(ps);
  return 1;
}

void VK_VISUAL_VIEW::paintRows(VK_PSPACE& ps, const VK_SLIST& texts, long x1, long x2) const {
  const long h = rowHeight;
  const unsigned long n = texts.Entries();
  VK_SLIST_ITERATOR it(texts);
  unsigned long i = 0;
  while (VK_OBJECT* o = it()) {
    const VK_RECTANGLE r = RowRectangle(h, n, i, x1, x2);
    ps.SetColor(i % 2 == 0 ? CLR_DARKGRAY : CLR_DARKCYAN);
    ps.Box(r, DRO_FILL);
    ps.SetColor(CLR_BLACK);
    ps.Move(VK_POINT(r.x1 + 2, r.y1 + 2));
    ps.CharString(*static_cast<VK_STRING*>(o));
    ++i;
  }
}

void VK_VISUAL_VIEW::PaintTable(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  const long h = rowHeight;
  const long n = long(labels.Entries());
  // Example: h = 12 and n = 3 give H = 68, so the outer frame reaches y 71 and the header box
  // spans 52 to 71.
  const long H = (h + 4) * n + h + 8;
  ps.BevelFrame(VK_RECTANGLE(4, 4, 184, H + 3), CLR_BLACK, CLR_BLACK);
  ps.BevelFrame(VK_RECTANGLE(4, (h + 4) * n + 4, 184, (h + 4) * n + h + 11), CLR_BLACK, CLR_BLACK);
  ps.SetColor(CLR_BLACK);
  ps.Move(VK_POINT(85, H + 3));
  ps.Line(VK_POINT(85, 4));
  ps.SetColor(CLR_DARKBLUE);
  ps.Move(VK_POINT(6, (h + 4) * n + 8));
  ps.CharString("Name:");
  ps.Move(VK_POINT(88, (h + 4) * n + 8));
  ps.CharString("Value:");
  paintRows(ps, labels, 5, 84);
}

void VK_VISUAL_VIEW::UpdateValue(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  paintRows(ps, values, 86, 184);
}
