// Entry fields: one line of code page 866 text, at most the text limit long, with a caret,
// a selection, insert and overtype modes, the clipboard keys and mouse selection. Every edit
// tells the owner EN_CHANGE; typing beyond the limit tells it EN_OVERFLOW and changes nothing.
#include <algorithm>
#include <cstring>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

// Per-window state of an entry field, stored behind QWP_CTLSTATE at WM_CREATE. The anchor and the
// caret are byte indices in 0..text.size(), in either order. The selection is the half-open span
// [selMin, selMax), and it is empty when the two are equal.
struct Entry {
  std::string text;
  // Most bytes text may hold. setText and replaceSel keep to it, and EM_SETTEXTLIMIT cuts text
  // down when it is lowered.
  LONG limit = 32;
  LONG anchor = 0;  // the selection runs from anchor to caret
  LONG caret = 0;
  // scrollToCaret, hitChar and textOrigin all measure x from pos[first], so this index decides
  // what is drawn at the left edge.
  LONG first = 0;   // first character shown
  bool insert = true;
  // Set by every edit in changedText and cleared only when EM_QUERYCHANGED reads it, so it reports
  // edits made since the last query.
  bool changed = false;
  // True from a button-1 press until its release or the loss of focus. WM_MOUSEMOVE extends the
  // selection only while it is set.
  bool tracking = false;
  bool refused = false;  // flashing: a typed character the code page cannot hold was refused

  LONG selMin() const { return std::min(anchor, caret); }
  LONG selMax() const { return std::max(anchor, caret); }
  bool hasSel() const { return anchor != caret; }
};

// The inset is 4 with ES_MARGIN, leaving room for the sunken border that paint draws, and 2
// otherwise.
RECTL textArea(HWND hwnd) {
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  return inset(rc, (styleOf(hwnd) & ES_MARGIN) ? 4 : 2);
}

std::string shown(HWND hwnd, const Entry* e) {
  // The mask has one '*' per byte, so every index into text is also valid in the shown string, and
  // widths are measured on what is drawn.
  if (styleOf(hwnd) & ES_UNREADABLE) return std::string(e->text.size(), '*');
  return e->text;
}

bool readOnly(HWND hwnd) { return (styleOf(hwnd) & ES_READONLY) != 0; }

// Keeps the caret inside the visible part, scrolling by whole characters.
void scrollToCaret(HWND hwnd, Entry* e) {
  // Clamped to at least 1 so that a field narrower than its insets still compares against a
  // positive width.
  RECTL area = textArea(hwnd);
  LONG width = std::max<LONG>(area.xRight - area.xLeft - 1, 1);
  // pos is read as the x offset of the boundary before each character, up to pos[text.size()], and
  // pos.back() is the full width.
  std::vector<LONG> pos = charPositions(shown(hwnd, e));
  LONG old = e->first;
  // The text may have been shortened (cut, limit lowered) since first was set, so first is pulled
  // back inside it before indexing pos.
  e->first = std::min<LONG>(e->first, static_cast<LONG>(e->text.size()));
  // A caret left of the view makes it the first shown character. The loop that follows advances
  // first while the span first..caret is wider than the area. For 8-pixel characters, width 50 and
  // caret 10, first stops at 4 (80 - 32 = 48).
  if (e->caret < e->first) e->first = e->caret;
  while (e->first < e->caret && pos[static_cast<size_t>(e->caret)] - pos[static_cast<size_t>(e->first)] > width) ++e->first;
  // Room on the right is used for text scrolled off on the left.
  while (e->first > 0 && pos.back() - pos[static_cast<size_t>(e->first - 1)] <= width) --e->first;
  // EN_SCROLL is sent only when the view really moved, and not on every call.
  if (old != e->first) notify(hwnd, EN_SCROLL, MPFROMHWND(hwnd));
}

// WM_TIMER stops and handles only this id and hands every other timer to WinDefWindowProc.
constexpr ULONG kRefusedTimer = TID_USERMAX;  // ends the flash of a refused character
constexpr ULONG kRefusedMs = 250;
constexpr ULONG kRefusedFrame = 0xD00000;

// A typed character that cannot be kept (the code page has no byte for it, or the text is
// at its limit) is refused where the user looks: the field's frame flashes red for a moment.
void refuse(HWND hwnd, Entry* e) {
  // paint draws the flag as a double frame until WM_TIMER clears it kRefusedMs later. The text is
  // left as it was.
  e->refused = true;
  WinStartTimer(0, hwnd, kRefusedTimer, kRefusedMs);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// The scroll comes before the repaint so it uses the new first. EN_CHANGE is sent last, so an
// owner that reads the text on it gets the new contents.
void changedText(HWND hwnd, Entry* e) {
  e->changed = true;
  scrollToCaret(hwnd, e);
  WinInvalidateRect(hwnd, nullptr, FALSE);
  notify(hwnd, EN_CHANGE, MPFROMHWND(hwnd));
}

// Caret or selection moves only: there is no EN_CHANGE, and the changed flag is left alone.
void moved(HWND hwnd, Entry* e) {
  scrollToCaret(hwnd, e);
  WinInvalidateRect(hwnd, nullptr, FALSE);
}

// Sends nothing itself. WM_SETWINDOWPARAMS follows it with changedText, while WM_CREATE does not,
// so creation raises no EN_CHANGE.
void setText(Entry* e, const std::string& t) {
  e->text = t.substr(0, static_cast<size_t>(e->limit));
  e->anchor = e->caret = 0;
  e->first = 0;
}

// Replaces the selection by s; false (and EN_OVERFLOW) when the result would not fit.
bool replaceSel(HWND hwnd, Entry* e, const std::string& s) {
  // The new length is the old length minus the selection plus s. With limit 32, text 30 and a
  // 2-byte selection, a 4-byte s gives exactly 32 and fits, while 5 bytes give 33 and is refused
  // with the text untouched.
  LONG a = e->selMin(), b = e->selMax();
  if (static_cast<LONG>(e->text.size()) - (b - a) + static_cast<LONG>(s.size()) > e->limit) {
    notify(hwnd, EN_OVERFLOW, MPFROMHWND(hwnd));
    return false;
  }
  e->text.replace(static_cast<size_t>(a), static_cast<size_t>(b - a), s);
  // The selection collapses just after the inserted bytes.
  e->caret = e->anchor = a + static_cast<LONG>(s.size());
  return true;
}

// Copies the real text, not the masked one, and does not check ES_READONLY, so read-only fields
// can still be copied from.
void copySel(Entry* e) {
  if (!e->hasSel()) return;
  pmSetClipboardText(e->text.substr(static_cast<size_t>(e->selMin()), static_cast<size_t>(e->selMax() - e->selMin())).c_str());
}

// Replacing with an empty string never overflows, so changedText always follows once the guards
// pass.
void cut(HWND hwnd, Entry* e) {
  if (!e->hasSel() || readOnly(hwnd)) return;
  copySel(e);
  replaceSel(hwnd, e, "");
  changedText(hwnd, e);
}

void paste(HWND hwnd, Entry* e) {
  if (readOnly(hwnd)) return;
  // The first call, with size 0, yields the length. The buffer adds one byte for the terminator,
  // and the second call's count trims what was not filled.
  LONG n = pmQueryClipboardText(0, nullptr);
  std::string s(static_cast<size_t>(n) + 1, '\0');
  n = pmQueryClipboardText(n + 1, &s[0]);
  s.resize(static_cast<size_t>(n));
  // One line: a pasted text stops at its first line end.
  size_t nl = s.find_first_of("\r\n");
  // The text is cut at the first CR or LF, so only the first line of the clipboard is pasted.
  if (nl != std::string::npos) s.resize(nl);
  // A paste that would overflow leaves the text and selection as they were. The owner only gets
  // EN_OVERFLOW from replaceSel.
  if (replaceSel(hwnd, e, s)) changedText(hwnd, e);
}

void clearSel(HWND hwnd, Entry* e) {
  if (!e->hasSel() || readOnly(hwnd)) return;
  replaceSel(hwnd, e, "");
  changedText(hwnd, e);
}

// Returns the boundary index whose x, counted from the scroll origin, is nearest to x. Strict <
// keeps the lower index on a tie. With xLeft 2, first 0 and 8-pixel characters, x = 13 has
// distances 11, 3, 5 and gives 1.
LONG hitChar(HWND hwnd, Entry* e, LONG x) {
  RECTL area = textArea(hwnd);
  std::vector<LONG> pos = charPositions(shown(hwnd, e));
  LONG origin = area.xLeft - pos[static_cast<size_t>(e->first)];
  LONG best = 0;
  LONG bestDist = INT32_MAX;
  for (size_t i = 0; i < pos.size(); ++i) {
    LONG d = std::abs(origin + pos[i] - x);
    if (d < bestDist) {
      bestDist = d;
      best = static_cast<LONG>(i);
    }
  }
  return best;
}

// The x where the shown text starts, honouring ES_CENTER and ES_RIGHT when it all fits.
LONG textOrigin(HWND hwnd, Entry* e, const std::vector<LONG>& pos) {
  RECTL area = textArea(hwnd);
  LONG width = area.xRight - area.xLeft;
  LONG x = area.xLeft - pos[static_cast<size_t>(e->first)];
  if (e->first == 0 && pos.back() < width) {
    if (styleOf(hwnd) & ES_CENTER) x = area.xLeft + (width - pos.back()) / 2;
    else if (styleOf(hwnd) & ES_RIGHT) x = area.xRight - pos.back() - 1;
  }
  return x;
}

void paint(HWND hwnd, Entry* e) {
  Canvas c(hwnd);
  if (!c.ok()) return;
  HPS hps = c.hps();
  RECTL rc;
  WinQueryWindowRect(hwnd, &rc);
  bool enabled = WinIsWindowEnabled(hwnd) != FALSE;
  ULONG back = colorParam(hwnd, PP_BACKGROUNDCOLOR, PP_BACKGROUNDCOLORINDEX, kField);
  ULONG fore = enabled ? colorParam(hwnd, PP_FOREGROUNDCOLOR, PP_FOREGROUNDCOLORINDEX, kText) : kGrayText;
  fill(hps, rc, back);
  if (styleOf(hwnd) & ES_MARGIN) sunken(hps, rc);
  RECTL area = textArea(hwnd);
  std::string s = shown(hwnd, e);
  std::vector<LONG> pos = charPositions(s);
  LONG x0 = textOrigin(hwnd, e, pos);
  // The whole text is drawn first. The selection is then overdrawn in the selection colours, and
  // the caret after that, both only while the field has the focus.
  text(hps, area, x0, s, fore);
  bool focus = hasFocus(hwnd);
  if (focus && e->hasSel()) {
    LONG a = e->selMin(), b = e->selMax();
    // Clamped to the text area, since selected characters scrolled out of view have x outside it.
    RECTL sel{std::max(area.xLeft, x0 + pos[static_cast<size_t>(a)]), area.yBottom,
              std::min(area.xRight, x0 + pos[static_cast<size_t>(b)]), area.yTop};
    fill(hps, sel, kSelBack);
    text(hps, sel, x0 + pos[static_cast<size_t>(a)], s.substr(static_cast<size_t>(a), static_cast<size_t>(b - a)), kSelText);
  }
  if (focus) {
    Metrics m = metrics();
    LONG base = baselineFor(area);
    LONG cx = x0 + pos[static_cast<size_t>(e->caret)];
    // The caret width shows the mode: 1 pixel for insert and 2 for overtype. This is why toggling
    // the mode repaints.
    LONG w = e->insert ? 1 : 2;
    // Spans from the font's descent below the baseline to its ascent above it, clipped to the area
    // vertically and then horizontally.
    RECTL caret{cx, std::max(area.yBottom, base - m.descent), cx + w, std::min(area.yTop, base + m.ascent)};
    if (caret.xLeft < area.xLeft) caret.xLeft = area.xLeft;
    if (caret.xRight > area.xRight) caret.xRight = area.xRight;
    fill(hps, caret, kText);
  }
  // Two nested frames, at the edge and one pixel in, make the refusal visible whatever the border
  // style.
  if (e->refused) {
    frameRect(hps, rc, kRefusedFrame);
    frameRect(hps, inset(rc, 1), kRefusedFrame);
  }
}

// The result defaults to TRUE (handled). Only keys the field does not use go to passKey, whose
// result is returned.
void key(HWND hwnd, Entry* e, const Key& k, MPARAM mp1, MPARAM mp2, MRESULT* result) {
  *result = MRFROMLONG(TRUE);
  // Releases of the editing and navigation keys are swallowed because their presses were. Other
  // releases go on to passKey.
  if (!k.down()) {
    // Releases of the keys the field uses are its own too.
    if (k.virt() && (k.vk == VK_LEFT || k.vk == VK_RIGHT || k.vk == VK_HOME || k.vk == VK_END ||
                     k.vk == VK_BACKSPACE || k.vk == VK_DELETE || k.vk == VK_INSERT))
      return;
    *result = passKey(hwnd, mp1, mp2);
    return;
  }
  LONG len = static_cast<LONG>(e->text.size());
  // Clamps to 0..len. With Shift held the anchor stays put, so the move extends the selection
  // instead of collapsing it.
  auto moveTo = [&](LONG to) {
    e->caret = std::max<LONG>(0, std::min(to, len));
    if (!k.shift()) e->anchor = e->caret;
    moved(hwnd, e);
  };
  if (k.virt()) {
    switch (k.vk) {
      case VK_LEFT:
        // Without Shift, Left over a selection jumps to its left end instead of moving one step.
        // Right does the same at the right end.
        if (!k.shift() && e->hasSel()) moveTo(e->selMin());
        else moveTo(e->caret - 1);
        return;
      case VK_RIGHT:
        if (!k.shift() && e->hasSel()) moveTo(e->selMax());
        else moveTo(e->caret + 1);
        return;
      case VK_HOME: moveTo(0); return;
      case VK_END: moveTo(len); return;
      case VK_BACKSPACE:
        if (readOnly(hwnd)) return;
        // Without a selection, a one-byte selection left of the caret is made and replaced by
        // nothing. At caret 0 nothing happens.
        if (!e->hasSel()) {
          if (e->caret == 0) return;
          e->anchor = e->caret - 1;
        }
        replaceSel(hwnd, e, "");
        changedText(hwnd, e);
        return;
      case VK_DELETE:
        // Shift+Delete is a cut and is handled before the read-only test, since cut checks
        // read-only itself.
        if (k.shift()) {
          cut(hwnd, e);
          return;
        }
        if (readOnly(hwnd)) return;
        if (!e->hasSel()) {
          if (e->caret >= len) return;
          // Plain Delete selects the byte right of the caret and removes it, and does nothing at
          // the end of the text.
          e->anchor = e->caret + 1;
        }
        replaceSel(hwnd, e, "");
        changedText(hwnd, e);
        return;
      case VK_INSERT:
        // Ctrl+Insert copies, Shift+Insert pastes, and plain Insert toggles insert and overtype
        // and tells the owner.
        if (k.ctrl()) copySel(e);
        else if (k.shift()) paste(hwnd, e);
        else {
          e->insert = !e->insert;
          WinInvalidateRect(hwnd, nullptr, FALSE);
          notify(hwnd, EN_INSERTMODETOGGLE, MPFROMHWND(hwnd));
        }
        return;
      default: break;
    }
  }
  if (k.ctrl() && !k.alt() && (k.fl & KC_CHAR)) {
    // OR-ing 0x20 folds ASCII capitals to small letters, so Ctrl+C and Ctrl+Shift+C act alike.
    switch (k.ch | 0x20) {
      case 'c': copySel(e); return;
      case 'x': cut(hwnd, e); return;
      case 'v': paste(hwnd, e); return;
      default: break;
    }
  }
  if (k.typed()) {
    // A negative result means the character has no byte in the code page.
    int b = cp866Of(k.ch);
    // In a read-only field typed characters are swallowed with TRUE, not passed on.
    if (readOnly(hwnd)) return;
    if (b < 0) {
      refuse(hwnd, e);
      return;
    }
    // Overtype inside the text selects the next byte so the typed one replaces it. At the end of
    // the text it appends instead.
    if (!e->insert && !e->hasSel() && e->caret < len) e->anchor = e->caret + 1;
    if (replaceSel(hwnd, e, std::string(1, static_cast<char>(b)))) changedText(hwnd, e);
    else refuse(hwnd, e);  // beyond the limit
    return;
  }
  *result = passKey(hwnd, mp1, mp2);
}

}  // namespace

MRESULT entryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  // This is null before WM_CREATE stores the state and after WM_DESTROY drops it, which is why the
  // handlers test it.
  Entry* e = stateOf<Entry>(hwnd);
  switch (msg) {
    case WM_CREATE: {
      auto* ne = new Entry();
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, ne);
      const auto* cd = static_cast<const ENTRYFDATA*>(PVOIDFROMMP(mp1));
      // The caller's limit is taken only when cb covers the whole ENTRYFDATA, otherwise the
      // default 32 stays. It is set before setText so the initial text is cut to it.
      if (cd && cd->cb >= sizeof(ENTRYFDATA)) ne->limit = cd->cchEditLimit;
      const auto* cs = static_cast<const CREATESTRUCT*>(PVOIDFROMMP(mp2));
      if (cs && cs->pszText) setText(ne, cs->pszText);
      if (cd && cd->cb >= sizeof(ENTRYFDATA)) {
        LONG len = static_cast<LONG>(ne->text.size());
        // Set after setText, which zeroes the anchor and caret, and clamped to the text. first
        // stays 0 because no scroll is done here.
        ne->anchor = std::min<LONG>(cd->ichMinSel, len);
        ne->caret = std::min<LONG>(cd->ichMaxSel, len);
      }
      return 0;
    }
    case WM_DESTROY:
      dropState<Entry>(hwnd);
      return 0;
    case WM_PAINT:
      if (e) paint(hwnd, e);
      else WinDefWindowProc(hwnd, msg, mp1, mp2);
      return 0;
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_ENTRYFIELD);
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (!wp || !e) return 0;
      if (wp->fsStatus & WPM_TEXT) {
        const char* t = wp->pszText ? wp->pszText : "";
        // strnlen bounds the read by cchText, so pszText need not be terminated within it. setText
        // then cuts the text to the limit.
        setText(e, std::string(t, strnlen(t, wp->cchText)));
        changedText(hwnd, e);
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (!wp || !e) return 0;
      if (wp->fsStatus & WPM_TEXT) {
        // Copies at most cchText - 1 bytes plus a terminator and writes back the count copied.
        // Text of 10 bytes into cchText 5 copies 4 and sets cchText to 4.
        if (!wp->pszText || wp->cchText == 0) return 0;
        size_t n = std::min<size_t>(e->text.size(), wp->cchText - 1);
        memcpy(wp->pszText, e->text.data(), n);
        wp->pszText[n] = 0;
        wp->cchText = static_cast<ULONG>(n);
      } else if (wp->fsStatus & WPM_CCHTEXT) {
        // Answered only when WPM_TEXT is absent, and it reports the full length without a
        // terminator.
        wp->cchText = static_cast<ULONG>(e->text.size());
      }
      return MRFROMLONG(TRUE);
    }
    case WM_SETFOCUS:
      if (!e) return 0;
      // Losing the focus ends mouse tracking, so later moves no longer drag a selection.
      if (!LONGFROMMP(mp2)) e->tracking = false;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      notify(hwnd, LONGFROMMP(mp2) ? EN_SETFOCUS : EN_KILLFOCUS, MPFROMHWND(hwnd));
      return 0;
    case WM_ENABLE:
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_TIMER:
      // Any other timer goes to default processing.
      if (LONGFROMMP(mp1) != static_cast<LONG>(kRefusedTimer)) return WinDefWindowProc(hwnd, msg, mp1, mp2);
      WinStopTimer(0, hwnd, kRefusedTimer);
      if (e) e->refused = false;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_CHAR: {
      if (!e) return 0;
      MRESULT r;
      key(hwnd, e, keyOf(mp1, mp2), mp1, mp2, &r);
      return r;
    }
    case WM_BUTTON1DOWN:
      if (!e) return 0;
      // The caret goes to the nearest boundary. With Shift the old anchor stays, so the click
      // extends the selection.
      WinSetFocus(HWND_DESKTOP, hwnd);
      e->caret = hitChar(hwnd, e, mouseX(mp1));
      if (!(SHORT2FROMMP(mp2) & KC_SHIFT)) e->anchor = e->caret;
      e->tracking = true;
      // The capture keeps WM_MOUSEMOVE coming while the pointer is dragged outside the field, so
      // the selection can reach scrolled-off text.
      WinSetCapture(HWND_DESKTOP, hwnd);
      moved(hwnd, e);
      return MRFROMLONG(TRUE);
    case WM_BUTTON1DBLCLK:
      if (!e) return 0;
      WinSetFocus(HWND_DESKTOP, hwnd);
      // A double click selects all the text, with the caret at its end.
      e->anchor = 0;
      e->caret = static_cast<LONG>(e->text.size());
      moved(hwnd, e);
      return MRFROMLONG(TRUE);
    case WM_MOUSEMOVE:
      if (e && e->tracking) {
        LONG c = hitChar(hwnd, e, mouseX(mp1));
        if (c != e->caret) {
          e->caret = c;
          moved(hwnd, e);
        }
      }
      // The text pointer is set on every move over the field, whether or not it is tracking.
      WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_TEXT, FALSE));
      return MRFROMLONG(TRUE);
    case WM_BUTTON1UP:
      if (e && e->tracking) {
        e->tracking = false;
        // The capture is released only if this field still holds it.
        if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
      }
      return MRFROMLONG(TRUE);
    case EM_QUERYCHANGED: {
      if (!e) return 0;
      // Reading resets the flag, so a second query without edits in between answers FALSE.
      bool c = e->changed;
      e->changed = false;
      return MRFROMLONG(c ? TRUE : FALSE);
    }
    case EM_QUERYSEL:
      // Low word is the selection's start and high word its end, whichever of the anchor and caret
      // comes first.
      return e ? MRFROM2SHORT(e->selMin(), e->selMax()) : nullptr;
    case EM_SETSEL: {
      if (!e) return 0;
      LONG len = static_cast<LONG>(e->text.size());
      // Low word sets the anchor and high word the caret, each clamped to the text length. Their
      // order decides where the caret is shown.
      e->anchor = std::min<LONG>(SHORT1FROMMP(mp1), len);
      e->caret = std::min<LONG>(SHORT2FROMMP(mp1), len);
      moved(hwnd, e);
      return MRFROMLONG(TRUE);
    }
    case EM_SETTEXTLIMIT: {
      if (!e) return 0;
      // Raising the limit leaves the text alone. Lowering it below the length cuts the text and
      // counts as an edit, with EN_CHANGE.
      e->limit = SHORT1FROMMP(mp1);
      if (static_cast<LONG>(e->text.size()) > e->limit) {
        e->text.resize(static_cast<size_t>(e->limit));
        e->anchor = std::min(e->anchor, e->limit);
        e->caret = std::min(e->caret, e->limit);
        changedText(hwnd, e);
      }
      return MRFROMLONG(TRUE);
    }
    case EM_QUERYTEXTLIMIT:
      return e ? MRFROMLONG(static_cast<ULONG>(e->limit)) : 0;
    case EM_CUT:
      if (e) cut(hwnd, e);
      return MRFROMLONG(TRUE);
    case EM_COPY:
      if (e) copySel(e);
      return MRFROMLONG(TRUE);
    case EM_PASTE:
      if (e) paste(hwnd, e);
      return MRFROMLONG(TRUE);
    case EM_CLEAR:
      if (e) clearSel(hwnd, e);
      return MRFROMLONG(TRUE);
    case EM_QUERYFIRSTCHAR:
      return e ? MRFROMSHORT(e->first) : 0;
    case EM_SETFIRSTCHAR:
      if (!e) return 0;
      // Clamped to the text length. The caret may now be out of view until the next move or edit
      // scrolls it back through scrollToCaret.
      e->first = std::min<LONG>(SHORT1FROMMP(mp1), static_cast<LONG>(e->text.size()));
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(TRUE);
    case EM_QUERYREADONLY:
      return MRFROMLONG(readOnly(hwnd) ? TRUE : FALSE);
    case EM_SETREADONLY: {
      bool old = readOnly(hwnd);
      // Only the ES_READONLY style bit changes. The previous state is returned.
      WinSetWindowBits(hwnd, QWL_STYLE, SHORT1FROMMP(mp1) ? ES_READONLY : 0, ES_READONLY);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    case EM_SETINSERTMODE: {
      if (!e) return 0;
      bool old = e->insert;
      // Returns the previous mode. The repaint redraws the caret in its new width.
      e->insert = SHORT1FROMMP(mp1) != 0;
      WinInvalidateRect(hwnd, nullptr, FALSE);
      return MRFROMLONG(old ? TRUE : FALSE);
    }
    // Clicks are consumed here; the work is done on the button-down and button-up messages.
    case WM_BUTTON1CLICK:
    case WM_BUTTON2CLICK:
    case WM_BUTTON3CLICK:
      return MRFROMLONG(TRUE);
    default:
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl
