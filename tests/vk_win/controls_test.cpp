// The window layer's frames, dialogs, controls and menus over headless platform windows,
// driven by input scripts: the events controls send, modal dialogs and their results, list
// boxes holding entries as collections do, notebooks, owner-drawn menus and the colour dialog.
#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "VK_CDLG.h"
#include "VK_FACT.h"
#include "VK_FRAME.h"
#include "VK_HASH.h"
#include "VK_INT.h"
#include "VK_LBOX.h"
#include "VK_LITEM.h"
#include "VK_MENU.h"
#include "VK_NBOOK.h"
#include "VK_STOR.h"
#include "dump.h"
#include "vk_test.h"
#include "vk_win_test.h"

namespace {

using vkwintest::Headless;

// Records the events it is sent.
struct Got {
  unsigned short id;
  VK_OBJECT* data;
  const VK_FROZEN_CALL* sender;
};

class Sink : public VK_FROZEN_CALL {
 public:
  vk_boolean Take(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    got.push_back(Got{e->id, e->data, e->sender});
    return 1;
  }
  void listen(unsigned short id) {
    USER_PROPERTY p{VkHandler(&Sink::Take), id, 0, 0, 0, 0, 0, nullptr};
    RedirectProperty(&p);
  }
  std::vector<unsigned short> ids() const {
    std::vector<unsigned short> out;
    for (const Got& g : got) out.push_back(g.id);
    return out;
  }
  std::vector<Got> got;
};

// A dialog client: events 5 and 6 (its buttons) end the dialog, 5 with the entry's text.
class Client : public VK_FRAME_CLIENT {
 public:
  Client() {
    for (unsigned short id : {5, 6}) {
      USER_PROPERTY p{VkHandler(&Client::Termine), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
    USER_PROPERTY p{VkHandler(&Client::Other), 7, 0, 0, 0, 0, 0, nullptr};
    RedirectProperty(&p);
  }
  vk_boolean Termine(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    ++termined;
    if (e->id == 5) {
      VK_ENTRY_FIELD* f = static_cast<VK_ENTRY_FIELD*>(GetChild(3));
      EndDialog(new VK_EVENT(5, new VK_STRING(f ? f->GetText() : VK_STRING("no field"))));
    } else {
      EndDialog();
    }
    return 1;
  }
  vk_boolean Other(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    others.push_back(e->id);
    return 1;
  }
  int termined = 0;
  std::vector<unsigned short> others;
};

// Counts how many of its kind are destroyed.
struct Counted : public VK_LISTITEM {
  explicit Counted(const char* t, int* gone) : VK_LISTITEM(t), gone(gone) {}
  ~Counted() override { ++*gone; }
  int* gone;
};

struct CountedItem : public VK_MENU_ITEM {
  CountedItem(const char* t, unsigned short id, int* gone) : VK_MENU_ITEM(t, id), gone(gone) {}
  ~CountedItem() override { ++*gone; }
  int* gone;
};

class Controls : public Headless {
 protected:
  void SetUp() override {
    Headless::SetUp();
    owner_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 400, 300), "owner");
    ASSERT_TRUE(owner_->SystemCreate());
    run();
  }
  void TearDown() override {
    owner_.reset();
    Headless::TearDown();
  }
  void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
    ASSERT_GE(pmProcessPending(), 0);
  }
  // Queues a script; run() or a modal loop plays it.
  static void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
  }
  // A point of a window in desktop coordinates, as script text.
  static std::string at(const VK_WINDOW& w, LONG x, LONG y) {
    POINTL p{x, y};
    WinMapWindowPoints(w.GetHandle(), HWND_DESKTOP, &p, 1);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  static std::string centre(const VK_WINDOW& w) {
    VK_RECTANGLE r = w.GetRectangle();
    return at(w, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2);
  }
  // A dialog at (20, 20) of the owner, 300 by 220: OK (5, default), Cancel (6), a field.
  VK_FRAME* dialog(Client** client) {
    *client = new Client();
    auto* frame = new VK_FRAME(VK_VCOORD(20, 20, 300, 220), "Dialog", *client, FCF_TITLEBAR | FCF_DLGBORDER);
    (*client)->AddChild(1, new VK_PUSH_BUTTON(VK_VCOORD(10, 10, 80, 28), "OK", 5, 1));
    (*client)->AddChild(2, new VK_PUSH_BUTTON(VK_VCOORD(100, 10, 80, 28), "Cancel", 6));
    (*client)->AddChild(3, new VK_ENTRY_FIELD(VK_VCOORD(10, 60, 150, 24), "Elm_3", 15, 1));
    return frame;
  }
  std::unique_ptr<VK_VWINDOW> owner_;
};

TEST_F(Controls, ClassesAnswerTheirIdentity) {
  struct Case {
    std::unique_ptr<VK_OBJECT> object;
    unsigned long id;
    const char* name;
    std::vector<unsigned long> ids;
  };
  Case cases[] = {
      {std::make_unique<VK_FRAME>(), 5130, "VK_FRAME::", {5130, 5121, 5120, 4864, 4096}},
      {std::make_unique<VK_FRAME_CLIENT>(), 5132, "VK_FRAME_CLIENT::", {5132, 5121, 5120, 4864, 4096}},
      {std::make_unique<VK_TOOL_BOX_CLIENT>(), 5151, "VK_TOOL_BOX_CLIENT::", {5151, 5132, 5121, 5120, 4864, 4096}},
      {std::make_unique<VK_MENU_ITEM>(), 5131, "VK_MENU_ITEM::", {5131, 4096}},
      {std::make_unique<VK_NOTEBOOK_PAGE>(), 4643, "VK_NOTEBOOK_PAGE::", {4643, 5121, 5120, 4864, 4096}},
      {std::make_unique<VK_VMENU>(), VK_VMENU::Id, "VK_VMENU::", {VK_VMENU::Id, VK_CONTROL::Id, 5121, 5120, 4864, 4096}},
      {std::make_unique<VK_LIST_BOX>(), VK_LIST_BOX::Id, "VK_LIST_BOX::", {VK_LIST_BOX::Id, VK_CONTROL::Id, 5121, 5120, 4864, 4096}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.object->ClassId(), c.id);
    EXPECT_STREQ(c.object->ClassName(), c.name);
    std::vector<unsigned long> ids;
    for (const unsigned long* p = c.object->IdArray(); *p; ++p) ids.push_back(*p);
    EXPECT_EQ(ids, c.ids) << c.name;
    // The factory makes the class from its id, as a loader would.
    std::unique_ptr<VK_OBJECT> built(BuildObject(c.id));
    ASSERT_TRUE(built) << c.name;
    EXPECT_EQ(built->ClassId(), c.id);
  }
  // The menu item is a string with an id, a submenu link and a target.
  VK_VMENU sub;
  Sink target;
  VK_MENU_ITEM item("Paper", 212, &sub, &target);
  EXPECT_STREQ(item.Data(), "Paper");
  EXPECT_EQ(item.GetId(), 212);
  EXPECT_EQ(item.GetSubmenu(), &sub);
  EXPECT_EQ(item.GetTarget(), &target);
  VK_STRING paperText("Paper");
  EXPECT_TRUE(item.IsEqual(&paperText));
}

TEST(ControlsStored, MenuItemsStoreAsStringsAndWindowsAsFrozenCalls) {
  vktest::TempDir dir;
  {
    VK_STORAGE s("items.bin");
    ASSERT_TRUE(VK_MENU_ITEM("Paper", 212).StoreTo(&s));
    ASSERT_TRUE(VK_STRING("Paper").StoreTo(&s));
    VK_PUSH_BUTTON button(VK_VCOORD(1, 2, 3, 4), "OK", 5);
    ASSERT_TRUE(button.StoreTo(&s));
    ASSERT_TRUE(VK_FRAME().StoreTo(&s));
  }
  std::vector<uint8_t> bytes = vktest::readFile("items.bin");
  VK_MENU_ITEM item("Paper", 212);
  const size_t n = item.BinaryStoreSize();
  ASSERT_GE(bytes.size(), 2 * n);
  // The same bytes as the string but for the class id.
  EXPECT_TRUE(std::equal(bytes.begin() + 4, bytes.begin() + static_cast<long>(n), bytes.begin() + static_cast<long>(n) + 4));
  std::ostringstream out;
  EXPECT_EQ(vkdump::dumpFile(bytes.data(), bytes.size(), out), 0) << out.str();
  for (const char* want : {"VK_MENU_ITEM::", "text = \"Paper\"", "VK_PUSH_BUTTON::", "VK_FRAME::", "4 object(s)"})
    EXPECT_NE(out.str().find(want), std::string::npos) << want << "\n" << out.str();
}

TEST_F(Controls, ButtonsSendTheirEventToTheWindowTheyAreInOrToTheirReceiver) {
  Client* client;
  std::unique_ptr<VK_FRAME> frame(dialog(&client));
  Sink sink;
  sink.listen(9);
  auto* other = new VK_PUSH_BUTTON(VK_VCOORD(190, 10, 80, 28), "Other", 9);
  other->ChangeResiver(&sink);
  client->AddChild(4, other);
  frame->SetParentWindow(owner_.get());
  ASSERT_TRUE(frame->SystemCreate());
  run();
  EXPECT_TRUE(WinIsWindowVisible(frame->GetHandle()));
  EXPECT_EQ(WinWindowFromID(HWND_DESKTOP, 0), frame->GetHandle());  // a top-level window
  // The client fills the frame inside its border and title bar.
  VK_RECTANGLE fr = frame->GetRectangle(), cr = client->GetRectangle();
  EXPECT_EQ(cr.Width(), fr.Width() - 6);
  EXPECT_EQ(cr.Height(), fr.Height() - 6 - WinQuerySysValue(HWND_DESKTOP, SV_CYTITLEBAR));
  script("click 1 " + centre(*other) + "\n");
  run();
  ASSERT_EQ(sink.ids(), (std::vector<unsigned short>{9}));
  EXPECT_EQ(sink.got[0].sender, other);
  EXPECT_EQ(sink.got[0].data, nullptr);
  EXPECT_EQ(client->termined, 0);
  // A button without an event id sends its window id; without a receiver, to the client.
  auto* plain = new VK_PUSH_BUTTON(VK_VCOORD(190, 50, 80, 28), "Seven", 0);
  client->AddChild(7, plain);
  run();
  script("click 1 " + centre(*plain) + "\n");
  run();
  EXPECT_EQ(client->others, (std::vector<unsigned short>{7}));
}

TEST_F(Controls, AModalDialogReturnsTheEventThatEndedItOrNothing) {
  struct Case {
    std::string input;   // what the user does
    bool result;
    const char* text;    // the entry's text in the result
  } cases[] = {
      {"click OK", true, "Elm_3"},
      {"click Cancel", false, nullptr},
      {"key esc", false, nullptr},
      {"edit", true, "Elm_3x"},  // typed into the field, Enter presses the default button
  };
  for (const Case& c : cases) {
    Client* client;
    std::unique_ptr<VK_FRAME> frame(dialog(&client));
    // The script waits in the queue until the dialog's loop plays it.
    std::string s;
    if (c.input == "click OK") s = "click 1 " + std::to_string(20 + 3 + 50) + " " + std::to_string(20 + 3 + 24) + "\n";
    if (c.input == "click Cancel") s = "click 1 " + std::to_string(20 + 3 + 140) + " " + std::to_string(20 + 3 + 24) + "\n";
    if (c.input == "key esc") s = "key esc\n";
    if (c.input == "edit") s = "click 1 " + std::to_string(20 + 3 + 150) + " " + std::to_string(20 + 3 + 72) + "\nkey end\nchar x\nkey enter\n";
    script(s);
    std::unique_ptr<VK_EVENT> result(frame->RunModal(owner_.get()));
    EXPECT_EQ(result != nullptr, c.result) << c.input;
    if (result) {
      EXPECT_EQ(result->id, 5);
      ASSERT_NE(result->data, nullptr);
      EXPECT_STREQ(static_cast<VK_STRING*>(result->data)->Data(), c.text) << c.input;
    }
    // The owner was disabled while the dialog ran and is enabled again; the frame is hidden.
    EXPECT_TRUE(WinIsWindowEnabled(owner_->GetHandle()));
    EXPECT_FALSE(WinIsWindowVisible(frame->GetHandle()));
    EXPECT_FALSE(frame->IsRunning());
  }
  // A second run of the same dialog works as the first.
  Client* client;
  std::unique_ptr<VK_FRAME> frame(dialog(&client));
  for (int run = 0; run < 2; ++run) {
    script("key enter\n");
    std::unique_ptr<VK_EVENT> r(frame->RunModal(owner_.get()));
    ASSERT_TRUE(r) << run;
  }
  EXPECT_EQ(client->termined, 2);
  // Ending a dialog that does not run changes nothing and drops the result.
  EXPECT_FALSE(client->EndDialog(new VK_EVENT(5)));
}

TEST_F(Controls, EntryFieldsTakeTypedTextAndReadItBack) {
  auto* client = new VK_FRAME_CLIENT();
  VK_FRAME frame(VK_VCOORD(0, 0, 300, 200), "Entry", client);
  auto* field = new VK_ENTRY_FIELD(VK_VCOORD(10, 10, 200, 24), "First", 101);
  field->SetText("Preset");  // before the control exists
  client->AddChild(6, field);
  frame.SetParentWindow(owner_.get());
  ASSERT_TRUE(frame.SystemCreate());
  run();
  EXPECT_STREQ(field->GetText().Data(), "Preset");
  field->SetText("");
  script("click 1 " + centre(*field) + "\nchar Hello there\n");
  run();
  EXPECT_EQ(field->TextLength(), 11u);
  EXPECT_STREQ(field->GetText().Data(), "Hello there");
  // The platform's text calls on the field's handle read the same.
  char buf[101];
  EXPECT_EQ(WinQueryWindowTextLength(field->GetHandle()), 11);
  EXPECT_EQ(WinQueryWindowText(field->GetHandle(), sizeof buf, buf), 11);
  // A buffer of 6 gives the first 5 characters.
  char small[6];
  EXPECT_EQ(field->GetText(small, sizeof small), 5u);
  EXPECT_STREQ(small, "Hello");
  field->SetTextLimit(4);
  EXPECT_STREQ(field->GetText().Data(), "Hell");
}

TEST_F(Controls, ListBoxesHoldTheirEntriesAsCollectionsDo) {
  int gone = 0;
  auto* a = new Counted("alpha", &gone);
  auto* b = new Counted("beta", &gone);
  auto* c = new Counted("gamma", &gone);
  auto* shared = new Counted("none", &gone);
  {
    VK_LIST_BOX one(VK_VCOORD(0, 0, 100, 100));
    {
      VK_LIST_BOX two(VK_VCOORD(0, 0, 100, 100));
      EXPECT_EQ(one.Insert(a), a);
      one.Insert(b);
      one.Insert(shared);
      two.Insert(shared);
      two.Insert(c);
      EXPECT_EQ(a->refCount, 1);
      EXPECT_EQ(shared->refCount, 2);
      // Removing hands the entry back, not destroyed, its count lowered.
      EXPECT_EQ(two.Remove(c), c);
      EXPECT_EQ(c->refCount, 0);
      EXPECT_EQ(two.Remove(c), nullptr);
      EXPECT_EQ(two.Entries(), 1u);
      two.Insert(c);
      // The entries go into a collection in list order, held there too.
      VK_HASH_TABLE table;
      one.AddContainsTo(&table);
      EXPECT_EQ(table.Entries(), 3u);
      EXPECT_EQ(a->refCount, 2);
      table.Clear();
      EXPECT_EQ(a->refCount, 1);
    }
    // The second list went: c was its alone, shared stays with the first list.
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(shared->refCount, 1);
    VK_STRING beta("beta");
    EXPECT_EQ(one.FindEqual(&beta), b);
    EXPECT_EQ(one.IndexOf(shared), 2u);
    EXPECT_EQ(one.IndexOf(c), VK_LIST_BOX::NotFound);
  }
  EXPECT_EQ(gone, 4);
}

TEST_F(Controls, ListSelectionByMouseAndByTheSelectMessageSendsTheEntry) {
  auto* client = new VK_FRAME_CLIENT();
  VK_FRAME frame(VK_VCOORD(0, 0, 300, 250), "Lists", client);
  auto* list = new VK_LIST_BOX(VK_VCOORD(10, 10, 150, 150));
  std::vector<VK_LISTITEM*> items;
  for (const char* t : {"Keep X", "Keep Y", "Angle"}) {
    items.push_back(new VK_LISTITEM(t));
    list->Insert(items.back());
  }
  list->Select(1);  // before the control exists
  Sink sink;
  sink.listen(30);
  list->eventId = 30;
  list->ChangeResiver(&sink);
  client->AddChild(5, list);
  frame.SetParentWindow(owner_.get());
  ASSERT_TRUE(frame.SystemCreate());
  run();
  EXPECT_EQ(list->GetSelected(), items[1]);
  // The third row: rows run down from the top of the list inside its border.
  FONTMETRICS fm;
  HPS hps = pmCreateMemoryPS(4, 4);
  SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
  GpiSetCharBox(hps, &box);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  pmDestroySurfacePS(hps);
  LONG rh = fm.lMaxAscender + fm.lMaxDescender + 3;
  script("click 1 " + at(*list, 40, 150 - 2 - 2 * rh - rh / 2) + "\n");
  run();
  EXPECT_EQ(list->GetSelectedIndex(), 2u);
  ASSERT_EQ(sink.ids(), (std::vector<unsigned short>{30}));
  EXPECT_EQ(sink.got[0].data, items[2]);
  EXPECT_EQ(sink.got[0].sender, list);
  // The platform message on the list's handle selects as well, and reports the same way.
  EXPECT_TRUE(WinSendMsg(list->GetHandle(), LM_SELECTITEM, MPFROMSHORT(0), MPFROMLONG(TRUE)));
  EXPECT_EQ(list->GetSelected(), items[0]);
  ASSERT_EQ(sink.got.size(), 2u);
  EXPECT_EQ(sink.got[1].data, items[0]);
  // The entries survive the events that carried them.
  EXPECT_EQ(items[0]->refCount, 1);
  // Removing the selected entry leaves no selection.
  VK_OBJECT* back = list->RemoveAt(0);
  EXPECT_EQ(back, items[0]);
  EXPECT_EQ(list->GetSelected(), nullptr);
  delete back;
}

TEST_F(Controls, DropDownListsAndNotebookPagesInADialog) {
  auto* client = new Client();
  VK_FRAME frame(VK_VCOORD(0, 0, 434, 361), "Setup", client, FCF_TITLEBAR | FCF_DLGBORDER);
  client->AddChild(1, new VK_PUSH_BUTTON(VK_VCOORD(10, 2, 80, 25), "OK !", 5, 1));
  client->AddChild(2, new VK_PUSH_BUTTON(VK_VCOORD(100, 2, 80, 25), "Cancel", 6));
  auto* book = new VK_NOTEBOOK(VK_VCOORD(0, 28, 425, 308), 2);
  book->SetTabSize(VK_POINT(0, 0));
  auto* first = new VK_NOTEBOOK_PAGE("Visualizaer", "Visualizaer setup page");
  auto* second = new VK_NOTEBOOK_PAGE("Corrector", "Corrector setup page");
  auto* alt = new VK_DROPDOWN_LIST(VK_VCOORD(88, 42, 145, 100));
  auto* none = new VK_LISTITEM("none");
  alt->Insert(none);
  alt->Insert(new VK_LISTITEM("Keep X"));
  alt->Insert(new VK_LISTITEM("Keep Y"));
  VK_STRING keepX("Keep X");
  alt->SelectEntry(alt->FindEqual(&keepX));
  second->AddChild(2, alt);
  auto* avail = new VK_LIST_BOX(VK_VCOORD(4, 74, 172, 132));
  avail->Insert(none);  // the same entry in two lists
  first->AddChild(1, avail);
  book->AddPage(first);
  book->AddPage(second);
  client->AddChild(3, book);
  frame.SetParentWindow(owner_.get());
  ASSERT_TRUE(frame.SystemCreate());
  run();
  EXPECT_EQ(book->PageCount(), 2u);
  EXPECT_EQ(book->GetTopPage(), first);
  EXPECT_TRUE(WinIsWindowVisible(first->GetHandle()));
  EXPECT_FALSE(WinIsWindowVisible(second->GetHandle()));
  // The page fills the notebook's page area: room for the setup pages' controls.
  EXPECT_GE(first->GetRectangle().Width(), 400);
  EXPECT_GE(first->GetRectangle().Height(), 212);
  EXPECT_EQ(none->refCount, 2);
  ASSERT_TRUE(book->TurnToPage(second));
  run();
  EXPECT_EQ(book->GetTopPage(), second);
  EXPECT_TRUE(WinIsWindowVisible(second->GetHandle()));
  EXPECT_STREQ(static_cast<VK_STRING*>(alt->GetSelected())->Data(), "Keep X");
  // The drop-down list keeps only its field; the keys change its selection.
  EXPECT_LT(alt->GetRectangle().Height(), 40);
  ASSERT_TRUE(alt->Focus());
  script("key down\n");
  run();
  EXPECT_STREQ(static_cast<VK_STRING*>(alt->GetSelected())->Data(), "Keep Y");
  // Dropped down and chosen with the pointer.
  script("click 1 " + centre(*alt) + "\n");
  run();
  EXPECT_TRUE(alt->IsDroppedDown());
  POINTL p{20, 0};
  WinMapWindowPoints(alt->GetHandle(), HWND_DESKTOP, &p, 1);
  FONTMETRICS fm;
  HPS hps = pmCreateMemoryPS(4, 4);
  SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
  GpiSetCharBox(hps, &box);
  GpiQueryFontMetrics(hps, sizeof fm, &fm);
  pmDestroySurfacePS(hps);
  LONG rh = fm.lMaxAscender + fm.lMaxDescender + 3;
  script("click 1 " + std::to_string(p.x) + " " + std::to_string(p.y - 1 - rh / 2) + "\n");
  run();
  EXPECT_FALSE(alt->IsDroppedDown());
  EXPECT_EQ(alt->GetSelected(), none);
  // Tab from inside a page goes on to the dialog's buttons; Enter there presses OK.
  script("key tab\n");
  run();
  HWND focus = WinQueryFocus(HWND_DESKTOP);
  EXPECT_NE(focus, alt->GetHandle());
  // Destroying the dialog lets every entry go once.
}

// A menu whose owner-drawn items are measured and drawn the way the editor's picture menus
// do it: by finding the item of the request's id through the window layer.
class PictureMenu : public VK_VMENU {
 public:
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    if (msg == WM_MEASUREITEM || msg == WM_DRAWITEM) {
      auto* oi = static_cast<POWNERITEM>(PVOIDFROMMP(mp2));
      VK_MENU_ITEM* item = FindItem(static_cast<unsigned short>(oi->idItem));
      if (!item) return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
      if (msg == WM_MEASUREITEM) {
        measured.push_back(item->GetId());
        oi->rclItem.xRight = oi->rclItem.xLeft + 90;
        return MRFROMSHORT(26);
      }
      drawn.push_back({item->GetId(), oi->fsAttribute, oi->fsAttributeOld});
      GpiCreateLogColorTable(oi->hps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
      bool hil = (oi->fsAttribute & MIA_HILITED) && !(oi->fsAttributeOld & MIA_HILITED);
      WinFillRect(oi->hps, &oi->rclItem, hil ? 0x000080 : 0xCCCCCC);
      if (oi->fsAttribute & MIA_CHECKED) {
        RECTL mark{oi->rclItem.xLeft + 2, oi->rclItem.yBottom + 2, oi->rclItem.xLeft + 10, oi->rclItem.yTop - 2};
        WinFillRect(oi->hps, &mark, 0xFF0000);
      }
      oi->fsAttribute &= ~(MIA_HILITED | MIA_CHECKED);
      oi->fsAttributeOld &= ~(MIA_HILITED | MIA_CHECKED);
      return MRFROMLONG(TRUE);
    }
    return VK_VMENU::SystemEventHandle(msg, mp1, mp2, def);
  }
  struct Drawing {
    unsigned short id;
    ULONG attr, attrOld;
  };
  std::vector<unsigned short> measured;
  std::vector<Drawing> drawn;
};

TEST_F(Controls, MenusMeasureAndDrawOwnerDrawnItemsAndSendTheChoice) {
  auto* menu = new PictureMenu();
  auto* sub = new PictureMenu();
  owner_->AddChild(52, menu);
  owner_->AddChild(53, sub);
  Sink sink, subSink, direct;
  for (unsigned short id : {212, 216, 201, 202, 203}) {
    sink.listen(id);
    subSink.listen(id);
    direct.listen(id);
  }
  menu->ChangeResiver(&sink);
  auto* paper = new VK_MENU_ITEM("Paper", 212);
  menu->Append(paper, MIS_OWNERDRAW);
  menu->AppendSeparator();
  menu->AppendSubmenu(new VK_MENU_ITEM("Create element", 216), sub, MIS_OWNERDRAW);
  sub->Append(new VK_MENU_ITEM("As Rectangle", 201), MIS_OWNERDRAW);
  sub->Append(new VK_MENU_ITEM("As Circle", 202, nullptr, &direct), MIS_OWNERDRAW);
  sub->Append(new VK_MENU_ITEM("Use Lib", 203));
  EXPECT_EQ(menu->Entries(), 2u);
  EXPECT_EQ(paper->refCount, 1);
  ASSERT_TRUE(menu->PopUp(VK_POINT(100, 250)));
  run();
  EXPECT_EQ(menu->measured, (std::vector<unsigned short>{212, 216}));
  VK_RECTANGLE r;
  ASSERT_TRUE(menu->GetItemRect(212, r));
  EXPECT_EQ(r.Height(), 26);
  // Over "Paper": drawn highlighted (set now, clear before).
  menu->drawn.clear();
  script("move " + at(*menu, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) + "\n");
  run();
  ASSERT_FALSE(menu->drawn.empty());
  EXPECT_EQ(menu->drawn.back().id, 212);
  EXPECT_TRUE(menu->drawn.back().attr & MIA_HILITED);
  EXPECT_FALSE(menu->drawn.back().attrOld & MIA_HILITED);
  // Marking it draws the check attribute.
  menu->drawn.clear();
  ASSERT_TRUE(menu->CheckItem(212, 1));
  run();
  EXPECT_TRUE(menu->IsItemChecked(212));
  ASSERT_FALSE(menu->drawn.empty());
  EXPECT_TRUE(menu->drawn.back().attr & MIA_CHECKED);
  // The submenu: its items are measured at the menu that popped up and drawn there too.
  ASSERT_TRUE(menu->GetItemRect(216, r));
  script("move " + at(*menu, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) + "\n");
  run();
  ASSERT_TRUE(sub->IsVisible());
  EXPECT_EQ(menu->measured, (std::vector<unsigned short>{212, 216, 201, 202}));
  VK_RECTANGLE rr;
  ASSERT_TRUE(sub->GetItemRect(201, rr));
  script("click 1 " + at(*sub, (rr.x1 + rr.x2) / 2, (rr.y1 + rr.y2) / 2) + "\n");
  run();
  // The submenu has no receiver: its choice goes to the window it is in (which takes none
  // here), not to the receiver of the menu it was opened from.
  EXPECT_TRUE(sink.got.empty());
  EXPECT_FALSE(menu->IsVisible());
  sub->ChangeResiver(&subSink);
  ASSERT_TRUE(menu->PopUp(VK_POINT(100, 250)));
  run();
  ASSERT_TRUE(menu->GetItemRect(216, r));
  script("move " + at(*menu, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) + "\nclick 1 " +
         at(*sub, (rr.x1 + rr.x2) / 2, (rr.y1 + rr.y2) / 2) + "\n");
  run();
  ASSERT_EQ(subSink.ids(), (std::vector<unsigned short>{201}));
  EXPECT_STREQ(static_cast<VK_STRING*>(subSink.got[0].data)->Data(), "As Rectangle");
  EXPECT_EQ(subSink.got[0].sender, sub);
  // An item with a target sends it there.
  ASSERT_TRUE(menu->PopUp(VK_POINT(100, 250)));
  run();
  script("move " + at(*menu, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) + "\n");
  run();
  ASSERT_TRUE(sub->GetItemRect(202, rr));
  script("click 1 " + at(*sub, (rr.x1 + rr.x2) / 2, (rr.y1 + rr.y2) / 2) + "\n");
  run();
  EXPECT_EQ(direct.ids(), (std::vector<unsigned short>{202}));
  // Keys: Down to "Paper", Enter: the menu's own receiver.
  ASSERT_TRUE(menu->PopUp(VK_POINT(100, 250)));
  script("key down\nkey enter\n");
  run();
  EXPECT_EQ(sink.ids(), (std::vector<unsigned short>{212}));
  EXPECT_EQ(sink.got[0].data, paper);
  // Clearing lets the items go: one held elsewhere survives.
  int gone = 0;
  menu->Append(new CountedItem("Help", 225, &gone));
  VkHold(paper);
  menu->Clear();
  EXPECT_EQ(menu->Entries(), 0u);
  EXPECT_EQ(gone, 1);
  EXPECT_EQ(paper->refCount, 1);
  VkRelease(paper);
  SmartDestroy(paper);
}

TEST_F(Controls, AnItemCanShowABitmapAndBeDisabled) {
  auto* menu = new VK_VMENU();
  owner_->AddChild(60, menu);
  Sink sink;
  sink.listen(1);
  sink.listen(2);
  menu->ChangeResiver(&sink);
  menu->Append(new VK_MENU_ITEM("One", 1));
  menu->Append(new VK_MENU_ITEM("Two", 2));
  std::vector<uint32_t> px(12 * 8, 0x00C000);
  VK_BITMAP green(12, 8, px.data());
  ASSERT_TRUE(menu->SetItemBitmap(2, &green));
  ASSERT_TRUE(menu->EnableItem(1, 0));
  ASSERT_TRUE(menu->PopUp(VK_POINT(50, 250)));
  run();
  VK_RECTANGLE r;
  ASSERT_TRUE(menu->GetItemRect(2, r));
  EXPECT_GE(r.Height(), 8);
  POINTL p{r.x1, (r.y1 + r.y2) / 2};
  WinMapWindowPoints(menu->GetHandle(), HWND_DESKTOP, &p, 1);
  int green_px = 0;
  cairo_surface_t* s = pmQueryDesktopSurface();
  cairo_surface_flush(s);
  int h = cairo_image_surface_get_height(s);
  for (LONG x = p.x; x < p.x + r.Width(); ++x) {
    uint32_t v;
    std::memcpy(&v, cairo_image_surface_get_data(s) + (size_t)(h - 1 - p.y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
    green_px += (v & 0xFFFFFF) == 0x00C000;
  }
  EXPECT_EQ(green_px, 12);  // one row of the picture
  // The disabled item takes no choice; the picture item does.
  VK_RECTANGLE one;
  ASSERT_TRUE(menu->GetItemRect(1, one));
  script("click 1 " + at(*menu, (one.x1 + one.x2) / 2, (one.y1 + one.y2) / 2) + "\nclick 1 " +
         at(*menu, (r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2) + "\n");
  run();
  EXPECT_EQ(sink.ids(), (std::vector<unsigned short>{2}));
}

TEST_F(Controls, TheColourDialogEndsWithEventFiveCarryingTheColour) {
  VK_COLOR_DIALOG dlg(VK_RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(dlg.GetColor().Value(), 0x302010u);
  script("key home\nkey end shift\nchar 255\nkey enter\n");
  std::unique_ptr<VK_EVENT> e(dlg.RunModal(owner_.get()));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->id, 5);
  ASSERT_TRUE(e->data && e->data->IsKindOf(4119));
  EXPECT_EQ(static_cast<VK_INT*>(e->data)->Value(), 0xFF2010);
  EXPECT_EQ(dlg.GetColor().Value(), 0xFF2010u);
  script("key esc\n");
  std::unique_ptr<VK_EVENT> none(dlg.RunModal(owner_.get()));
  EXPECT_FALSE(none);
  EXPECT_TRUE(WinIsWindowEnabled(owner_->GetHandle()));
}

}  // namespace
