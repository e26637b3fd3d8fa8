// Inside the standard controls: their one look (colours, bevels, text), the state each
// control keeps in its window words, and the notifications to the owner. Not installed.
#pragma once

#include <string>

#include "../../win/impl/pm_winimpl.h"
#include "pm_surface.h"
#include "pmctl.h"

namespace pmctl {

// ---------------------------------------------------------------------------------------
// The look: one plain set of colours for every control, frame and menu.
constexpr ULONG kFace = 0xCCCCCC;       // buttons, dialogs, menus (CLR_PALEGRAY)
constexpr ULONG kLight = 0xFFFFFF;
constexpr ULONG kShadow = 0x808080;
constexpr ULONG kDark = 0x404040;
constexpr ULONG kText = 0x000000;
constexpr ULONG kGrayText = 0x808080;
constexpr ULONG kField = 0xFFFFFF;      // entry fields and lists
constexpr ULONG kSelBack = 0x000080;    // selection and highlight (the active title's colour)
constexpr ULONG kSelText = 0xFFFFFF;
constexpr LONG kFontBox = 12;           // character box of control texts, pixels

// A presentation space for a window in RGB mode with the controls' font, from WinBeginPaint
// (update set) or WinGetPS; released by the destructor.
class Canvas {
 public:
  explicit Canvas(HWND hwnd, bool paint = true);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  HPS hps() const { return hps_; }
  const RECTL& update() const { return update_; }
  bool ok() const { return hps_ != 0; }

 private:
  HPS hps_ = 0;
  bool paint_;
  RECTL update_{0, 0, 0, 0};
};

// Puts a space in the controls' drawing state: RGB colours, the font, antialiased text.
void prepare(HPS hps);
// A space for measuring text outside painting (process-wide, never drawn on screen).
HPS measureSpace();

void fill(HPS hps, const RECTL& rc, ULONG rgb);
// One-pixel frame inside rc: top and left in one colour, bottom and right in the other.
void bevel(HPS hps, const RECTL& rc, ULONG topLeft, ULONG bottomRight);
void raised(HPS hps, const RECTL& rc);   // two pixels, a button's edge
void sunken(HPS hps, const RECTL& rc);   // two pixels, a field's edge
void frameRect(HPS hps, const RECTL& rc, ULONG rgb);
void focusRect(HPS hps, const RECTL& rc, ULONG rgb = kText);  // dotted, inside rc
void line(HPS hps, LONG x0, LONG y0, LONG x1, LONG y1, ULONG rgb);
// A small filled triangle pointing right (dir 0), down (1), up (2) or left (3), centred.
void arrow(HPS hps, const RECTL& rc, int dir, ULONG rgb);
RECTL inset(const RECTL& rc, LONG by);

struct Metrics {
  LONG ascent;
  LONG descent;
  LONG height;  // ascent + descent
};
Metrics metrics();
LONG textWidth(const std::string& s);
// x of the start of every character and of the end (size() + 1 values), from 0.
std::vector<LONG> charPositions(const std::string& s);
// Text with its baseline centred in rc vertically, starting at x, clipped to clip.
void text(HPS hps, const RECTL& clip, LONG x, const std::string& s, ULONG rgb);
LONG baselineFor(const RECTL& rc);
// Removes '~' marks; *mnemonic becomes the index of the marked character or -1.
std::string stripMnemonic(const std::string& s, LONG* mnemonic);

// A colour the window (or its owners) asks for through presentation parameters, else dflt.
ULONG colorParam(HWND hwnd, ULONG idRgb, ULONG idIndex, ULONG dflt);
ULONG indexToRgb(LONG index);

// ---------------------------------------------------------------------------------------
// State of a control: a C++ object behind a pointer in the class's window words (after the
// application's QWL_USER). Created in WM_CREATE, deleted in WM_DESTROY.
constexpr LONG QWP_CTLSTATE = static_cast<LONG>(sizeof(void*));
constexpr ULONG kCtlWords = 2 * sizeof(void*);

template <class T>
T* stateOf(HWND hwnd) {
  return static_cast<T*>(WinQueryWindowPtr(hwnd, QWP_CTLSTATE));
}
template <class T>
void dropState(HWND hwnd) {
  delete stateOf<T>(hwnd);
  WinSetWindowPtr(hwnd, QWP_CTLSTATE, nullptr);
}

// Where a control reports: its owner, or its parent when it has none.
HWND notifyTarget(HWND hwnd);
MRESULT notify(HWND hwnd, USHORT code, MPARAM mp2);
// Unused keys go on to the owner (or parent), as the dialog keyboard expects.
MRESULT passKey(HWND hwnd, MPARAM mp1, MPARAM mp2);
ULONG styleOf(HWND hwnd);
bool hasFocus(HWND hwnd);
LONG mouseX(MPARAM mp1);
LONG mouseY(MPARAM mp1);
// A typed character (code point) as a code page 866 byte; -1 when it has none.
int cp866Of(ULONG codePoint);

// Keys as WM_CHAR carries them.
struct Key {
  ULONG fl;
  USHORT ch;
  USHORT vk;
  bool down() const { return !(fl & KC_KEYUP); }
  bool virt() const { return (fl & KC_VIRTUALKEY) != 0; }
  bool shift() const { return (fl & KC_SHIFT) != 0; }
  bool ctrl() const { return (fl & KC_CTRL) != 0; }
  bool alt() const { return (fl & KC_ALT) != 0; }
  bool isVk(USHORT v) const { return virt() && vk == v; }
  // A character to type: not a virtual key (other than space), no Ctrl or Alt.
  bool typed() const;
};
Key keyOf(MPARAM mp1, MPARAM mp2);

// Window procedures of the classes.
MRESULT buttonProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT staticProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT entryProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT listProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT comboProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT notebookProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT menuProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT colorDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT msgBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT fileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT promptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// A dialog frame (title bar, dialog border) of a client class whose client is cx by cy,
// hidden, owned by hwndOwner and centred over it (over the desktop without one); 0 when it
// cannot be made. The client's WM_CREATE gets pCtlData through its creation record.
HWND makeDialogFrame(HWND hwndOwner, PCSZ clientClass, PCSZ title, LONG cx, LONG cy, ULONG id = 0);

// Private messages between the controls.
#define LM_PRIV_DROPDOWN 0x01F0  // a list box that serves a drop-down list: no capture, hover selects
#define WM_PRIV_MSGBOX_INIT 0x01F1   // mp1: the box's style and text
#define WM_PRIV_FILEDLG_INIT 0x01F2  // mp1: the dialog's record
#define WM_PRIV_PROMPTDLG_INIT 0x01F3  // mp1: the prompt's record

}  // namespace pmctl
