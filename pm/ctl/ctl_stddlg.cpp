// The standard dialogs: message boxes and the file dialog.
#include <dirent.h>
#include <fnmatch.h>
#include <iconv.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "impl/ctl_impl.h"

namespace pmctl {

// The client size is turned into a frame size, then the frame is centred over the owner's
// rectangle in desktop coordinates and clamped to the screen.
HWND makeDialogFrame(HWND hwndOwner, PCSZ clientClass, PCSZ title, LONG cx, LONG cy, ULONG id) {
  ULONG fl = FCF_TITLEBAR | FCF_DLGBORDER;
  HWND client = 0;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fl, clientClass, title ? title : "", 0, 0, id, &client);
  // A frame without a client is destroyed at once, so the caller gets either 0 or a complete
  // dialog.
  if (!frame || !client) {
    if (frame) WinDestroyWindow(frame);
    return 0;
  }
  if (hwndOwner && WinIsWindow(1, hwndOwner)) WinSetOwner(frame, hwndOwner);
  RECTL rc{0, 0, cx, cy};
  // FALSE turns the client rectangle into the frame rectangle that encloses it.
  WinCalcFrameRect(frame, &rc, FALSE);
  const LONG fcx = rc.xRight - rc.xLeft, fcy = rc.yTop - rc.yBottom;
  const LONG dw = WinQuerySysValue(HWND_DESKTOP, SV_CXSCREEN), dh = WinQuerySysValue(HWND_DESKTOP, SV_CYSCREEN);
  RECTL over{0, 0, dw, dh};
  if (hwndOwner && WinIsWindow(1, hwndOwner)) {
    WinQueryWindowRect(hwndOwner, &over);
    // The RECTL is passed as its two corner points and mapped into desktop coordinates.
    WinMapWindowPoints(hwndOwner, HWND_DESKTOP, reinterpret_cast<POINTL*>(&over), 2);
  }
  // The frame is kept on screen where it fits: on a 1024-wide screen, a 400-wide frame over an
  // owner spanning 800 to 1100 would be centred at 750, but it is clamped to 624; a frame wider
  // than the screen is pinned at 0.
  LONG x = std::max<LONG>(0, std::min((over.xLeft + over.xRight - fcx) / 2, dw - fcx));
  LONG y = std::max<LONG>(0, std::min((over.yBottom + over.yTop - fcy) / 2, dh - fcy));
  WinSetWindowPos(frame, HWND_TOP, x, y, fcx, fcy, SWP_MOVE | SWP_SIZE | SWP_ZORDER);
  return frame;
}

namespace {

HWND child(HWND parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id,
           void* data = nullptr) {
  // Each child is visible, with the dialog client as both parent and owner; data goes to the child
  // as its control data.
  return WinCreateWindow(parent, cls, text, style | WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, data, nullptr);
}

// ---------------------------------------------------------------------------------------
// Message boxes

struct BoxButton {
  USHORT id;
  const char* text;
};

// The buttons of a style, left to right; empty for a style we do not know.
std::vector<BoxButton> buttonsOf(ULONG style) {
  // The low four style bits choose the button set.
  switch (style & 0x000F) {
    case MB_OK: return {{MBID_OK, "OK"}};
    case MB_OKCANCEL: return {{MBID_OK, "OK"}, {MBID_CANCEL, "Cancel"}};
    case MB_RETRYCANCEL: return {{MBID_RETRY, "Retry"}, {MBID_CANCEL, "Cancel"}};
    case MB_YESNO: return {{MBID_YES, "Yes"}, {MBID_NO, "No"}};
    case MB_YESNOCANCEL: return {{MBID_YES, "Yes"}, {MBID_NO, "No"}, {MBID_CANCEL, "Cancel"}};
    default: return {};
  }
}

// kBoxTextMax is the widest text line in pixels, and kSign is the side of the icon's square.
constexpr LONG kBoxTextMax = 340, kBoxButtonCx = 76, kBoxButtonCy = 26, kSign = 32;

// The text broken into lines no wider than the box allows, at blanks where it can.
std::vector<std::string> wrap(const std::string& text) {
  // Each '\n' starts a new paragraph. Empty text gives one empty line, and a trailing '\n' gives
  // an empty last line.
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= text.size()) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::string line;
    size_t i = 0;
    while (i < para.size()) {
      size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      std::string tryLine = line.empty() ? word : line + " " + word;
      // The first word of a line is always taken, even when it is too wide; the loop below cuts
      // it.
      if (!line.empty() && textWidth(tryLine) > kBoxTextMax) {
        out.push_back(line);
        line = word;
      } else {
        line = tryLine;
      }
      // A word too long for a line is cut where it must be.
      while (textWidth(line) > kBoxTextMax && line.size() > 1) {
        size_t n = line.size() - 1;
        while (n > 1 && textWidth(line.substr(0, n)) > kBoxTextMax) --n;
        out.push_back(line.substr(0, n));
        line = line.substr(n);
      }
      if (sp == std::string::npos) break;
      i = sp + 1;
    }
    out.push_back(line);
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return out;
}

// Client state of a box. It is empty until WM_PRIV_MSGBOX_INIT fills it.
struct MsgBox {
  ULONG style = 0;
  std::vector<std::string> lines;
  std::vector<BoxButton> buttons;
};

// Handed over by pointer in mp1 and read only while the init message is being sent.
struct MsgBoxInit {
  ULONG style;
  const char* text;
};

LONG boxTextWidth(const std::vector<std::string>& lines) {
  LONG w = 0;
  for (const std::string& l : lines) w = std::max(w, textWidth(l));
  return w;
}

void paintSign(HPS hps, ULONG icon, const RECTL& r) {
  if (!icon) return;
  // The icon bits alone choose the disk colour and the mark drawn on it; with no icon bits set,
  // nothing is drawn.
  const ULONG color = icon == MB_ICONHAND ? 0xC00000 : icon == MB_ICONEXCLAMATION ? 0xE0B000 : 0x000080;
  POINTL c{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
  GpiSetColor(hps, static_cast<LONG>(color));
  GpiMove(hps, &c);
  GpiFullArc(hps, DRO_FILL, MAKEFIXED(kSign / 2 - 1, 0));
  const char* mark = icon == MB_ICONQUESTION ? "?" : icon == MB_ICONEXCLAMATION ? "!" : icon == MB_ICONHAND ? "X" : "i";
  RECTL tr = r;
  // Length -1 means a zero-terminated string; the mark is centred in the same square as the disk.
  WinDrawText(hps, -1, mark, &tr, icon == MB_ICONEXCLAMATION ? 0x000000 : 0xFFFFFF, 0, DT_CENTER | DT_VCENTER);
}

}  // namespace

MRESULT msgBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  MsgBox* b = stateOf<MsgBox>(hwnd);
  // Before WM_CREATE has set the state, every message goes to the default dialog procedure.
  if (!b && msg != WM_CREATE) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = static_cast<PCREATESTRUCT>(PVOIDFROMMP(mp2));
      b = new MsgBox();
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, b);
      (void)cs;
      return 0;
    }
    case WM_DESTROY:
      dropState<MsgBox>(hwnd);
      return 0;
    case WM_PAINT: {
      Canvas c(hwnd);
      if (!c.ok()) return 0;
      RECTL rc;
      WinQueryWindowRect(hwnd, &rc);
      fill(c.hps(), rc, kFace);
      const ULONG icon = b->style & 0x00F0;
      const LONG lineH = metrics().height + 2;
      const LONG textTop = rc.yTop - 14;
      paintSign(c.hps(), icon, RECTL{14, textTop - kSign, 14 + kSign, textTop});
      LONG x = icon ? 14 + kSign + 12 : 14;
      for (size_t i = 0; i < b->lines.size(); ++i) {
        RECTL lr{x, textTop - static_cast<LONG>(i + 1) * lineH, rc.xRight - 10, textTop - static_cast<LONG>(i) * lineH};
        text(c.hps(), lr, x, b->lines[i], kText);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // The default button has the keyboard.
      if (LONGFROMMP(mp2)) {
        // Style bits 8 and 9 give the index of the default button, clamped to the last button that
        // exists.
        size_t def = std::min<size_t>((b->style >> 8) & 3, b->buttons.empty() ? 0 : b->buttons.size() - 1);
        if (!b->buttons.empty()) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, b->buttons[def].id));
      }
      return 0;
    case WM_CHAR: {
      Key k = keyOf(mp1, mp2);
      // A plain key (a character or space, without Ctrl or Alt) presses the first button whose
      // label starts with that letter, ignoring case; it arrives as a command from CMDSRC_OTHER.
      if (k.down() && k.ch && !k.ctrl() && !k.alt() && !(k.virt() && k.vk != VK_SPACE)) {
        for (const BoxButton& bb : b->buttons) {
          if (tolower(bb.text[0]) == tolower(static_cast<int>(k.ch))) {
            WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(bb.id), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
            return MRFROMLONG(TRUE);
          }
        }
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
    case WM_COMMAND: {
      USHORT id = SHORT1FROMMP(mp1);
      if (SHORT1FROMMP(mp2) == CMDSRC_OTHER && id == DID_CANCEL) {
        // Esc and closing: Cancel where there is one, OK for a lone OK, else nothing.
        bool cancel = std::any_of(b->buttons.begin(), b->buttons.end(), [](const BoxButton& x) { return x.id == MBID_CANCEL; });
        // MB_OK maps Esc to MBID_OK. MB_YESNO has no Cancel button and has two buttons, so Esc
        // does nothing.
        if (!cancel && b->buttons.size() == 1) id = b->buttons[0].id;
        else if (!cancel) return 0;
      }
      // The frame is dismissed, not the client, so the button id becomes WinProcessDlg's result in
      // WinMessageBox.
      WinDismissDlg(WinQueryWindow(hwnd, QW_PARENT), id);
      return 0;
    }
    case WM_PRIV_MSGBOX_INIT: {
      auto* in = static_cast<const MsgBoxInit*>(PVOIDFROMMP(mp1));
      b->style = in->style;
      b->buttons = buttonsOf(in->style);
      // Wrapping runs again here from the same text, so the lines match the size
      // pmCreateMessageBox computed.
      b->lines = wrap(in->text ? in->text : "");
      RECTL rc;
      WinQueryWindowRect(hwnd, &rc);
      const LONG n = static_cast<LONG>(b->buttons.size());
      // The row is the buttons plus 8-pixel gaps: three buttons need 3*76+16 = 244 pixels, which
      // are centred in the client's width.
      const LONG row = n * kBoxButtonCx + (n - 1) * 8;
      LONG x = (rc.xRight - row) / 2;
      // The button set is not empty here, because pmCreateMessageBox refuses unknown styles before
      // sending this message.
      size_t def = std::min<size_t>((in->style >> 8) & 3, b->buttons.size() - 1);
      for (size_t i = 0; i < b->buttons.size(); ++i) {
        // The first button starts the tab group, and only the default button gets BS_DEFAULT.
        ULONG st = BS_PUSHBUTTON | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFAULT : 0);
        child(hwnd, WC_BUTTON, b->buttons[i].text, st, x, 12, kBoxButtonCx, kBoxButtonCy, b->buttons[i].id);
        x += kBoxButtonCx + 8;
      }
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

// ---------------------------------------------------------------------------------------
// The file dialog

namespace {

constexpr LONG kFileCx = 470, kFileCy = 306;
// The children are found again by these ids through WinWindowFromID.
constexpr USHORT kIdName = 301, kIdKind = 302, kIdFolder = 303, kIdDirs = 304, kIdFiles = 305;

// A name of the file system shown in code page 866 ('?' for what it lacks).
std::string shown(const std::string& utf8) {
  // UTF-8 is decoded by the lead byte into sequences of 1 to 4 bytes. Each code point goes through
  // cp866Of, and a malformed sequence, an unmapped code point or code point 0 becomes '?'.
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char c = static_cast<unsigned char>(utf8[i]);
    ULONG cp = c;
    int extra = c < 0x80 ? 0 : (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : -1;
    // The trailing bytes of a multi-byte sequence must all lie inside the string; a single byte
    // always passes.
    bool ok = extra >= 0 && i + static_cast<size_t>(extra) < utf8.size() + (extra == 0 ? 1 : 0);
    if (ok && extra > 0) {
      // The lead byte keeps its payload bits: 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes. For C3 A9,
      // the result is (0x03<<6)|0x29 = 0xE9.
      cp = c & (0x3F >> extra);
      for (int k = 1; k <= extra && ok; ++k) {
        unsigned char n = static_cast<unsigned char>(utf8[i + static_cast<size_t>(k)]);
        ok = (n & 0xC0) == 0x80;
        cp = (cp << 6) | (n & 0x3F);
      }
    }
    int b = ok ? cp866Of(cp) : -1;
    out += b > 0 ? static_cast<char>(b) : '?';
    // A malformed sequence skips only its lead byte, so the bytes after it are decoded afresh.
    i += ok ? static_cast<size_t>(extra) + 1 : 1;
  }
  return out;
}

// Typed text (code page 866) as a name of the file system (UTF-8).
std::string fromCp866(const std::string& text) {
  std::string out;
  iconv_t cd = iconv_open("UTF-8", "CP866");
  // When the converter cannot be opened, the text is returned unconverted.
  if (cd == reinterpret_cast<iconv_t>(-1)) return text;
  std::string in = text;
  out.resize(in.size() * 4 + 4);
  char* ip = &in[0];
  size_t il = in.size();
  char* op = &out[0];
  size_t ol = out.size();
  // The result of iconv is not checked; the output keeps whatever was converted before it stopped.
  iconv(cd, &ip, &il, &op, &ol);
  iconv_close(cd);
  out.resize(out.size() - ol);
  return out;
}

bool isDir(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A path without "." and ".." steps and doubled slashes (absolute paths only).
std::string normal(const std::string& path) {
  // The path is split on '/'. Empty and "." steps are dropped, and ".." removes the step before it
  // (or nothing at the root), so "/a//b/./../c" becomes "/a/c". The result always starts with '/'.
  std::vector<std::string> parts;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    std::string p = path.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (p == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!p.empty() && p != ".") {
      parts.push_back(p);
    }
    if (j == std::string::npos) break;
    i = j + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string joinPath(const std::string& dir, const std::string& name) {
  // A name beginning with '/' replaces the folder instead of being added to it.
  if (!name.empty() && name[0] == '/') return normal(name);
  return normal(dir + "/" + name);
}

std::string currentDir() {
  char buf[4096];
  // "/" is returned when getcwd fails.
  return getcwd(buf, sizeof buf) ? std::string(buf) : std::string("/");
}

std::string lastPart(const std::string& path) {
  size_t s = path.rfind('/');
  return s == std::string::npos ? path : path.substr(s + 1);
}

struct FileDlg {
  // rec is the caller's record, set by WM_PRIV_FILEDLG_INIT. dirs and files match the list boxes
  // item by item. filling makes WM_CONTROL ignore notifications while the lists are rewritten.
  PFILEDLG rec = nullptr;
  std::string dir;
  std::vector<std::string> dirs, files;  // names as the file system has them
  bool filling = false;
};

bool save(const FileDlg* d) { return (d->rec->fl & FDS_SAVEAS_DIALOG) != 0; }

const FILEDLGKIND* kind(const FileDlg* d) {
  // With no kinds or an out-of-range iKind there is no kind, and every file matches.
  if (!d->rec->paKinds || d->rec->iKind >= d->rec->cKinds) return nullptr;
  return &d->rec->paKinds[d->rec->iKind];
}

bool matchesKind(const FileDlg* d, const std::string& name) {
  const FILEDLGKIND* k = kind(d);
  // Patterns are separated by ';', empty ones are skipped, and matching ignores case;
  // "*.txt;*.log" accepts either.
  if (!k || !k->pszPatterns || !*k->pszPatterns) return true;
  std::string pats = k->pszPatterns;
  size_t i = 0;
  while (i <= pats.size()) {
    size_t j = pats.find(';', i);
    std::string p = pats.substr(i, j == std::string::npos ? std::string::npos : j - i);
    if (!p.empty() && fnmatch(p.c_str(), name.c_str(), FNM_CASEFOLD) == 0) return true;
    if (j == std::string::npos) break;
    i = j + 1;
  }
  return false;
}

std::string fieldText(HWND hwnd) {
  HWND f = WinWindowFromID(hwnd, kIdName);
  LONG n = WinQueryWindowTextLength(f);
  std::string t(static_cast<size_t>(n) + 1, '\0');
  WinQueryWindowText(f, n + 1, &t[0]);
  t.resize(static_cast<size_t>(n));
  return t;
}

void fillLists(HWND hwnd, FileDlg* d) {
  d->filling = true;
  d->dirs.clear();
  d->files.clear();
  if (DIR* dp = opendir(d->dir.c_str())) {
    while (dirent* e = readdir(dp)) {
      std::string n = e->d_name;
      // Names starting with '.' are left out, and with them "." and ".."; ".." is put back below.
      if (n == "." || n == ".." || n[0] == '.') continue;
      std::string full = joinPath(d->dir, n);
      struct stat st;
      // stat follows links, so a link to a folder is listed as a folder; entries that are neither
      // folders nor regular files are left out.
      if (stat(full.c_str(), &st) != 0) continue;
      if (S_ISDIR(st.st_mode)) d->dirs.push_back(n);
      else if (S_ISREG(st.st_mode) && matchesKind(d, n)) d->files.push_back(n);
    }
    closedir(dp);
  }
  // Names are compared ignoring case, and ties fall back to byte order, so the order is total.
  auto byName = [](const std::string& a, const std::string& b) {
    int c = strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  };
  std::sort(d->dirs.begin(), d->dirs.end(), byName);
  std::sort(d->files.begin(), d->files.end(), byName);
  // ".." leads the folder list except at the root, so list indices still match d->dirs.
  if (d->dir != "/") d->dirs.insert(d->dirs.begin(), "..");
  HWND dl = WinWindowFromID(hwnd, kIdDirs), fl = WinWindowFromID(hwnd, kIdFiles);
  WinSendMsg(dl, LM_DELETEALL, MPVOID, MPVOID);
  WinSendMsg(fl, LM_DELETEALL, MPVOID, MPVOID);
  // The lists show the code page 866 form, while d->dirs and d->files keep the real names; the
  // selection index leads back to them.
  for (const std::string& n : d->dirs) WinSendMsg(dl, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(shown(n).c_str()));
  for (const std::string& n : d->files) WinSendMsg(fl, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(shown(n).c_str()));
  WinSetWindowText(WinWindowFromID(hwnd, kIdFolder), shown(d->dir).c_str());
  d->filling = false;
}

void openFolder(HWND hwnd, FileDlg* d, const std::string& path) {
  d->dir = normal(path);
  fillLists(hwnd, d);
}

void tell(HWND hwnd, const std::string& text) {
  // A modal box owned by the dialog frame, titled after the dialog's mode.
  WinMessageBox(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT), text.c_str(), save(stateOf<FileDlg>(hwnd)) ? "Save As" : "Open",
                0, MB_OK | MB_ICONEXCLAMATION);
}

// A kind's extension without its dot; empty for none.
std::string extensionOf(const FILEDLGKIND& k) {
  const char* e = k.pszExtension ? k.pszExtension : "";
  return e + (*e == '.' ? 1 : 0);
}

// OK: the field opens a folder or names the file. True when the dialog ends.
bool takeField(HWND hwnd, FileDlg* d) {
  // The typed name is trimmed of blanks and made into a path. A folder is opened and the field
  // cleared. A save adds the kind's extension, checks the folder and asks before replacing. An
  // open may find the name with the kind's extension.
  std::string typed = fieldText(hwnd);
  size_t a = typed.find_first_not_of(' '), b = typed.find_last_not_of(' ');
  typed = a == std::string::npos ? std::string() : typed.substr(a, b - a + 1);
  if (typed.empty()) return false;
  // A name picked from the list stands for the file's own name, whatever it shows.
  std::string name = fromCp866(typed);
  for (const std::string& f : d->files) {
    // Names the list shows with '?' cannot be converted back, so the shown form is matched to
    // recover the real name; the first match wins.
    if (shown(f) == typed) {
      name = f;
      break;
    }
  }
  std::string path = joinPath(d->dir, name);
  if (isDir(path)) {
    openFolder(hwnd, d, path);
    WinSetWindowText(WinWindowFromID(hwnd, kIdName), "");
    return false;
  }
  const FILEDLGKIND* k = kind(d);
  if (save(d)) {
    const std::string base = lastPart(path);
    // The kind's extension, given with its dot or without.
    const char* ext = k && k->pszExtension ? k->pszExtension + (k->pszExtension[0] == '.' ? 1 : 0) : "";
    // With a kind extension of "txt", "notes" becomes "notes.txt", while "notes.v1" is left as it
    // is.
    if (*ext && base.find('.') == std::string::npos) path += std::string(".") + ext;
    // The path comes from joinPath and so holds at least one '/'.
    std::string folder = path.substr(0, path.rfind('/'));
    if (folder.empty()) folder = "/";
    if (!isDir(folder)) {
      tell(hwnd, "The folder " + shown(folder) + " does not exist.");
      return false;
    }
    if (isDir(path)) {
      tell(hwnd, shown(path) + " is a folder.");
      return false;
    }
    if (exists(path)) {
      std::string q = shown(lastPart(path)) + " exists already.\nDo you want to replace it?";
      if (WinMessageBox(HWND_DESKTOP, WinQueryWindow(hwnd, QW_PARENT), q.c_str(), "Save As", 0,
                        MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != MBID_YES) {
        return false;
      }
    }
  } else if (!exists(path)) {
    // A name typed without an extension names the file of the chosen kind, as it does when
    // saving.
    const std::string ext = k ? extensionOf(*k) : std::string();
    const std::string withKind = path + "." + ext;
    // With kind "txt", a missing "report" is taken as "report.txt" when that file exists; a name
    // that has a dot is never extended.
    if (ext.empty() || lastPart(path).find('.') != std::string::npos || !exists(withKind) || isDir(withKind)) {
      tell(hwnd, shown(lastPart(path)) + " was not found.\nCheck the name and the folder.");
      return false;
    }
    path = withKind;
  }
  // szFullFile needs room for the terminator as well.
  if (path.size() >= CCHMAXPATH) {
    tell(hwnd, "The path is too long.");
    return false;
  }
  memcpy(d->rec->szFullFile, path.c_str(), path.size() + 1);
  return true;
}

// Another kind chosen in a Save dialog: a name in the field ending in one kind's extension
// takes the new kind's instead, so that what the dialog shows and the file it names agree.
void followKind(HWND hwnd, FileDlg* d) {
  const FILEDLGKIND* k = kind(d);
  const std::string to = k ? extensionOf(*k) : std::string();
  if (!save(d) || to.empty()) return;
  const std::string name = fieldText(hwnd);
  const size_t dot = name.rfind('.');
  // With kinds "txt" and "csv", choosing csv turns "a.txt" into "a.csv". A name without a dot,
  // with the dot first, or with a '/' after the dot is left as it is, and so is an extension no
  // kind uses.
  if (dot == std::string::npos || dot == 0 || name.find('/', dot) != std::string::npos) return;
  const std::string ext = name.substr(dot + 1);
  for (ULONG i = 0; i < d->rec->cKinds; ++i) {
    const std::string other = extensionOf(d->rec->paKinds[i]);
    if (!other.empty() && strcasecmp(other.c_str(), ext.c_str()) == 0) {
      WinSetWindowText(WinWindowFromID(hwnd, kIdName), (name.substr(0, dot + 1) + to).c_str());
      return;
    }
  }
}

// The field with all its text selected, so that what is typed next replaces it.
void selectField(HWND hwnd) {
  HWND f = WinWindowFromID(hwnd, kIdName);
  // The end offset 0x7FFF reaches past any text the field can hold.
  WinSendMsg(f, EM_SETSEL, MPFROM2SHORT(0, 0x7FFF), MPVOID);
  WinSetFocus(HWND_DESKTOP, f);
}

}  // namespace

MRESULT fileDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  FileDlg* d = stateOf<FileDlg>(hwnd);
  if (!d && msg != WM_CREATE) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new FileDlg());
      // The field holds at most 255 characters.
      ENTRYFDATA ef{sizeof(ENTRYFDATA), 255, 0, 0};
      child(hwnd, WC_STATIC, "File name:", SS_TEXT | DT_VCENTER, 10, 276, 80, 22, 0);
      child(hwnd, WC_ENTRYFIELD, "", ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP, 92, 276, 368, 22, kIdName, &ef);
      child(hwnd, WC_STATIC, "Type of file:", SS_TEXT | DT_VCENTER, 10, 248, 80, 22, 0);
      child(hwnd, WC_COMBOBOX, "", CBS_DROPDOWNLIST | WS_TABSTOP | WS_GROUP, 92, 148, 368, 122, kIdKind);
      child(hwnd, WC_STATIC, "", SS_TEXT | DT_VCENTER, 10, 222, 450, 20, kIdFolder);
      child(hwnd, WC_STATIC, "Folders:", SS_TEXT | DT_VCENTER, 10, 200, 170, 18, 0);
      child(hwnd, WC_STATIC, "Files:", SS_TEXT | DT_VCENTER, 190, 200, 270, 18, 0);
      child(hwnd, WC_LISTBOX, "", WS_TABSTOP | WS_GROUP, 10, 46, 170, 152, kIdDirs);
      child(hwnd, WC_LISTBOX, "", WS_TABSTOP | WS_GROUP, 190, 46, 270, 152, kIdFiles);
      child(hwnd, WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP, 300, 10, 76, 28, DID_OK);
      child(hwnd, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 384, 10, 76, 28, DID_CANCEL);
      return 0;
    }
    case WM_DESTROY:
      dropState<FileDlg>(hwnd);
      return 0;
    case WM_PAINT: {
      Canvas c(hwnd);
      if (c.ok()) {
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        fill(c.hps(), rc, kFace);
      }
      return 0;
    }
    case WM_SETFOCUS:
      if (LONGFROMMP(mp2)) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kIdName));
      return 0;
    case WM_CONTROL: {
      // Notifications are ignored before the record arrives and while the lists or the kind are
      // being set programmatically.
      if (!d->rec || d->filling) return 0;
      const USHORT id = SHORT1FROMMP(mp1), code = SHORT2FROMMP(mp1);
      HWND from = HWNDFROMMP(mp2);
      // The selection is read from the control that sent the notification, whichever one it is.
      SHORT i = static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(from, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
      if (id == kIdDirs && code == LN_ENTER && i >= 0 && static_cast<size_t>(i) < d->dirs.size()) {
        openFolder(hwnd, d, joinPath(d->dir, d->dirs[static_cast<size_t>(i)]));
      } else if (id == kIdFiles && (code == LN_SELECT || code == LN_ENTER) && i >= 0 &&
                 static_cast<size_t>(i) < d->files.size()) {
        WinSetWindowText(WinWindowFromID(hwnd, kIdName), shown(d->files[static_cast<size_t>(i)]).c_str());
        if (code == LN_ENTER) WinPostMsg(hwnd, WM_COMMAND, MPFROMSHORT(DID_OK), MPFROM2SHORT(CMDSRC_OTHER, FALSE));
      } else if (id == kIdKind && code == CBN_LBSELECT && i >= 0 && static_cast<ULONG>(i) < d->rec->cKinds) {
        // The choice is stored in the caller's record, so iKind reports it after the dialog ends.
        d->rec->iKind = static_cast<ULONG>(i);
        fillLists(hwnd, d);
        followKind(hwnd, d);
      }
      return 0;
    }
    case WM_COMMAND:
      if (SHORT1FROMMP(mp1) == DID_OK) {
        if (!d->rec || !takeField(hwnd, d)) {
          // Refused (or a folder opened): the field is typed over next.
          selectField(hwnd);
          return 0;
        }
        d->rec->lReturn = DID_OK;
      } else if (d->rec) {
        // Every command other than OK is recorded as Cancel.
        d->rec->lReturn = DID_CANCEL;
      }
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
    case WM_PRIV_FILEDLG_INIT: {
      d->rec = static_cast<PFILEDLG>(PVOIDFROMMP(mp1));
      PFILEDLG r = d->rec;
      HWND kinds = WinWindowFromID(hwnd, kIdKind);
      if (r->paKinds && r->cKinds) {
        // An iKind out of range falls back to the first kind.
        if (r->iKind >= r->cKinds) r->iKind = 0;
        for (ULONG k = 0; k < r->cKinds; ++k) {
          const char* name = r->paKinds[k].pszName ? r->paKinds[k].pszName : "";
          WinSendMsg(kinds, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(name));
        }
        // filling keeps this programmatic selection from refilling the lists before openFolder
        // below does so.
        d->filling = true;
        WinSendMsg(kinds, LM_SELECTITEM, MPFROMSHORT(r->iKind), MPFROMLONG(TRUE));
        d->filling = false;
      } else {
        WinSendMsg(kinds, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("All files"));
        WinSendMsg(kinds, LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE));
      }
      if (r->pszOKButton) WinSetWindowText(WinWindowFromID(hwnd, DID_OK), r->pszOKButton);
      // strnlen stops at CCHMAXPATH, so an unterminated field does not read past the record.
      std::string start(r->szFullFile, strnlen(r->szFullFile, CCHMAXPATH));
      std::string dir = currentDir(), name;
      if (!start.empty()) {
        std::string full = joinPath(dir, start);
        // A start ending in '/' or naming an existing folder opens it with an empty name.
        // Otherwise "docs/a.txt" in "/home/u" opens "/home/u/docs" with the name "a.txt".
        if (start.back() == '/' || isDir(full)) {
          dir = full;
        } else {
          dir = full.substr(0, full.rfind('/'));
          name = lastPart(full);
        }
      }
      if (!isDir(dir)) dir = currentDir();
      openFolder(hwnd, d, dir.empty() ? "/" : dir);
      WinSetWindowText(WinWindowFromID(hwnd, kIdName), shown(name).c_str());
      // The name starts out selected, so typing replaces it.
      WinSendMsg(WinWindowFromID(hwnd, kIdName), EM_SETSEL, MPFROM2SHORT(0, 255), MPVOID);
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl

using namespace pmctl;

HWND pmCreateMessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  std::vector<BoxButton> buttons = buttonsOf(flStyle);
  // The style is refused unless it has a known button set, a default index inside that set, and
  // icon bits no higher than MB_ICONHAND.
  if (buttons.empty() || ((flStyle >> 8) & 3) >= buttons.size() || (flStyle & 0x00F0) > MB_ICONHAND) {
    pmwin::setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  std::vector<std::string> lines = wrap(pszText ? pszText : "");
  const LONG lineH = metrics().height + 2;
  const LONG n = static_cast<LONG>(buttons.size());
  const LONG sign = (flStyle & 0x00F0) ? kSign + 12 : 0;
  // With two buttons, text 200 wide and an icon, the width is max(188, 200+44+28) = 272.
  LONG cx = std::max<LONG>(n * kBoxButtonCx + (n - 1) * 8 + 28, boxTextWidth(lines) + sign + 28);
  // The height is a top margin of 14, then the text or the sign, whichever is taller, a gap of 16,
  // the buttons and a bottom margin of 12: three lines of 16 give 14+48+16+26+12 = 116.
  LONG cy = 14 + std::max<LONG>(static_cast<LONG>(lines.size()) * lineH, sign ? kSign : 0) + 16 + kBoxButtonCy + 12;
  HWND frame = makeDialogFrame(hwndOwner, WC_MSGBOX, pszCaption, cx, cy, idWindow);
  if (!frame) return 0;
  MsgBoxInit init{flStyle, pszText};
  // The message is sent, not posted, so init on the stack is still valid while the client reads
  // it.
  WinSendMsg(WinWindowFromID(frame, FID_CLIENT), WM_PRIV_MSGBOX_INIT, MPFROMP(&init), MPVOID);
  return frame;
}

ULONG WinMessageBox(HWND, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle) {
  HWND frame = pmCreateMessageBox(hwndOwner, pszText, pszCaption, idWindow, flStyle);
  if (!frame) return MBID_ERROR;
  ULONG r = WinProcessDlg(frame);
  // The frame may already be gone after the dialog loop, so it is destroyed only when it still
  // exists.
  if (WinIsWindow(1, frame)) WinDestroyWindow(frame);
  return r == DID_ERROR ? MBID_ERROR : r;
}

HWND pmCreateFileDlg(HWND hwndOwner, PFILEDLG pfild) {
  // The record is refused unless its size matches, paKinds and cKinds are both given or both
  // empty, exactly one of the open and save flags is set, and szFullFile is terminated within
  // CCHMAXPATH.
  if (!pfild || pfild->cbSize != sizeof(FILEDLG) || (pfild->paKinds == nullptr) != (pfild->cKinds == 0) ||
      ((pfild->fl & FDS_OPEN_DIALOG) != 0) == ((pfild->fl & FDS_SAVEAS_DIALOG) != 0) ||
      strnlen(pfild->szFullFile, CCHMAXPATH) == CCHMAXPATH) {
    pmwin::setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  PCSZ title = pfild->pszTitle ? pfild->pszTitle : (pfild->fl & FDS_SAVEAS_DIALOG) ? "Save As" : "Open";
  HWND frame = makeDialogFrame(hwndOwner, WC_FILEDLG, title, kFileCx, kFileCy);
  if (!frame) return 0;
  pfild->lReturn = 0;
  WinSendMsg(WinWindowFromID(frame, FID_CLIENT), WM_PRIV_FILEDLG_INIT, MPFROMP(pfild), MPVOID);
  return frame;
}

ULONG pmFileDlg(HWND hwndOwner, PFILEDLG pfild) {
  HWND frame = pmCreateFileDlg(hwndOwner, pfild);
  if (!frame) return DID_ERROR;
  ULONG r = WinProcessDlg(frame);
  if (WinIsWindow(1, frame)) WinDestroyWindow(frame);
  // Any result but OK, an error included, is reported as Cancel.
  pfild->lReturn = r == DID_OK ? DID_OK : DID_CANCEL;
  return pfild->lReturn;
}
