// Arbitrary input as editor input: every 3 bytes are one step against an editor window over a
// small picture on a headless desktop (pointer moves, clicks of the three buttons with Shift,
// Ctrl and Alt, '+', '-', the arrow keys and Esc, a choice of an item of the open menu, 'c' with
// the colour dialog closed again). Each input gets a window and picture of its own. Besides what
// the sanitizers catch, the z-order index must hold each object of the paper's tree once and
// find exactly the elements whose covers meet the paper.
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "VK_APP.h"
#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "VK_WRES.h"
#include "fuzz_common.h"
#include "pm_display.h"
#include "pmctl.h"
#include "pmwin.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_zord.h"

namespace {

const LONG kDeskW = 640, kDeskH = 480;

VK_GELEMENT* polygon(std::initializer_list<VK_POINT> pts) {
  auto it = pts.begin();
  VK_GELEMENT* e = new VK_GELEMENT(*it);
  VK_POLYLINE* p = new VK_POLYLINE;
  for (++it; it != pts.end(); ++it) p->Increase(*it);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  return e;
}

void buildPicture(VK_SLIST& list) {
  VK_GOBJECT* a = new VK_GOBJECT;
  a->SetName(VK_STRING("First Object"));
  a->Append(polygon({{60, 60}, {200, 60}, {200, 200}, {60, 200}}));
  a->Append(polygon({{150, 120}, {300, 140}, {220, 260}}));
  a->CorrectCover();
  VK_GOBJECT* b = new VK_GOBJECT;
  b->SetName(VK_STRING("Second"));
  b->Append(polygon({{320, 80}, {480, 80}, {480, 160}, {320, 160}}));
  b->CorrectCover();
  VK_GOBJECT* part = new VK_GOBJECT;
  part->SetName(VK_STRING("Part"));
  part->Append(polygon({{360, 220}, {430, 220}, {430, 300}}));
  part->CorrectCover();
  b->AppendSubObject(part);
  list.Append(a);
  list.Append(b);
}

// A dialog that an item opened and nothing answers: its loop waits on the clock, so this long
// timer fires only there and cancels it.
MRESULT watchdogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HWND top = WinQueryFocus(HWND_DESKTOP);
  for (HWND up; top && (up = WinQueryWindow(top, QW_PARENT)) && up != HWND_DESKTOP;) top = up;
  if (top) WinDismissDlg(top, DID_CANCEL);
  return 0;
}

HWND g_watchdog = 0;

void play(const std::string& text) {
  std::string errors;
  WinStartTimer(VK_APPLICATION::AnchorBlock(), g_watchdog, 1, 60000);
  if (!pmRunInputScript(text, "fuzz", 0, &errors)) return;
  pmProcessPending();
  for (int i = 0; i < 2000 && pmInputScriptRunning(); ++i) pmAdvanceClock(5);
  pmProcessPending();
}

bool menuOpen() { return pmChooseMenuItem("\x01") != PMCHOOSE_NOMENU; }

// The innermost open menu (the root menu of the session, then any open submenu).
HWND openMenu() {
  HWND capture = WinQueryCapture(HWND_DESKTOP);
  HWND menu = capture ? WinQueryWindow(capture, QW_OWNER) : 0;
  for (int guard = 0; menu && guard < 8; ++guard) {
    HWND sub = 0;
    const LONG n = LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < n && !sub; ++i) {
      MENUITEM mi{};
      const USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
      if (WinSendMsg(menu, MM_QUERYITEM, MPFROM2SHORT(id, FALSE), MPFROMP(&mi)) && mi.hwndSubMenu &&
          WinIsWindowVisible(mi.hwndSubMenu))
        sub = mi.hwndSubMenu;
    }
    if (!sub) break;
    menu = sub;
  }
  return menu;
}

void chooseItem(unsigned index) {
  HWND menu = openMenu();
  const LONG n = menu ? LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)) : 0;
  if (n <= 0) return;
  const USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(index % n), 0));
  char text[256] = {};
  WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
  if (text[0]) pmChooseMenuItem(text);
  play("idle\n");
}

void collect(const VK_SLIST& list, std::vector<VK_GOBJECT*>& out) {
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* o = it()) {
    out.push_back(static_cast<VK_GOBJECT*>(o));
    collect(static_cast<VK_GOBJECT*>(o)->GetSubObjects(), out);
  }
}

void addSelected(VK_GELEMENT* e, void* data) { static_cast<std::set<VK_GELEMENT*>*>(data)->insert(e); }

void fail(const char* what) {
  std::fprintf(stderr, "editor_input: %s\n", what);
  std::abort();
}

// The index against the paper's tree read by brute force.
void checkIndex(const VK_GEDITOR_INTERFACE& win) {
  std::vector<VK_GOBJECT*> objects;
  collect(*win.GetPaper(), objects);
  const VK_QTREE& z = *win.GetZOrder();
  if (z.Objects() != objects.size()) fail("the index holds another number of objects than the paper");
  std::set<const VK_GOBJECT*> inTree(objects.begin(), objects.end()), seen;
  std::set<VK_GELEMENT*> elements;
  for (VK_GOBJECT* o : objects) {
    VK_SLIST_ITERATOR it(*o);
    while (VK_OBJECT* e = it()) elements.insert(static_cast<VK_GELEMENT*>(e));
  }
  for (uint32_t k = 0; k < z.Objects(); ++k) {
    const VK_ZOBJECT_SLOT* s = z.GetSlot(k);
    if (!inTree.count(s->object) || !seen.insert(s->object).second) fail("an index slot holds a stray or repeated object");
  }
  if (z.Records() != objects.size() + elements.size()) fail("the index holds another number of records");
  const VK_RECTANGLE& paper = VK_GEDITOR_INTERFACE::PaperRectangle;
  VK_ZSELECT_TREE sel;
  z.Select(paper, sel);
  std::set<VK_GELEMENT*> got, want;
  sel.ApplyDec(addSelected, &got);
  for (VK_GELEMENT* e : elements) {
    const VK_RECTANGLE& c = e->GetCover();
    if (!(c.x2 < paper.x1 || c.x1 > paper.x2 || c.y2 < paper.y1 || c.y1 > paper.y2)) want.insert(e);
  }
  if (got != want) fail("a selection over the paper differs from the elements whose covers meet it");
}

void start() {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, kDeskW, kDeskH, nullptr};
  pmConfigureDisplay(&cfg);
  VkSetResourceModule(VK_GRES_LIBRARY);
  vkfuzz::quietMessages();
}

}  // namespace

// Fontconfig (through cairo's text for titles) keeps allocations until the process ends
// without a pointer the leak checker sees; they are not ours to free.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool started = (start(), true);
  (void)started;
  if (size > 600) return 0;  // 200 steps are plenty; longer inputs only take time
  VK_APPLICATION app;
  if (!app.IsValid()) return 0;
  WinRegisterClass(VK_APPLICATION::AnchorBlock(), "fuzz-watchdog", watchdogProc, 0, 0);
  g_watchdog = WinCreateWindow(HWND_OBJECT, "fuzz-watchdog", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  auto* win = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, 0, 0));
  {
    VK_FRAME frame(VK_VCOORD(5, 5, kDeskW - 10, kDeskH - 10), "fuzz", win, FCF_TITLEBAR);
    VK_SLIST picture;
    buildPicture(picture);
    win->TakePicture(picture);
    if (frame.SystemCreate()) {
      WinSetFocus(HWND_DESKTOP, win->GetHandle());
      play("idle\n");
      POINTL origin{0, 0};
      WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, &origin, 1);
      static const char* const keys[] = {"+", "-", "left", "right", "up", "down", "esc", "shift"};
      static const char* const mods[] = {"", " shift", " ctrl", " alt", " shift+ctrl", " ctrl+alt", " shift+alt", ""};
      for (size_t i = 0; i + 3 <= size; i += 3) {
        const uint8_t op = data[i], a = data[i + 1], b = data[i + 2];
        // Window points, a few beyond the window's edges too.
        const std::string at = std::to_string(origin.x + a * 5 / 2 - 20) + " " + std::to_string(origin.y + b * 2 - 20);
        switch (op & 7) {
          case 0:
          case 1:
          case 2: play("move " + at + "\n"); break;
          case 3: play("click " + std::to_string(1 + (op >> 3) % 3) + " " + at + mods[(op >> 5) & 7] + "\n"); break;
          case 4: play(std::string("key ") + keys[a & 7] + "\n"); break;
          case 5: if (menuOpen()) chooseItem(a); break;
          case 6: if ((a & 15) == 0) play("key c\nidle\nkey esc\nidle\n"); break;
          default: play("press " + std::to_string(1 + (op >> 3) % 3) + " " + at + "\nmove " + at + "\nrelease " +
                        std::to_string(1 + (op >> 3) % 3) + " " + at + "\n");
        }
        if (menuOpen() && (op & 0x80)) play("key esc\n");
      }
      if (menuOpen()) play("key esc\n");
      checkIndex(*win);
    }
    win->GetRoot()->RemoveScenario();
  }
  WinDestroyWindow(g_watchdog);
  return 0;
}
