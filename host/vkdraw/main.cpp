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
//
// With --script the input comes from an input script (headless unless --sdl is given) and the
// program ends after its last line; --snapshot writes the desktop as a PNG at the end; --save
// stores the picture and --export paints it at the end. Headless, the editor window's
// lower-left corner is at desktop (0, 0) and its size is --size (1024x768 unless given), so
// that script coordinates are editor-window pixels. When the window is up the program prints
// "ready editor at X Y" with the desktop position of the editor window's lower-left corner.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "VK_APP.h"
#include "VK_FRAME.h"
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

const hostcli::Program kProgram{
    "vkdraw",
    "usage: vkdraw [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "              [--save OUT.vkp] [--export OUT.png|svg|pdf] [PICTURE]\n"
    "       vkdraw --help | --version\n"
    "Draws and edits a picture file (a sample square without one) in the editor window.\n"
    "On the display by default; with --script the input comes from an input script, headless\n"
    "unless --sdl is given, and the program ends after the script. Headless, the editor window\n"
    "is --size (1024x768 unless given) with its lower-left corner at desktop (0, 0).\n"
    "  --snapshot OUT.png   the screen as a PNG at the end\n"
    "  --save OUT.vkp       the picture stored at the end\n"
    "  --export OUT         the picture painted at the end (PNG, SVG or PDF by extension)\n"
    "Exits 1 when the picture cannot be read or an output written, 2 on a usage error or a\n"
    "malformed script.\n"};

// The editor window of the program; it says where it is once it is up and keeps the recovery
// copy while the picture has unsaved changes.
class DrawWindow : public VK_GEDITOR_INTERFACE {
 public:
  static constexpr unsigned long ReadyTimer = 1, RecoveryTimer = 2;
  DrawWindow(const VK_VCOORD& position, vkdraw::Document& d) : VK_GEDITOR_INTERFACE(position), doc(d) {}

  vk_boolean Timer(unsigned long id) override {
    if (id == RecoveryTimer) {
      doc.KeepRecovery();
      return 1;
    }
    if (id != ReadyTimer) return VK_GEDITOR_INTERFACE::Timer(id);
    StopTimer(ReadyTimer);
    POINTL origin{0, 0};
    WinMapWindowPoints(GetHandle(), HWND_DESKTOP, &origin, 1);
    std::printf("ready editor at %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
    std::fflush(stdout);
    return 1;
  }

 private:
  vkdraw::Document& doc;
};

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

// What a sizeable frame with a title bar adds above its client: the sizing border and the title.
const LONG kFrameTop = 3 + 19;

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

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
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
  if (picture && !hostcli::checkInputFile(kProgram, picture)) return hostcli::kFailed;
  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  const char* script = opt.script;
  const char* snapshot = opt.snapshot;
  const LONG cx = static_cast<LONG>(opt.cx ? opt.cx : 1024), cy = static_cast<LONG>(opt.cy ? opt.cy : 768);

  // The picture's top-level objects, read before the window is up.
  VK_SLIST objects;
  if (picture) {
    VK_PICTURE_STATUS st = VkLoadPicture(picture, objects);
    if (st != VK_PICTURE_OK) {
      std::fprintf(stderr, "vkdraw: %s: %s\n", picture, VkPictureStatusText(st));
      return hostcli::kFailed;
    }
  } else {
    objects.Append(sample());
  }

  if (script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  // The desktop (our own, headless or in the display's window) is the editor window with the
  // frame's sizing border and title above it; the frame is placed to fit it once it is made.
  PMDISPLAYCONFIG cfg{kind, cx, cy + kFrameTop, "vkdraw"};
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
    VK_FRAME frame(VK_VCOORD(10, 10, cx - 20, cy - 20), "vkdraw", win, FCF_TITLEBAR | FCF_SIZEBORDER);
    doc.Attach(win, &frame);
    win->TakePicture(objects);
    if (!frame.SystemCreate()) {
      std::fprintf(stderr, "vkdraw: the window cannot be made\n");
      return hostcli::kFailed;
    }
    {
      // The editor window fills the desktop (our own, headless or in the display's window) from
      // its lower-left corner, below the frame's title.
      RECTL r{0, 0, cx, cy};
      WinCalcFrameRect(frame.GetHandle(), &r, FALSE);
      pmResizeDesktop(cx, r.yTop);
      WinSetWindowPos(frame.GetHandle(), HWND_TOP, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                      SWP_MOVE | SWP_SIZE);
    }
    doc.Saved();
    win->Invalidate();
    WinSetFocus(HWND_DESKTOP, win->GetHandle());
    win->StartTimer(DrawWindow::ReadyTimer, 10);
    win->StartTimer(DrawWindow::RecoveryTimer, vkdraw::Document::RecoveryPeriodMs);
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
    // A run that ends normally leaves no recovery copy behind.
    doc.DropRecovery();
  }
  return rc;
}
