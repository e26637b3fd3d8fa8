// Text: outline fonts found through fontconfig and drawn by cairo's FreeType backend.
#include <cairo-ft.h>

#include "gpi_impl.h"

namespace pmgpi {

struct LogFont {
  std::string family;
  bool bold = false;
  cairo_font_face_t* face = nullptr;
};

void releaseLogFont(LogFont* f) {
  if (!f) return;
  if (f->face) cairo_font_face_destroy(f->face);
  delete f;
}

void releaseFonts(PS* ps) {
  for (auto& kv : ps->fonts) releaseLogFont(kv.second);
  ps->fonts.clear();
}

}  // namespace pmgpi
