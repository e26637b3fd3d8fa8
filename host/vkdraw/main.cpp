// vkdraw: the editor as a drawing program.
//
//   vkdraw [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]
//          [--save OUT.vkp] [--export OUT.png|svg|pdf] [PICTURE]
//
// Opens a picture file (or, without one, a sample square) in the editor window, with the
// object browser beside it. A right click on the workplace opens the workplace menu (create
// elements, navigate, help); a left click on an element edits it; a right click on an element
// opens the "Element" menu, on a vertex or a line of the selected contour the contour's menu.
// Choosing an item freezes ("pins") its scenario: a left click on a matching spot starts it.
// The status line under the editor window shows the window's description: the hint of what
// the pointer is over or of the scenario under way, and the window's own text when there is
// none.
//
// With --script the input comes from an input script (headless unless --sdl is given) and the
// program ends after its last line; --snapshot writes the desktop as a PNG at the end; --save
// stores the picture and --export paints it at the end. Headless, the editor window's size is
// --size (1024x768 unless given), with the status line below it; script coordinates are
// editor-window pixels (their origin is its lower-left corner). When the window is up the
// program prints "ready editor at X Y" with the desktop position of the editor window's
// lower-left corner.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "VK_APP.h"
#include "VK_EVENT.h"
#include "VK_FRAME.h"
#include "VK_MENU.h"
#include "VK_MISC.h"
#include "VK_SDLG.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "document.h"
#include "host_cli.h"
#include "picture_export.h"
#include "pm_display.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_pictf.h"
#include "vk_redt.h"

#ifndef VKDRAW_VERSION
#define VKDRAW_VERSION "0"
#endif

namespace {

// A file's name (the file system's bytes, UTF-8) in a text the windows show (code page 866).
std::string shown(const std::string& path) { return VkUtf8ToCp866(path.c_str()); }

// The framework's warnings and serious errors (a picture file that cannot be written, say) go to
// standard error. The default handling would ask on the terminal whether to go on, and the
// windows would stand still until someone answered there; the program tells the user itself
// what failed.
int reportOnStandardError(unsigned char kind, unsigned short code, char* text) {
  if (kind != VK_MSG_WARNING && kind != VK_MSG_SERIOUS) return __Vk_default(kind, code, text);
  VkPutConsoleText(kind == VK_MSG_WARNING ? mess2 : mess3, stderr);
  VkPutConsoleText(text, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  return 0;
}

const hostcli::Program kProgram{
    "vkdraw",
    "usage: vkdraw [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "              [--save OUT.vkp] [--export OUT.png|svg|pdf] [PICTURE]\n"
    "       vkdraw --help | --version\n"
    "Draws and edits a picture file (a sample square without one) in the editor window.\n"
    "On the display by default; with --script the input comes from an input script, headless\n"
    "unless --sdl is given, and the program ends after the script. Headless, the editor window\n"
    "is --size (1024x768 unless given); script coordinates are its pixels from its lower left.\n"
    "  --snapshot OUT.png   the screen as a PNG at the end\n"
    "  --save OUT.vkp       the picture stored at the end\n"
    "  --export OUT         the picture painted at the end (PNG, SVG or PDF by extension)\n"
    "Exits 1 when the picture cannot be read or an output written, 2 on a usage error or a\n"
    "malformed script.\n"};

// The editor window of the program; it says where it is once it is up, keeps the recovery
// copy while the picture has unsaved changes, and tells its description (the hint of what the
// pointer is over, or of the scenario under way) whenever it changes.
class DrawWindow : public VK_GEDITOR_INTERFACE {
 public:
  static constexpr unsigned long ReadyTimer = 1, RecoveryTimer = 2, TitleTimer = 3;
  DrawWindow(const VK_VCOORD& position, vkdraw::Document& d) : VK_GEDITOR_INTERFACE(position), doc(d) {}
  // What runs once the window is up and has said so.
  std::function<void()> onReady;
  // What hears the description when it has changed.
  std::function<void(const char*)> onDescription;

  // The window sets its description after every pointer event and as its navigation modes
  // step, without showing it: it is looked at after each input that may have changed it.
  vk_boolean MouseMove(const VK_POINT& p, unsigned short hit, unsigned short keys) override {
    const vk_boolean r = VK_GEDITOR_INTERFACE::MouseMove(p, hit, keys);
    TellDescription();
    return r;
  }
  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short hit, unsigned short keys) override {
    const vk_boolean r = VK_GEDITOR_INTERFACE::MouseButtonClick(b, p, hit, keys);
    TellDescription();
    return r;
  }
  vk_boolean KeyboardEvent(unsigned short keys, unsigned char repeat, unsigned char scan, unsigned short ch,
                           unsigned short vk) override {
    const vk_boolean r = VK_GEDITOR_INTERFACE::KeyboardEvent(keys, repeat, scan, ch, vk);
    TellDescription();
    return r;
  }
  vk_boolean MouseWheel(const VK_POINT& p, short delta, unsigned short keys) override {
    const vk_boolean r = VK_GEDITOR_INTERFACE::MouseWheel(p, delta, keys);
    TellDescription();
    return r;
  }
  // A description shown on purpose (a failure to start the help viewer) goes out at once.
  void ShowDescription(const VK_STRING& text) override {
    VK_GEDITOR_INTERFACE::ShowDescription(text);
    TellDescription();
  }

  // Tells the description when it differs from the one told last.
  void TellDescription() {
    const char* text = GetDescription().Data();
    if (!text) text = "";
    if (told == text) return;
    told = text;
    if (onDescription) onDescription(text);
  }

  // Shows the drawing whole: zoomed out until its objects fit the window with a margin (never
  // beyond one pixel a paper unit) and centred. A drawing that fits at one pixel a unit from
  // the paper's corner is shown that way.
  void ShowWholePicture() {
    VK_RECTANGLE extent;
    bool any = false;
    VK_SLIST_ITERATOR it(*GetPaper());
    while (VK_OBJECT* o = it()) {
      const auto* g = static_cast<const VK_GOBJECT*>(o);
      if (g->IsEmpty() && g->GetSubObjects().IsEmpty()) continue;
      VK_RECTANGLE r = g->FullCover();
      r.Normalize();
      if (any) extent.Include(r);
      else extent = r, any = true;
    }
    const VK_RECTANGLE w = GetRectangle();
    if (w.Width() < 2 || w.Height() < 2) return;
    double f = 1.0;
    if (any) f = std::min({1.0, 0.9 * w.Width() / extent.Width(), 0.9 * w.Height() / extent.Height()});
    if (f != GetScaleFactor()) ScaleScreen(f / GetScaleFactor());
    const bool atCorner = !any || (f == 1.0 && extent.x1 >= 0 && extent.y1 >= 0 && extent.x2 < w.Width() &&
                                   extent.y2 < w.Height());
    const VK_POINT target = atCorner ? VK_POINT(0, 0) : VK_POINT(w.Width() / 2, w.Height() / 2);
    const VK_POINT shown = PaperToWindow(atCorner ? VK_POINT(0, 0)
                                                  : VK_POINT((extent.x1 + extent.x2) / 2, (extent.y1 + extent.y2) / 2));
    if (shown != target) TransposeScreen(VK_POINT(target.x - shown.x, target.y - shown.y));
  }

  // One pixel a paper unit again, about the window's centre.
  void ActualSize() {
    if (GetScaleFactor() != 1.0) ScaleScreen(1.0 / GetScaleFactor());
  }

  vk_boolean Timer(unsigned long id) override {
    if (id == RecoveryTimer) {
      doc.KeepRecovery();
      return 1;
    }
    if (id == TitleTimer) {
      doc.UpdateTitle();
      TellDescription();
      return 1;
    }
    if (id != ReadyTimer) return VK_GEDITOR_INTERFACE::Timer(id);
    StopTimer(ReadyTimer);
    POINTL origin{0, 0};
    WinMapWindowPoints(GetHandle(), HWND_DESKTOP, &origin, 1);
    std::printf("ready editor at %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
    std::fflush(stdout);
    if (onReady) onReady();
    return 1;
  }

 private:
  vkdraw::Document& doc;
  std::string told;
};

// The program's commands, from the menu bar and its keys.
enum Command : unsigned short {
  CmdNew = 1001, CmdOpen, CmdSave, CmdSaveAs, CmdExport, CmdQuit,
  CmdUndo = 1101, CmdRedo,
  CmdZoomIn = 1201, CmdZoomOut, CmdWhole, CmdActualSize,
  CmdGuide = 1301, CmdAbout,
  MenuFile = 1900, MenuEdit, MenuView, MenuHelp
};

// The menu bar, which hears first when one of its menus opens or a key is about to take one of
// their items (it is its own menus' owner).
class DrawMenuBar : public VK_MENU_BAR {
 public:
  std::function<void()> onInitMenu;

  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    if (msg == WM_INITMENU && onInitMenu) onInitMenu();
    return VK_MENU_BAR::SystemEventHandle(msg, mp1, mp2, def);
  }
};

// The main window: the menu bar and the file commands around the editor window, and the status
// line under it showing the editor window's description.
class DrawFrame : public VK_FRAME {
 public:
  DrawFrame(const VK_VCOORD& at, DrawWindow* w, vkdraw::Document& d)
      : VK_FRAME(at, "vkdraw", w, VK_FRAME::MainFlags | FCF_STATUSLINE), win(w), doc(d) {
    w->onDescription = [this](const char* text) { ShowStatus(text); };
    auto* bar = new DrawMenuBar();
    auto* file = new VK_VMENU();
    file->Append(new VK_MENU_ITEM("~New\tCtrl+N", CmdNew));
    file->Append(new VK_MENU_ITEM("~Open...\tCtrl+O", CmdOpen));
    file->Append(new VK_MENU_ITEM("~Save\tCtrl+S", CmdSave));
    file->Append(new VK_MENU_ITEM("Save ~As...\tCtrl+Shift+S", CmdSaveAs));
    file->Append(new VK_MENU_ITEM("~Export...\tCtrl+E", CmdExport));
    file->AppendSeparator();
    file->Append(new VK_MENU_ITEM("~Quit\tCtrl+Q", CmdQuit));
    auto* edit = new VK_VMENU();
    edit->Append(new VK_MENU_ITEM("~Undo\tCtrl+Z", CmdUndo));
    edit->Append(new VK_MENU_ITEM("~Redo\tCtrl+Y", CmdRedo));
    auto* view = new VK_VMENU();
    view->Append(new VK_MENU_ITEM("Zoom ~in\t+", CmdZoomIn));
    view->Append(new VK_MENU_ITEM("Zoom ~out\t-", CmdZoomOut));
    view->Append(new VK_MENU_ITEM("~Whole picture\tCtrl+0", CmdWhole));
    view->Append(new VK_MENU_ITEM("~Actual size\tCtrl+1", CmdActualSize));
    auto* help = new VK_VMENU();
    help->Append(new VK_MENU_ITEM("User's ~guide\tF1", CmdGuide));
    help->Append(new VK_MENU_ITEM("~About vkdraw", CmdAbout));
    bar->AppendSubmenu(new VK_MENU_ITEM("~File", MenuFile), file);
    bar->AppendSubmenu(new VK_MENU_ITEM("~Edit", MenuEdit), edit);
    bar->AppendSubmenu(new VK_MENU_ITEM("~View", MenuView), view);
    bar->AppendSubmenu(new VK_MENU_ITEM("~Help", MenuHelp), help);
    SetMenuBar(bar);
    struct Key {
      unsigned short cmd, key, flags;
    };
    for (Key k : {Key{CmdNew, 'n', AF_CHAR | AF_CONTROL}, Key{CmdOpen, 'o', AF_CHAR | AF_CONTROL},
                  Key{CmdSave, 's', AF_CHAR | AF_CONTROL}, Key{CmdSaveAs, 's', AF_CHAR | AF_CONTROL | AF_SHIFT},
                  Key{CmdExport, 'e', AF_CHAR | AF_CONTROL}, Key{CmdQuit, 'q', AF_CHAR | AF_CONTROL},
                  Key{CmdUndo, 'z', AF_CHAR | AF_CONTROL}, Key{CmdRedo, 'y', AF_CHAR | AF_CONTROL},
                  Key{CmdRedo, 'z', AF_CHAR | AF_CONTROL | AF_SHIFT}, Key{CmdWhole, '0', AF_CHAR | AF_CONTROL},
                  Key{CmdActualSize, '1', AF_CHAR | AF_CONTROL}, Key{CmdGuide, VK_F1, AF_VIRTUALKEY}})
      AddAccelerator(k.cmd, k.key, k.flags);
    // Undo and Redo are greyed while there is nothing to undo or redo.
    bar->onInitMenu = [bar, this] {
      bar->EnableItem(CmdUndo, win->CanUndo());
      bar->EnableItem(CmdRedo, win->CanRedo());
    };
  }

  // The status line's text (code page 866, as the editor gives it).
  void ShowStatus(const char* text) {
    if (GetHandle()) WinSetWindowText(WinWindowFromID(GetHandle(), FID_STATUSLINE), text);
  }

  vk_boolean Command(unsigned short id, unsigned short source) override {
    std::string why;
    switch (id) {
      case CmdNew:
        if (mayDiscard()) doc.New();
        break;
      case CmdOpen: open(); break;
      case CmdSave: save(false); break;
      case CmdSaveAs: save(true); break;
      case CmdExport: exportPicture(); break;
      case CmdQuit:
        if (mayDiscard()) quit();
        break;
      case CmdUndo: win->Undo(); break;
      case CmdRedo: win->Redo(); break;
      case CmdZoomIn: win->ZoomOut(); break;
      case CmdZoomOut: win->ZoomIn(); break;
      case CmdWhole: win->ShowWholePicture(); break;
      case CmdActualSize: win->ActualSize(); break;
      case CmdGuide: help(221); break;
      case CmdAbout: help(224); break;
      default: return VK_FRAME::Command(id, source);
    }
    doc.UpdateTitle();
    WinSetFocus(HWND_DESKTOP, win->GetHandle());
    win->TellDescription();
    return 1;
  }

  // The close button: the unsaved changes are asked about first.
  vk_boolean CloseRequested() override {
    if (mayDiscard()) quit();
    return 1;
  }

  // The user ended the program (Quit, the close button) and let the changes go or saved them.
  // A run ended otherwise (a signal to end) had no say about them.
  bool QuitByUser() const { return quitByUser; }

 private:
  void quit() {
    quitByUser = true;
    WinPostMsg(NULLHANDLE, WM_QUIT, MPVOID, MPVOID);
  }

  // True when the picture may go: no unsaved changes, or the user saved them or let them go.
  bool mayDiscard() {
    if (!doc.Modified()) return true;
    const std::string name = doc.Untitled() ? std::string("the new picture") : shown(doc.Path());
    const std::string text = "Save the changes to " + name + " before it is closed?";
    switch (VK_MESSAGE_BOX::Ask(this, text.c_str(), "vkdraw", MB_YESNOCANCEL | MB_ICONQUESTION)) {
      case MBID_YES: return save(false);
      case MBID_NO: doc.DropRecovery(); return true;
      default: return false;
    }
  }

  void tell(const std::string& text) { VK_MESSAGE_BOX::Ask(this, text.c_str(), "vkdraw", MB_OK | MB_ERROR); }

  void open() {
    if (!mayDiscard()) return;
    VK_FILE_DIALOG d(VK_FILE_DIALOG::Open);
    d.AddKind("Pictures (*.vkp)", "*.vkp", ".vkp");
    d.AddKind("All files", "");
    if (!doc.Untitled()) d.SetFile(doc.Path().c_str());
    if (!d.Run(this)) return;
    std::string why;
    if (!doc.Open(d.GetFile(), why)) tell("Cannot open " + shown(d.GetFile()) + ": " + why + ".");
    else win->ShowWholePicture();
  }

  bool save(bool askName) {
    std::string file = doc.Path();
    if (askName || doc.Untitled()) {
      VK_FILE_DIALOG d(VK_FILE_DIALOG::Save);
      d.AddKind("Pictures (*.vkp)", "*.vkp", ".vkp");
      d.SetFile(doc.Untitled() ? "untitled.vkp" : doc.Path().c_str());
      if (!d.Run(this)) return false;
      file = d.GetFile();
    }
    std::string why;
    if (!doc.Save(file, why)) {
      tell("Cannot save " + shown(file) + ": " + why + ".");
      return false;
    }
    return true;
  }

  // The file (a name of another kind asked for again), then its size in pixels: the paper's
  // size unless another is typed; a changed
  // width or height alone brings the other along in the paper's proportions.
  void exportPicture() {
    VK_FILE_DIALOG d(VK_FILE_DIALOG::Save, "Export");
    d.AddKind("PNG pictures (*.png)", "*.png", ".png");
    d.AddKind("SVG drawings (*.svg)", "*.svg", ".svg");
    d.AddKind("PDF documents (*.pdf)", "*.pdf", ".pdf");
    std::string base = doc.Untitled() ? std::string("untitled.vkp") : doc.Path();
    if (base.size() > 4 && base.compare(base.size() - 4, 4, ".vkp") == 0) base.resize(base.size() - 4);
    d.SetFile((base + ".png").c_str());
    // A name of no kind is told at once, and the dialog comes back with it.
    for (;;) {
      if (!d.Run(this)) return;
      if (hostexport::kindOf(d.GetFile()) != hostexport::None) break;
      tell("Cannot export " + shown(d.GetFile()) + ": the name must end in .png, .svg or .pdf.");
    }
    long w = 0, h = 0;
    if (!askExportSize(w, h)) return;
    std::string why;
    if (!doc.Export(d.GetFile(), w, h, why)) tell("Cannot export " + shown(d.GetFile()) + ": " + why + ".");
  }

  bool askExportSize(long& w, long& h) {
    const long paperW = 2600, paperH = 2200, most = 8192;
    PROMPTDLG p{};
    p.cbSize = sizeof p;
    p.pszTitle = "Export size";
    p.pszText = "Size of the picture in pixels:";
    p.cFields = 2;
    p.apszLabels[0] = "Width:";
    p.apszLabels[1] = "Height:";
    std::snprintf(p.aszValues[0], PROMPT_CCHVALUE, "%ld", paperW);
    std::snprintf(p.aszValues[1], PROMPT_CCHVALUE, "%ld", paperH);
    for (;;) {
      if (pmPromptDlg(GetHandle(), &p) != DID_OK) return false;
      const long tw = wholeNumber(p.aszValues[0]), th = wholeNumber(p.aszValues[1]);
      w = tw, h = th;
      if (tw > 0 && th == paperH && tw != paperW) h = (tw * paperH + paperW / 2) / paperW;
      if (th > 0 && tw == paperW && th != paperH) w = (th * paperW + paperH / 2) / paperH;
      if (w >= 1 && w <= most && h >= 1 && h <= most) return true;
      tell("The width and the height are whole numbers of pixels from 1 to 8192.");
    }
  }

  // A whole number typed (blanks around it allowed), or -1.
  static long wholeNumber(const char* text) {
    char* end = nullptr;
    while (*text == ' ') ++text;
    if (*text < '0' || *text > '9') return -1;
    const long v = std::strtol(text, &end, 10);
    while (*end == ' ') ++end;
    return *end || v > 1000000 ? -1 : v;
  }

  void help(unsigned short event) {
    VK_EVENT e(event);
    win->EventHandle(&e);
  }

  DrawWindow* win;
  vkdraw::Document& doc;
  bool quitByUser = false;
};

// A recovery copy left by a run that did not end normally is offered once the window is up (not
// to a script run of a new picture, whose copy would be the user's).
void offerRecovery(vkdraw::Document& doc, VK_FRAME* frame, bool scripted) {
  if ((doc.Untitled() && scripted) || !vkdraw::Document::HasRecovery(doc.Path())) return;
  const std::string text = "vkdraw did not end normally while " +
                           (doc.Untitled() ? std::string("a new picture") : shown(doc.Path())) +
                           " had unsaved changes. Open the recovery copy kept then?";
  std::string why;
  if (VK_MESSAGE_BOX::Ask(frame, text.c_str(), "vkdraw", MB_YESNO | MB_ICONQUESTION) == MBID_YES) {
    if (!doc.OpenRecovery(why))
      VK_MESSAGE_BOX::Ask(frame, ("The recovery copy cannot be read: " + why + ".").c_str(), "vkdraw", MB_OK | MB_ERROR);
  } else {
    doc.DropRecovery();
  }
}

// The sample: one object holding a square made of one polyline.
VK_GOBJECT* sample() {
  VK_GOBJECT* o = new VK_GOBJECT;
  o->SetName(VK_STRING("First Object"));
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(250, 100));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(450, 100), VK_POINT(450, 300), VK_POINT(250, 300)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  o->Append(e);
  o->CorrectCover();
  return o;
}

// What the main frame adds above its client: the sizing border, the title and the menu bar.
LONG frameTop() {
  return 3 + WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR) + WinQuerySysValue(HWND_DESKTOP, SV_CYMENU);
}

// The status line under the client.
LONG statusLine() { return WinQuerySysValue(HWND_DESKTOP, SV_CYSTATUSLINE); }

// The object browser floats over the editor window from its lower left. On a short window it
// would reach above it, over the frame's menu bar, and take the clicks meant for the bar: it is
// moved down (and on a very short window made shorter) to keep a margin below the window's top.
void keepBrowserOnEditor(DrawWindow* win) {
  VK_FRAME* browser = win->GetBrowserFrame();
  if (!browser || !browser->GetHandle()) return;
  constexpr LONG margin = 15;
  POINTL origin{0, 0};
  WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, &origin, 1);
  SWP e, b;
  if (!WinQueryWindowPos(win->GetHandle(), &e) || !WinQueryWindowPos(browser->GetHandle(), &b)) return;
  const LONG top = origin.y + e.cy - margin;
  const LONG cy = std::min(b.cy, std::max<LONG>(e.cy - 2 * margin, 40));
  const LONG y = std::max(origin.y, std::min(b.y, top - cy));
  if (y != b.y || cy != b.cy) WinSetWindowPos(browser->GetHandle(), 0, b.x, y, b.cx, cy, SWP_MOVE | SWP_SIZE);
}

// The folder a file is to be written into exists and may be written.
bool checkWritableFolder(const char* path) {
  std::string dir(path);
  const size_t slash = dir.rfind('/');
  dir = slash == std::string::npos ? "." : slash == 0 ? "/" : dir.substr(0, slash);
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    hostcli::fail(kProgram, std::string("cannot write ") + path + ": the folder " + dir + " does not exist");
    return false;
  }
  if (::access(dir.c_str(), W_OK) != 0) {
    hostcli::fail(kProgram, std::string("cannot write ") + path + ": the folder " + dir + " is not writable");
    return false;
  }
  return true;
}

// A picture named on the command line that cannot be opened ends the program (reported on
// standard error already). Started on a display without a script, from a file manager say,
// there may be no terminal to read that on: the program says it in a message box as well.
int cannotOpen(const std::string& why, PMDISPLAY kind, bool interactive) {
  if (!interactive) return hostcli::kFailed;
  PMDISPLAYCONFIG cfg{kind, 640, 240, "vkdraw"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid() || pmQueryDisplay() == PMDISPLAY_HEADLESS) return hostcli::kFailed;
  std::string text = shown(why) + ".";
  text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
  VK_MESSAGE_BOX::Ask(nullptr, text.c_str(), "vkdraw", MB_OK | MB_ERROR);
  return hostcli::kFailed;
}

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  SetSystemMessageHandler(reportOnStandardError);
  // --save, --export, --version and the picture are vkdraw's own; the rest are every window
  // program's options.
  const char* saveTo = nullptr;
  const char* exportTo = nullptr;
  const char* picture = nullptr;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (hostcli::isHelp(argv[i])) return hostcli::help(kProgram);
    if (a == "--version") {
      std::printf("vkdraw %s\n", VKDRAW_VERSION);
      return hostcli::kOk;
    }
    if (a == "--save" || a == "--export") {
      if (i + 1 >= argc) return hostcli::usageError(kProgram, a + " needs a value");
      (a == "--save" ? saveTo : exportTo) = argv[++i];
    } else if (a == "--script" || a == "--snapshot" || a == "--size") {
      rest.push_back(argv[i]);
      if (i + 1 < argc) rest.push_back(argv[++i]);
    } else if (!hostcli::isOption(argv[i]) && !picture) {
      picture = argv[i];
    } else if (!hostcli::isOption(argv[i])) {
      return hostcli::usageError(kProgram, "unexpected argument " + a + " (one picture at a time)");
    } else {
      rest.push_back(argv[i]);
    }
  }
  hostcli::WindowOptions opt;
  const int parsed = hostcli::parseWindowOptions(kProgram, static_cast<int>(rest.size()), rest.data(), true, opt);
  if (parsed >= 0) return parsed;
  if (saveTo && !hostcli::checkOutputName(kProgram, saveTo, {".vkp"})) return hostcli::kUsage;
  if (exportTo && !hostcli::checkOutputName(kProgram, exportTo, {".png", ".svg", ".pdf"})) return hostcli::kUsage;
  for (const char* out : {saveTo, exportTo, opt.snapshot})
    if (out && !checkWritableFolder(out)) return hostcli::kFailed;
  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  const char* script = opt.script;
  const bool interactive = !script && kind != PMDISPLAY_HEADLESS;
  std::string unreadable;
  if (picture && !hostcli::checkInputFile(kProgram, picture, &unreadable))
    return cannotOpen(unreadable, kind, interactive);
  const char* snapshot = opt.snapshot;
  const LONG cx = static_cast<LONG>(opt.cx ? opt.cx : 1024), cy = static_cast<LONG>(opt.cy ? opt.cy : 768);

  // The picture's top-level objects, read before the window is up.
  VK_SLIST objects;
  if (picture) {
    VK_PICTURE_STATUS st = VkLoadPicture(picture, objects);
    if (st != VK_PICTURE_OK) {
      std::fprintf(stderr, "vkdraw: %s: %s\n", picture, VkPictureStatusText(st));
      return cannotOpen(std::string("cannot open ") + picture + ": " + VkPictureStatusText(st), kind, interactive);
    }
  } else {
    objects.Append(sample());
  }

  if (script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  // The desktop (our own, headless or in the display's window) is the editor window with the
  // frame's sizing border and title above it and the status line below it; the frame is placed
  // to fit it once it is made.
  PMDISPLAYCONFIG cfg{kind, cx, cy + frameTop() + statusLine(), "vkdraw"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) {
    std::fprintf(stderr, "vkdraw: the display cannot be started\n");
    return hostcli::kFailed;
  }
  const bool headless = pmQueryDisplay() == PMDISPLAY_HEADLESS;
  if (!hostcli::checkInteractiveDisplay(kProgram, headless, opt.headless, script)) return hostcli::kFailed;
  int rc = hostcli::kOk;
  {
    vkdraw::Document doc(picture ? picture : "");
    auto* win = new DrawWindow(VK_VCOORD(0, 0, 0, 0), doc);
    DrawFrame frame(VK_VCOORD(10, 10, cx - 20, cy - 20), win, doc);
    doc.Attach(win, &frame);
    win->TakePicture(objects);
    if (!frame.SystemCreate()) {
      std::fprintf(stderr, "vkdraw: the window cannot be made\n");
      return hostcli::kFailed;
    }
    {
      // The editor window fills the desktop (our own, headless or in the display's window)
      // between the status line along its bottom and the frame's title and menu bar; the
      // frame's sizing border lies beyond the desktop's edges.
      RECTL r{0, statusLine(), cx, statusLine() + cy};
      WinCalcFrameRect(frame.GetHandle(), &r, FALSE);
      pmResizeDesktop(cx, r.yTop);
      WinSetWindowPos(frame.GetHandle(), HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                      SWP_MOVE | SWP_SIZE);
      // Scripts address the editor window: their coordinates are its pixels.
      POINTL origin{0, 0};
      WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, &origin, 1);
      pmSetInputScriptOrigin(origin.x, origin.y);
    }
    win->TellDescription();
    keepBrowserOnEditor(win);
    // A picture opened shows whole (the sample stays where it is drawn).
    if (picture) win->ShowWholePicture();
    doc.Saved();
    win->Invalidate();
    WinSetFocus(HWND_DESKTOP, win->GetHandle());
    win->onReady = [&doc, &frame, script] { offerRecovery(doc, &frame, script != nullptr); };
    win->StartTimer(DrawWindow::ReadyTimer, 10);
    win->StartTimer(DrawWindow::RecoveryTimer, vkdraw::Document::RecoveryPeriodMs);
    win->StartTimer(DrawWindow::TitleTimer, 250);
    if (script) {
      std::string errors;
      if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
        std::fprintf(stderr, "%s", errors.c_str());
        return hostcli::kUsage;
      }
    }
    app.Run();
    if (script && !pmInputScriptErrors().empty()) rc = hostcli::kFailed;
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) {
      std::fprintf(stderr, "vkdraw: %s could not be written\n", snapshot);
      rc = hostcli::kFailed;
    }
    win->GetRoot()->RemoveScenario();
    std::string why;
    if (saveTo && !doc.SaveCopy(saveTo, why)) {
      std::fprintf(stderr, "vkdraw: %s: %s\n", saveTo, why.c_str());
      rc = hostcli::kFailed;
    }
    if (exportTo && !doc.Export(exportTo, 0, 0, why)) {
      std::fprintf(stderr, "vkdraw: %s: %s\n", exportTo, why.c_str());
      rc = hostcli::kFailed;
    }
    // A run that ends normally leaves no recovery copy behind. One ended by a signal (the
    // session ending, say) with unsaved changes nobody was asked about keeps them in it, to be
    // offered at the next start.
    if (!script && doc.Modified() && !frame.QuitByUser()) doc.KeepRecovery();
    else doc.DropRecovery();
  }
  return rc;
}
