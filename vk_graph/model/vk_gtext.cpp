/*
 * Lays a string out in an outline font, keeps the layout, and redraws and hit-tests the text from
 * it. SetSize and ApplyTransformation both fit the character box by measuring the text box with
 * GpiQueryTextBox and correcting the box in bounded passes. They store the results: baseline end,
 * char box, angle, shear, and the text box corners moved into paper coordinates. Draw sets the
 * same box, angle and shear at the first point, so the drawn glyphs match the stored corners that
 * HitTest and Transpose use. The font is shared by holding: SetFont holds the new font before
 * letting go of the old one, and selectFont may swap in a fresh copy when a space refuses the
 * current one.
 */
#include "vk_gtext.h"

#include <cmath>
#include <cstdlib>

#include "VK_FACT.h"
#include "VK_FONT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"
#include "vk_gtedt.h"

namespace {

// Zero-terminated id list returned by IdArray; the class's own Id is one of its entries.
const unsigned long textIds[] = {4096, 4097, 4103, VK_GELEMENT::Id, VK_GTEXT::Id, 0};

VK_OBJECT* createText() { return new VK_GTEXT(); }

// Runs during static initialisation, so the factory can build a VK_GTEXT from its Id before any
// picture is read.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_GTEXT::Id, "VK_GTEXT::", createText);

// Fixed-point values beyond the 32-bit range saturate instead of wrapping.
FIXED saturate(int64_t v) {
  // For example, 40000 units become 2,621,440,000 in 16.16 form, which is above INT32_MAX, so the
  // result is INT32_MAX.
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return static_cast<FIXED>(v);
}

// Whole units go into the upper 16 bits: 12 becomes 786432. The product is formed in 64 bits so
// that saturate sees the true value.
FIXED toFixed(int64_t units) { return saturate(units * 65536); }

VK_POINT pt(const POINTL& p) { return VK_POINT(p.x, p.y); }

struct DPoint {
  double x, y;
};

DPoint dp(const POINTL& p) { return DPoint{(double)p.x, (double)p.y}; }

// The z part of the planar cross product. It is zero when a and b are parallel, which the fallback
// in baselineStart tests for.
double cross(const DPoint& a, const DPoint& b) { return a.x * b.y - a.y * b.x; }

// Where the baseline through the concatenation point meets the left side of a text box: the
// start of the baseline. The slope forms are used where they are finite; a vertical top side,
// a horizontal left side (a text turned by a quarter turn) or parallel lines are solved with
// cross products instead, and a box too flat to have a left side gives S itself.
VK_POINT baselineStart(const POINTL* box) {
  const DPoint TL = dp(box[TXTBOX_TOPLEFT]), BL = dp(box[TXTBOX_BOTTOMLEFT]), TR = dp(box[TXTBOX_TOPRIGHT]),
               C = dp(box[TXTBOX_CONCAT]);
  // S is C moved back by the whole top side, so it lies on the line through C parallel to the top
  // side. For TL(0,20), TR(100,20), C(100,0), S is (0,0).
  const DPoint S{TL.x + C.x - TR.x, TL.y + C.y - TR.y};
  if (C.x != S.x && BL.y != TL.y) {
    // The baseline is written as y = k1·x + b1, and the left side as x = m2·y + c2. The left side
    // is solved in x because it is usually close to vertical.
    const double k1 = (C.y - S.y) / (C.x - S.x);
    const double b1 = S.y - k1 * S.x;
    const double m2 = (BL.x - TL.x) / (BL.y - TL.y);
    const double c2 = TL.x - m2 * TL.y;
    const double den = 1.0 - k1 * m2;
    if (den != 0.0 && std::isfinite(k1) && std::isfinite(m2)) {
      // Putting x = m2·y + c2 into y = k1·x + b1 gives y·(1 − k1·m2) = k1·c2 + b1. With S(0,0),
      // C(100,0), BL(0,0), TL(0,20): k1 = 0, m2 = 0, so the start is (0,0).
      const double qy = (k1 * c2 + b1) / den;
      const double qx = m2 * qy + c2;
      return VK_POINT(VkTruncate(qx), VkTruncate(qy));
    }
  }
  // The fallback puts S + t·d1 on the line TL + u·d2. Crossing both sides with d2 removes u, so t
  // = cross(TL − S, d2) / cross(d1, d2).
  const DPoint d1{TR.x - TL.x, TR.y - TL.y}, d2{BL.x - TL.x, BL.y - TL.y};
  const double den = cross(d1, d2);
  // A zero denominator means the top and left sides are parallel, so there is no single crossing
  // point.
  if (den == 0.0) return VK_POINT(VkTruncate(S.x), VkTruncate(S.y));
  const double t = cross(DPoint{TL.x - S.x, TL.y - S.y}, d2) / den;
  return VK_POINT(VkTruncate(S.x + t * d1.x), VkTruncate(S.y + t * d1.y));
}

// Crossings of the leftward ray from p with the segment a → b, the edges' rule.
long crossing(const VK_POINT& p, const POINTL& a, const POINTL& b) {
  const int64_t py = p.y, px = p.x;
  // The test is half-open: an edge counts only if one end is at or above p.y and the other is
  // strictly below. Horizontal edges never count, and a shared vertex at p.y is counted once. This
  // also keeps a.y − b.y nonzero in the next line.
  if (!((a.y >= py && b.y < py) || (b.y >= py && a.y < py))) return 0;
  // t is a.x minus the crossing's x, so the test below reduces to px > crossing x. For a(0,0),
  // b(0,10), p(5,5): t = 0, and 5 > 0 counts one crossing.
  const double t = (double)((int64_t)a.y - py) * (double)((int64_t)a.x - b.x) / (double)((int64_t)a.y - b.y);
  return px + static_cast<int64_t>(t) > a.x ? 1 : 0;
}

// Pairs with the VkHold in SetFont. Both the destructor and SetFont let go of a font only through
// this function, and a null font is ignored.
void releaseFont(VK_FONT* f) {
  if (!f) return;
  VkRelease(f);
  SmartDestroy(f);
}

}  // namespace

VK_GTEXT::VK_GTEXT() : VK_GELEMENT(), baselineEnd(), charBox{0, 0}, charAngle{0, 0}, charShear{0, 0}, font(nullptr) {
  for (POINTL& p : textBox) p = POINTL{0, 0};
}

VK_GTEXT::VK_GTEXT(const VK_GTEXT& other)
    : VK_GELEMENT(other), baselineEnd(other.baselineEnd), charBox(other.charBox), charAngle(other.charAngle),
      charShear(other.charShear), font(nullptr) {
  for (int i = 0; i < TXTBOX_COUNT; ++i) textBox[i] = other.textBox[i];
  // A font with a positive count is shared through SetFont, which adds this text as one more
  // holder. Otherwise a new font with the same attributes is made and held.
  if (other.font) SetFont(other.font->refCount > 0 ? other.font : new VK_FONT(*other.font));
}

VK_GTEXT::~VK_GTEXT() { releaseFont(font); }

const char* VK_GTEXT::ClassName() const { return "VK_GTEXT::"; }
unsigned long VK_GTEXT::ClassId() const { return Id; }
const unsigned long* VK_GTEXT::IdArray() const { return textIds; }
VK_OBJECT* VK_GTEXT::NewSpecies() const { return new VK_GTEXT(); }
VK_OBJECT* VK_GTEXT::Duplicate() const { return new VK_GTEXT(*this); }
VK_GELEMENT_EDITOR* VK_GTEXT::Editor() const { return new VK_GTEXT_EDITOR(*const_cast<VK_GTEXT*>(this)); }

void VK_GTEXT::SetFont(VK_FONT* f) {
  // Setting the same font again changes nothing. For a different font, the new one is held before
  // the old one is let go.
  if (f == font) return;
  VkHold(f);
  VK_FONT* old = font;
  font = f;
  releaseFont(old);
}

// Counting an empty text as one character keeps the per-character divisions in SetSize and
// ApplyTransformation away from zero.
unsigned int VK_GTEXT::characters() const { return name.Length() ? name.Length() : 1; }

vk_boolean VK_GTEXT::selectFont(VK_PSPACE& ps) const {
  if (!font) return 0;
  if (ps.SelectFont(*font)) return 1;
  // When the space refuses the font, a copy is tried instead. A copy that is also refused is
  // deleted at once, because it was never held.
  VK_FONT* again = new VK_FONT(*font);
  if (!ps.SelectFont(*again)) {
    delete again;
    return 0;
  }
  // selectFont is const, but SetFont is not. The replacement keeps later calls from trying the
  // refused font again.
  const_cast<VK_GTEXT*>(this)->SetFont(again);
  return 1;
}

// ---------------------------------------------------------------------------------------------
// Layout

void VK_GTEXT::SetSize(const VK_RECTANGLE& r, VK_PSPACE& ps) {
  // The space only measures here: its font and character attributes are given back.
  VK_PSPACE_STATE_GUARD keep(ps);
  const HPS hps = ps.GetHandle();
  const int64_t n = characters();
  // Sizes are inclusive: r.x1 = 10 and r.x2 = 109 give w = 100.
  const int64_t w = (int64_t)r.x2 - r.x1 + 1, h = (int64_t)r.y2 - r.y1 + 1;
  charBox.cy = toFixed(h);
  // The first guess spreads the width evenly over the characters: w = 100 and n = 5 give cx =
  // 1310720, that is 20 units.
  charBox.cx = saturate(toFixed(w) / n);
  // The fitted layout is upright; a shear left from an earlier transformation would not match.
  charShear = POINTL{0, 0};
  // If no font can be selected, the corners stay zero and the first point falls on r's lower-left
  // corner.
  for (POINTL& p : textBox) p = POINTL{0, 0};
  if (selectFont(ps)) {
    const GRADIENTL upright{1, 0};
    const POINTL noShear{0, 1}, origin{0, 0};
    GpiSetCharAngle(hps, &upright);
    GpiSetCharShear(hps, &noShear);
    GpiMove(hps, &origin);
    const char* text = name.Data();
    const LONG length = static_cast<LONG>(name.Length());
    // Bounded: a font that does not scale evenly may never bring the error under the limit.
    for (int pass = 0; pass < FitPasses; ++pass) {
      GpiSetCharBox(hps, &charBox);
      if (!GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, textBox)) break;
      VK_RECTANGLE b(pt(textBox[0]), pt(textBox[1]));
      b.Include(pt(textBox[2])).Include(pt(textBox[3]));
      // A positive error means the measured box is smaller than r.
      const int64_t ew = w - ((int64_t)b.x2 - b.x1 + 1), eh = h - ((int64_t)b.y2 - b.y1 + 1);
      // The width error is shared per character. A box measuring 90 against 100 with n = 5 gives
      // ew = 10, so cx grows by 2 units.
      charBox.cx = saturate(charBox.cx + toFixed(ew) / n);
      charBox.cy = saturate(charBox.cy + toFixed(eh));
      // Only the width decides when to stop, and the correction has already been applied by then.
      // That is why the box is measured once more after the loop.
      if (std::llabs(ew) <= 4) break;
    }
    GpiSetCharBox(hps, &charBox);
    if (!GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, textBox))
      for (POINTL& p : textBox) p = POINTL{0, 0};
  }
  cover = r;
  // The bottom-left corner of the measured box lands on r's lower-left corner. With BL = (0,−4)
  // and r at (10,20), the first point is (10,24).
  firstPoint = VK_POINT(r.x1, r.y1) - pt(textBox[TXTBOX_BOTTOMLEFT]);
  baselineEnd = VK_POINT(r.x2, firstPoint.y);
  // The concatenation point of a box measured upright from the origin gives the baseline's
  // direction.
  charAngle = GRADIENTL{textBox[TXTBOX_CONCAT].x, textBox[TXTBOX_CONCAT].y};
  // The corners are kept in paper coordinates from here on.
  for (POINTL& p : textBox) p = pt(p) + firstPoint;
}

void VK_GTEXT::ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) {
  VK_PSPACE_STATE_GUARD keep(ps);
  const HPS hps = ps.GetHandle();
  if (!selectFont(ps)) return;
  const char* text = name.Data();
  const LONG length = static_cast<LONG>(name.Length());
  const int64_t n = characters();
  const POINTL origin{0, 0};
  // The current layout is applied so that the box is measured as the text is now drawn.
  GpiSetCharAngle(hps, &charAngle);
  GpiSetCharShear(hps, &charShear);
  GpiSetCharBox(hps, &charBox);
  GpiMove(hps, &origin);
  POINTL box[TXTBOX_COUNT];
  // If measuring fails, or later if mapping fails, the stored layout and cover stay as they were.
  if (!GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, box)) return;

  // The box placed so that the start of its baseline lies on the first point, then mapped.
  const VK_POINT q = baselineStart(box);
  // The measured box is placed so that its baseline start q lies on the current first point. The
  // matrix then maps the text where it stands on the paper.
  for (POINTL& p : box) p = pt(p) + firstPoint - q;
  POINTL f = firstPoint;
  if (!m.Map(box, TXTBOX_COUNT) || !m.Map(&f, 1))
    return;
  const VK_POINT F = pt(f), TL = pt(box[TXTBOX_TOPLEFT]), BL = pt(box[TXTBOX_BOTTOMLEFT]), BR = pt(box[TXTBOX_BOTTOMRIGHT]);
  VK_RECTANGLE c(TL, BL);
  c.Include(pt(box[TXTBOX_TOPRIGHT])).Include(BR);
  cover = c;

  // The new layout read off the mapped box.
  const double W = VkTruncate(VkDistance(BL, BR));
  double H = VkTruncate(VkDistance(BL, TL));
  // G is the first point moved along the mapped bottom side: the new end of the baseline.
  const VK_POINT G = F + (BR - BL);
  // The box counts as flipped when the baseline runs left while the top lies above the bottom, or
  // runs right while the top lies below. In that case the height is made negative.
  const bool mirrored = (G.x < F.x && BL.y < TL.y) || (G.x > F.x && BL.y > TL.y);
  if (mirrored) H = -H;
  // The baseline's angle against the horizontal through F, measured from the side G lies on. A
  // vertical baseline (a quarter turn) has no such side: its angle is taken from the right.
  const double alpha = G.x == F.x ? VkAngle(G - F) : VkThreePointAngle(VK_POINT(G.x, F.y), G, F);
  const VK_POINT V = TL - F;
  // V, the left side from F to TL, is rotated back by alpha so that x runs along the baseline. For
  // alpha = 0 and V = (0,20), the shear is (0,20).
  charShear = POINTL{VkTruncate(V.x * std::cos(alpha) + V.y * std::sin(alpha)),
                     VkTruncate(V.y * std::cos(alpha) - V.x * std::sin(alpha))};
  firstPoint = F;
  baselineEnd = G;
  const VK_POINT angle = G - F;
  charAngle = GRADIENTL{angle.x, angle.y};
  const double beta = VkAngle(pt(charShear));
  // For an upright shear, |sin β| is 1, so fsin is 65536 and cy is H whole units. A slanted shear
  // shortens the box so that the slanted side still spans H.
  const double fsin = VkTruncate(65536.0 * std::fabs(std::sin(beta)));
  charBox.cy = saturate(static_cast<int64_t>(fsin * H));
  // The width is spread per character as in SetSize. Multiplying before dividing keeps the
  // fractional part.
  charBox.cx = saturate(static_cast<int64_t>(W * 65536.0) / n);

  GpiSetCharAngle(hps, &charAngle);
  GpiSetCharShear(hps, &charShear);
  bool measured = false;
  for (int pass = 0; pass < FitPasses; ++pass) {
    GpiSetCharBox(hps, &charBox);
    if (!GpiQueryTextBox(hps, length, text, TXTBOX_COUNT, textBox)) break;
    measured = true;
    const VK_POINT nBL = pt(textBox[TXTBOX_BOTTOMLEFT]);
    const int64_t e = VkTruncate(W - VkDistance(nBL, pt(textBox[TXTBOX_BOTTOMRIGHT])));
    // Stopping before the correction keeps the stored box the one the text box was measured at.
    if (std::llabs(e) <= 2 || pass == FitPasses - 1) break;
    const double side = VkDistance(nBL, pt(textBox[TXTBOX_TOPLEFT]));
    charBox.cx = saturate(charBox.cx + toFixed(e) / n);
    // The height is corrected by the gap between the wanted height and the measured left side: H =
    // 20 and side = 18 at fsin 65536 add 131072. When mirrored, H is negative, so the side is
    // added.
    charBox.cy = saturate(static_cast<int64_t>(charBox.cy + (mirrored ? H + side : H - side) * fsin));
  }
  // If no pass measured anything, the mapped box is kept. Otherwise the new box, measured from the
  // origin, is moved by F minus the baseline start q found before mapping.
  if (!measured)
    for (int i = 0; i < TXTBOX_COUNT; ++i) textBox[i] = box[i];
  else
    for (POINTL& p : textBox) p = pt(p) + F - q;
}

// ---------------------------------------------------------------------------------------------
// Drawing, hit testing, geometry

vk_boolean VK_GTEXT::Draw(VK_PSPACE& ps) const {
  VK_PSPACE_STATE_GUARD keep(ps);
  const HPS hps = ps.GetHandle();
  // The background is left alone, so only the glyphs paint over what lies beneath.
  GpiSetBackMix(hps, BM_LEAVEALONE);
  if (!selectFont(ps)) return 0;
  ps.Move(firstPoint);
  GpiSetCharBox(hps, &charBox);
  GpiSetCharAngle(hps, &charAngle);
  GpiSetCharShear(hps, &charShear);
  // An empty name draws nothing but still counts as drawn.
  if (name.Length()) ps.CharString(name);
  return 1;
}

vk_boolean VK_GTEXT::HitTest(const VK_POINT& p, HIT_RESULT& hit) const {
  // The rectangle test comes first and cheaply rejects most points before the four edges are
  // walked.
  if (!cover.Contains(p)) return 0;
  const POINTL& tl = textBox[TXTBOX_TOPLEFT];
  const POINTL& bl = textBox[TXTBOX_BOTTOMLEFT];
  const POINTL& tr = textBox[TXTBOX_TOPRIGHT];
  const POINTL& br = textBox[TXTBOX_BOTTOMRIGHT];
  // The four sides of the possibly rotated or sheared box. An odd number of crossings to the left
  // means p is inside.
  const long crossings = crossing(p, bl, tl) + crossing(p, tl, tr) + crossing(p, tr, br) + crossing(p, br, bl);
  if (crossings % 2 == 0) return 0;
  hit.level |= VK_HIT_LEVEL_ELEMENT;
  // The inside flag goes into the second byte of code. The code is ORed in, so it keeps bits
  // already set there.
  hit.code |= static_cast<uint32_t>(VK_HIT_INSIDE) << 8;
  hit.valid = 1;
  hit.element = const_cast<VK_GTEXT*>(this);
  return 1;
}

void VK_GTEXT::Transpose(const VK_POINT& shift) {
  firstPoint += shift;
  cover.Shift(shift);
  baselineEnd += shift;
  // Only positions move. Box, angle and shear do not change under a shift.
  for (POINTL& p : textBox) p = pt(p) + shift;
}

void VK_GTEXT::CorrectCover() {}

void VK_GTEXT::FastCopy(const VK_GELEMENT& src) {
  name = src.GetName();
  cover = src.GetCover();
  firstPoint = src.GetFirstPoint();
  // A source that is not a text gives only its element part, and the layout is left as it was.
  if (!src.IsKindOf(Id)) return;
  const VK_GTEXT& t = static_cast<const VK_GTEXT&>(src);
  baselineEnd = t.baselineEnd;
  charBox = t.charBox;
  charAngle = t.charAngle;
  charShear = t.charShear;
  for (int i = 0; i < TXTBOX_COUNT; ++i) textBox[i] = t.textBox[i];
  // The font is shared, not copied: SetFont holds it for this text as well.
  SetFont(t.font);
}

// ---------------------------------------------------------------------------------------------
// Persistence

unsigned long VK_GTEXT::BinaryStoreSize() const {
  // A text without a font is sized with a default font, because StoreTo writes a default font in
  // that case.
  const unsigned long fontSize = font ? font->BinaryStoreSize() : VK_FONT().BinaryStoreSize();
  // 72 is the 32 bytes of the four layout pairs plus the 40 bytes of the text box, as the header
  // lays them out.
  return VK_GELEMENT::BinaryStoreSize() + fontSize + 72;
}

vk_boolean VK_GTEXT::StoreTo(VK_STORAGE* s) const {
  if (!VK_GELEMENT::StoreTo(s)) return 0;
  const long layout[8] = {baselineEnd.x, baselineEnd.y, charBox.cx, charBox.cy,
                          charAngle.x,   charAngle.y,   charShear.x, charShear.y};
  // The order written here (layout, font, corners) is the order ReadFrom reads back.
  for (long v : layout)
    if (!s->Write(v)) return 0;
  // A text without a font still writes a font record, so ReadFrom, which always reads one, stays
  // in step with the stream.
  const VK_FONT standIn;
  if (!(font ? font : &standIn)->StoreTo(s)) return 0;
  for (const POINTL& p : textBox)
    if (!s->Write(static_cast<long>(p.x)) || !s->Write(static_cast<long>(p.y))) return 0;
  return 1;
}

vk_boolean VK_GTEXT::ReadFrom(VK_STORAGE* s) {
  if (!VK_GELEMENT::ReadFrom(s) || !IsEmpty()) return 0;
  long layout[8];
  for (long& v : layout)
    if (!s->Read(v)) return 0;
  baselineEnd = VK_POINT(static_cast<int32_t>(layout[0]), static_cast<int32_t>(layout[1]));
  // The char box values are stored as raw fixed-point values, so they are read back unchanged.
  charBox = SIZEF{static_cast<FIXED>(layout[2]), static_cast<FIXED>(layout[3])};
  charAngle = GRADIENTL{static_cast<LONG>(layout[4]), static_cast<LONG>(layout[5])};
  charShear = POINTL{static_cast<LONG>(layout[6]), static_cast<LONG>(layout[7])};
  VK_FONT* f = new VK_FONT();
  // The new font is held before it is read, so it is let go with the text even if reading fails
  // part-way.
  SetFont(f);
  if (!f->ReadFrom(s)) return 0;
  for (POINTL& p : textBox) {
    long x = 0, y = 0;
    if (!s->Read(x) || !s->Read(y)) return 0;
    p = POINTL{static_cast<LONG>(x), static_cast<LONG>(y)};
  }
  return 1;
}
