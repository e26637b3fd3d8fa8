// ctldemo: the window layer's controls, menus and dialogs.
//
//   ctldemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot FILE]
//
// A frame with three buttons: "Dialog..." opens a modal dialog with each control (static
// texts, an entry field, radio buttons, a list box, a drop-down list box, a notebook with two
// pages, OK and Cancel); "Colour..." opens the colour dialog; "Quit" ends. A right click in
// the frame pops up a menu of owner-drawn items with the resource module's pictures, one of
// them opening a submenu. Everything chosen is printed on standard output (and the menus
// print where their items lie on the desktop when they are shown, for tests that point at
// them). With --script the input comes from an input script (headless unless --sdl is given)
// and the program ends after its last line; --snapshot writes the desktop as a PNG at the end.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "VK_APP.h"
#include "VK_BITMAP.h"
#include "VK_CDLG.h"
#include "VK_FRAME.h"
#include "VK_INT.h"
#include "VK_LBOX.h"
#include "VK_LITEM.h"
#include "VK_MENU.h"
#include "VK_MISC.h"
#include "VK_NBOOK.h"
#include "host_cli.h"
#include "pm_display.h"

namespace {

// Texts are code page 866 bytes: a terminal gets them as UTF-8, a pipe or file unchanged.
void echo(const std::string& s) {
  VkPutConsoleText((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string hex(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%06X", v);
  return buf;
}

// ---------------------------------------------------------------------------------------
// The picture menu: owner-drawn items with a picture of the resource module at the left.

struct PictureItem : public VK_MENU_ITEM {
  PictureItem(const char* text, unsigned short id, unsigned short picture, VK_VMENU* sub = nullptr)
      : VK_MENU_ITEM(text, id, sub), bitmap(picture) {}
  VK_BITMAP bitmap;
};

class PictureMenu : public VK_VMENU {
 public:
  explicit PictureMenu(const char* name) : name(name) {}

  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    if (msg != WM_MEASUREITEM && msg != WM_DRAWITEM) {
      if (msg == WM_SHOW && !LONGFROMMP(mp1)) told = false;
      return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
    }
    auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
    auto* item = dynamic_cast<PictureItem*>(FindItem(static_cast<unsigned short>(oi->idItem)));
    if (!item) return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
    FONTMETRICS fm;
    GpiQueryFontMetrics(oi->hps, sizeof fm, &fm);
    POINTL pos[64];
    LONG n = static_cast<LONG>(std::min<size_t>(std::strlen(item->Data()), 63));
    POINTL origin{0, 0};
    GpiQueryCharStringPosAt(oi->hps, &origin, 0, n, item->Data(), nullptr, pos);
    LONG textW = pos[n].x, textH = fm.lMaxAscender + fm.lMaxDescender;
    LONG picW = static_cast<LONG>(item->bitmap.Width()), picH = static_cast<LONG>(item->bitmap.Height());
    if (msg == WM_MEASUREITEM) {
      oi->rclItem.xRight = oi->rclItem.xLeft + picW + 4 + 14 + textW + (item->GetSubmenu() ? 24 : 8);
      return MRFROMSHORT(std::max(textH, picH) + 4);
    }
    // Highlighted: dark blue with white text; checked: a mark right of the picture.
    VK_PSPACE ps(oi->hps);
    ps.SetRGBMode();
    bool hil = (oi->fsAttribute & MIA_HILITED) && !(oi->fsAttributeOld & MIA_HILITED);
    const RECTL& r = oi->rclItem;
    ps.SetColor(hil ? 0x000080 : 0xCCCCCC);
    ps.Box(VK_RECTANGLE(r.xLeft, r.yBottom, r.xRight - 1, r.yTop - 1), DRO_FILL);
    LONG x = r.xLeft + 2;
    if (picW) ps.DrawBitmap(item->bitmap, VK_POINT(x, r.yBottom + (r.yTop - r.yBottom - picH) / 2));
    x += picW + 4;
    if (oi->fsAttribute & MIA_CHECKED) {
      ps.SetColor(hil ? 0xFFFFFF : 0x000000);
      ps.Box(VK_RECTANGLE(x, (r.yBottom + r.yTop) / 2 - 3, x + 6, (r.yBottom + r.yTop) / 2 + 3), DRO_FILL);
    }
    x += 14;
    ps.SetColor(hil ? 0xFFFFFF : 0x000000);
    ps.Move(VK_POINT(x, r.yBottom + (r.yTop - r.yBottom - textH) / 2 + fm.lMaxDescender));
    ps.CharString(item->Data());
    if (item->GetSubmenu()) {
      LONG ax = r.xRight - 12, ay = (r.yBottom + r.yTop) / 2;
      for (LONG i = 0; i < 4; ++i) {
        ps.Move(VK_POINT(ax + i, ay - 3 + i));
        ps.Line(VK_POINT(ax + i, ay + 3 - i));
      }
    }
    // The item drew its own highlight and mark.
    oi->fsAttribute &= ~(MIA_HILITED | MIA_CHECKED);
    oi->fsAttributeOld &= ~(MIA_HILITED | MIA_CHECKED);
    return MRFROMLONG(TRUE);
  }

  // Once a menu is up and painted, where its items lie (desktop, y up).
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override {
    if (!told) {
      told = true;
      for (unsigned long i = 0; i < Entries(); ++i) {
        VK_RECTANGLE r;
        if (!GetItemRect(At(i)->GetId(), r)) continue;
        POINTL c{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
        WinMapWindowPoints(GetHandle(), HWND_DESKTOP, &c, 1);
        echo("menu " + name + " item " + std::to_string(At(i)->GetId()) + " at " + std::to_string(c.x) + " " +
             std::to_string(c.y));
      }
    }
    return VK_VMENU::Paint(ps, update);
  }

 private:
  std::string name;
  bool told = false;
};

// ---------------------------------------------------------------------------------------
// The dialog with each control

enum : unsigned short { kOk = 5, kCancel = 6 };

class DemoDialog : public VK_FRAME_CLIENT {
 public:
  DemoDialog() {
    for (unsigned short id : {kOk, kCancel}) {
      USER_PROPERTY p{VkHandler(&DemoDialog::Termine), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
    // Made top to bottom, left to right: Tab follows the order in which controls are made.
    AddChild(3, new VK_STATIC_TEXT(VK_VCOORD(10, 300, 60, 22), "Name :"));
    name = new VK_ENTRY_FIELD(VK_VCOORD(70, 300, 140, 22), "Elm_1", 15, 1);
    AddChild(4, name);
    normal = new VK_RADIO_BUTTON(VK_VCOORD(230, 302, 80, 20), "Normal", 1);
    bold = new VK_RADIO_BUTTON(VK_VCOORD(320, 302, 80, 20), "Bold");
    normal->SetCheck(1);
    AddChild(5, normal);
    AddChild(6, bold);
    AddChild(7, new VK_STATIC_TEXT(VK_VCOORD(10, 272, 120, 20), "Font:"));
    fonts = new VK_LIST_BOX(VK_VCOORD(10, 160, 140, 110));
    for (const char* f : {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"})
      fonts->Insert(new VK_LISTITEM(f));
    fonts->Select(0);
    AddChild(8, fonts);
    AddChild(9, new VK_STATIC_TEXT(VK_VCOORD(170, 272, 120, 20), "Free move:"));
    freeMove = new VK_DROPDOWN_LIST(VK_VCOORD(170, 150, 150, 120));
    for (const char* c : {"none", "Keep X", "Keep Y", "Angle"}) freeMove->Insert(new VK_LISTITEM(c));
    freeMove->Select(0);
    AddChild(10, freeMove);
    auto* book = new VK_NOTEBOOK(VK_VCOORD(10, 40, 400, 110), 2);
    book->SetTabSize(VK_POINT(0, 0));
    auto* first = new VK_NOTEBOOK_PAGE("Visualizaer", "Visualizaer setup page");
    first->AddChild(1, new VK_STATIC_TEXT(VK_VCOORD(6, 6, 300, 20), "The first page"));
    auto* second = new VK_NOTEBOOK_PAGE("Corrector", "Corrector setup page");
    second->AddChild(1, new VK_STATIC_TEXT(VK_VCOORD(6, 6, 300, 20), "The second page"));
    book->AddPage(first);
    book->AddPage(second);
    AddChild(11, book);
    AddChild(12, new VK_PUSH_BUTTON(VK_VCOORD(10, 6, 90, 28), "OK", kOk, 1));
    AddChild(13, new VK_PUSH_BUTTON(VK_VCOORD(110, 6, 90, 28), "Cancel", kCancel));
  }

  vk_boolean Termine(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    if (e->id != kOk) {
      EndDialog();
      return 1;
    }
    std::string s = std::string("name=") + name->GetText().Data() + " style=" + (bold->IsChecked() ? "Bold" : "Normal") +
                    " font=" + VK_LIST_BOX::TextOf(fonts->GetSelected()) +
                    " move=" + VK_LIST_BOX::TextOf(freeMove->GetSelected());
    EndDialog(new VK_EVENT(kOk, new VK_STRING(s.c_str())));
    return 1;
  }

 private:
  VK_ENTRY_FIELD* name;
  VK_RADIO_BUTTON* normal;
  VK_RADIO_BUTTON* bold;
  VK_LIST_BOX* fonts;
  VK_DROPDOWN_LIST* freeMove;
};

// ---------------------------------------------------------------------------------------
// The main window's client

enum : unsigned short { kDialog = 100, kColour = 101, kQuit = 102 };

class Main : public VK_FRAME_CLIENT {
 public:
  Main() {
    SetFlag(VK_WF_OWNPAINT);
    const unsigned short ids[] = {kDialog, kColour, kQuit, 212, 218, 214, 201, 202, 211, 210, 203, 225};
    for (unsigned short id : ids) {
      USER_PROPERTY p{VkHandler(&Main::Command), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
    AddChild(1, new VK_PUSH_BUTTON(VK_VCOORD(20, 20, 100, 30), "Dialog...", kDialog));
    AddChild(2, new VK_PUSH_BUTTON(VK_VCOORD(140, 20, 100, 30), "Colour...", kColour));
    AddChild(3, new VK_PUSH_BUTTON(VK_VCOORD(260, 20, 80, 30), "Quit", kQuit));
    status = new VK_STATIC_TEXT(VK_VCOORD(20, 60, 540, 22), "Right click for the menu");
    AddChild(4, status);
    // The menus: pictures of the resource module, the second one a submenu of the first.
    menu = new PictureMenu("main");
    sub = new PictureMenu("sub");
    AddChild(52, menu);
    AddChild(53, sub);
    sub->Append(new PictureItem("As Rectangle", 201, 370), MIS_OWNERDRAW);
    sub->Append(new PictureItem("As Circle", 202, 368), MIS_OWNERDRAW);
    sub->Append(new PictureItem("As Text", 211, 374), MIS_OWNERDRAW);
    sub->Append(new PictureItem("Use Bitmap", 210, 376), MIS_OWNERDRAW);
    sub->Append(new PictureItem("Use Lib", 203, 372), MIS_OWNERDRAW);
    menu->Append(new PictureItem("Paper", 212, 354), MIS_OWNERDRAW);
    menu->Append(new PictureItem("Object", 218, 411), MIS_OWNERDRAW);
    menu->Append(new PictureItem("Navigation", 214, 355), MIS_OWNERDRAW);
    menu->AppendSubmenu(new PictureItem("Create element", 216, 367), sub, MIS_OWNERDRAW);
    menu->AppendSeparator();
    menu->Append(new VK_MENU_ITEM("Dialog...", kDialog));
    menu->Append(new VK_MENU_ITEM("Colour...", kColour));
    menu->Append(new PictureItem("Help", 225, 420), MIS_OWNERDRAW);
  }

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override {
    ps.SetRGBMode();
    ps.SetColor(0xCCCCCC);
    ps.Box(update, DRO_FILL);
    // The colour last chosen.
    ps.SetColor(static_cast<LONG>(colour));
    ps.Box(VK_RECTANGLE(380, 20, 540, 50), DRO_FILL);
    ps.BevelFrame(VK_RECTANGLE(379, 19, 541, 51), 0x808080, 0xFFFFFF);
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

  vk_boolean Command(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    std::string what = e->data ? std::string(" ") + VK_LIST_BOX::TextOf(e->data) : "";
    echo("event " + std::to_string(e->id) + what);
    status->SetTitle(("Last: " + std::to_string(e->id) + what).c_str());
    switch (e->id) {
      case kDialog: runDialog(); break;
      case kColour: runColour(); break;
      case kQuit: VK_APPLICATION::Current()->Quit(); break;
      case 225: menu->CheckItem(225, !menu->IsItemChecked(225)); break;
      default: break;
    }
    return 1;
  }

 private:
  void runDialog() {
    auto* client = new DemoDialog();
    VK_FRAME dlg(VK_VCOORD(60, 20, 430, 360), "A dialog with each control", client, FCF_TITLEBAR | FCF_DLGBORDER);
    std::unique_ptr<VK_EVENT> r(dlg.RunModal(this));
    echo(r ? std::string("dialog: ") + VK_LIST_BOX::TextOf(r->data) : std::string("dialog: cancelled"));
  }
  void runColour() {
    VK_COLOR_DIALOG dlg{VK_RGB(colour)};
    std::unique_ptr<VK_EVENT> r(dlg.RunModal(this));
    if (r && r->id == VK_COLOR_DIALOG::ChosenEvent && r->data) {
      colour = static_cast<uint32_t>(static_cast<VK_INT*>(r->data)->Value());
      echo("colour: " + hex(colour));
      Invalidate();
    } else {
      echo("colour: cancelled");
    }
  }

  VK_STATIC_TEXT* status;
  PictureMenu* menu;
  PictureMenu* sub;
  uint32_t colour = 0x3A6EA5;
};

}  // namespace

// Fontconfig keeps allocations until the process ends without a pointer the leak checker
// sees (sanitizer builds); they are not ours to free.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

const hostcli::Program kProgram{
    "ctldemo",
    "usage: ctldemo [--headless | --sdl] [--size WxH] [--script FILE] [--snapshot OUT.png]\n"
    "A frame with a dialog of each control, a right-click menu and the colour dialog; every\n"
    "choice is printed. On the display by default; with --script the input comes from an\n"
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
  PMDISPLAYCONFIG cfg{kind, cx, cy, "ctldemo"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) {
    std::fprintf(stderr, "ctldemo: the display cannot be started\n");
    return 1;
  }
  if (!hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, script))
    return hostcli::kFailed;
  int rc = 0;
  {
    auto* client = new Main();
    VK_FRAME frame(VK_VCOORD(10, 10, 600, 400), "ctldemo", client, FCF_TITLEBAR | FCF_SIZEBORDER);
    if (!frame.SystemCreate()) {
      std::fprintf(stderr, "ctldemo: the window cannot be made\n");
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
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) {
      std::fprintf(stderr, "ctldemo: %s could not be written\n", snapshot);
      rc = 1;
    }
  }
  return rc;
}
