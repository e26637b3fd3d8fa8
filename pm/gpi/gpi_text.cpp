// Text: outline fonts found through fontconfig and drawn by cairo's FreeType backend.
//
// Layout is done once per call with unhinted metrics, so that text boxes and character
// positions scale linearly with the character box and agree with what is drawn: the
// drawing uses the very glyph positions the queries report.
#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <iconv.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gpi_impl.h"

namespace pmgpi {

// One font made by GpiCreateLogFont, or the shared default; the flags are taken from the face
// actually found, so they may differ from what was asked for.
struct LogFont {
  std::string family;
  std::string face;  // full name of the face found
  bool bold = false;
  bool italic = false;
  // Held by this object and destroyed in releaseLogFont; a null face is skipped there.
  cairo_font_face_t* fontFace = nullptr;
};

void releaseLogFont(LogFont* f) {
  if (!f) return;
  if (f->fontFace) cairo_font_face_destroy(f->fontFace);
  delete f;
}

// Releases every logical font of the space and empties its map, so a later currentFont falls back
// to the default font.
void releaseFonts(PS* ps) {
  for (auto& kv : ps->fonts) releaseLogFont(kv.second);
  ps->fonts.clear();
}

namespace {

// Glyph positions are laid out at this many units to the em.
constexpr double kEm = 256.0;

// Fallback family for names that match nothing; it is also the family of the shared default font.
const char kDefaultFamily[] = "DejaVu Sans";

// Code page 866 to UTF-8, one entry per byte, built once through iconv.
const std::string* codePageTable() {
  // Built on first use and kept for the life of the process. Bytes below 0x20 become a space,
  // ASCII is copied as is, and each upper-half byte is converted alone. If iconv cannot be opened,
  // the whole upper half reads "?".
  static std::string* table = [] {
    auto* t = new std::string[256];
    iconv_t cd = iconv_open("UTF-8", "CP866");
    for (int b = 0; b < 256; ++b) {
      if (b < 0x20) {
        t[b] = " ";  // control characters have no glyphs of their own
        continue;
      }
      if (b < 0x80 || cd == (iconv_t)-1) {
        t[b] = std::string(1, (char)(b < 0x80 ? b : '?'));
        continue;
      }
      char in = (char)b, out[8];
      char* ip = &in;
      char* op = out;
      size_t il = 1, ol = sizeof out;
      if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1)
        t[b] = "?";
      else
        t[b] = std::string(out, (size_t)(op - out));
    }
    if (cd != (iconv_t)-1) iconv_close(cd);
    return t;
  }();
  return table;
}


// FcInit runs only once; every later call reuses its result.
bool fcReady() {
  static bool ok = FcInit() == FcTrue;
  return ok;
}

// Returns the first value of the property, or an empty string when it is absent.
std::string fcString(FcPattern* p, const char* object) {
  FcChar8* v = nullptr;
  if (FcPatternGetString(p, object, 0, &v) == FcResultMatch && v) return reinterpret_cast<const char*>(v);
  return std::string();
}

// Returns the first integer value, or `dflt` when the property is missing or not an integer.
int fcInt(FcPattern* p, const char* object, int dflt) {
  int v;
  return FcPatternGetInteger(p, object, 0, &v) == FcResultMatch ? v : dflt;
}

// The installed outline faces, one entry per family and style, in a stable order.
struct FaceInfo {
  // Can be empty in fontconfig; such entries are dropped before they are returned.
  std::string family;
  // Falls back to family plus style, for example "DejaVu Sans" and "Bold" give "DejaVu Sans Bold".
  std::string fullname;
  std::string style;
  std::string file;
  // Face index inside the file, for collections that hold several faces.
  int index = 0;
  int weight = FC_WEIGHT_REGULAR;
  int slant = FC_SLANT_ROMAN;
};

// Queries fontconfig afresh on every call; nothing here is cached.
std::vector<FaceInfo> outlineFaces() {
  std::vector<FaceInfo> faces;
  if (!fcReady()) return faces;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_STYLE, FC_FILE, FC_INDEX, FC_WEIGHT, FC_SLANT, nullptr);
  FcFontSet* fs = FcFontList(nullptr, pat, os);
  FcObjectSetDestroy(os);
  FcPatternDestroy(pat);
  if (!fs) return faces;
  for (int i = 0; i < fs->nfont; ++i) {
    FcPattern* p = fs->fonts[i];
    FaceInfo f;
    f.family = fcString(p, FC_FAMILY);
    f.style = fcString(p, FC_STYLE);
    f.fullname = fcString(p, FC_FULLNAME);
    if (f.fullname.empty()) f.fullname = f.family + (f.style.empty() ? "" : " " + f.style);
    f.file = fcString(p, FC_FILE);
    f.index = fcInt(p, FC_INDEX, 0);
    f.weight = fcInt(p, FC_WEIGHT, FC_WEIGHT_REGULAR);
    f.slant = fcInt(p, FC_SLANT, FC_SLANT_ROMAN);
    // A face without a family or a file cannot be matched or loaded, so it is skipped.
    if (f.family.empty() || f.file.empty()) continue;
    faces.push_back(f);
  }
  FcFontSetDestroy(fs);
  // The sort places duplicates next to each other, as std::unique below requires. Among equal
  // faces it leaves the one with the smaller file path first, and that is the one kept.
  std::sort(faces.begin(), faces.end(), [](const FaceInfo& a, const FaceInfo& b) {
    if (a.family != b.family) return a.family < b.family;
    if (a.weight != b.weight) return a.weight < b.weight;
    if (a.slant != b.slant) return a.slant < b.slant;
    if (a.fullname != b.fullname) return a.fullname < b.fullname;
    return a.file < b.file;
  });
  // The same face in several formats (CFF and Type 1) counts once.
  faces.erase(std::unique(faces.begin(), faces.end(),
                          [](const FaceInfo& a, const FaceInfo& b) {
                            return a.family == b.family && a.fullname == b.fullname && a.weight == b.weight &&
                                   a.slant == b.slant;
                          }),
              faces.end());
  return faces;
}

// Loads the face by file and index alone, so no other fontconfig substitution takes part. Returns
// null when cairo reports an error.
cairo_font_face_t* faceFromFile(const FaceInfo& f) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FILE, reinterpret_cast<const FcChar8*>(f.file.c_str()));
  FcPatternAddInteger(p, FC_INDEX, f.index);
  cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(p);
  FcPatternDestroy(p);
  if (cairo_font_face_status(face) != CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(face);
    return nullptr;
  }
  return face;
}

// Resolves a family or face name with a weight and slant to an installed outline face.
// `exact` tells whether the name itself was found.
bool resolveFace(const std::string& name, bool bold, bool italic, FaceInfo* out, bool* exact) {
  // Every resolve lists the installed faces again, so newly installed fonts are seen without a
  // restart.
  std::vector<FaceInfo> faces = outlineFaces();
  if (faces.empty()) return false;
  // Scores each face of the family: 4 per unit of weight distance plus 1000 for a wrong slant.
  // Example with bold asked and no italic: Bold (200, roman) scores 0, Regular (80) scores 480,
  // Bold Italic scores 1000. Weight distances never exceed 210, so the penalty of 840 stays below
  // 1000 and a right slant always wins. On a tie the face earlier in the sort order stays.
  auto pick = [&](const std::string& family) -> const FaceInfo* {
    const FaceInfo* best = nullptr;
    int bestScore = 1 << 30;
    int wantWeight = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
    for (const FaceInfo& f : faces) {
      if (strcasecmp(f.family.c_str(), family.c_str()) != 0) continue;
      int score = std::abs(f.weight - wantWeight) * 4 + ((f.slant != FC_SLANT_ROMAN) != italic ? 1000 : 0);
      if (score < bestScore) best = &f, bestScore = score;
    }
    return best;
  };
  // A family name with the weight and slant asked for; otherwise a full face name picks
  // that very face.
  if (const FaceInfo* f = pick(name)) {
    *out = *f;
    *exact = true;
    // Family names are tried before full names, so a name that is both a family and a face name
    // picks by weight and slant.
    return true;
  }
  for (const FaceInfo& f : faces)
    if (!name.empty() && strcasecmp(f.fullname.c_str(), name.c_str()) == 0) {
      *out = f;
      *exact = true;
      // A full-name match ignores `bold` and `italic`: that exact face is used.
      return true;
    }
  *exact = false;
  // No exact match: the default family, with the weight and slant asked for, and `exact` reports
  // false.
  if (const FaceInfo* f = pick(kDefaultFamily)) {
    *out = *f;
    return true;
  }
  *out = faces.front();
  return true;
}

// Returns a new LogFont that the caller owns, or null when no face exists or the file fails to
// load.
LogFont* makeLogFont(const std::string& name, bool bold, bool italic, bool* exact) {
  FaceInfo info;
  if (!resolveFace(name, bold, italic, &info, exact)) return nullptr;
  cairo_font_face_t* face = faceFromFile(info);
  if (!face) return nullptr;
  LogFont* f = new LogFont();
  f->family = info.family;
  f->face = info.fullname;
  f->bold = info.weight >= FC_WEIGHT_DEMIBOLD;
  f->italic = info.slant != FC_SLANT_ROMAN;
  f->fontFace = face;
  return f;
}

// Built once and never released; it is null if no face could be loaded, and callers check for
// that.
LogFont* defaultFont() {
  static LogFont* f = [] {
    bool exact;
    return makeLogFont(kDefaultFamily, false, false, &exact);
  }();
  return f;
}

// Any charSet with no entry in the map, LCID_DEFAULT included, uses the default font.
LogFont* currentFont(PS* ps) {
  auto it = ps->fonts.find(ps->charSet);
  return it != ps->fonts.end() ? it->second : defaultFont();
}

// Returns new options that the caller must destroy. Metric hinting is off so that advances scale
// exactly with size, which keeps queries and drawing in agreement.
cairo_font_options_t* fontOptions(bool antialias) {
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_antialias(o, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  return o;
}

// A string laid out in text space: x along the baseline, y down, kEm units to the em,
// starting at the origin.
struct Layout {
  // One glyph per character, positioned in text space; given increments overwrite these x values.
  std::vector<cairo_glyph_t> glyphs;
  std::vector<double> pen;  // start of each character and the end, n + 1 values
  double ascent = 0, descent = 0;
  cairo_matrix_t toWorld;  // text space -> world, relative to the start point
  bool drawable = false;   // toWorld is invertible
};

// Returns false on a missing font, a font error, or a string that maps to a different number of
// glyphs. When it succeeds, glyph i always belongs to character i.
bool layout(PS* ps, LONG n, const char* s, const LONG* increments, Layout* L) {
  LogFont* f = currentFont(ps);
  if (!f) return false;
  cairo_matrix_t fm, id;
  // The font is scaled to kEm with an identity device matrix, so ascent, descent and glyph x
  // values are all in text units.
  cairo_matrix_init_scale(&fm, kEm, kEm);
  cairo_matrix_init_identity(&id);
  cairo_font_options_t* o = fontOptions(false);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(f->fontFace, &fm, &id, o);
  cairo_font_options_destroy(o);
  if (cairo_scaled_font_status(sf) != CAIRO_STATUS_SUCCESS) {
    cairo_scaled_font_destroy(sf);
    return false;
  }
  cairo_font_extents_t fe;
  cairo_scaled_font_extents(sf, &fe);
  L->ascent = fe.ascent;
  L->descent = fe.descent;
  L->glyphs.clear();
  // pen starts as {0}, so an empty string still has a width of 0 and one position.
  L->pen.assign(1, 0.0);
  if (n > 0) {
    std::string utf8 = cp866ToUtf8(s, n);
    cairo_glyph_t* gl = nullptr;
    int ng = 0;
    cairo_status_t st = cairo_scaled_font_text_to_glyphs(sf, 0, 0, utf8.data(), (int)utf8.size(), &gl, &ng, nullptr,
                                                         nullptr, nullptr);
    // A glyph count different from the character count would break the per-character indexing of
    // pen and increments, so the string is refused.
    if (st != CAIRO_STATUS_SUCCESS || ng != n) {
      if (gl) cairo_glyph_free(gl);
      cairo_scaled_font_destroy(sf);
      return false;
    }
    L->glyphs.assign(gl, gl + ng);
    cairo_glyph_free(gl);
    // End of the string: the last glyph's advance.
    cairo_text_extents_t te;
    cairo_scaled_font_glyph_extents(sf, &L->glyphs.back(), 1, &te);
    // Example: glyphs at x 0 and 140 and a last advance of 120 give pen {0, 140, 260}.
    for (int i = 1; i < ng; ++i) L->pen.push_back(L->glyphs[(size_t)i].x);
    L->pen.push_back(L->glyphs.back().x + te.x_advance);
  }
  cairo_scaled_font_destroy(sf);

  // Text space -> world: em units to the character box, shear, baseline angle.
  double cx = fx(ps->charBox.cx), cy = fx(ps->charBox.cy);
  cairo_matrix_t m, t;
  // Scaling by the character box maps one em to cx by cy world units; the negative y turns text
  // space's y-down into world's y-up. Example: a box 12 by 12 makes each text unit 12/256 world
  // units.
  cairo_matrix_init_scale(&m, cx / kEm, -cy / kEm);  // y up from here on
  // Shear is x over y: (1, 2) gives k = 0.5, which shifts a point 0.5 world units right for each
  // unit it lies above the baseline. Because the y shear component is never 0 after
  // GpiSetCharShear, the y check only guards the initial state.
  double k = ps->charShear.y != 0 ? (double)ps->charShear.x / ps->charShear.y : 0.0;
  cairo_matrix_init(&t, 1, 0, k, 1, 0, 0);
  // cairo_matrix_multiply applies its first matrix first, so points are scaled, then sheared, then
  // rotated.
  cairo_matrix_multiply(&m, &m, &t);
  double ax = ps->charAngle.x, ay = ps->charAngle.y;
  if (ax == 0 && ay == 0) ax = 1;
  // The baseline direction as an angle: (1, 0) keeps it horizontal and (0, 1) turns it to 90
  // degrees.
  cairo_matrix_init_rotate(&t, std::atan2(ay, ax));
  cairo_matrix_multiply(&m, &m, &t);
  L->toWorld = m;
  // A zero determinant, for example from a zero-width character box, means nothing can be drawn;
  // queries still get their coordinates.
  L->drawable = std::fabs(m.xx * m.yy - m.xy * m.yx) > 1e-18;

  if (increments && n > 0) {
    // Given character increments in world units along the baseline.
    double unit = std::hypot(m.xx, m.yx);  // world units per text unit along x
    double x = 0;
    for (LONG i = 0; i < n; ++i) {
      L->glyphs[(size_t)i].x = x;
      L->pen[(size_t)i] = x;
      x += unit > 0 ? increments[i] / unit : 0;
    }
    L->pen[(size_t)n] = x;
  }
  return true;
}

// A text-space point in world units from `start`, rounded; false when it is out of range.
bool roundedWorld(const cairo_matrix_t& m, double x, double y, const POINTL& start, POINTL* out) {
  // The bound check is written as a negation so that NaN also fails it.
  cairo_matrix_transform_point(&m, &x, &y);
  double rx = std::round(x + start.x), ry = std::round(y + start.y);
  if (!(std::fabs(rx) <= 2147483647.0 && std::fabs(ry) <= 2147483647.0)) return false;
  *out = POINTL{(LONG)rx, (LONG)ry};
  return true;
}

// Fills the first five TXTBOX entries. Text space has y down, so -ascent is the top; CONCAT is the
// end of the baseline, where the next string continues.
bool textBox(const Layout& L, const POINTL& start, POINTL* box) {
  double w = L.pen.back();
  return roundedWorld(L.toWorld, 0, -L.ascent, start, &box[TXTBOX_TOPLEFT]) &&
         roundedWorld(L.toWorld, 0, L.descent, start, &box[TXTBOX_BOTTOMLEFT]) &&
         roundedWorld(L.toWorld, w, -L.ascent, start, &box[TXTBOX_TOPRIGHT]) &&
         roundedWorld(L.toWorld, w, L.descent, start, &box[TXTBOX_BOTTOMRIGHT]) &&
         roundedWorld(L.toWorld, w, 0, start, &box[TXTBOX_CONCAT]);
}

// Like the figures, text whose box lies beyond the device coordinate range is refused.
bool textInRange(const PS* ps, const POINTL* box) {
  // Only the four corners are checked; 1 << 22 is 4194304 device units on each axis.
  for (int i = 0; i < 4; ++i) {
    double dx, dy;
    worldToDevice(ps, box[i].x, box[i].y, &dx, &dy);
    if (!(std::fabs(dx) <= (1 << 22) && std::fabs(dy) <= (1 << 22))) return false;
  }
  return true;
}

// Sets the context for drawing in text space at `start`: matrix and font.
void enterTextSpace(PS* ps, const Layout& L, const POINTL& start, bool antialias) {
  // The cairo matrix maps text space through toWorld, the start point and worldToCairo, so glyphs
  // at size kEm come out at the character box size. The caller restores worldToCairo afterwards.
  cairo_t* cr = ps->cr;
  cairo_matrix_t m = L.toWorld;
  m.x0 = start.x;
  m.y0 = start.y;
  cairo_matrix_multiply(&m, &m, &ps->worldToCairo);
  cairo_set_matrix(cr, &m);
  cairo_set_font_face(cr, currentFont(ps)->fontFace);
  cairo_set_font_size(cr, kEm);
  cairo_font_options_t* o = fontOptions(antialias);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

// Strings are at most 32767 characters, as anything the editor lays out.
// Appends the glyph outlines of a laid-out string at `start` to the context's path. The
// outlines are taken at the layout size and mapped by us, so that no glyph is ever loaded
// at the (possibly enormous or degenerate) size it has on the device.
void appendGlyphOutlines(PS* ps, const Layout& L, const POINTL& start) {
  // Expects the context matrix to be worldToCairo on entry and leaves it set so on return.
  cairo_t* cr = ps->cr;
  cairo_path_t* kept = cairo_copy_path(cr);  // under worldToCairo: the path being built, if any
  // With the identity matrix, the path already being built is copied in device coordinates; it is
  // re-appended below, so glyph outlines add to it rather than replacing it.
  cairo_identity_matrix(cr);
  cairo_path_t* keptDevice = cairo_copy_path(cr);
  cairo_path_destroy(kept);
  cairo_new_path(cr);
  cairo_set_font_face(cr, currentFont(ps)->fontFace);
  cairo_set_font_size(cr, kEm);
  cairo_font_options_t* o = fontOptions(false);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
  // Outlines are made at size kEm in text units and at the glyphs' text-space positions; the loop
  // below maps them to the device.
  cairo_glyph_path(cr, L.glyphs.data(), (int)L.glyphs.size());
  cairo_path_t* glyphs = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, keptDevice);
  cairo_path_destroy(keptDevice);
  cairo_matrix_t m = L.toWorld;
  m.x0 = start.x;
  m.y0 = start.y;
  cairo_matrix_multiply(&m, &m, &ps->worldToCairo);
  if (glyphs->status == CAIRO_STATUS_SUCCESS) {
    // header.length counts the header element too, so points run from 1 to length - 1, and a
    // close-path element has none.
    for (int i = 0; i < glyphs->num_data; i += glyphs->data[i].header.length) {
      cairo_path_data_t* e = &glyphs->data[i];
      for (int k = 1; k < e->header.length; ++k) cairo_matrix_transform_point(&m, &e[k].point.x, &e[k].point.y);
    }
    cairo_append_path(cr, glyphs);
  }
  cairo_path_destroy(glyphs);
  cairo_set_matrix(cr, &ps->worldToCairo);
}

// Accepts 0 to 32767 characters; the string pointer may be null only when the count is 0.
bool validString(LONG n, const char* s) { return n >= 0 && n <= 32767 && (n == 0 || s); }

// Draws (or adds to the path being built) a laid-out string at `start`.
LONG drawLayout(PS* ps, const Layout& L, const POINTL& start) {
  cairo_t* cr = ps->cr;
  // While a path or area is being built, text only adds outlines and paints nothing.
  bool building = ps->buildingPath || ps->buildingArea;
  // Nothing is drawn for a degenerate transform, an empty string or a view that cannot be
  // inverted, yet the call still counts as a success.
  if (!L.drawable || L.glyphs.empty() || !ps->viewInvertible) return GPI_OK;
  if (building) {
    appendGlyphOutlines(ps, L, start);
    // GpiCharString reopens a subpath at the end of the string afterwards.
    ps->subpathOpen = false;
    return GPI_OK;
  }
  // FM_LEAVEALONE paints nothing, not even the background.
  if (ps->mix == FM_LEAVEALONE) return GPI_OK;
  LONG rc = GPI_OK;
  if (ps->backMix == BM_OVERPAINT) {
    // The character cells in the background colour first.
    double w = L.pen.back();
    // The background cell is the text box, made from pen and font extents and built in world
    // coordinates at the start point.
    cairo_matrix_t m = L.toWorld;
    m.x0 = start.x;
    m.y0 = start.y;
    double xs[4] = {0, w, w, 0}, ys[4] = {-L.ascent, -L.ascent, L.descent, L.descent};
    cairo_new_path(cr);
    for (int i = 0; i < 4; ++i) {
      double x = xs[i], y = ys[i];
      cairo_matrix_transform_point(&m, &x, &y);
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    // Colour and pattern are swapped for a solid fill in the background colour and restored right
    // after, so the caller's state is unchanged.
    LONG color = ps->color, pattern = ps->pattern, set = ps->patternSet;
    ps->color = ps->backColor;
    ps->pattern = PATSYM_SOLID;
    ps->patternSet = LCID_DEFAULT;
    rc = renderPath(ps, Paint::Fill, true, nullptr);
    ps->color = color;
    ps->pattern = pattern;
    ps->patternSet = set;
  }
  // Glyph images are rendered at their device size; very large characters (a deep zoom)
  // are filled as outlines instead, which the clip keeps cheap.
  cairo_matrix_t dev = L.toWorld;
  cairo_matrix_multiply(&dev, &dev, &ps->worldToCairo);
  // Measures device pixels per em. Example: a 12-unit box at identity scale gives (12 + 12) / 256
  // * 256 = 24, so glyph images are used; a box of 300 gives 600, over 512, so outlines are
  // filled. Written as a negation so NaN counts as huge.
  bool huge = !((std::fabs(dev.xx) + std::fabs(dev.xy) + std::fabs(dev.yx) + std::fabs(dev.yy)) * kEm <= 512);
  if ((ps->mix == FM_DEFAULT || ps->mix == FM_OVERPAINT) && !huge) {
    enterTextSpace(ps, L, start, ps->antialias);
    setSourceRGB(cr, resolveColor(ps, ps->color, false));
    cairo_show_glyphs(cr, L.glyphs.data(), (int)L.glyphs.size());
    cairo_set_matrix(cr, &ps->worldToCairo);
    // The context status is sticky, so an error from show_glyphs is reported here as GPI_ERROR.
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) rc = GPI_ERROR;
  } else {
    // Bitwise mixes (and huge characters) go through the glyph outlines.
    cairo_new_path(cr);
    // The path was cleared first, so only the glyph outlines are filled, in the current colour and
    // mix but with a solid pattern.
    appendGlyphOutlines(ps, L, start);
    LONG pattern = ps->pattern, set = ps->patternSet;
    ps->pattern = PATSYM_SOLID;
    ps->patternSet = LCID_DEFAULT;
    rc = renderPath(ps, Paint::Fill, true, nullptr);
    ps->pattern = pattern;
    ps->patternSet = set;
  }
  return rc;
}

// Fills the fields that do not depend on size; scaleMetrics adds the sized ones. The memset
// together with FACESIZE - 1 keeps both names terminated.
void fillMetrics(const FaceInfo& f, FONTMETRICS* fm) {
  std::memset(fm, 0, sizeof *fm);
  std::strncpy(fm->szFamilyname, f.family.c_str(), FACESIZE - 1);
  std::strncpy(fm->szFacename, f.fullname.c_str(), FACESIZE - 1);
  fm->usCodePage = 866;
  fm->fsDefn = FM_DEFN_OUTLINE;
  fm->fsSelection = (USHORT)((f.weight >= FC_WEIGHT_DEMIBOLD ? FM_SEL_BOLD : 0) |
                             (f.slant != FC_SLANT_ROMAN ? FM_SEL_ITALIC : 0));
  // fontconfig weights 0..210 onto classes 1..9.
  int w = f.weight;
  // Example: regular (80) is not below FC_WEIGHT_REGULAR, so it reaches class 5; bold (200) maps
  // to 7; anything above extrabold maps to 9.
  fm->usWeightClass = (USHORT)(w <= FC_WEIGHT_EXTRALIGHT ? 2 : w <= FC_WEIGHT_LIGHT ? 3 : w < FC_WEIGHT_REGULAR ? 4
                               : w <= FC_WEIGHT_MEDIUM ? 5 : w <= FC_WEIGHT_DEMIBOLD ? 6 : w <= FC_WEIGHT_BOLD ? 7
                               : w <= FC_WEIGHT_EXTRABOLD ? 8 : 9);
  fm->usWidthClass = 5;
  fm->sXDeviceRes = fm->sYDeviceRes = 96;
  fm->sFirstChar = 32;
  fm->sLastChar = 255;
  // Counted from sFirstChar: '?' (63) minus 32 is 31.
  fm->sDefaultChar = '?' - 32;
  fm->sBreakChar = 0;
  fm->sNominalPointSize = 120;
  fm->sMinimumPointSize = 10;
  fm->sMaximumPointSize = 14400;
  fm->lMatch = 0;
}

// Metrics at an em of `em` world units, from the face itself.
void scaleMetrics(cairo_font_face_t* face, double em, FONTMETRICS* fm) {
  // Any failure of the scaled font leaves the fields from fillMetrics untouched.
  cairo_matrix_t m, id;
  cairo_matrix_init_scale(&m, em, em);
  cairo_matrix_init_identity(&id);
  cairo_font_options_t* o = fontOptions(false);
  cairo_scaled_font_t* sf = cairo_scaled_font_create(face, &m, &id, o);
  cairo_font_options_destroy(o);
  if (cairo_scaled_font_status(sf) == CAIRO_STATUS_SUCCESS) {
    cairo_font_extents_t fe;
    cairo_scaled_font_extents(sf, &fe);
    cairo_text_extents_t x, avg;
    cairo_scaled_font_text_extents(sf, "x", &x);
    cairo_scaled_font_text_extents(sf, "abcdefghijklmnopqrstuvwxyz", &avg);
    fm->lEmHeight = (LONG)std::lround(em);
    // y_bearing is negative above the baseline, so its negation is the x height.
    fm->lXHeight = (LONG)std::lround(-x.y_bearing);
    fm->lMaxAscender = (LONG)std::lround(fe.ascent);
    fm->lMaxDescender = (LONG)std::lround(fe.descent);
    fm->lLowerCaseAscent = fm->lMaxAscender;
    fm->lLowerCaseDescent = fm->lMaxDescender;
    // Leading inside the cell is whatever ascent plus descent exceeds the em by; it can round to a
    // negative value.
    fm->lInternalLeading = (LONG)std::lround(fe.ascent + fe.descent - em);
    fm->lExternalLeading = (LONG)std::lround(std::max(0.0, fe.height - fe.ascent - fe.descent));
    // Average advance of the 26 lowercase letters.
    fm->lAveCharWidth = (LONG)std::lround(avg.x_advance / 26);
    fm->lMaxCharInc = (LONG)std::lround(fe.max_x_advance);
    fm->lEmInc = (LONG)std::lround(em);
    fm->lMaxBaselineExt = fm->lMaxAscender + fm->lMaxDescender;
    // Fixed fractions of the em. At em 16: underscore size 1, position 2, strikeout 4, sub- and
    // superscript sizes 10, subscript offset 2, superscript offset 7.
    fm->lUnderscoreSize = std::max<LONG>(1, (LONG)std::lround(em / 16));
    fm->lUnderscorePosition = std::max<LONG>(1, (LONG)std::lround(em / 8));
    fm->lStrikeoutSize = fm->lUnderscoreSize;
    fm->lStrikeoutPosition = (LONG)std::lround(em / 4);
    fm->lSubscriptXSize = fm->lSuperscriptXSize = (LONG)std::lround(em * 0.6);
    fm->lSubscriptYSize = fm->lSuperscriptYSize = (LONG)std::lround(em * 0.6);
    fm->lSubscriptYOffset = (LONG)std::lround(em * 0.15);
    fm->lSuperscriptYOffset = (LONG)std::lround(em * 0.45);
  }
  cairo_scaled_font_destroy(sf);
}

}  // namespace

// Each byte is read as unsigned so that bytes from 0x80 up index table entries 128 to 255; a
// single byte may become several UTF-8 bytes.
std::string cp866ToUtf8(const char* s, LONG n) {
  const std::string* t = codePageTable();
  std::string out;
  out.reserve((size_t)n * 2);
  for (LONG i = 0; i < n; ++i) out += t[(unsigned char)s[i]];
  return out;
}

}  // namespace pmgpi

using namespace pmgpi;

LONG GpiCreateLogFont(HPS hps, const char* pName, LONG lLcid, const FATTRS* pfat) {
  PS* ps = lookup(hps);
  // Ids range from 1 to 254, and an id already used for a bitmap is refused.
  if (!ps || !pfat || lLcid < 1 || lLcid > 254 || ps->bitmapIds.count(lLcid)) return GPI_ERROR;
  // The face name is read up to FACESIZE bytes even when it has no terminator.
  std::string name(pfat->szFacename, strnlen(pfat->szFacename, FACESIZE));
  bool exact = false;
  LogFont* f = makeLogFont(name, (pfat->fsSelection & FATTR_SEL_BOLD) != 0, (pfat->fsSelection & FATTR_SEL_ITALIC) != 0,
                           &exact);
  if (!f) return GPI_ERROR;
  auto it = ps->fonts.find(lLcid);
  // Redefining an id releases the old font; if it is the current charset, the next call uses the
  // new one.
  if (it != ps->fonts.end()) releaseLogFont(it->second);
  ps->fonts[lLcid] = f;
  // FONT_DEFAULT means a substitute face was used.
  return exact ? FONT_MATCH : FONT_DEFAULT;
}

BOOL GpiSetCharSet(HPS hps, LONG llcid) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  // Only LCID_DEFAULT or an id that has a font can be selected.
  if (llcid != LCID_DEFAULT && !ps->fonts.count(llcid)) return FALSE;
  ps->charSet = llcid;
  return TRUE;
}

LONG GpiQueryCharSet(HPS hps) {
  PS* ps = lookup(hps);
  return ps ? ps->charSet : GPI_ALTERROR;
}

BOOL GpiSetCharBox(HPS hps, const SIZEF* psizfxBox) {
  PS* ps = lookup(hps);
  if (!ps || !psizfxBox) return FALSE;
  ps->charBox = *psizfxBox;
  return TRUE;
}

BOOL GpiQueryCharBox(HPS hps, SIZEF* psizfxSize) {
  PS* ps = lookup(hps);
  if (!ps || !psizfxSize) return FALSE;
  *psizfxSize = ps->charBox;
  return TRUE;
}

BOOL GpiSetCharAngle(HPS hps, const GRADIENTL* pgradlAngle) {
  PS* ps = lookup(hps);
  if (!ps || !pgradlAngle) return FALSE;
  ps->charAngle = *pgradlAngle;
  // A zero vector has no direction, so it is stored as (1, 0), a horizontal baseline.
  if (ps->charAngle.x == 0 && ps->charAngle.y == 0) ps->charAngle.x = 1;
  return TRUE;
}

BOOL GpiQueryCharAngle(HPS hps, GRADIENTL* pgradlAngle) {
  PS* ps = lookup(hps);
  if (!ps || !pgradlAngle) return FALSE;
  *pgradlAngle = ps->charAngle;
  return TRUE;
}

BOOL GpiSetCharShear(HPS hps, const POINTL* pptlAngle) {
  PS* ps = lookup(hps);
  if (!ps || !pptlAngle) return FALSE;
  ps->charShear = *pptlAngle;
  if (ps->charShear.y == 0) ps->charShear = POINTL{0, 1};  // a flat shear has no meaning
  return TRUE;
}

BOOL GpiQueryCharShear(HPS hps, POINTL* pptlShear) {
  PS* ps = lookup(hps);
  if (!ps || !pptlShear) return FALSE;
  *pptlShear = ps->charShear;
  return TRUE;
}

LONG GpiCharString(HPS hps, LONG lCount, const char* pchString) {
  PS* ps = lookup(hps);
  // Work is done in a fixed order: layout, box at the current position, range check, drawing, then
  // the current position moves.
  if (!ps || !validString(lCount, pchString)) return GPI_ERROR;
  Layout L;
  if (!layout(ps, lCount, pchString, nullptr, &L)) return GPI_ERROR;
  POINTL start = ps->cur;
  // Text whose end would lie outside the coordinate range is refused whole.
  POINTL box[TXTBOX_COUNT];
  if (!textBox(L, start, box) || !textInRange(ps, box)) return GPI_ERROR;
  LONG rc = drawLayout(ps, L, start);
  // The current position moves to the end of the string even when drawLayout reported an error.
  ps->cur = box[TXTBOX_CONCAT];
  if (ps->buildingPath || ps->buildingArea) {
    // The move is given in world coordinates, which relies on the context matrix being
    // worldToCairo, so later figures continue from the end of the text.
    cairo_move_to(ps->cr, ps->cur.x, ps->cur.y);
    ps->subpathOpen = true;
  }
  return rc;
}

LONG GpiCharStringAt(HPS hps, const POINTL* pptlStart, LONG lCount, const char* pchString) {
  // When GpiMove succeeds but the string is refused, the current position has still moved to the
  // start point.
  if (!pptlStart || !GpiMove(hps, pptlStart)) return GPI_ERROR;
  return GpiCharString(hps, lCount, pchString);
}

BOOL GpiQueryTextBox(HPS hps, LONG lCount1, const char* pchString, LONG lCount2, POINTL* aptlPoints) {
  PS* ps = lookup(hps);
  if (!ps || !validString(lCount1, pchString) || lCount2 < 0 || lCount2 > TXTBOX_COUNT || (lCount2 && !aptlPoints))
    return FALSE;
  Layout L;
  if (!layout(ps, lCount1, pchString, nullptr, &L)) return FALSE;
  POINTL box[TXTBOX_COUNT];
  // The box is relative to (0, 0); the first lCount2 entries are copied in TXTBOX order.
  if (!textBox(L, POINTL{0, 0}, box)) return FALSE;
  std::copy(box, box + lCount2, aptlPoints);
  return TRUE;
}

BOOL GpiQueryCharStringPosAt(HPS hps, const POINTL* pptlStart, ULONG ulOptions, LONG lCount, const char* pchString,
                             const LONG* alXincrements, POINTL* aptlPositions) {
  PS* ps = lookup(hps);
  // CHS_VECTOR is the only option accepted, and it requires an increments array.
  if (!ps || !pptlStart || !validString(lCount, pchString) || !aptlPositions || (ulOptions & ~(ULONG)CHS_VECTOR) ||
      ((ulOptions & CHS_VECTOR) && !alXincrements))
    return FALSE;
  Layout L;
  if (!layout(ps, lCount, pchString, (ulOptions & CHS_VECTOR) ? alXincrements : nullptr, &L)) return FALSE;
  // Holds lCount + 1 positions, the last being the end of the string, so the caller's array must
  // have that many entries. Everything is computed first so that a failure writes nothing.
  std::vector<POINTL> out(L.pen.size());
  for (size_t i = 0; i < L.pen.size(); ++i)
    if (!roundedWorld(L.toWorld, L.pen[i], 0, *pptlStart, &out[i])) return FALSE;
  std::copy(out.begin(), out.end(), aptlPositions);
  return TRUE;
}

BOOL GpiQueryCharStringPos(HPS hps, ULONG ulOptions, LONG lCount, const char* pchString, const LONG* alXincrements,
                           POINTL* aptlPositions) {
  PS* ps = lookup(hps);
  if (!ps) return FALSE;
  // A copy of the current position, used as the start point.
  POINTL start = ps->cur;
  return GpiQueryCharStringPosAt(hps, &start, ulOptions, lCount, pchString, alXincrements, aptlPositions);
}

LONG GpiQueryFonts(HPS hps, ULONG flOptions, const char* pszFacename, LONG* pcFonts, LONG lMetricsLength,
                   FONTMETRICS* afmMetrics) {
  PS* ps = lookup(hps);
  // A count of 0 needs no buffer and makes a pure query: nothing is written and the total is
  // returned.
  if (!ps || !pcFonts || *pcFonts < 0 || lMetricsLength < 0 || (*pcFonts > 0 && (!afmMetrics || !lMetricsLength)))
    return GPI_ALTERROR;
  std::vector<FaceInfo> faces;
  // Our fonts are all public; there are no private ones.
  if (flOptions & QF_PUBLIC) {
    faces = outlineFaces();
    // The filter keeps faces whose family or full name equals the name, ignoring case.
    if (pszFacename && *pszFacename) {
      std::string want(pszFacename, strnlen(pszFacename, FACESIZE));
      faces.erase(std::remove_if(faces.begin(), faces.end(),
                                 [&](const FaceInfo& f) {
                                   return strcasecmp(f.family.c_str(), want.c_str()) != 0 &&
                                          strcasecmp(f.fullname.c_str(), want.c_str()) != 0;
                                 }),
                  faces.end());
    }
  }
  LONG total = (LONG)faces.size();
  // Example: with 10 matches and *pcFonts 3, three records are written, *pcFonts stays 3 and 7 is
  // returned.
  LONG n = std::min(*pcFonts, total);
  // Records are placed lMetricsLength bytes apart; each one is cut to that length, and with a
  // longer stride the extra bytes are left unwritten.
  size_t len = std::min<size_t>((size_t)lMetricsLength, sizeof(FONTMETRICS));
  unsigned char* out = reinterpret_cast<unsigned char*>(afmMetrics);
  for (LONG i = 0; i < n; ++i) {
    FONTMETRICS fm;
    fillMetrics(faces[(size_t)i], &fm);
    if (cairo_font_face_t* face = faceFromFile(faces[(size_t)i])) {
      // Listed metrics are given for an em of 16 units.
      scaleMetrics(face, 16, &fm);
      cairo_font_face_destroy(face);
    }
    std::memcpy(out + (size_t)i * (size_t)lMetricsLength, &fm, len);
  }
  *pcFonts = n;
  return total - n;
}

BOOL GpiQueryFontMetrics(HPS hps, LONG lMetricsLength, FONTMETRICS* pfmMetrics) {
  PS* ps = lookup(hps);
  if (!ps || lMetricsLength < 0 || (lMetricsLength && !pfmMetrics)) return FALSE;
  LogFont* f = currentFont(ps);
  if (!f) return FALSE;
  FaceInfo info;
  info.family = f->family;
  info.fullname = f->face;
  // Weight and slant are rebuilt from the flags, so the weight class is 7 or 5 whatever the face's
  // real weight.
  info.weight = f->bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
  info.slant = f->italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN;
  FONTMETRICS fm;
  fillMetrics(info, &fm);
  // Sized to the character box height, taken as positive and at least 1.
  scaleMetrics(f->fontFace, std::max(1.0, std::fabs(fx(ps->charBox.cy))), &fm);
  std::memcpy(pfmMetrics, &fm, std::min<size_t>((size_t)lMetricsLength, sizeof fm));
  return TRUE;
}
