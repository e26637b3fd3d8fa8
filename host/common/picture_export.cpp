/*
 * Checks the extension and the requested size, grows the paper view to cover every object, then
 * derives one uniform scale. It paints into a temporary file through an export surface: white
 * ground, a paper-to-pixel view matrix, then the objects filed into a quad tree and painted in
 * z-order. The temporary file takes the target's name only after the surface closes cleanly; any
 * failure removes it and leaves the reason in why.
 */
#include "picture_export.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "VK_GOBJ.h"
#include "VK_PSPACE.h"
#include "pm_surface.h"
#include "vk_zord.h"

namespace hostexport {

Kind kindOf(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return None;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") return Png;
  if (ext == "svg") return Svg;
  if (ext == "pdf") return Pdf;
  return None;
}

bool exportPicture(const VK_SLIST& objects, const std::string& path, long width, long height, std::string& why) {
  const Kind kind = kindOf(path);
  if (kind == None) {
    why = "the output must end in .png, .svg or .pdf";
    return false;
  }
  // Width and height must both be zero (natural size) or both set.
  if (width < 0 || height < 0 || width > kMaxSide || height > kMaxSide || (width == 0) != (height == 0)) {
    why = "width and height must be whole numbers from 1 to " + std::to_string(kMaxSide);
    return false;
  }
  VK_RECTANGLE view(0, 0, 2599, 2199);
  {
    VK_SLIST_ITERATOR it(objects);
    while (VK_OBJECT* o = it()) view.Include(static_cast<VK_GOBJECT*>(o)->FullCover());
  }
  const double vw = (double)view.x2 - view.x1 + 1, vh = (double)view.y2 - view.y1 + 1;
  double scale;
  // Example: view 2600×2200 into 1300×1300 gives scale min(0.5, 0.59) = 0.5, a 1300×1100 picture
  // centred 100 pixels up.
  if (width) {
    scale = std::min(width / vw, height / vh);
  } else {
    // Never enlarges; 2600×2200 stays at scale 1, giving 2600×2200 pixels.
    scale = std::min(1.0, std::min(kMaxSide / vw, kMaxSide / vh));
    width = std::max(1L, (long)(vw * scale));
    height = std::max(1L, (long)(vh * scale));
  }
  // The matrix holds scale × 65536 as a whole number, so a smaller scale would become 0.
  if (!(scale > 0) || scale * 65536 < 1) {
    why = "the picture is too large to be painted at this size";
    return false;
  }
  // The file is made beside its place and put there when it is complete.
  const std::string temp = path + ".new";
  const PMEXPORT pk = kind == Png ? PMEXPORT_PNG : kind == Svg ? PMEXPORT_SVG : PMEXPORT_PDF;
  HPS hps = pmCreateExportPS(pk, temp.c_str(), width, height);
  if (!hps) {
    std::remove(temp.c_str());
    why = "cannot create the file";
    return false;
  }
  bool ok;
  {
    VK_PSPACE ps(hps);
    ps.SetRGBMode();
    const RECTL all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    WinFillRect(hps, &all, 0xFFFFFF);
    // Paper to device: scaled about the view's lower-left corner, centred in the output.
    MATRIXLF m{};
    m.fxM11 = m.fxM22 = static_cast<FIXED>(scale * 65536.0);
    m.lM31 = static_cast<LONG>((width - vw * scale) / 2 - view.x1 * scale);
    m.lM32 = static_cast<LONG>((height - vh * scale) / 2 - view.y1 * scale);
    m.lM33 = 1;
    ok = GpiSetDefaultViewMatrix(hps, 9, &m, TRANSFORM_REPLACE);
    if (ok) {
      VK_QTREE index(view, 4);
      VK_SLIST_ITERATOR it(objects);
      while (VK_OBJECT* o = it()) index.InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
      VK_ZSELECT_TREE visible;
      index.Select(view, visible);
      visible.PaintContains(ps);
    } else {
      why = "the picture cannot be mapped to the output";
    }
  }
  // Always closes the surface; a write failure replaces the reason only when painting succeeded,
  // keeping the first cause.
  if (!pmDestroySurfacePS(hps) && ok) {
    why = "cannot write the file";
    ok = false;
  }
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    why = "cannot put the file in its place";
    ok = false;
  }
  if (!ok) std::remove(temp.c_str());
  return ok;
}

}  // namespace hostexport
