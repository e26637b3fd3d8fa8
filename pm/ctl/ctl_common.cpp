// What the controls share: their look (colours, bevels, text), WinDrawText, presentation
// parameters, the clipboard, notifications, key decoding and the class registration.
#include <iconv.h>

#include <algorithm>
#include <cstring>

#include "impl/ctl_impl.h"

namespace pmctl {

// ---------------------------------------------------------------------------------------
// Spaces

void prepare(HPS hps) {
  // Puts the space in RGB mode, so every colour passed to fill, text and line is read as 0xRRGGBB
  // rather than as a palette index. The rest gives every prepared space the same character box,
  // character set, antialiasing and solid overpaint, so text measured in one space has the same
  // widths when drawn in another.
  GpiCreateLogColorTable(hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  SIZEF box{MAKEFIXED(kFontBox, 0), MAKEFIXED(kFontBox, 0)};
  GpiSetCharBox(hps, &box);
  GpiSetCharSet(hps, LCID_DEFAULT);
  pmSetPSAntialias(hps, TRUE);
  GpiSetMix(hps, FM_OVERPAINT);
  GpiSetBackMix(hps, BM_LEAVEALONE);
  GpiSetLineType(hps, LINETYPE_SOLID);
  GpiSetPattern(hps, PATSYM_SOLID);
}

// With paint set, update_ receives the region to repaint and the space must be ended with
// WinEndPaint. Otherwise update_ is the whole window rectangle and the space is borrowed.
Canvas::Canvas(HWND hwnd, bool paint) : paint_(paint) {
  if (paint) {
    hps_ = WinBeginPaint(hwnd, NULLHANDLE, &update_);
  } else {
    hps_ = WinGetPS(hwnd);
    WinQueryWindowRect(hwnd, &update_);
  }
  // A failed begin or get leaves hps_ null. The destructor then releases nothing, so callers check
  // the canvas before drawing.
  if (hps_) prepare(hps_);
}

Canvas::~Canvas() {
  if (!hps_) return;
  // The release must match how the space was got: a paint space ends with WinEndPaint, and a
  // borrowed space goes back through WinReleasePS.
  if (paint_) {
    WinEndPaint(hps_);
  } else {
    WinReleasePS(hps_);
  }
}

HPS measureSpace() {
  // Made once on the first call and kept for the life of the program. metrics and charPositions
  // share it; it is null if creation failed, and both check for that.
  static HPS hps = [] {
    HPS h = pmCreateMemoryPS(8, 8);
    if (h) prepare(h);
    return h;
  }();
  return hps;
}

// ---------------------------------------------------------------------------------------
// Figures

void fill(HPS hps, const RECTL& rc, ULONG rgb) {
  // Empty or inverted rectangles are skipped, so callers may pass zero-width pieces. The mask
  // drops any top byte before the RGB value reaches WinFillRect.
  if (rc.xRight <= rc.xLeft || rc.yTop <= rc.yBottom) return;
  WinFillRect(hps, &rc, static_cast<LONG>(rgb & 0xFFFFFF));
}

// A positive by shrinks the rectangle and a negative one grows it: inset({0,0,10,10}, -2) gives
// {-2,-2,12,12}. A rectangle narrower than twice by comes out inverted, and fill then ignores it.
RECTL inset(const RECTL& rc, LONG by) {
  return RECTL{rc.xLeft + by, rc.yBottom + by, rc.xRight - by, rc.yTop - by};
}

// Edges are one pixel wide inside a rectangle whose right and top are exclusive. topLeft owns the
// top-left, top-right and bottom-left corners; bottomRight owns only the bottom-right corner.
void bevel(HPS hps, const RECTL& rc, ULONG topLeft, ULONG bottomRight) {
  fill(hps, RECTL{rc.xLeft, rc.yTop - 1, rc.xRight, rc.yTop}, topLeft);
  fill(hps, RECTL{rc.xLeft, rc.yBottom, rc.xLeft + 1, rc.yTop}, topLeft);
  fill(hps, RECTL{rc.xLeft + 1, rc.yBottom, rc.xRight, rc.yBottom + 1}, bottomRight);
  fill(hps, RECTL{rc.xRight - 1, rc.yBottom, rc.xRight, rc.yTop - 1}, bottomRight);
}

// Two nested one-pixel rings make a two-pixel edge. sunken uses the same rings with the colours
// swapped so the edge reads as pressed in.
void raised(HPS hps, const RECTL& rc) {
  bevel(hps, rc, kLight, kDark);
  bevel(hps, inset(rc, 1), kFace, kShadow);
}

void sunken(HPS hps, const RECTL& rc) {
  bevel(hps, rc, kShadow, kLight);
  bevel(hps, inset(rc, 1), kDark, kFace);
}

void frameRect(HPS hps, const RECTL& rc, ULONG rgb) { bevel(hps, rc, rgb, rgb); }

void focusRect(HPS hps, const RECTL& rc, ULONG rgb) {
  // Every other pixel, starting at the corners, so that it looks the same on any size.
  for (LONG x = rc.xLeft; x < rc.xRight; x += 2) {
    fill(hps, RECTL{x, rc.yBottom, x + 1, rc.yBottom + 1}, rgb);
    fill(hps, RECTL{x, rc.yTop - 1, x + 1, rc.yTop}, rgb);
  }
  for (LONG y = rc.yBottom; y < rc.yTop; y += 2) {
    fill(hps, RECTL{rc.xLeft, y, rc.xLeft + 1, y + 1}, rgb);
    fill(hps, RECTL{rc.xRight - 1, y, rc.xRight, y + 1}, rgb);
  }
}

// Horizontal and vertical lines are filled with both ends included: line(h, 2, 5, 2, 1, c) fills
// {2,1,3,6}, five pixels. Diagonals go through GpiLine in the current colour, which is set first.
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb) {
  if (x0 == x1) {
    fill(hps, RECTL{x0, std::min(y0, y1), x0 + 1, std::max(y0, y1) + 1}, rgb);
  } else if (y0 == y1) {
    fill(hps, RECTL{std::min(x0, x1), y0, std::max(x0, x1) + 1, y0 + 1}, rgb);
  } else {
    GpiSetColor(hps, static_cast<LONG>(rgb));
    POINTL a{x0, y0}, b{x1, y1};
    GpiMove(hps, &a);
    GpiLine(hps, &b);
  }
}

// Four rows, 7, 5, 3 and 1 pixels long, around the centre. Tracing the offsets, dir 0 points
// towards larger x, 1 towards smaller y, 2 towards larger y, and any other value towards smaller
// x.
void arrow(HPS hps, const RECTL& rc, int dir, ULONG rgb) {
  LONG cx = (rc.xLeft + rc.xRight) / 2, cy = (rc.yBottom + rc.yTop) / 2;
  const LONG n = 4;
  for (LONG i = 0; i < n; ++i) {
    LONG half = n - 1 - i;  // rows shrink towards the point
    switch (dir) {
      case 0: fill(hps, RECTL{cx - 2 + i, cy - half, cx - 1 + i, cy + half + 1}, rgb); break;
      case 1: fill(hps, RECTL{cx - half, cy + 1 - i, cx + half + 1, cy + 2 - i}, rgb); break;
      case 2: fill(hps, RECTL{cx - half, cy - 2 + i, cx + half + 1, cy - 1 + i}, rgb); break;
      default: fill(hps, RECTL{cx + 1 - i, cy - half, cx + 2 - i, cy + half + 1}, rgb); break;
    }
  }
}

// ---------------------------------------------------------------------------------------
// Text

Metrics metrics() {
  // Measured once from the shared measuring space. The literal values are kept when there is no
  // space or the metrics query fails.
  static Metrics m = [] {
    FONTMETRICS fm;
    memset(&fm, 0, sizeof fm);
    Metrics r{10, 3, 13};
    if (measureSpace() && GpiQueryFontMetrics(measureSpace(), sizeof fm, &fm)) {
      r.ascent = fm.lMaxAscender;
      r.descent = fm.lMaxDescender;
      r.height = r.ascent + r.descent;
    }
    return r;
  }();
  return m;
}

// out[i] is the x of the left edge of character i, and out[size] is the whole width; "ab" gives
// {0, wa, wa+wb}. The vector always has size+1 entries, so back() is safe even for an empty
// string, and it is all zeros on failure.
std::vector<LONG> charPositions(const std::string& s) {
  std::vector<LONG> out(s.size() + 1, 0);
  if (s.empty() || !measureSpace()) return out;
  std::vector<POINTL> pts(s.size() + 1);
  POINTL origin{0, 0};
  if (!GpiQueryCharStringPosAt(measureSpace(), &origin, 0, static_cast<LONG>(s.size()), s.data(), nullptr,
                               pts.data()))
    return out;
  for (size_t i = 0; i < pts.size(); ++i) out[i] = pts[i].x;
  return out;
}

LONG textWidth(const std::string& s) { return charPositions(s).back(); }

// Centres a line box of metrics().height in rc, then lifts it by the descent. For a height of 20
// with height 13 and descent 3, the baseline is yBottom + 3 + 3. When the text is taller than rc,
// the offset goes negative.
LONG baselineFor(const RECTL& rc) {
  Metrics m = metrics();
  LONG h = rc.yTop - rc.yBottom;
  return rc.yBottom + (h - m.height) / 2 + m.descent;
}

void text(HPS hps, const RECTL& clip, LONG x, const std::string& s, ULONG rgb) {
  if (s.empty() || clip.xRight <= clip.xLeft || clip.yTop <= clip.yBottom) return;
  // Viewing limits include their right and top edges, so the exclusive RECTL edges are pulled in
  // by one. The limits are cleared afterwards so later drawing on the same space is not clipped.
  RECTL limits{clip.xLeft, clip.yBottom, clip.xRight - 1, clip.yTop - 1};
  GpiSetViewingLimits(hps, &limits);
  GpiSetColor(hps, static_cast<LONG>(rgb));
  POINTL at{x, baselineFor(clip)};
  GpiCharStringAt(hps, &at, static_cast<LONG>(s.size()), s.data());
  GpiSetViewingLimits(hps, nullptr);
}

// Each '~' that has a character after it is dropped, and the output position of the first one is
// reported; -1 means none. "~File" gives "File" with 0, "a~~b" gives "ab" with 1, and a trailing
// '~' stays.
std::string stripMnemonic(const std::string& s, LONG* mnemonic) {
  std::string out;
  if (mnemonic) *mnemonic = -1;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '~' && i + 1 < s.size()) {
      if (mnemonic && *mnemonic < 0) *mnemonic = static_cast<LONG>(out.size());
      continue;
    }
    out += s[i];
  }
  return out;
}

// ---------------------------------------------------------------------------------------
// Colours and notifications

ULONG indexToRgb(LONG index) {
  static HPS indexSpace = pmCreateMemoryPS(1, 1);  // left in index mode: the default table
  // Any failure, whether no space or a query error, maps to 0. The top byte is masked so the
  // result is a plain 0xRRGGBB.
  LONG v = indexSpace ? GpiQueryRGBColor(indexSpace, 0, index) : GPI_ALTERROR;
  return v == GPI_ALTERROR ? 0 : static_cast<ULONG>(v) & 0xFFFFFF;
}

ULONG colorParam(HWND hwnd, ULONG idRgb, ULONG idIndex, ULONG dflt) {
  ULONG v = 0, id = 0;
  // Takes idRgb, or idIndex converted to RGB by QPF_ID2COLORINDEX. Only an answer of exactly four
  // bytes is used; anything else gives dflt.
  if (WinQueryPresParam(hwnd, idRgb, idIndex, &id, sizeof v, &v, QPF_ID2COLORINDEX) == sizeof v) return v & 0xFFFFFF;
  return dflt;
}

HWND notifyTarget(HWND hwnd) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  // The owner is preferred if it is still a window. The desktop and the object window are never
  // targets, and 0 means nobody is told.
  if (owner && WinIsWindow(1, owner)) return owner;
  HWND parent = WinQueryWindow(hwnd, QW_PARENT);
  return parent == HWND_DESKTOP || parent == HWND_OBJECT ? 0 : parent;
}

MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2) {
  HWND to = notifyTarget(hwnd);
  if (!to) return 0;
  USHORT id = WinQueryWindowUShort(hwnd, QWS_ID);
  // The target gets the control's id in the low half of mp1 and the code in the high half. Its
  // answer is returned, or 0 when there is no target.
  return WinSendMsg(to, WM_CONTROL, MPFROM2SHORT(id, code), mp2);
}

MRESULT passKey(HWND hwnd, MPARAM mp1, MPARAM mp2) {
  HWND to = notifyTarget(hwnd);
  if (!to) return 0;
  // The keystroke is forwarded unchanged, so keys a control does not use still reach its owner.
  return WinSendMsg(to, WM_CHAR, mp1, mp2);
}

ULONG styleOf(HWND hwnd) { return WinQueryWindowULong(hwnd, QWL_STYLE); }
bool hasFocus(HWND hwnd) { return WinQueryFocus(HWND_DESKTOP) == hwnd; }
// Coordinates are read as signed 16-bit, so a point left of or below the window comes out
// negative: 0xFFFE gives -2, not 65534.
LONG mouseX(MPARAM mp1) { return static_cast<SHORT>(SHORT1FROMMP(mp1)); }
LONG mouseY(MPARAM mp1) { return static_cast<SHORT>(SHORT2FROMMP(mp1)); }

// Returns the CP866 byte for a code point, or -1. ASCII passes straight through. If iconv cannot
// open the conversion, the table is empty and every code point from 0x80 up gives -1.
int cp866Of(ULONG cp) {
  if (cp < 0x80) return static_cast<int>(cp);
  // The code points of bytes 0x80..0xFF, built once through iconv.
  static std::vector<std::pair<ULONG, int>> table = [] {
    std::vector<std::pair<ULONG, int>> t;
    iconv_t cd = iconv_open("UTF-32LE", "CP866");
    if (cd == (iconv_t)-1) return t;
    for (int b = 0x80; b < 0x100; ++b) {
      char in = static_cast<char>(b);
      unsigned char out[4];
      char* ip = &in;
      char* op = reinterpret_cast<char*>(out);
      size_t il = 1, ol = sizeof out;
      // A byte iconv cannot convert is left out of the table, so no code point maps to it.
      if (iconv(cd, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) continue;
      // UTF-32LE puts the least significant byte first, so the value is assembled in that order
      // whatever the host byte order.
      ULONG v = out[0] | out[1] << 8 | out[2] << 16 | static_cast<ULONG>(out[3]) << 24;
      t.emplace_back(v, b);
    }
    iconv_close(cd);
    return t;
  }();
  for (const auto& e : table) {
    if (e.first == cp) return e.second;
  }
  return -1;
}

Key keyOf(MPARAM mp1, MPARAM mp2) {
  return Key{CHARMSG_FS(mp1), CHARMSG_CH(mp2), CHARMSG_VK(mp2)};
}

// True only for a key-down that carries a character, with neither Ctrl nor Alt held. Virtual keys
// count only if they are Space, and the character must be printable: 0x20 or above, and not 0x7F.
bool Key::typed() const {
  if (!down() || !(fl & KC_CHAR) || ctrl() || alt()) return false;
  if (virt() && vk != VK_SPACE) return false;
  return ch >= 0x20 && ch != 0x7F;
}

}  // namespace pmctl

using namespace pmctl;

// ---------------------------------------------------------------------------------------
// WinDrawText

namespace {

struct Line {
  std::string text;  // with '~' marks removed
  LONG mnemonic;     // index in text, or -1
  LONG consumed;     // characters of the source this line took (marks and the break included)
};

// Works like charPositions, but in the caller's space, so the widths follow the font selected
// there rather than the shared measuring space.
std::vector<LONG> positionsIn(HPS hps, const std::string& s) {
  std::vector<LONG> out(s.size() + 1, 0);
  if (s.empty()) return out;
  std::vector<POINTL> pts(s.size() + 1);
  POINTL origin{0, 0};
  if (!GpiQueryCharStringPosAt(hps, &origin, 0, static_cast<LONG>(s.size()), s.data(), nullptr, pts.data()))
    return out;
  for (size_t i = 0; i < pts.size(); ++i) out[i] = pts[i].x;
  return out;
}

// Without DT_WORDBREAK, the whole source is one line, newlines and all. With it, the source is cut
// at each '\n', and each paragraph is filled greedily word by word. The result is never empty.
std::vector<Line> layoutLines(HPS hps, const std::string& src, LONG width, ULONG fl) {
  std::vector<Line> lines;
  bool mn = (fl & DT_MNEMONIC) != 0;
  auto makeLine = [&](const std::string& part, LONG consumed) {
    Line l;
    l.mnemonic = -1;
    l.text = mn ? stripMnemonic(part, &l.mnemonic) : part;
    l.consumed = consumed;
    return l;
  };
  if (!(fl & DT_WORDBREAK)) {
    lines.push_back(makeLine(src, static_cast<LONG>(src.size())));
    return lines;
  }
  size_t pos = 0;
  while (pos < src.size()) {
    size_t nl = src.find('\n', pos);
    size_t end = nl == std::string::npos ? src.size() : nl;
    std::string para = src.substr(pos, end - pos);
    // Take as many words as fit; a word wider than the line is taken alone.
    size_t taken = 0;
    size_t lastBreak = 0;
    // Each blank and the paragraph end are break candidates, measured with the marks stripped so a
    // '~' takes no width. At a width of 50 with 10-pixel characters, "aa bb cc" takes "aa bb",
    // consuming 6, and "cc" starts the next line.
    for (size_t i = 0; i <= para.size(); ++i) {
      if (i < para.size() && para[i] != ' ') continue;
      std::string candidate = para.substr(0, i);
      std::string shown = mn ? stripMnemonic(candidate, nullptr) : candidate;
      // lastBreak == 0 means nothing has been accepted yet, so the first word is taken even when
      // it is too wide, and the loop then stops.
      if (positionsIn(hps, shown).back() <= width || lastBreak == 0) {
        lastBreak = i;
        taken = i;
        if (positionsIn(hps, shown).back() > width) break;
      } else {
        break;
      }
    }
    // When no break past the start was taken, as for an empty paragraph between two newlines, the
    // whole paragraph becomes one line.
    if (taken == 0) taken = para.size();
    if (taken >= para.size()) {
      lines.push_back(makeLine(para, static_cast<LONG>(para.size() + (nl != std::string::npos ? 1 : 0))));
      pos = end + (nl != std::string::npos ? 1 : 0);
    } else {
      // Only one blank goes with the break, so a second blank in a row starts the next line.
      lines.push_back(makeLine(para.substr(0, taken), static_cast<LONG>(taken + 1)));
      pos += taken + 1;  // the blank goes with the break
    }
  }
  if (lines.empty()) lines.push_back(makeLine("", 0));
  return lines;
}

}  // namespace

LONG WinDrawText(HPS hps, LONG cchText, const char* lpchText, PRECTL prcl, LONG clrFore, LONG clrBack,
                 ULONG flCmd) {
  // A negative cchText means the text ends at its NUL. A null text is accepted only with a count
  // of 0, and then it is empty.
  if (!hps || !prcl || (!lpchText && cchText != 0)) return 0;
  std::string src = cchText < 0 ? std::string(lpchText ? lpchText : "")
                                : std::string(lpchText ? lpchText : "", static_cast<size_t>(cchText));
  FONTMETRICS fm;
  memset(&fm, 0, sizeof fm);
  if (!GpiQueryFontMetrics(hps, sizeof fm, &fm)) return 0;
  LONG asc = fm.lMaxAscender, desc = fm.lMaxDescender, lh = asc + desc;
  RECTL rc = *prcl;
  LONG width = rc.xRight - rc.xLeft;
  std::vector<Line> lines = layoutLines(hps, src, width, flCmd);
  // With word breaks, only the lines that fit in the height are drawn.
  size_t shown = lines.size();
  if (flCmd & DT_WORDBREAK) {
    LONG height = rc.yTop - rc.yBottom;
    // At least one line is shown even when the rectangle is shorter than a line; a height of 40
    // with 13-pixel lines shows 3. Lines past that are neither drawn nor counted in the return
    // value.
    shown = std::max<size_t>(1, std::min<size_t>(lines.size(), static_cast<size_t>(std::max<LONG>(height, 0) / std::max<LONG>(lh, 1))));
  }
  LONG total = lh * static_cast<LONG>(shown);
  LONG top;  // top of the first line
  // VCENTER centres the block: in 0..40 with two 13-pixel lines, top = 40 - 14/2 = 33. DT_BOTTOM
  // lets the last line rest on yBottom.
  if (flCmd & DT_VCENTER) {
    top = rc.yTop - ((rc.yTop - rc.yBottom) - total) / 2;
  } else if (flCmd & DT_BOTTOM) {
    top = rc.yBottom + total;
  } else {
    top = rc.yTop;
  }
  // Starts inverted, so the first line's bounds replace it through min and max.
  RECTL extent{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  LONG drawn = 0;
  if ((flCmd & DT_ERASERECT) && !(flCmd & DT_QUERYEXTENT)) WinFillRect(hps, &rc, clrBack);
  if (!(flCmd & DT_QUERYEXTENT)) {
    RECTL limits{rc.xLeft, rc.yBottom, rc.xRight - 1, rc.yTop - 1};
    GpiSetViewingLimits(hps, &limits);
    GpiSetColor(hps, clrFore);
  }
  for (size_t i = 0; i < shown; ++i) {
    const Line& l = lines[i];
    std::vector<LONG> pos = positionsIn(hps, l.text);
    LONG w = pos.back();
    LONG x = rc.xLeft;
    if (flCmd & DT_CENTER) x = rc.xLeft + (width - w) / 2;
    else if (flCmd & DT_RIGHT) x = rc.xRight - w;
    LONG base = top - static_cast<LONG>(i + 1) * lh + desc;
    extent.xLeft = std::min(extent.xLeft, x);
    extent.xRight = std::max(extent.xRight, x + w);
    extent.yBottom = std::min(extent.yBottom, base - desc);
    extent.yTop = std::max(extent.yTop, base + asc);
    if (!(flCmd & DT_QUERYEXTENT)) {
      POINTL at{x, base};
      if (!l.text.empty()) GpiCharStringAt(hps, &at, static_cast<LONG>(l.text.size()), l.text.data());
      // Rules end at x1-1, so x1 is exclusive like a RECTL right edge.
      auto rule = [&](LONG x0, LONG x1, LONG y) {
        POINTL a{x0, y}, b{x1 - 1, y};
        GpiMove(hps, &a);
        GpiLine(hps, &b);
      };
      if (l.mnemonic >= 0 && static_cast<size_t>(l.mnemonic) < l.text.size()) {
        // The mnemonic is underlined from its own left edge to the next character's, one pixel
        // below the baseline.
        rule(x + pos[static_cast<size_t>(l.mnemonic)], x + pos[static_cast<size_t>(l.mnemonic) + 1], base - 1);
      }
      if (flCmd & DT_UNDERSCORE) rule(x, x + w, base - 1);
      if (flCmd & DT_STRIKEOUT) rule(x, x + w, base + asc / 3);
    }
    // The counts include stripped marks and the consumed break, so the result is how far into the
    // source the caller can resume; the min keeps it within the source length.
    drawn += l.consumed;
  }
  if (!(flCmd & DT_QUERYEXTENT)) GpiSetViewingLimits(hps, nullptr);
  // With DT_QUERYEXTENT nothing is erased or drawn, and *prcl is replaced by the box around the
  // lines.
  if (flCmd & DT_QUERYEXTENT) {
    if (extent.xLeft > extent.xRight) extent = RECTL{rc.xLeft, rc.yTop, rc.xLeft, rc.yTop};
    *prcl = extent;
  }
  return std::min<LONG>(drawn, static_cast<LONG>(src.size()));
}

// ---------------------------------------------------------------------------------------
// Presentation parameters

BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam) {
  pmwin::Window* w = pmwin::win(hwnd);
  // Zero bytes may be stored. More than 4096 bytes, or a missing buffer, is refused; the error set
  // tells a bad window apart from a bad parameter.
  if (!w || (cbParam && !pbParam) || cbParam > 4096) {
    pmwin::setError(w ? PMERR_INVALID_PARAMETER : PMERR_INVALID_HWND);
    return FALSE;
  }
  const unsigned char* b = static_cast<const unsigned char*>(pbParam);
  // A copy of the bytes replaces any earlier value with the same id.
  w->presParams[id] = std::vector<unsigned char>(b, b + cbParam);
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
  // The window is looked up again because the WM_PRESPARAMCHANGED handler may have destroyed it.
  if (pmwin::win(hwnd)) WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

BOOL WinRemovePresParam(HWND hwnd, ULONG id) {
  pmwin::Window* w = pmwin::win(hwnd);
  // Removing an id that was never set returns FALSE and sends no message.
  if (!w || !w->presParams.erase(id)) return FALSE;
  WinSendMsg(hwnd, WM_PRESPARAMCHANGED, MPFROMLONG(id), MPVOID);
  if (pmwin::win(hwnd)) WinInvalidateRect(hwnd, nullptr, TRUE);
  return TRUE;
}

// At each window id1 is tried before id2, and a zero id is skipped. Copies at most cbBuf bytes and
// returns that count, or returns the full size when pbBuf is null. *pulId tells which id answered.
ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf, void* pbBuf, ULONG fs) {
  if (pulId) *pulId = 0;
  pmwin::Window* w = pmwin::win(hwnd);
  // Inherited from the owner, or the parent when there is none; a loop cannot go round.
  for (int depth = 0; w && depth < 64; ++depth) {
    for (int k = 0; k < 2; ++k) {
      ULONG id = k == 0 ? id1 : id2;
      if (!id) continue;
      auto it = w->presParams.find(id);
      if (it == w->presParams.end()) continue;
      // The stored bytes are copied, so converting an index to RGB never changes what was set.
      std::vector<unsigned char> value = it->second;
      bool index = (k == 0 && (fs & QPF_ID1COLORINDEX)) || (k == 1 && (fs & QPF_ID2COLORINDEX));
      if (index && value.size() >= 4) {
        LONG idx;
        memcpy(&idx, value.data(), 4);
        ULONG rgb = indexToRgb(idx);
        value.assign(reinterpret_cast<unsigned char*>(&rgb), reinterpret_cast<unsigned char*>(&rgb) + 4);
      }
      ULONG n = std::min<ULONG>(cbBuf, static_cast<ULONG>(value.size()));
      if (pbBuf && n) memcpy(pbBuf, value.data(), n);
      if (pulId) *pulId = id;
      return pbBuf ? n : static_cast<ULONG>(value.size());
    }
    // QPF_NOINHERIT limits the search to hwnd itself.
    if (fs & QPF_NOINHERIT) break;
    HWND next = w->owner ? w->owner : w->parent;
    // The walk ends at the desktop, at the object window, or at a window that names itself.
    if (next == HWND_DESKTOP || next == HWND_OBJECT || next == w->hwnd) break;
    w = pmwin::win(next);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// The clipboard

namespace {
std::string& clipboard() {
  // Allocated once and never deleted, so the string stays valid even for calls made during static
  // destruction.
  static std::string* c = new std::string();
  return *c;
}
}  // namespace

BOOL pmSetClipboardText(PCSZ text) {
  // The text lives only in this process; null clears it.
  clipboard() = text ? text : "";
  return TRUE;
}

LONG pmQueryClipboardText(LONG cchMax, PCH buf) {
  const std::string& c = clipboard();
  // A null buffer asks for the length, without the terminator.
  if (!buf) return static_cast<LONG>(c.size());
  if (cchMax <= 0) return 0;
  // Room is kept for the NUL: "hello" with cchMax 4 copies "hel" and returns 3.
  LONG n = std::min<LONG>(static_cast<LONG>(c.size()), cchMax - 1);
  memcpy(buf, c.data(), static_cast<size_t>(n));
  buf[n] = 0;
  return n;
}

// ---------------------------------------------------------------------------------------
// Registration, when the window system starts

void pmwin::registerControlClasses() {
  // Every class reserves kCtlWords of window words. All classes but the menu redraw on resize.
  WinRegisterClass(1, WC_BUTTON, buttonProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_STATIC, staticProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_ENTRYFIELD, entryProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_LISTBOX, listProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_COMBOBOX, comboProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_NOTEBOOK, notebookProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_MENU, menuProc, 0, kCtlWords);
  WinRegisterClass(1, WC_COLORDLG, colorDlgProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_MSGBOX, msgBoxProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_FILEDLG, fileDlgProc, CS_SIZEREDRAW, kCtlWords);
  WinRegisterClass(1, WC_PROMPTDLG, promptDlgProc, CS_SIZEREDRAW, kCtlWords);
}
