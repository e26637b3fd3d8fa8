#include "vk_vview.h"

#include "VK_PSPACE.h"
#include "VK_STR.h"

VK_VISUAL_VIEW::VK_VISUAL_VIEW() : rowHeight(12), shows(0), ends(0), valuePaints(0) {}

VK_VISUAL_VIEW::~VK_VISUAL_VIEW() {
  labels.ClearAndDestroy();
  values.ClearAndDestroy();
}

void VK_VISUAL_VIEW::AppendLabel(const char* text) { labels.Append(new VK_STRING(text)); }
void VK_VISUAL_VIEW::AppendValue(const char* text) { values.Append(new VK_STRING(text)); }

void VK_VISUAL_VIEW::StartShow() {
  ++shows;
  if (VK_FRAME* f = GetFrame()) f->BringBack();
  Invalidate();
}

void VK_VISUAL_VIEW::EndShow() {
  ++ends;
  if (VK_FRAME* f = GetFrame()) f->Hide();
}

void VK_VISUAL_VIEW::PaintValueList() {
  ++valuePaints;
  Invalidate();
}

vk_boolean VK_VISUAL_VIEW::Paint(VK_PSPACE& ps, VK_RECTANGLE& update) {
  ps.SetColor(CLR_PALEGRAY);
  ps.Box(update, DRO_FILL);
  paintTable(ps);
  return 1;
}

void VK_VISUAL_VIEW::paintTable(VK_PSPACE& ps) const {
  const VK_RECTANGLE r = GetRectangle();
  long y = r.y2 - rowHeight - 4;
  VK_SLIST_ITERATOR l(labels), v(values);
  ps.SetColor(CLR_BLACK);
  for (;;) {
    VK_OBJECT* label = l();
    VK_OBJECT* value = v();
    if (!label && !value) break;
    if (label) {
      ps.Move(VK_POINT(2, y));
      ps.CharString(*static_cast<VK_STRING*>(label));
    }
    if (value) {
      ps.Move(VK_POINT(88, y));
      ps.CharString(*static_cast<VK_STRING*>(value));
    }
    y -= rowHeight + 4;
  }
}
