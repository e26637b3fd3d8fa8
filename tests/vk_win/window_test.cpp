// Window objects over headless platform windows: the order of the virtual operations, the
// calls scripted input makes, construction, creation and flags, placement of children under
// ids, painting through the window's own or a bound space, pointers, timers and descriptions.
#include <memory>
#include <string>
#include <vector>

#include "VK_APP.h"
#include "VK_FACT.h"
#include "VK_PTR.h"
#include "VK_WINDOW.h"
#include "vk_win_test.h"
#include "xvfb_session.h"

namespace {

using vkwintest::Headless;

std::string pt(const VK_POINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// Records every virtual call it gets, in order.
class Recorder : public VK_VWINDOW {
 public:
  explicit Recorder(const VK_VCOORD& pos, std::vector<std::string>* log) : VK_VWINDOW(pos, "rec"), log(log) {}
  ~Recorder() override {
    if (destroyed) ++*destroyed;
  }

  void ShowDescription(const VK_STRING& t) override {
    add(std::string("ShowDescription ") + t.Data());
    VK_VWINDOW::ShowDescription(t);
  }
  vk_boolean SystemCreate() override {
    add("SystemCreate");
    return VK_VWINDOW::SystemCreate();
  }
  vk_boolean FinishCreate() override {
    add("FinishCreate");
    return VK_VWINDOW::FinishCreate();
  }
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& u) override {
    add("Paint " + pt(u.LowerLeft()) + "-" + pt(u.UpperRight()));
    lastPaintSpace = ps.GetHandle();
    if (paintColor) {
      GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
      ps.SetColor((LONG)paintColor);
      ps.Box(VK_RECTANGLE(0, 0, 9, 9), DRO_FILL);
    }
    return 1;
  }
  vk_boolean SizeChanged(const VK_POINT& o, const VK_POINT& n) override {
    add("SizeChanged " + pt(o) + " " + pt(n));
    return VK_VWINDOW::SizeChanged(o, n);
  }
  vk_boolean Timer(unsigned long id) override {
    add("Timer " + std::to_string(id));
    return 1;
  }
  vk_boolean MouseMove(const VK_POINT& p, unsigned short, unsigned short kc) override {
    add("MouseMove " + pt(p) + kcText(kc));
    VK_VWINDOW::MouseMove(p, 0, kc);
    return handled;
  }
  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short, unsigned short kc) override {
    add("Click " + std::to_string(b) + " " + pt(p) + kcText(kc));
    return handled;
  }
  vk_boolean MouseButtonDClick(unsigned short b, const VK_POINT& p, unsigned short, unsigned short kc) override {
    add("DClick " + std::to_string(b) + " " + pt(p) + kcText(kc));
    return handled;
  }
  vk_boolean MouseButtonPress(unsigned short b, const VK_POINT& p, unsigned short, unsigned short kc) override {
    add("Press " + std::to_string(b) + " " + pt(p) + kcText(kc));
    return handled;
  }
  vk_boolean MouseButtonRelease(unsigned short b, const VK_POINT& p, unsigned short, unsigned short kc) override {
    add("Release " + std::to_string(b) + " " + pt(p) + kcText(kc));
    return handled;
  }
  vk_boolean KeyboardEvent(unsigned short kc, unsigned char, unsigned char, unsigned short ch,
                           unsigned short vk) override {
    if (kc & KC_KEYUP) return handled;  // key-up halves are left out of the record
    std::string s = "Key";
    if (kc & KC_CHAR) s += std::string(" '") + (char)ch + "'";
    if (kc & KC_VIRTUALKEY) s += " vk" + std::to_string(vk);
    add(s + kcText(kc & (KC_SHIFT | KC_CTRL | KC_ALT)));
    return handled;
  }

  static std::string kcText(unsigned short kc) {
    std::string s;
    if (kc & KC_SHIFT) s += " shift";
    if (kc & KC_CTRL) s += " ctrl";
    if (kc & KC_ALT) s += " alt";
    return s;
  }
  void add(const std::string& s) {
    if (log) log->push_back(s);
  }

  std::vector<std::string>* log;
  vk_boolean handled = 1;
  uint32_t paintColor = 0;
  HPS lastPaintSpace = 0;
  int* destroyed = nullptr;
};

class Window : public Headless {
 protected:
  void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
    ASSERT_GE(pmProcessPending(), 0);
  }
  void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
    run();
  }
  static uint32_t desk(LONG x, LONG y) {
    cairo_surface_t* s = pmQueryDesktopSurface();
    cairo_surface_flush(s);
    int h = cairo_image_surface_get_height(s);
    uint32_t px;
    std::memcpy(&px, cairo_image_surface_get_data(s) + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
    return px & 0xFFFFFF;
  }
};

TEST_F(Window, ScriptedInputBecomesVirtualCalls) {
  std::vector<std::string> log;
  Recorder w(VK_VCOORD(50, 40, 200, 100), &log);
  ASSERT_TRUE(w.SystemCreate());
  run();
  log.clear();
  // Desktop points; the window's lower-left corner is at (50, 40).
  script("move 60 50\n"
         "click 1\n"
         "dblclick 1 70 60\n"
         "press 2 100 90\n"
         "move 110 95\n"
         "release 2\n"
         "key a\n"
         "key left shift\n"
         "click 3 51 41 ctrl\n");
  const std::vector<std::string> expect = {
      "MouseMove 10,10",
      "Press 1 10,10", "Release 1 10,10", "Click 1 10,10",
      "MouseMove 20,20",
      "Press 1 20,20", "Release 1 20,20", "Click 1 20,20", "DClick 1 20,20", "Release 1 20,20",
      "MouseMove 50,50", "Press 2 50,50", "MouseMove 60,55", "Release 2 60,55",
      "Key 'a'",
      "Key vk9 shift", "Key vk21 shift",   // shift goes down, then the arrow with shift held
      "Key vk10 ctrl",
      "MouseMove 1,1 ctrl", "Press 3 1,1 ctrl", "Release 3 1,1 ctrl", "Click 3 1,1 ctrl",
  };
  EXPECT_EQ(log, expect);
}

// What the default procedure of a window gets.
std::vector<ULONG> defaultSaw;
MRESULT recordingDefault(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_BUTTON1CLICK || msg == WM_CHAR || msg == WM_TIMER || msg == WM_SIZE || msg == WM_MOUSEMOVE)
    defaultSaw.push_back(msg);
  return WinDefWindowProc(h, msg, mp1, mp2);
}

TEST_F(Window, UnhandledInputReachesTheDefaultProcedure) {
  std::vector<std::string> log;
  Recorder w(VK_VCOORD(10, 10, 100, 100), &log);
  ASSERT_TRUE(w.PrepareCreate(0));
  ASSERT_TRUE(w.Create(nullptr, "t", recordingDefault));
  ASSERT_TRUE(w.FinishCreate());
  run();
  defaultSaw.clear();
  w.handled = 1;
  script("click 1 20 20\nkey x\n");
  EXPECT_TRUE(defaultSaw.empty());
  w.handled = 0;
  script("click 1 30 30\nkey x\n");
  EXPECT_EQ(defaultSaw, (std::vector<ULONG>{WM_MOUSEMOVE, WM_BUTTON1CLICK, WM_CHAR, WM_CHAR}));  // key down and up
  // Size changes reach both.
  defaultSaw.clear();
  log.clear();
  ASSERT_TRUE(w.SetPlacement(VK_RECTANGLE(10, 10, 59, 39)));
  EXPECT_EQ(log, (std::vector<std::string>{"SizeChanged 100,100 50,30"}));
  EXPECT_EQ(defaultSaw, (std::vector<ULONG>{WM_SIZE}));
  EXPECT_EQ(w.GetPosition()->cx, 50);  // the position follows
}

#if defined(__GXX_ABI_VERSION)
// In the common C++ ABI a pointer to a virtual member holds 1 + its offset in the table.
template <class F>
long slot(F f) {
  static_assert(sizeof(F) == 2 * sizeof(long), "pointer to member of the common ABI");
  long raw[2];
  std::memcpy(raw, &f, sizeof raw);
  EXPECT_EQ(raw[0] & 1, 1) << "not virtual";
  return (raw[0] - 1) / (long)sizeof(void*);
}

TEST(WindowClass, VirtualOperationsInTheirOrder) {
  std::vector<long> slots = {
      slot(&VK_FROZEN_CALL::ConvertEventData),  // the last of the frozen call's
      slot(&VK_WINDOW::ShowDescription),     slot(&VK_WINDOW::GetDescription),
      slot(static_cast<vk_boolean (VK_WINDOW::*)()>(&VK_WINDOW::ShowMousePointer)),
      slot(static_cast<vk_boolean (VK_WINDOW::*)(const VK_POINT&)>(&VK_WINDOW::ShowMousePointer)),
      slot(&VK_WINDOW::SystemCreate),
      slot(&VK_WINDOW::FinishCreate),        slot(&VK_WINDOW::SystemEventHandle),
      slot(&VK_WINDOW::Paint),               slot(&VK_WINDOW::SizeChanged),
      slot(&VK_WINDOW::Timer),               slot(&VK_WINDOW::MouseMove),
      slot(&VK_WINDOW::MouseButtonClick),    slot(&VK_WINDOW::MouseButtonDClick),
      slot(&VK_WINDOW::MouseButtonPress),    slot(&VK_WINDOW::MouseButtonRelease),
      slot(&VK_WINDOW::KeyboardEvent),
  };
  for (size_t i = 1; i < slots.size(); ++i) EXPECT_EQ(slots[i], slots[i - 1] + 1) << i;
}
#endif

TEST(WindowClass, Identity) {
  VK_WINDOW w;
  VK_VWINDOW v;
  EXPECT_EQ(w.ClassId(), 5120u);
  EXPECT_STREQ(w.ClassName(), "VK_WINDOW::");
  EXPECT_TRUE(w.IsKindOf(4864));
  EXPECT_EQ(v.ClassId(), 5121u);
  EXPECT_TRUE(v.IsKindOf(5120));
  EXPECT_TRUE(v.IsKindOf(4864));
  EXPECT_FALSE(w.IsKindOf(5121));
  EXPECT_EQ(w.GetHandle(), 0u);
  EXPECT_FALSE(w.PrepareCreate(VK_CF_CHILD));  // no parent window
  std::unique_ptr<VK_OBJECT> built(BuildObject(5121));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->ClassId(), 5121u);
}

TEST_F(Window, ConstructionForms) {
  // From a position: made there, with the title.
  VK_WINDOW a(VK_VCOORD(30, 20, 80, 60), "Alpha");
  a.SetMousePointer(104);
  a.ShowDescription(VK_STRING("about alpha"));
  ASSERT_TRUE(a.SystemCreate());
  EXPECT_EQ(a.GetPlacement(), VK_RECTANGLE(30, 20, 109, 79));
  EXPECT_EQ(a.GetRectangle(), VK_RECTANGLE(0, 0, 79, 59));
  char text[16] = "";
  WinQueryWindowText(a.GetHandle(), sizeof text, text);
  EXPECT_STREQ(text, "Alpha");
  EXPECT_EQ(VK_WINDOW::FromHandle(a.GetHandle()), &a);
  EXPECT_TRUE(a.IsVisible());
  EXPECT_FALSE(a.SystemCreate());  // only once

  // Copy: the attributes, not the platform window.
  VK_WINDOW b(a);
  EXPECT_EQ(b.GetHandle(), 0u);
  EXPECT_STREQ(b.GetTitle().Data(), "Alpha");
  EXPECT_STREQ(b.GetDescription().Data(), "about alpha");
  ASSERT_NE(b.GetMousePointer(), nullptr);
  EXPECT_EQ(b.GetMousePointer()->GetId(), 104);
  ASSERT_TRUE(b.SystemCreate());
  EXPECT_NE(b.GetHandle(), a.GetHandle());
  EXPECT_EQ(b.GetPlacement(), a.GetPlacement());

  // Adopting a platform window made elsewhere: the object does not destroy it.
  ASSERT_TRUE(WinRegisterClass(hab_, "plain", WinDefWindowProc, 0, 0));
  HWND h = WinCreateWindow(HWND_DESKTOP, "plain", "", WS_VISIBLE, 5, 6, 70, 40, 0, HWND_TOP, 0, nullptr, nullptr);
  {
    VK_VWINDOW adopted(h);
    EXPECT_EQ(adopted.GetHandle(), h);
    EXPECT_TRUE(adopted.IsFlag(VK_WF_STANDALONE));
    EXPECT_EQ(VK_WINDOW::FromHandle(h), &adopted);
    EXPECT_EQ(adopted.GetPlacement(), VK_RECTANGLE(5, 6, 74, 45));
    EXPECT_EQ(adopted.GetPosition()->x, 5);
    VK_VWINDOW second(h);  // one object a window
    EXPECT_EQ(second.GetHandle(), 0u);
  }
  EXPECT_TRUE(WinIsWindow(hab_, h));
  EXPECT_EQ(VK_WINDOW::FromHandle(h), nullptr);

  // The object's end takes the window it made.
  HWND ah = a.GetHandle();
  {
    VK_WINDOW c(VK_VCOORD(0, 0, 10, 10));
    ASSERT_TRUE(c.SystemCreate());
    ah = c.GetHandle();
  }
  EXPECT_FALSE(WinIsWindow(hab_, ah));
  // A platform window destroyed elsewhere leaves the object without one.
  ASSERT_TRUE(WinDestroyWindow(b.GetHandle()));
  EXPECT_EQ(b.GetHandle(), 0u);
}

// A procedure of a class registered by a user of the layer, handing messages on (as the
// editor window's does).
MRESULT handingOn(HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return VK_WINDOW::DispatchMessage(h, msg, mp1, mp2, WinDefWindowProc);
}

class CreateWatcher : public VK_WINDOW {
 public:
  using VK_WINDOW::VK_WINDOW;
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    seen.push_back(msg);
    if (msg == WM_CREATE && refuse) return MRFROMLONG(TRUE);
    return VK_WINDOW::SystemEventHandle(msg, mp1, mp2, def);
  }
  std::vector<ULONG> seen;
  bool refuse = false;
};

TEST_F(Window, CreationWithAClassOfItsOwn) {
  ASSERT_TRUE(WinRegisterClass(hab_, "OWN::", handingOn, 0, 0));
  CreateWatcher w(VK_VCOORD(0, 0, 40, 30), "");
  ASSERT_TRUE(w.PrepareCreate(0));
  ASSERT_TRUE(w.Create("OWN::", "Own", WinDefWindowProc));
  // The messages of its making already reach the object.
  ASSERT_GE(w.seen.size(), 2u);
  EXPECT_EQ(w.seen[0], (ULONG)WM_CREATE);
  EXPECT_EQ(w.seen[1], (ULONG)WM_SIZE);
  char cls[16] = "";
  WinQueryClassName(w.GetHandle(), sizeof cls, cls);
  EXPECT_STREQ(cls, "OWN::");
  EXPECT_FALSE(w.IsVisible());  // shown by FinishCreate
  ASSERT_TRUE(w.FinishCreate());
  EXPECT_TRUE(w.IsVisible());

  // A window that refuses its creation is left without a platform window.
  CreateWatcher r(VK_VCOORD(0, 0, 40, 30), "");
  r.refuse = true;
  ASSERT_TRUE(r.PrepareCreate(0));
  EXPECT_FALSE(r.Create("OWN::", "", nullptr));
  EXPECT_EQ(r.GetHandle(), 0u);
}

// Keeps the child filling its parent less a margin.
class FillPosition : public VK_VCOORD {
 public:
  void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const override {
    origin = VK_POINT(5, 5);
    size = VK_POINT(parent.Width() - 10, parent.Height() - 10);
  }
  VK_OBJECT* Duplicate() const override { return new FillPosition(*this); }
};

TEST_F(Window, ChildrenUnderIds) {
  int gone = 0;
  auto* parent = new Recorder(VK_VCOORD(100, 100, 200, 150), nullptr);
  auto* early = new Recorder(VK_VCOORD(10, 20, 30, 40), nullptr);
  early->destroyed = &gone;
  ASSERT_TRUE(parent->AddChild(5, early));
  EXPECT_EQ(early->GetHandle(), 0u);  // made with its parent
  ASSERT_TRUE(parent->SystemCreate());
  ASSERT_NE(early->GetHandle(), 0u);
  EXPECT_TRUE(early->GetCreationFlags() & VK_CF_CHILD);
  EXPECT_EQ(WinQueryWindow(early->GetHandle(), QW_PARENT), parent->GetHandle());
  EXPECT_EQ(early->GetPlacement(), VK_RECTANGLE(10, 20, 39, 59));
  EXPECT_EQ(WinWindowFromID(parent->GetHandle(), 5), early->GetHandle());

  // Added to a made parent: made at once; a filling position follows the parent's size.
  auto* filler = new VK_WINDOW();
  filler->SetPosition(new FillPosition());
  ASSERT_TRUE(parent->AddChild(7, filler));
  ASSERT_NE(filler->GetHandle(), 0u);
  EXPECT_EQ(filler->GetPlacement(), VK_RECTANGLE(5, 5, 194, 144));
  ASSERT_TRUE(parent->SetPlacement(VK_RECTANGLE(100, 100, 399, 199)));
  EXPECT_EQ(filler->GetPlacement(), VK_RECTANGLE(5, 5, 294, 94));

  // A popup is made on the desktop, owned by the parent, placed relative to it, hidden.
  auto* pop = new VK_WINDOW(VK_VCOORD(15, 20, 50, 50));
  pop->SetFlag(VK_WF_POPUP);
  ASSERT_TRUE(parent->AddChild(9, pop));
  EXPECT_EQ(WinQueryWindow(pop->GetHandle(), QW_PARENT), HWND_DESKTOP);
  EXPECT_EQ(WinQueryWindow(pop->GetHandle(), QW_OWNER), parent->GetHandle());
  EXPECT_EQ(pop->GetPlacement(), VK_RECTANGLE(115, 120, 164, 169));
  EXPECT_FALSE(pop->IsVisible());
  ASSERT_TRUE(pop->Show());
  EXPECT_TRUE(pop->IsVisible());
  // Moved on the desktop, it keeps its position relative to the parent.
  ASSERT_TRUE(pop->SetPlacement(VK_RECTANGLE(130, 140, 159, 169)));
  EXPECT_EQ(pop->GetPosition()->x, 30);
  EXPECT_EQ(pop->GetPosition()->y, 40);
  EXPECT_EQ(pop->GetPosition()->cx, 30);

  EXPECT_EQ(parent->ChildCount(), 3u);
  EXPECT_EQ(parent->GetChild(7), filler);
  EXPECT_EQ(parent->GetChild(8), nullptr);
  // Another window under an id destroys the one there.
  HWND earlyH = early->GetHandle();
  auto* late = new Recorder(VK_VCOORD(0, 0, 5, 5), nullptr);
  late->destroyed = &gone;
  ASSERT_TRUE(parent->AddChild(5, late));
  EXPECT_EQ(gone, 1);
  EXPECT_FALSE(WinIsWindow(hab_, earlyH));
  // Removing gives the child back; deleting a child takes it out of its parent.
  VK_WINDOW* back = parent->RemoveChild(9);
  EXPECT_EQ(back, pop);
  EXPECT_EQ(pop->GetParentWindow(), nullptr);
  delete pop;
  delete parent->GetChild(7);
  EXPECT_EQ(parent->GetChild(7), nullptr);
  EXPECT_EQ(parent->ChildCount(), 1u);
  // The parent's end takes its children and their windows.
  HWND lateH = late->GetHandle();
  delete parent;
  EXPECT_EQ(gone, 2);
  EXPECT_FALSE(WinIsWindow(hab_, lateH));
}

TEST_F(Window, DescriptionsGoUp) {
  std::vector<std::string> log;
  Recorder outer(VK_VCOORD(0, 0, 100, 100), &log);
  auto* inner = new VK_WINDOW();
  outer.AddChild(1, inner);
  inner->ShowDescription(VK_STRING("hint"));
  EXPECT_STREQ(inner->GetDescription().Data(), "hint");
  EXPECT_EQ(log, (std::vector<std::string>{"ShowDescription hint"}));
  EXPECT_STREQ(outer.GetDescription().Data(), "hint");
  log.clear();
  inner->SetDescription(VK_STRING("quiet"));
  EXPECT_STREQ(inner->GetDescription().Data(), "quiet");
  EXPECT_TRUE(log.empty());
}

TEST_F(Window, PaintingAndTheBackground) {
  std::vector<std::string> log;
  Recorder plain(VK_VCOORD(10, 10, 40, 30), &log);
  ASSERT_TRUE(plain.SystemCreate());
  Recorder own(VK_VCOORD(100, 10, 40, 30), &log);
  own.SetFlag(VK_WF_OWNPAINT);
  own.paintColor = 0xFF0000;
  ASSERT_TRUE(own.SystemCreate());
  run();
  // Without the flag the layer fills the update area first; with it the window paints alone.
  EXPECT_EQ(desk(20, 20), 0xCCCCCCu);
  EXPECT_EQ(desk(105, 15), 0xFF0000u);  // the window's box
  EXPECT_NE(desk(130, 30), 0xCCCCCCu);  // left as the desktop was
  // An invalidated part comes back as the update rectangle.
  log.clear();
  VK_RECTANGLE part(2, 3, 11, 8);
  ASSERT_TRUE(plain.Invalidate(&part));
  run();
  EXPECT_EQ(log, (std::vector<std::string>{"Paint 2,3-11,8"}));
}

TEST_F(Window, PaintsThroughABoundSpace) {
  std::vector<std::string> log;
  Recorder w(VK_VCOORD(20, 20, 100, 80), &log);
  w.SetFlag(VK_WF_OWNPAINT);
  w.paintColor = 0x00FF00;
  ASSERT_TRUE(w.SystemCreate());
  VK_PSPACE ps;
  ASSERT_TRUE(w.BindPresentationSpace(ps));
  EXPECT_EQ(ps.GetWindow(), w.GetHandle());
  // The space keeps its own state between paints: here a view that doubles everything.
  MATRIXLF m{MAKEFIXED(2, 0), 0, 0, 0, MAKEFIXED(2, 0), 0, 0, 0, 1};
  ASSERT_TRUE(GpiSetDefaultViewMatrix(ps, 9, &m, TRANSFORM_REPLACE));
  w.Invalidate();
  run();
  EXPECT_EQ(w.lastPaintSpace, ps.GetHandle());
  EXPECT_EQ(desk(20 + 18, 20 + 18), 0x00FF00u);  // the box (0, 0)-(9, 9) to (0, 0)-(18, 18)
  EXPECT_NE(desk(20 + 20, 20 + 20), 0x00FF00u);
  // The space goes with the platform window.
  ASSERT_TRUE(w.DestroyWindow());
  EXPECT_FALSE(ps.IsValid());
  EXPECT_EQ(w.GetBoundSpace(), nullptr);
}

// An editor-like window: exclusive-or feedback drawn between paints through its bound space,
// and a Paint that takes the feedback away first and draws it again last.
class FeedbackWindow : public VK_VWINDOW {
 public:
  explicit FeedbackWindow(const VK_VCOORD& pos) : VK_VWINDOW(pos, "fb") { SetFlag(VK_WF_OWNPAINT); }
  vk_boolean Create() {
    if (!SystemCreate() || !BindPresentationSpace(ps) || !ps.SetRGBMode()) return 0;
    return ps.SetMarkerSymbol(MARKSYM_DIAMOND);
  }
  // The feedback at a place: a frame and a marker, in the space as it stands.
  void feedback(const VK_POINT& at) {
    ps.SetColor(0x00FFFF);
    ps.Box(VK_RECTANGLE(at.x, at.y, at.x + 50, at.y + 30), DRO_OUTLINE);
    ps.Marker(at + VK_POINT(25, 15));
  }
  // Moves the feedback between paints, trusting the space to be in exclusive-or drawing still.
  void move(const VK_POINT& to) {
    if (shown) feedback(at);
    at = to;
    feedback(at);
    shown = true;
  }
  vk_boolean Paint(VK_PSPACE& space, VK_RECTANGLE& u) override {
    ++paints;
    if (shown) {
      space.XORDrawingOn();
      feedback(at);
    }
    space.XORDrawingOff();
    space.SetColor(0xFFFFFF);
    space.Box(u, DRO_FILL);
    space.SetColor(0x804020);
    space.Box(VK_RECTANGLE(10, 10, 70, 50), DRO_OUTLINEFILL);
    // The feedback again, and the space left in feedback drawing.
    space.XORDrawingOn();
    if (shown) feedback(at);
    return 1;
  }
  VK_PSPACE ps;
  VK_POINT at;
  bool shown = false;
  int paints = 0;
};

TEST_F(Window, FeedbackSurvivesPaintsOfPartsThroughTheBoundSpace) {
  // Two equal windows: one has a part repainted under its feedback, the other is painted
  // whole once; afterwards the feedback moves in both. Their pixels must not differ.
  FeedbackWindow a(VK_VCOORD(20, 150, 100, 80)), b(VK_VCOORD(200, 150, 100, 80));
  ASSERT_TRUE(a.Create());
  ASSERT_TRUE(b.Create());
  run();
  ASSERT_EQ(a.paints, 1);
  a.move(VK_POINT(30, 20));
  b.move(VK_POINT(30, 20));
  // A part that cuts through the frame, the marker and the painted box.
  VK_RECTANGLE part(40, 15, 75, 45);
  ASSERT_TRUE(a.Invalidate(&part));
  run();
  ASSERT_EQ(a.paints, 2);
  EXPECT_TRUE(a.ps.IsXORDrawing());
  EXPECT_EQ(GpiQueryMix(a.ps), FM_XOR);
  auto same = [&](const char* when) {
    int differ = 0, lit = 0;
    for (LONG y = 0; y < 80; ++y)
      for (LONG x = 0; x < 100; ++x) {
        differ += desk(20 + x, 150 + y) != desk(200 + x, 150 + y);
        lit += desk(200 + x, 150 + y) != 0xFFFFFFu;
      }
    EXPECT_EQ(differ, 0) << when;
    EXPECT_GT(lit, 0) << when;
  };
  same("after the paint of a part");
  // Between paints the feedback moves with what the space kept: mix, colour mode, marker.
  a.move(VK_POINT(5, 40));
  b.move(VK_POINT(5, 40));
  same("after moving the feedback");
  // No trace of the old place: a whole repaint of a gives what it shows now.
  std::vector<uint32_t> before;
  for (LONG y = 0; y < 80; ++y)
    for (LONG x = 0; x < 100; ++x) before.push_back(desk(20 + x, 150 + y));
  a.Invalidate();
  run();
  std::vector<uint32_t> after;
  for (LONG y = 0; y < 80; ++y)
    for (LONG x = 0; x < 100; ++x) after.push_back(desk(20 + x, 150 + y));
  EXPECT_EQ(before, after);
}

TEST_F(Window, ABoundSpaceThatGoesFirstIsForgotten) {
  std::vector<std::string> log;
  Recorder w(VK_VCOORD(20, 20, 60, 40), &log);
  ASSERT_TRUE(w.SystemCreate());
  run();
  {
    VK_PSPACE ps;
    ASSERT_TRUE(w.BindPresentationSpace(ps));
  }
  EXPECT_EQ(w.GetBoundSpace(), nullptr);
  // Paints go through fresh spaces again; a second space bound and then bound elsewhere too.
  w.Invalidate();
  run();
  EXPECT_NE(w.lastPaintSpace, 0u);
  VK_PSPACE again;
  ASSERT_TRUE(w.BindPresentationSpace(again));
  ASSERT_TRUE(again.CreateMemory(4, 4));
  EXPECT_EQ(w.GetBoundSpace(), nullptr);
}

TEST_F(Window, PointerFollowsTheWindow) {
  VK_WINDOW with(VK_VCOORD(10, 10, 50, 50));
  with.SetMousePointer(102);
  ASSERT_TRUE(with.SystemCreate());
  VK_WINDOW without(VK_VCOORD(100, 10, 50, 50));
  ASSERT_TRUE(without.SystemCreate());
  run();
  input(PMIN_MOVE, 30, 30);
  run();
  HPOINTER shown = WinQueryPointer(HWND_DESKTOP);
  EXPECT_EQ(shown, with.GetMousePointer()->GetHandle());
  POINTERINFO info;
  ASSERT_TRUE(WinQueryPointerInfo(shown, &info));
  EXPECT_EQ(info.xHotspot, 0);
  EXPECT_EQ(info.yHotspot, 31);
  // Switching the window's pointer while it shows takes effect at once.
  with.SetMousePointer(114);
  ASSERT_TRUE(WinQueryPointerInfo(WinQueryPointer(HWND_DESKTOP), &info));
  EXPECT_EQ(info.xHotspot, 1);
  input(PMIN_MOVE, 120, 30);
  run();
  EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
}

// A window that shows one pointer over its left half and another over its right half.
class Halves : public VK_WINDOW {
 public:
  explicit Halves(const VK_VCOORD& at) : VK_WINDOW(at) {}
  vk_boolean ShowMousePointer(const VK_POINT& p) override {
    points.push_back(p);
    SetMousePointer(p.x < GetRectangle().Width() / 2 ? 102 : 114);
    return VK_WINDOW::ShowMousePointer(p);
  }
  std::vector<VK_POINT> points;
};

TEST_F(Window, PointerCanDependOnThePointInTheWindow) {
  Halves w(VK_VCOORD(10, 10, 60, 40));
  ASSERT_TRUE(w.SystemCreate());
  run();
  POINTERINFO info;
  input(PMIN_MOVE, 15, 20);
  run();
  ASSERT_TRUE(WinQueryPointerInfo(WinQueryPointer(HWND_DESKTOP), &info));
  EXPECT_EQ(info.yHotspot, 31);  // 102
  input(PMIN_MOVE, 65, 20);
  run();
  ASSERT_TRUE(WinQueryPointerInfo(WinQueryPointer(HWND_DESKTOP), &info));
  EXPECT_EQ(info.xHotspot, 1);  // 114
  EXPECT_EQ(w.points, (std::vector<VK_POINT>{VK_POINT(5, 10), VK_POINT(55, 10)}));
}

TEST_F(Window, Timers) {
  std::vector<std::string> log;
  Recorder w(VK_VCOORD(0, 0, 10, 10), &log);
  EXPECT_EQ(w.StartTimer(3, 50), 0u);  // no platform window yet
  ASSERT_TRUE(w.SystemCreate());
  run();
  log.clear();
  ASSERT_EQ(w.StartTimer(3, 50), 3u);
  ASSERT_TRUE(pmAdvanceClock(120));
  EXPECT_EQ(log, (std::vector<std::string>{"Timer 3", "Timer 3"}));
  EXPECT_TRUE(w.StopTimer(3));
  ASSERT_TRUE(pmAdvanceClock(120));
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(Window, StylesAndVisibility) {
  VK_WINDOW w(VK_VCOORD(0, 0, 20, 20));
  w.RemoveStyle(WS_VISIBLE);
  w.AddStyle(WS_CLIPSIBLINGS);
  ASSERT_TRUE(w.SystemCreate());
  EXPECT_FALSE(w.IsVisible());
  EXPECT_TRUE(WinQueryWindowULong(w.GetHandle(), QWL_STYLE) & WS_CLIPSIBLINGS);
  ASSERT_TRUE(w.Show());
  EXPECT_TRUE(w.IsVisible());
  ASSERT_TRUE(w.Hide());
  EXPECT_FALSE(w.IsVisible());
  w.AddStyle(WS_VISIBLE);
  EXPECT_TRUE(w.IsVisible());
  w.SetTitle("New");
  char text[8] = "";
  WinQueryWindowText(w.GetHandle(), sizeof text, text);
  EXPECT_STREQ(text, "New");
}

// The same window on the SDL2 display (its dummy driver, in this process): input, pointer
// shapes and painting go through the real display's backend.
TEST(SdlDisplay, WindowsWorkOnTheDisplayBackend) {
  const char* old = getenv("SDL_VIDEODRIVER");
  std::string saved = old ? old : "";
  setenv("SDL_VIDEODRIVER", "dummy", 1);
  PMDISPLAYCONFIG cfg{PMDISPLAY_SDL, 320, 240, "vk_win test"};
  ASSERT_TRUE(pmConfigureDisplay(&cfg));
  {
    VK_APPLICATION app;
    if (!app.IsValid()) {
      VK_DISPLAY_UNAVAILABLE("SDL2 cannot start even its dummy driver here");
    }
    EXPECT_EQ(pmQueryDisplay(), PMDISPLAY_SDL);
    std::vector<std::string> log;
    Recorder w(VK_VCOORD(40, 30, 100, 80), &log);
    w.SetMousePointer(106);
    w.SetFlag(VK_WF_OWNPAINT);
    w.paintColor = 0x0000FF;
    ASSERT_TRUE(w.SystemCreate());
    pmProcessPending();
    PMINPUT in[] = {{PMIN_MOVE, 50, 40, 0, 0, 0, 0},
                    {PMIN_BUTTONDOWN, PMIN_ATPOINTER, 0, 1, 0, 0, 0},
                    {PMIN_BUTTONUP, PMIN_ATPOINTER, 0, 1, 0, 0, 0}};
    log.clear();
    for (const PMINPUT& i : in) ASSERT_TRUE(pmInjectInput(&i));
    pmProcessPending();
    EXPECT_EQ(log, (std::vector<std::string>{"MouseMove 10,10", "Press 1 10,10", "Release 1 10,10", "Click 1 10,10"}));
    EXPECT_EQ(WinQueryPointer(HWND_DESKTOP), w.GetMousePointer()->GetHandle());
    cairo_surface_t* d = pmQueryDesktopSurface();
    cairo_surface_flush(d);
    uint32_t px;
    std::memcpy(&px, cairo_image_surface_get_data(d) + (size_t)(cairo_image_surface_get_height(d) - 1 - 35) * cairo_image_surface_get_stride(d) + 4 * 45, 4);
    EXPECT_EQ(px & 0xFFFFFF, 0x0000FFu);
  }
  if (old) setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_VIDEODRIVER");
}

}  // namespace
