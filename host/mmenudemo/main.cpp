// mmenudemo: the editor's picture menu.
//
//   mmenudemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot FILE]
//
// A frame whose right click pops up the contour editor's vertex menu: scenario items with
// their pictures, "Insert Edge" opening a submenu, "Mark vertex" marked. The strip along the
// menu's top tears it off into a tool window of picture buttons; a click on an item's picture
// opens its setup dialog (OK ends it). Everything chosen is printed on standard output, and so
// are, once shown, where the menu's items, its strip and the tool window's buttons lie on the
// desktop (y up), for tests that point at them. With --script the input comes from an input
// script (headless unless --sdl is given) and the program ends after its last line, with
// status 1 when a line of it failed; --snapshot writes the desktop as a PNG at the end.
#include <cstdio>
#include <cstring>
#include <string>

#include "VK_GEDIT.h"
#include "host_cli.h"
#include "pm_display.h"
#include "vk_mmenu.h"
#include "vk_sitem.h"

namespace {

void echo(const std::string& s) {
  std::printf("%s\n", s.c_str());
  std::fflush(stdout);
}

std::string desk(const VK_WINDOW& w, LONG x, LONG y) {
  POINTL p{x, y};
  WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &p, 1);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

// The rows the items stand for (names only: nothing runs them here).
SCENARIO_DEF* rows() {
  static SCENARIO_DEF r[9] = {};
  static const char* const names[] = {"Arc",           "Polyline",        "Smooth line", "Move Vertex", "Delete Veretx",
                                      "Begin/end block", "Mark vertex", "Rote vertex",  nullptr};
  for (int i = 0; names[i]; ++i) r[i].name = names[i];
  return r;
}

VK_BITMAP* pic(unsigned short id) { return new VK_BITMAP(id); }

// The setup dialog's client: a line of text and OK.
class Setup : public VK_FRAME_CLIENT {
 public:
  explicit Setup(VK_MAGIC_ITEM* item) {
    USER_PROPERTY p{VkHandler(&Setup::Ok), 5, 0, 0, 0, 0, 0, nullptr};
    RedirectProperty(&p);
    AddChild(1, new VK_PUSH_BUTTON(VK_VCOORD(10, 2, 80, 25), "OK !", 5, 1));
    AddChild(2, new VK_STATIC_TEXT(VK_VCOORD(10, 300, 400, 22), (std::string("Setup of ") + item->Data()).c_str()));
  }
  vk_boolean Ok(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
    EndDialog();
    return 1;
  }
};

VK_WINDOW* setupFor(VK_MAGIC_ITEM* item) {
  echo(std::string("setup ") + item->Data());
  return new Setup(item);
}

void toolChoice(VK_EVENT* e) {
  echo("tool " + std::to_string(e->id) + " " + static_cast<VK_STRING*>(e->data)->Data());
}

// Tells where its parts lie once shown, and where the tool window's buttons are once made.
class DemoMenu : public VK_MAGIC_MENU {
 public:
  DemoMenu(const char* title, vk_boolean titled, const char* name) : VK_MAGIC_MENU(title, titled), name(name) {}

  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    if (msg == WM_SHOW && !LONGFROMMP(mp1)) told = false;
    return VK_MAGIC_MENU::SystemEventHandle(msg, mp1, mp2, def);
  }
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override {
    vk_boolean r = VK_MAGIC_MENU::Paint(ps, update);
    if (!told) {
      told = true;
      VK_RECTANGLE all = GetRectangle();
      if (GetStripHeight()) echo("menu " + name + " strip at " + desk(*this, all.Width() / 2, all.y2 - 5));
      for (unsigned long i = 0; i < Entries(); ++i) {
        VK_RECTANGLE ir;
        if (!GetItemRect(At(i)->GetId(), ir)) continue;
        echo("menu " + name + " item " + std::to_string(At(i)->GetId()) + " at " +
             desk(*this, (ir.x1 + ir.x2) / 2 + 20, (ir.y1 + ir.y2) / 2) + " picture " +
             desk(*this, ir.x1 + 8, (ir.y1 + ir.y2) / 2));
      }
    }
    return r;
  }
  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short hit, unsigned short kc) override {
    VK_FRAME* before = GetToolFrame();
    vk_boolean r = VK_MAGIC_MENU::MouseButtonClick(b, p, hit, kc);
    if (GetToolFrame() && GetToolFrame() != before) {
      VK_RECTANGLE f = GetToolFrame()->GetPlacement();
      echo("tool window at " + std::to_string(f.x1) + " " + std::to_string(f.y1) + " size " +
           std::to_string(f.Width()) + " " + std::to_string(f.Height()));
      VK_MT_CLIENT* c = GetToolClient();
      for (size_t i = 0; i < c->ItemIds().size(); ++i) {
        VK_POINT o = c->CellOrigin(i);
        echo("button " + std::to_string(c->ItemIds()[i]) + " at " + desk(*c, o.x + 19, o.y + 19));
      }
    }
    return r;
  }

 private:
  std::string name;
  bool told = false;
};

class Main : public VK_FRAME_CLIENT {
 public:
  Main() {
    SetFlag(VK_WF_OWNPAINT);
    for (unsigned short id = 111; id <= 125; ++id) {
      USER_PROPERTY p{VkHandler(&Main::Chosen), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
    SCENARIO_DEF* r = rows();
    menu = new DemoMenu("Vertex", 1, "vertex");
    sub = new DemoMenu("", 0, "edge");
    AddChild(312, menu);
    AddChild(172, sub);
    sub->Append(new VK_SCENARIO_ITEM(&r[0], 112, pic(329), pic(330)), VK_MAGIC_ITEM::OwnerDrawn);
    sub->Append(new VK_SCENARIO_ITEM(&r[1], 113, pic(331), pic(332)), VK_MAGIC_ITEM::OwnerDrawn);
    sub->Append(new VK_SCENARIO_ITEM(&r[2], 114, pic(333), pic(334)), VK_MAGIC_ITEM::OwnerDrawn);
    menu->AppendSubmenu(new VK_MAGIC_ITEM(VK_STRING("Insert Edge"), 111, pic(346), pic(328)), sub,
                        VK_MAGIC_ITEM::OwnerDrawn);
    const unsigned short pictures[][2] = {{337, 338}, {339, 340}, {341, 342}, {343, 344}, {345, 347}};
    for (unsigned short i = 0; i < 5; ++i) {
      menu->Append(new VK_SCENARIO_ITEM(&r[3 + i], static_cast<unsigned short>(117 + i), pic(pictures[i][0]),
                                        pic(pictures[i][1])),
                   VK_MAGIC_ITEM::OwnerDrawn);
    }
    menu->SetItemChoiceHook(toolChoice);
    menu->SetSetupHook(setupFor);
    menu->ChangeResiver(this);
    sub->ChangeResiver(this);
    menu->MarkItem(120);
  }

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override {
    ps.SetRGBMode();
    ps.SetColor(0xFFFFFF);
    ps.Box(update, DRO_FILL);
    return 1;
  }

  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short hit, unsigned short kc) override {
    if (b == 2) {
      menu->PopUp(p);
      return 1;
    }
    return VK_FRAME_CLIENT::MouseButtonClick(b, p, hit, kc);
  }

  vk_boolean Timer(unsigned long id) override {
    if (id != 1) return 0;
    StopTimer(1);
    echo("ready");
    return 1;
  }

  vk_boolean Chosen(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    VK_OBJECT* data = e->data;
    std::string what = data && data->IsKindOf(VK_MENU_ITEM::Id) ? static_cast<VK_MENU_ITEM*>(data)->Data() : "";
    echo("event " + std::to_string(e->id) + " " + what);
    // As the editors do: the item chosen is the one marked.
    menu->UnmarkAllItems();
    menu->MarkItem(e->id);
    return 1;
  }

 private:
  DemoMenu* menu;
  DemoMenu* sub;
};

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {
const hostcli::Program kProgram{
    "mmenudemo",
    "usage: mmenudemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "The editor's picture menus: a right click pops up the vertex menu, whose strip tears it\n"
    "off into a tool window. On the display by default; with --script the input comes from an\n"
    "input script, headless unless --sdl is given, and --snapshot writes the desktop as a PNG\n"
    "at the end.\n"};
}  // namespace

int main(int argc, char** argv) {
  hostcli::WindowOptions opt;
  const int parsed = hostcli::parseWindowOptions(kProgram, argc, argv, true, opt);
  if (parsed >= 0) return parsed;
  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  const char* script = opt.script;
  const char* snapshot = opt.snapshot;
  const LONG cx = static_cast<LONG>(opt.cx ? opt.cx : 640), cy = static_cast<LONG>(opt.cy ? opt.cy : 480);
  if (script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  PMDISPLAYCONFIG cfg{kind, cx, cy, "mmenudemo"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) {
    std::fprintf(stderr, "mmenudemo: the display cannot be started\n");
    return 1;
  }
  if (!hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, script))
    return hostcli::kFailed;
  int rc = 0;
  {
    auto* client = new Main();
    VK_FRAME frame(VK_VCOORD(10, 10, 600, 400), "mmenudemo", client, FCF_TITLEBAR | FCF_SIZEBORDER);
    if (!frame.SystemCreate()) {
      std::fprintf(stderr, "mmenudemo: the window cannot be made\n");
      return 1;
    }
    WinSetFocus(HWND_DESKTOP, client->GetHandle());
    client->StartTimer(1, 10);
    if (script) {
      std::string errors;
      if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
        std::fprintf(stderr, "%s", errors.c_str());
        return 2;
      }
    }
    app.Run();
    if (script && !pmInputScriptErrors().empty()) rc = 1;
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) rc = 1;
  }
  return rc;
}
