// The editor window's benchmark picture: objects of rectangle elements in a 400 × 250 grid of
// cells over the paper, each object's rectangles (2 to 7 units a side) in its cell and reaching
// into the next ones, in eight fill colours; and the polygons a window shows of it, for the
// painting peer.
#pragma once

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "bench_polys.h"
#include "vk_geint.h"
#include "vk_txtur.h"
#include "vk_zord.h"

namespace vkbench {

inline VK_GELEMENT* rectangleElement(const VK_RECTANGLE& r, uint32_t colour) {
  VK_GELEMENT* e = new VK_GELEMENT(r.LowerLeft());
  VK_POLYLINE* p = new VK_POLYLINE();
  VK_POINT v[4] = {VK_POINT(r.x2, r.y1), VK_POINT(r.x2, r.y2), VK_POINT(r.x1, r.y2), VK_POINT(r.x1, r.y1)};
  p->SetData(v, 4);
  p->RecalcInsideCover();
  e->Append(p);
  e->CorrectCover();
  VK_TEXTURE* t = e->GetTexture();
  t->SetMode(VK_TEXTURE::FillAndStroke);
  t->SetPattern(PATSYM_SOLID);
  t->SetBackColor(colour);
  t->SetForeColor(0x000000);
  return e;
}

// Appends the objects to the list (and to `made`, when given).
inline void gridPicture(VK_SLIST& list, int objects, int perObject, std::vector<VK_GOBJECT*>* made = nullptr) {
  static const uint32_t colours[8] = {0xC04040, 0x40C040, 0x4040C0, 0xC0C040, 0x40C0C0, 0xC040C0, 0x808080, 0xE0A060};
  std::mt19937 rng(2026);
  const VK_RECTANGLE& paper = VK_GEDITOR_INTERFACE::PaperRectangle;
  const double cw = (paper.x2 + 1) / 400.0, ch = (paper.y2 + 1) / 250.0;
  for (int k = 0; k < objects; ++k) {
    VK_GOBJECT* o = new VK_GOBJECT;
    const int32_t cx = (int32_t)((k % 400) * cw), cy = (int32_t)((k / 400) * ch);
    for (int i = 0; i < perObject; ++i) {
      const int32_t w = 2 + (int32_t)(rng() % 6), h = 2 + (int32_t)(rng() % 6);
      const int32_t x = cx + (int32_t)(rng() % 7), y = cy + (int32_t)(rng() % 9);
      o->Append(rectangleElement(VK_RECTANGLE(x, y, x + w - 1, y + h - 1), colours[rng() % 8]));
    }
    o->CorrectCover();
    list.Append(o);
    if (made) made->push_back(o);
  }
}

// The rectangles the window (w × h pixels) shows, bottom first, in device coordinates (y down).
inline std::vector<Poly> visiblePolys(const VK_GEDITOR_INTERFACE* win, int w, int h) {
  const VK_TRANSFORM_MATRIX& m = win->GetViewMatrix();
  const double a = m.fxM11 / 65536.0, d = m.fxM22 / 65536.0;
  const VK_RECTANGLE visible((int32_t)std::floor((0 - m.lM31) / a) - 1, (int32_t)std::floor((0 - m.lM32) / d) - 1,
                             (int32_t)std::ceil((w - 1 - m.lM31) / a) + 1, (int32_t)std::ceil((h - 1 - m.lM32) / d) + 1);
  VK_ZSELECT_TREE t;
  win->GetZOrder()->Select(visible, t);
  std::vector<VK_GELEMENT*> v;
  t.ApplyDec([](VK_GELEMENT* e, void* data) { static_cast<std::vector<VK_GELEMENT*>*>(data)->push_back(e); }, &v);
  std::vector<Poly> polys;
  for (VK_GELEMENT* e : v) {
    const VK_POLYLINE* p = static_cast<VK_POLYLINE*>(e->First());
    const VK_POINT pts[5] = {e->GetFirstPoint(), (*p)[0], (*p)[1], (*p)[2], (*p)[3]};
    Poly q;
    for (int i = 0; i < 5; ++i) {
      q.x[i] = std::round(pts[i].x * a + m.lM31) + 0.5;
      q.y[i] = h - 0.5 - std::round(pts[i].y * d + m.lM32);
    }
    const uint32_t c = e->GetTexture()->GetBackColor();
    q.r = (c >> 16 & 0xFF) / 255.0, q.g = (c >> 8 & 0xFF) / 255.0, q.b = (c & 0xFF) / 255.0;
    polys.push_back(q);
  }
  return polys;
}

}  // namespace vkbench
