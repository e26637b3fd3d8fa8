// vkdraw: the editor in a window of its own.
//
//   vkdraw [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot FILE] [--save FILE] [PICTURE]
//
// Shows a picture file (or, without one, a sample square) in the editor window, with the object
// browser beside it, and edits it. A left click on an element edits its contours (a click on an
// element of another object edits that object); a right click on an element opens the
// "Element" menu (move, copy, rotate, scale, shear, colours, put on top, delete), on a vertex or
// a line of the selected contour the contour's menu (move a vertex or a line, insert or delete a
// vertex, ...). Choosing an item freezes ("pins") its scenario: a left click on a matching spot
// then starts it. The picture paints through the z-order index as it changes.
//
// With --script the input comes from an input script (headless unless --sdl is given) and the
// program ends after its last line; --snapshot writes the desktop as a PNG at the end; --save
// stores the picture at the end. When the window is up the program prints
// "ready editor at X Y" with the desktop position of the editor window's lower-left corner, so
// that scripts can point at paper positions.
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
#include "host_cli.h"
#include "pm_display.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_geint.h"
#include "vk_pictf.h"
#include "vk_zord.h"

namespace {

const hostcli::Program kProgram{
    "vkdraw",
    "usage: vkdraw [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "              [--save OUT.vkp] [PICTURE]\n"
    "Edits a picture file (a sample square without one) in the editor window. On the display\n"
    "by default; with --script the input comes from an input script, headless unless --sdl is\n"
    "given; --snapshot writes the desktop as a PNG and --save stores the picture at the end.\n"};

// The editor window of the program; it says where it is once it is up.
class DrawWindow : public VK_GEDITOR_INTERFACE {
 public:
  explicit DrawWindow(const VK_VCOORD& position) : VK_GEDITOR_INTERFACE(position) {}

  vk_boolean Timer(unsigned long id) override {
    if (id != 1) return VK_GEDITOR_INTERFACE::Timer(id);
    StopTimer(1);
    POINTL origin{0, 0};
    WinMapWindowPoints(GetHandle(), HWND_DESKTOP, &origin, 1);
    std::printf("ready editor at %ld %ld\n", static_cast<long>(origin.x), static_cast<long>(origin.y));
    std::fflush(stdout);
    return 1;
  }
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

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

int main(int argc, char** argv) {
  // --save and the picture are vkdraw's own; the rest are every window program's options.
  const char* saveTo = nullptr;
  const char* picture = nullptr;
  std::vector<char*> rest{argv[0]};
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (hostcli::isHelp(argv[i])) return hostcli::help(kProgram);
    if (a == "--save") {
      if (i + 1 >= argc) return hostcli::usageError(kProgram, "--save needs a value");
      saveTo = argv[++i];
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
  if (picture && !hostcli::checkInputFile(kProgram, picture)) return hostcli::kFailed;
  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  const char* script = opt.script;
  const char* snapshot = opt.snapshot;
  const LONG cx = static_cast<LONG>(opt.cx ? opt.cx : 800), cy = static_cast<LONG>(opt.cy ? opt.cy : 600);

  // The picture's top-level objects, read before the window is up.
  VK_SLIST objects;
  if (picture) {
    VK_PICTURE_STATUS st = VkLoadPicture(picture, objects);
    if (st != VK_PICTURE_OK) {
      std::fprintf(stderr, "vkdraw: %s: %s\n", picture, VkPictureStatusText(st));
      return 1;
    }
  } else {
    objects.Append(sample());
  }

  if (script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  PMDISPLAYCONFIG cfg{kind, cx, cy, "vkdraw"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) {
    std::fprintf(stderr, "vkdraw: the display cannot be started\n");
    return 1;
  }
  if (!hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, script))
    return hostcli::kFailed;
  int rc = 0;
  {
    auto* win = new DrawWindow(VK_VCOORD(0, 0, 0, 0));
    VK_FRAME frame(VK_VCOORD(10, 10, cx - 20, cy - 20), picture ? picture : "vkdraw", win,
                   FCF_TITLEBAR | FCF_SIZEBORDER);
    win->TakePicture(objects);
    if (!frame.SystemCreate()) {
      std::fprintf(stderr, "vkdraw: the window cannot be made\n");
      return 1;
    }
    win->Invalidate();
    WinSetFocus(HWND_DESKTOP, win->GetHandle());
    win->StartTimer(1, 10);
    if (script) {
      std::string errors;
      if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
        std::fprintf(stderr, "%s", errors.c_str());
        return 2;
      }
    }
    app.Run();
    if (script && !pmInputScriptErrors().empty()) rc = 1;
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) {
      std::fprintf(stderr, "vkdraw: %s could not be written\n", snapshot);
      rc = 1;
    }
    win->GetRoot()->RemoveScenario();
    if (saveTo) {
      // A picture file holds the plain list of the top-level objects, not the paper.
      VK_SLIST list;
      VK_SLIST_ITERATOR it(*win->GetPaper());
      while (VK_OBJECT* o = it()) list.Append(o);
      VK_PICTURE_STATUS st = VkStorePicture(saveTo, list);
      while (list.GetFirst()) {
      }
      if (st != VK_PICTURE_OK) {
        std::fprintf(stderr, "vkdraw: %s: %s\n", saveTo, VkPictureStatusText(st));
        rc = 1;
      }
    }
  }
  return rc;
}
