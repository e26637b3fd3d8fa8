// Random input against the editor window over a small picture, headless: pointer moves, clicks of
// the three buttons with Shift, Ctrl and Alt, right clicks answered by a random item of the menu
// that opens, '+', '-', the arrow keys, and 'c' answered by closing the colour dialog with Esc.
// After every burst the z-order index must agree with the picture read by brute force (each
// object of the paper's tree filed once, with exactly its elements, and a selection over the
// paper giving the elements whose covers meet it), nothing may have reported a serious error,
// and, when no scenario runs, the window must look exactly as a fresh full repaint draws it (no
// exclusive-or feedback left behind).
//
// Seeds: VK_MONKEY_SEED=N runs that seed alone; VK_MONKEY_EVENTS=N sets the events per seed
// (200), VK_MONKEY_BURST=N the events between checks (25). Every seed run is printed, and a
// failure names the seed and the burst's events. For looking into a failure: VK_MONKEY_DUMP=DIR
// writes the screen before and after the fresh repaint of each check, VK_MONKEY_TRACE=DIR the
// desktop after every step, VK_MONKEY_STATS=1 prints the scenarios that run, VK_MONKEY_STRICT=1
// counts every differing pixel (see checkPixels) and VK_MONKEY_ALWAYS=1 compares the screen while
// scenarios run as well.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "VK_APP.h"
#include "VK_EDEDT.h"
#include "VK_EVENT.h"
#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "vk_arc.h"
#include "VK_WRES.h"
#include "pm_display.h"
#include "pmctl.h"
#include "pmwin.h"
#include "vk_geedt.h"
#include "vk_geint.h"
#include "vk_mmenu.h"
#include "vk_goedt.h"
#include "vk_oview.h"
#include "vk_redt.h"
#include "vk_test.h"
#include "vk_zord.h"

namespace {

const LONG kDeskW = 1024, kDeskH = 768;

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

// Three objects, one with a sub-object, of squares, triangles and a long thin shape, close
// enough together that clicks fall on several of them.
void buildPicture(VK_SLIST& list) {
  VK_GOBJECT* a = new VK_GOBJECT;
  a->SetName(VK_STRING("First Object"));
  a->Append(polygon({{100, 100}, {260, 100}, {260, 260}, {100, 260}}));
  a->Append(polygon({{200, 180}, {340, 180}, {270, 320}}));
  a->CorrectCover();
  VK_GOBJECT* b = new VK_GOBJECT;
  b->SetName(VK_STRING("Second"));
  b->Append(polygon({{380, 120}, {560, 120}, {560, 200}, {380, 200}}));
  b->Append(polygon({{400, 240}, {600, 260}, {420, 300}}));
  b->CorrectCover();
  VK_GOBJECT* part = new VK_GOBJECT;
  part->SetName(VK_STRING("Part"));
  part->Append(polygon({{450, 330}, {520, 330}, {520, 400}, {450, 400}}));
  part->CorrectCover();
  b->AppendSubObject(part);
  VK_GOBJECT* c = new VK_GOBJECT;
  c->SetName(VK_STRING("Third"));
  c->Append(polygon({{150, 350}, {650, 360}, {650, 380}, {150, 370}}));
  c->Append(polygon({{600, 420}, {700, 420}, {700, 520}, {600, 520}}));
  c->CorrectCover();
  list.Append(a);
  list.Append(b);
  list.Append(c);
}

// Closes a modal dialog that a menu item opened and nobody answers: the loop of the dialog
// waits on the clock, so a long timer fires only there.
MRESULT watchdogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
int g_dismissed = 0;

bool meets(const VK_RECTANGLE& a, const VK_RECTANGLE& b) {
  return !(b.x2 < a.x1 || b.x1 > a.x2 || b.y2 < a.y1 || b.y1 > a.y2);
}

void collectObjects(const VK_SLIST& list, std::vector<VK_GOBJECT*>& out) {
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* o = it()) {
    VK_GOBJECT* g = static_cast<VK_GOBJECT*>(o);
    out.push_back(g);
    collectObjects(g->GetSubObjects(), out);
  }
}

void collectSelected(VK_GELEMENT* e, void* data) { static_cast<std::vector<VK_GELEMENT*>*>(data)->push_back(e); }

class Monkey {
 public:
  explicit Monkey(uint32_t seed) : rng(seed), seed(seed) {}

  // Runs `events` events in bursts; false with the reason in `failure` at the first fault.
  bool run(int events);
  template <class F>
  bool withWindow(F body);
  bool checkPixels(std::string& why);
  VK_GEDITOR_INTERFACE* win = nullptr;
  std::string failure;
  int clean = 0, menuChoices = 0, colourDialogs = 0;
  size_t shiftedPixels = 0;
  int inScenario = 0;
  bool strictPixels = false;

 private:
  std::mt19937 rng;
  uint32_t seed;
  HWND watchdog = 0;
  vktest::MessageRecorder* messages = nullptr;
  std::vector<std::string> burstLog;

  int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
  bool chance(int percent) { return pick(100) < percent; }
  std::string desk(const VK_POINT& p) const {
    POINTL q{p.x, p.y};
    WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, &q, 1);
    return std::to_string(q.x) + " " + std::to_string(q.y);
  }
  VK_POINT randomPoint();
  std::string randomMods();
  void play(const std::string& text);
  bool menuOpen() const { return pmChooseMenuItem("\x01") != PMCHOOSE_NOMENU; }
  void answerMenu();
  void event();
  bool scenarioRuns() const;
  std::string scenarios() const;
  bool checkIndex(std::string& why) const;
  std::vector<uint32_t> windowPixels() const;
};

VK_POINT Monkey::randomPoint() {
  const VK_RECTANGLE r = win->GetRectangle();
  if (chance(60)) {
    // Near a vertex or on a side of something in the picture, as the window shows it now.
    std::vector<VK_GOBJECT*> objects;
    collectObjects(*win->GetPaper(), objects);
    VK_GOBJECT* o = objects[pick((int)objects.size())];
    VK_SLIST_ITERATOR it(*o);
    std::vector<VK_GELEMENT*> elements;
    while (VK_OBJECT* e = it()) elements.push_back(static_cast<VK_GELEMENT*>(e));
    if (!elements.empty()) {
      const VK_RECTANGLE c = elements[pick((int)elements.size())]->GetCover();
      const VK_POINT corners[5] = {c.LowerLeft(), c.UpperRight(), VK_POINT(c.x1, c.y2), VK_POINT(c.x2, c.y1),
                                   VK_POINT((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2)};
      VK_POINT p = win->PaperToWindow(corners[pick(5)]);
      p.x += pick(9) - 4;
      p.y += pick(9) - 4;
      if (p.x >= 0 && p.y >= 0 && p.x < r.Width() && p.y < r.Height()) return p;
    }
  }
  return VK_POINT(pick((int)r.Width()), pick((int)r.Height()));
}

std::string Monkey::randomMods() {
  std::string m;
  for (const char* k : {"shift", "ctrl", "alt"})
    if (chance(15)) m += (m.empty() ? " " : "+") + std::string(k);
  return m;
}

void Monkey::play(const std::string& text) {
  if (std::getenv("VK_MONKEY_STATS")) std::fprintf(stderr, "play %s", text.c_str());
  burstLog.push_back(text);
  std::string errors;
  WinStartTimer(VK_APPLICATION::AnchorBlock(), watchdog, 1, 60000);
  ASSERT_TRUE(pmRunInputScript(text, "monkey", 0, &errors)) << errors;
  ASSERT_GE(pmProcessPending(), 0);
  for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(5));
  ASSERT_GE(pmProcessPending(), 0);
  if (const char* t = std::getenv("VK_MONKEY_TRACE")) {
    static int n = 0;
    char name[64];
    std::snprintf(name, sizeof name, "/ev%04d.png", n++);
    pmWriteSnapshot((std::string(t) + name).c_str(), nullptr);
  }
}

// Chooses a random item of the innermost open menu; items with submenus open them and the
// choice goes on there.
void Monkey::answerMenu() {
  for (int depth = 0; depth < 4 && menuOpen(); ++depth) {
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
    std::vector<std::string> texts;
    const LONG n = menu ? LONGFROMMR(WinSendMsg(menu, MM_QUERYITEMCOUNT, 0, 0)) : 0;
    for (LONG i = 0; i < n; ++i) {
      const USHORT id = SHORT1FROMMR(WinSendMsg(menu, MM_ITEMIDFROMPOSITION, MPFROMSHORT(i), 0));
      char text[256] = {};
      WinSendMsg(menu, MM_QUERYITEMTEXT, MPFROM2SHORT(id, sizeof text), MPFROMP(text));
      if (text[0]) texts.push_back(text);
    }
    if (texts.empty() || chance(5)) {
      play("key esc\n");
      return;
    }
    const std::string chosen = texts[pick((int)texts.size())];
    burstLog.push_back("choose \"" + chosen + "\"\n");
    if (std::getenv("VK_MONKEY_STATS")) std::fprintf(stderr, "choose %s\n", chosen.c_str());
    ++menuChoices;
    pmChooseMenuItem(chosen.c_str());
    // A disabled item leaves the menu open: the next round picks again.
    play("idle\n");
  }
}

void Monkey::event() {
  const int kind = pick(100);
  if (kind < 40) {
    play("move " + desk(randomPoint()) + "\n");
  } else if (kind < 78) {
    const int button = kind < 58 ? 1 : kind < 72 ? 2 : 3;
    play("click " + std::to_string(button) + " " + desk(randomPoint()) + randomMods() + "\n");
  } else if (kind < 98) {
    static const char* const keys[] = {"+", "-", "left", "right", "up", "down"};
    play(std::string("key ") + keys[pick(6)] + "\n");
  } else {
    // The colour dialog is modal: Esc, typed while it runs, closes it.
    const int before = g_dismissed;
    play("key c\nidle\nkey esc\nidle\n");
    ++colourDialogs;
    if (g_dismissed != before) failure = "the colour dialog did not close on Esc";
  }
  if (menuOpen()) answerMenu();
  if (scenarioRuns()) {
    ++inScenario;
    if (std::getenv("VK_MONKEY_STATS")) std::printf("%s\n", scenarios().c_str());
  }
}

bool Monkey::scenarioRuns() const {
  if (win->GetNavigationMode() != VK_GEDITOR_INTERFACE::Editing) return true;
  VK_ROOT_EDITOR* root = win->GetRoot();
  if (root->GetScenario()) return true;
  VK_GOBJECT_EDITOR* o = root->GetObjectEditor();
  if (o && o->GetScenario()) return true;
  VK_GELEMENT_EDITOR* e = o ? o->GetElementEditor() : nullptr;
  if (e && e->GetScenario()) return true;
  VK_EDGE_EDITOR* c = e ? e->GetEdgeEditor() : nullptr;
  return c && c->GetScenario();
}

// Which editors of the chain run a scenario, and what it shows, for failure reports.
std::string Monkey::scenarios() const {
  VK_ROOT_EDITOR* root = win->GetRoot();
  VK_GOBJECT_EDITOR* o = root->GetObjectEditor();
  VK_GELEMENT_EDITOR* e = o ? o->GetElementEditor() : nullptr;
  VK_EDGE_EDITOR* c = e ? e->GetEdgeEditor() : nullptr;
  const VK_GRAPHICAL_EDITOR* chain[4] = {root, o, e, c};
  const char* names[4] = {"object tree", "object", "element", "contour"};
  std::string out = "navigation mode " + std::to_string(win->GetNavigationMode());
  for (int i = 0; i < 4; ++i)
    if (chain[i] && chain[i]->GetScenario()) {
      const EDIT_SCENARIO* r = chain[i]->GetScenario();
      out += std::string("; ") + names[i] + " editor runs \"" + (r->hint ? r->hint : "") + "\" since code " +
             std::to_string(r->startCode);
    }
  return out;
}

bool Monkey::checkIndex(std::string& why) const {
  std::vector<VK_GOBJECT*> objects;
  collectObjects(*win->GetPaper(), objects);
  const VK_QTREE& z = *win->GetZOrder();
  std::ostringstream os;
  if (z.Objects() != objects.size()) os << "index holds " << z.Objects() << " objects, the paper " << objects.size() << "; ";
  std::set<const VK_GOBJECT*> inTree(objects.begin(), objects.end()), seen;
  size_t elements = 0;
  std::set<VK_GELEMENT*> all;
  for (VK_GOBJECT* o : objects) {
    VK_SLIST_ITERATOR it(*o);
    while (VK_OBJECT* e = it()) {
      all.insert(static_cast<VK_GELEMENT*>(e));
      ++elements;
    }
  }
  // Each element's cover is what its contours reach (the index and the repaints go by it).
  for (VK_GELEMENT* e : scenarioRuns() ? std::set<VK_GELEMENT*>() : all) {
    VK_RECTANGLE c(e->GetFirstPoint());
    VK_POINT s = e->GetFirstPoint();
    VK_SLIST_ITERATOR it(*e);
    while (VK_OBJECT* o = it()) {
      const VK_EDGE* edge = static_cast<const VK_EDGE*>(o);
      c.Include(edge->Cover(s));
      s = edge->LastPoint();
    }
    const VK_RECTANGLE& k = e->GetCover();
    if (c.x1 != k.x1 || c.y1 != k.y1 || c.x2 != k.x2 || c.y2 != k.y2)
      os << "an element of \"" << e->GetOwner()->GetName().Data() << "\" covers (" << k.x1 << "," << k.y1 << ")-(" << k.x2
         << "," << k.y2 << "), its contours reach (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << "); ";
  }
  for (uint32_t k = 0; k < z.Objects(); ++k) {
    const VK_ZOBJECT_SLOT* s = z.GetSlot(k);
    if (!inTree.count(s->object)) os << "slot " << k << " holds an object not in the paper's tree; ";
    if (!seen.insert(s->object).second) os << "slot " << k << " repeats an object; ";
    if (!inTree.count(s->object)) continue;
    std::set<VK_GELEMENT*> own, filed(s->elements, s->elements + s->count);
    VK_SLIST_ITERATOR it(*s->object);
    while (VK_OBJECT* e = it()) own.insert(static_cast<VK_GELEMENT*>(e));
    if (own != filed || filed.size() != s->count)
      os << "object \"" << s->object->GetName().Data() << "\" has " << own.size() << " elements, its slot "
         << s->count << " (or others); ";
  }
  if (z.Records() != objects.size() + elements)
    os << "index records " << z.Records() << ", objects and elements " << objects.size() + elements << "; ";
  // The whole paper and a part of it, against every element whose cover meets them.
  const VK_RECTANGLE areas[2] = {VK_GEDITOR_INTERFACE::PaperRectangle, VK_RECTANGLE(300, 150, 480, 340)};
  for (const VK_RECTANGLE& r : areas) {
    VK_ZSELECT_TREE sel;
    z.Select(r, sel);
    std::vector<VK_GELEMENT*> got;
    sel.ApplyDec(collectSelected, &got);
    std::set<VK_GELEMENT*> gotSet(got.begin(), got.end()), want;
    for (VK_GELEMENT* e : all)
      if (meets(e->GetCover(), r)) want.insert(e);
    if (gotSet != want || got.size() != gotSet.size())
      os << "Select(" << r.x1 << "," << r.y1 << "," << r.x2 << "," << r.y2 << ") gives " << got.size()
         << " elements, brute force " << want.size() << "; ";
  }
  why = os.str();
  return why.empty();
}

std::vector<uint32_t> Monkey::windowPixels() const {
  cairo_surface_t* s = pmQueryDesktopSurface();
  cairo_surface_flush(s);
  RECTL r;
  WinQueryWindowRect(win->GetHandle(), &r);
  WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, reinterpret_cast<POINTL*>(&r), 2);
  const int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  std::vector<uint32_t> px;
  for (LONG y = r.yBottom; y < r.yTop; ++y)
    for (LONG x = r.xLeft; x < r.xRight; ++x) {
      uint32_t v;
      std::memcpy(&v, d + (size_t)(h - 1 - y) * stride + 4 * (size_t)x, 4);
      px.push_back(v & 0xFFFFFF);
    }
  return px;
}

bool Monkey::checkPixels(std::string& why) {
  const char* dump = std::getenv("VK_MONKEY_DUMP");
  if (dump) pmWriteSnapshot((std::string(dump) + "/before.png").c_str(), nullptr);
  const std::vector<uint32_t> before = windowPixels();
  WinInvalidateRect(win->GetHandle(), nullptr, TRUE);
  EXPECT_GE(pmProcessPending(), 0);
  const std::vector<uint32_t> after = windowPixels();
  if (dump) pmWriteSnapshot((std::string(dump) + "/after.png").c_str(), nullptr);
  RECTL r;
  WinQueryWindowRect(win->GetHandle(), &r);
  const LONG w = r.xRight - r.xLeft, h = r.yTop - r.yBottom;
  if (before.size() != after.size()) {
    why = "the window changed its size on a repaint";
    return false;
  }
  // Whether colour c lies within two pixels of (x, y) in image img.
  auto near = [&](const std::vector<uint32_t>& img, LONG x, LONG y, uint32_t c) {
    for (LONG dy = -2; dy <= 2; ++dy)
      for (LONG dx = -2; dx <= 2; ++dx) {
        const LONG u = x + dx, v = y + dy;
        if (u >= 0 && v >= 0 && u < w && v < h && img[(size_t)v * w + u] == c) return true;
      }
    return false;
  };
  size_t differ = 0, shifted = 0;
  LONG x1 = w, y1 = INT32_MAX, x2 = -1, y2 = -1;
  std::ostringstream first;
  for (size_t i = 0; i < before.size(); ++i) {
    if (before[i] == after[i]) continue;
    const LONG x = (LONG)(i % w), y = (LONG)(i / w);
    // Lines and thin areas drawn without antialiasing under a clip may come out a pixel aside
    // from the same figures drawn unclipped, next to the clip's edge: a repaint of part of the
    // window can leave such pixels. Both colours then lie close by in the other picture;
    // feedback left behind has colours the repaint does not have there.
    if (!strictPixels && near(after, x, y, before[i]) && near(before, x, y, after[i])) {
      ++shifted;
      continue;
    }
    if (differ++ < 4) first << " (" << x << "," << y << ") " << std::hex << before[i] << "/" << after[i] << std::dec;
    x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
  }
  shiftedPixels += shifted;
  if (differ == 0) return true;
  std::ostringstream os;
  os << differ << " pixels of the window differ from a fresh repaint, in (" << x1 << "," << y1 << ")-(" << x2 << ","
     << y2 << "), window pixels; shown/repainted:" << first.str() << "; scale " << win->GetScaleFactor();
  why = os.str();
  return false;
}

MRESULT watchdogProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg != WM_TIMER) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  HWND top = WinQueryFocus(HWND_DESKTOP);
  for (HWND up; top && (up = WinQueryWindow(top, QW_PARENT)) && up != HWND_DESKTOP;) top = up;
  if (top && WinDismissDlg(top, DID_CANCEL)) ++g_dismissed;
  return 0;
}

int envInt(const char* name, int fallback) {
  const char* v = std::getenv(name);
  return v && *v ? std::atoi(v) : fallback;
}

// The editor window in a frame over the picture, the watchdog and a message recorder around
// body; messages of serious errors become failures.
template <class F>
bool Monkey::withWindow(F body) {
  // The window sets the contours' hit tolerances for its zoom: the tests after this one get
  // back those they had.
  const VK_POINT cover = VK_EDGE::GetVertexHitCover();
  const long delta = VK_EDGE::GetLineHitDelta();
  struct Restore {
    VK_POINT cover;
    long delta;
    ~Restore() {
      VK_EDGE::SetVertexHitCover(cover);
      VK_EDGE::SetLineHitDelta(delta);
    }
  } restore{cover, delta};
  VK_APPLICATION app;
  // Frozen scenarios are kept per editor class; the ones chosen here are taken back at the end.
  struct Frozen {
    SCENARIO_DEF** slots;
    std::vector<SCENARIO_DEF*> was;
  };
  std::vector<Frozen> frozen;
  {
    VK_GELEMENT element(VK_POINT(0, 0));
    VK_POLYLINE line;
    VK_ARC arc;
    VK_GOBJECT object;
    std::unique_ptr<VK_GRAPHICAL_EDITOR> editors[] = {
        std::unique_ptr<VK_GRAPHICAL_EDITOR>(new VK_ROOT_EDITOR),
        std::unique_ptr<VK_GRAPHICAL_EDITOR>(new VK_GOBJECT_EDITOR(&object)),
        std::unique_ptr<VK_GRAPHICAL_EDITOR>(element.Editor()),
        std::unique_ptr<VK_GRAPHICAL_EDITOR>(line.Editor()), std::unique_ptr<VK_GRAPHICAL_EDITOR>(arc.Editor())};
    for (auto& e : editors) {
      SCENARIO_DEF** slots = e->GetFreezArray();
      frozen.push_back(Frozen{slots, std::vector<SCENARIO_DEF*>(slots, slots + e->GetFreezArrayLength())});
    }
  }
  struct Thaw {
    std::vector<Frozen>& frozen;
    ~Thaw() {
      for (Frozen& f : frozen) std::copy(f.was.begin(), f.was.end(), f.slots);
    }
  } thaw{frozen};
  if (!app.IsValid()) {
    failure = "the display does not start";
    return false;
  }
  vktest::MessageRecorder recorder;
  messages = &recorder;
  WinRegisterClass(VK_APPLICATION::AnchorBlock(), "monkey-watchdog", watchdogProc, 0, 0);
  watchdog = WinCreateWindow(HWND_OBJECT, "monkey-watchdog", "", 0, 0, 0, 0, 0, 0, HWND_TOP, 0, nullptr, nullptr);
  win = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, 0, 0));
  {
    VK_FRAME frame(VK_VCOORD(10, 10, kDeskW - 20, kDeskH - 20), "monkey", win, FCF_TITLEBAR | FCF_SIZEBORDER);
    VK_SLIST picture;
    buildPicture(picture);
    win->TakePicture(picture);
    if (frame.SystemCreate()) {
      WinSetFocus(HWND_DESKTOP, win->GetHandle());
      play("idle\n");
      body();
    } else {
      failure = "the window cannot be made";
    }
    win->GetRoot()->RemoveScenario();
  }
  WinDestroyWindow(watchdog);
  messages = nullptr;
  return failure.empty();
}

bool Monkey::run(int events) {
  return withWindow([&] {
    const int burst = envInt("VK_MONKEY_BURST", 25);
    for (int done = 0; done < events && failure.empty() && !::testing::Test::HasFatalFailure(); done += burst) {
      burstLog.clear();
      for (int i = 0; i < burst && failure.empty(); ++i) event();
      if (menuOpen()) play("key esc\n");
      std::string why;
      if (failure.empty() && !checkIndex(why)) failure = "index: " + why;
      // VK_MONKEY_ALWAYS=1 compares the screen while scenarios run as well.
      if (failure.empty() && (std::getenv("VK_MONKEY_ALWAYS") || !scenarioRuns()) && !checkPixels(why))
        failure = "screen: " + why;
      for (const auto& m : messages->messages)
        if (m.kind == VK_MSG_SERIOUS && failure.empty()) failure = "serious error reported: " + m.text;
      if (!failure.empty()) {
        failure += "\n" + scenarios() + "\nseed " + std::to_string(seed) + ", events " + std::to_string(done) + ".." +
                   std::to_string(done + burst) + " (VK_MONKEY_SEED=" + std::to_string(seed) +
                   " replays it); the burst:\n";
        for (const auto& l : burstLog) failure += "  " + l;
        break;
      }
      clean = done + burst;
    }
  });
}

TEST(Monkey, RandomInputKeepsIndexAndScreenSound) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, kDeskW, kDeskH, "monkey"};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  VkSetResourceModule(VK_GRES_LIBRARY);
  const int events = envInt("VK_MONKEY_EVENTS", 200);
  std::vector<uint32_t> seeds = {1, 2, 3};
  if (const char* s = std::getenv("VK_MONKEY_SEED"); s && *s) seeds = {(uint32_t)std::strtoul(s, nullptr, 10)};
  for (uint32_t seed : seeds) {
    Monkey m(seed);
    m.strictPixels = envInt("VK_MONKEY_STRICT", 0) != 0;
    const bool ok = m.run(events);
    std::printf("monkey seed %u: %d events clean, %d menu choices, %d colour dialogs, %d events with a scenario running, "
                "%zu pixels a line aside\n",
                seed, m.clean, m.menuChoices, m.colourDialogs, m.inScenario, m.shiftedPixels);
    std::fflush(stdout);
    EXPECT_TRUE(ok) << m.failure;
  }
}

}  // namespace

// The rubber band of a navigation command is painted again by a repaint that runs meanwhile,
// so that its exclusive-or erase at the end leaves nothing behind.
TEST(Monkey, NavigationRubberBandSurvivesARepaint) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, kDeskW, kDeskH, "monkey"};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  VkSetResourceModule(VK_GRES_LIBRARY);
  for (unsigned short command : {228, 229}) {  // transpose (a line), zoom to a rectangle
    SCOPED_TRACE(command);
    Monkey m(0);
    m.strictPixels = true;
    m.withWindow([&] {
      VK_EVENT ev(command);
      m.win->MakeNavigation(nullptr, &ev, 0, nullptr);
      m.win->MouseEditHandle(WM_BUTTON1CLICK, VK_POINT(200, 150));
      m.win->MouseEditHandle(WM_MOUSEMOVE, VK_POINT(420, 330));
      ASSERT_NE(m.win->GetNavigationMode(), VK_GEDITOR_INTERFACE::Editing);
      WinInvalidateRect(m.win->GetHandle(), nullptr, TRUE);
      ASSERT_GE(pmProcessPending(), 0);
      m.win->MouseEditHandle(WM_BUTTON2CLICK, VK_POINT(420, 330));
      ASSERT_GE(pmProcessPending(), 0);
      EXPECT_EQ(m.win->GetNavigationMode(), VK_GEDITOR_INTERFACE::Editing);
      std::string why;
      EXPECT_TRUE(m.checkPixels(why)) << why;
    });
    EXPECT_EQ(m.failure, "");
  }
}

// A repaint of part of a window zoomed in covers every pixel of the part, though a paper unit
// spans several pixels there and the part's edges fall inside units.
TEST(Monkey, PartRepaintedAtHighZoomLeavesNoOldPixels) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, kDeskW, kDeskH, "monkey"};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  VkSetResourceModule(VK_GRES_LIBRARY);
  Monkey m(0);
  m.strictPixels = true;
  m.withWindow([&] {
    for (int i = 0; i < 20 && m.win->ScaleScreen(1.1); ++i) {
    }
    ASSERT_GT(m.win->GetScaleFactor(), 6.0);
    ASSERT_GE(pmProcessPending(), 0);
    POINTL origin{0, 0};
    WinMapWindowPoints(m.win->GetHandle(), HWND_DESKTOP, &origin, 1);
    for (LONG k = 0; k < 4; ++k) {
      // Something else drew over the part (as a menu would), then the part is repainted.
      const RECTL part{101 + 13 * k, 77 + 7 * k, 203 + 11 * k, 161 + 5 * k};
      cairo_surface_t* s = pmQueryDesktopSurface();
      cairo_t* cr = cairo_create(s);
      cairo_set_source_rgb(cr, 1, 0, 1);
      const int h = cairo_image_surface_get_height(s);
      cairo_rectangle(cr, origin.x + part.xLeft, h - (origin.y + part.yTop), part.xRight - part.xLeft,
                      part.yTop - part.yBottom);
      cairo_fill(cr);
      cairo_destroy(cr);
      cairo_surface_mark_dirty(s);
      WinInvalidateRect(m.win->GetHandle(), &part, TRUE);
      ASSERT_GE(pmProcessPending(), 0);
      std::string why;
      EXPECT_TRUE(m.checkPixels(why)) << why;
    }
  });
  EXPECT_EQ(m.failure, "");
}

// A menu torn off into a tool window is filed with the editor window under its id + 1, which
// for some menus is the id of another of the window's children (the workplace menu 302 and the
// browser 303, the help menu 316 and the navigation menu 317): those stay, and the tool window
// goes under the next free id.
TEST(Monkey, TornOffMenusLeaveTheWindowsOfTheNextIds) {
  PMDISPLAYCONFIG cfg{PMDISPLAY_HEADLESS, kDeskW, kDeskH, "monkey"};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  VkSetResourceModule(VK_GRES_LIBRARY);
  Monkey m(0);
  m.withWindow([&] {
    VK_GEDITOR_INTERFACE* w = m.win;
    VK_MAGIC_MENU* navigation = w->GetNavigationMenu();
    for (VK_MAGIC_MENU* menu : {w->GetWorkplaceMenu(), w->GetHelpMenu()}) {
      menu->PopUp(VK_POINT(300, 300));
      ASSERT_TRUE(menu->TearOff());
      ASSERT_NE(menu->GetToolFrame(), nullptr);
      EXPECT_EQ(w->GetChild(menu->GetToolFrame()->GetId()), menu->GetToolFrame());
    }
    EXPECT_EQ(w->GetChild(VK_GEDITOR_INTERFACE::BrowserId), w->GetBrowserFrame());
    EXPECT_EQ(w->GetChild(VK_GEDITOR_INTERFACE::NavigationMenuId), navigation);
    ASSERT_GE(pmProcessPending(), 0);
  });
  EXPECT_EQ(m.failure, "");
}
