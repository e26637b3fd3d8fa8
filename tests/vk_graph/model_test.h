// Builders shared by the picture model's tests: polylines through given points, rectangle
// elements with a solid texture, objects holding them.
#pragma once

#include <initializer_list>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_txtur.h"

namespace modeltest {

// A polyline through the points, its inside cover computed.
inline VK_POLYLINE* polyline(std::initializer_list<VK_POINT> pts) {
  std::vector<VK_POINT> v(pts);
  VK_POLYLINE* p = new VK_POLYLINE(v.data(), v.size());
  p->RecalcInsideCover();
  return p;
}

// A texture that fills solid in `back` (mode 1, or 3 to stroke in `fore` as well).
inline VK_TEXTURE* solid(uint32_t back, int32_t mode = VK_TEXTURE::FillOnly, uint32_t fore = 0x000000) {
  VK_TEXTURE* t = new VK_TEXTURE();
  t->SetMode(mode);
  t->SetPattern(PATSYM_SOLID);
  t->SetBackColor(back);
  t->SetForeColor(fore);
  return t;
}

// The closed rectangle (x1, y1)–(x2, y2) as one polyline from its lower-left corner.
inline VK_GELEMENT* rectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, VK_TEXTURE* t = nullptr) {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x1, y1));
  e->Append(polyline({{x2, y1}, {x2, y2}, {x1, y2}, {x1, y1}}));
  if (t) e->SetTexture(t);
  return e;
}

// An object holding the elements in this order.
inline VK_GOBJECT* object(std::initializer_list<VK_GELEMENT*> elements) {
  VK_GOBJECT* o = new VK_GOBJECT();
  for (VK_GELEMENT* e : elements) o->Append(e);
  o->CorrectCover();
  return o;
}

}  // namespace modeltest
