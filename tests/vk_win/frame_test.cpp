// Main windows of the window layer: the menu bar and accelerators as commands and events,
// closing through the close button, minimise, maximise and restore, sizing by the border with
// the client's children placed again, the wheel, and the standard dialogs run from scripts.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "VK_FRAME.h"
#include "VK_MENU.h"
#include "VK_SDLG.h"
#include "vk_win_test.h"

namespace {

using vkwintest::Headless;

// Takes events through redirected properties: listen registers Take as the handler for each given
// id, and Take records the id and the event's data. Returning 1 marks the event as taken; an
// instance that never calls listen takes nothing, which CloseMaximiseMinimise relies on.
class Sink : public VK_FROZEN_CALL {
 public:
  vk_boolean Take(VK_OBJECT*, VK_EVENT* e, unsigned short, VK_FROZEN_CALL*) {
    ids.push_back(e->id);
    data.push_back(e->data);
    return 1;
  }
  // One USER_PROPERTY per id, each pointing at Take; ids left out of the list are not recorded
  // here.
  void listen(std::initializer_list<unsigned short> list) {
    for (unsigned short id : list) {
      USER_PROPERTY p{VkHandler(&Sink::Take), id, 0, 0, 0, 0, 0, nullptr};
      RedirectProperty(&p);
    }
  }
  std::vector<unsigned short> ids;
  std::vector<VK_OBJECT*> data;
};

// A frame that notes every command and its source before the layer handles it.
class MainFrame : public VK_FRAME {
 public:
  using VK_FRAME::VK_FRAME;
  // Records every command that reaches the frame, tagged by source, then lets VK_FRAME handle it.
  // A disabled item's accelerator is dropped before this point, so it leaves no entry.
  vk_boolean Command(unsigned short id, unsigned short source) override {
    commands.push_back(std::to_string(id) + (source == CMDSRC_MENU ? " menu" : source == CMDSRC_ACCELERATOR ? " key" : " ?"));
    return VK_FRAME::Command(id, source);
  }
  std::vector<std::string> commands;
};

// A client that notes its size changes and the close requests it hears (and stays open).
class Client : public VK_FRAME_CLIENT {
 public:
  // Entries read "old>new", e.g. "314x195>394x255" when the frame is maximised.
  vk_boolean SizeChanged(const VK_POINT& o, const VK_POINT& n) override {
    sizes.push_back(std::to_string(o.x) + "x" + std::to_string(o.y) + ">" + std::to_string(n.x) + "x" + std::to_string(n.y));
    return VK_FRAME_CLIENT::SizeChanged(o, n);
  }
  // Counts WM_CLOSE and answers 0 without passing it on, so the client stays open; every other
  // message goes to the base handler.
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) override {
    if (msg == WM_CLOSE) {
      ++closes;
      return 0;
    }
    return VK_FRAME_CLIENT::SystemEventHandle(msg, mp1, mp2, def);
  }
  std::vector<std::string> sizes;
  int closes = 0;
};

// Placed by the parent's upper-right corner: 90 by 30, 10 in from the right, 10 down from the top.
class TopRight : public VK_VCOORD {
 public:
  // NewSpecies and Duplicate both build a TopRight, so copies keep this placement rule.
  VK_OBJECT* NewSpecies() const override { return new TopRight(); }
  VK_OBJECT* Duplicate() const override { return new TopRight(*this); }
  // For a 314 by 195 parent this gives origin (214, 155); after sizing to 364 by 225, (264, 185).
  void Calculate(const VK_RECTANGLE& parent, VK_POINT& origin, VK_POINT& size) const override {
    origin = VK_POINT(parent.Width() - 100, parent.Height() - 40);
    size = VK_POINT(90, 30);
  }
  // Does nothing, so the placement comes from Calculate alone.
  void Adjust(const VK_RECTANGLE&, const VK_RECTANGLE&) override {}
};

// kRedo has no menu item; it exists only as two accelerators.
enum : unsigned short { kNew = 101, kQuit = 105, kSaveAs = 104, kExport = 103, kUndo = 201, kRedo = 202, kHelp = 301 };

class MainWindow : public Headless {
 protected:
  // Builds a frame whose bar holds File (with Export disabled), Edit (with Undo aimed at
  // undoTarget_) and a plain Help item, adds the accelerators, points commands at receiver_,
  // creates the windows, gives the client the focus, and drains the queue.
  void SetUp() override {
    Headless::SetUp();
    client_ = new Client();
    frame_ = std::make_unique<MainFrame>(VK_VCOORD(20, 20, 320, 240), "Picture", client_, VK_FRAME::MainFlags);
    auto* bar = new VK_MENU_BAR();
    file_ = new VK_VMENU();
    file_->Append(new VK_MENU_ITEM("~New\tCtrl+N", kNew));
    file_->Append(new VK_MENU_ITEM("Save ~As...\tCtrl+Shift+S", kSaveAs));
    file_->Append(new VK_MENU_ITEM("~Export...\tCtrl+E", kExport));
    file_->AppendSeparator();
    file_->Append(new VK_MENU_ITEM("~Quit\tCtrl+Q", kQuit));
    file_->EnableItem(kExport, 0);
    edit_ = new VK_VMENU();
    // The fourth argument sends Undo's choice to undoTarget_, which is why receiver_ does not
    // listen for kUndo.
    edit_->Append(new VK_MENU_ITEM("~Undo\tCtrl+Z", kUndo, nullptr, &undoTarget_));
    bar->AppendSubmenu(new VK_MENU_ITEM("~File", 10), file_);
    bar->AppendSubmenu(new VK_MENU_ITEM("~Edit", 11), edit_);
    bar->Append(new VK_MENU_ITEM("~Help", kHelp));
    ASSERT_TRUE(frame_->SetMenuBar(bar));
    struct Key {
      unsigned short cmd, key, flags;
    };
    // kRedo is bound twice, to Ctrl+Y and to Ctrl+Shift+Z; each produces its own "202 key".
    for (Key k : {Key{kNew, 'n', AF_CHAR | AF_CONTROL}, Key{kSaveAs, 's', AF_CHAR | AF_CONTROL | AF_SHIFT},
                  Key{kExport, 'e', AF_CHAR | AF_CONTROL}, Key{kQuit, 'q', AF_CHAR | AF_CONTROL},
                  Key{kUndo, 'z', AF_CHAR | AF_CONTROL}, Key{kRedo, 'y', AF_CHAR | AF_CONTROL},
                  Key{kRedo, 'z', AF_CHAR | AF_CONTROL | AF_SHIFT}, Key{kHelp, VK_F1, AF_VIRTUALKEY}}) {
      ASSERT_TRUE(frame_->AddAccelerator(k.cmd, k.key, k.flags));
    }
    // Unlike every accepted binding, this one carries neither AF_CHAR nor AF_VIRTUALKEY.
    EXPECT_FALSE(frame_->AddAccelerator(1, 'x', AF_CONTROL));
    receiver_.listen({kNew, kSaveAs, kExport, kQuit, kRedo, kHelp, VK_FRAME::CloseEvent});
    undoTarget_.listen({kUndo});
    frame_->ChangeResiver(&receiver_);
    ASSERT_TRUE(frame_->SystemCreate());
    // The focus sits on the client from the start, so the scripts' key lines reach the frame.
    WinSetFocus(HWND_DESKTOP, client_->GetHandle());
    run();
  }
  void TearDown() override {
    frame_.reset();
    Headless::TearDown();
  }
  // Script actions happen only as the clock moves: the loop advances it 10 at a time for at most
  // 10000 steps while the script still runs, then drains what the last step queued.
  void run() {
    ASSERT_GE(pmProcessPending(), 0);
    for (int i = 0; i < 10000 && pmInputScriptRunning(); ++i) ASSERT_TRUE(pmAdvanceClock(10));
    ASSERT_GE(pmProcessPending(), 0);
  }
  // Only queues the script; it runs under run(), or inside a dialog's own loop in StandardDialogs.
  static void script(const std::string& text) {
    std::string errors;
    ASSERT_TRUE(pmRunInputScript(text, "test", 0, &errors)) << errors;
  }
  // The middle of a menu item on the desktop, as script text.
  static std::string itemAt(VK_VMENU* menu, unsigned short id) {
    // Takes the middle of the item's rectangle in the coordinates of the menu that holds it, found
    // by FindItem, and maps that point to the desktop.
    VK_RECTANGLE r;
    EXPECT_TRUE(menu->GetItemRect(id, r)) << id;
    VK_VMENU* holder = nullptr;
    menu->FindItem(id, &holder);
    POINTL p{(r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2};
    WinMapWindowPoints(holder->GetHandle(), HWND_DESKTOP, &p, 1);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  // {x, y, width, height} of the placement, for comparison with brace lists.
  static std::vector<LONG> placement(const VK_WINDOW& w) {
    VK_RECTANGLE r = w.GetPlacement();
    return {r.x1, r.y1, r.Width(), r.Height()};
  }
  std::unique_ptr<MainFrame> frame_;
  Client* client_ = nullptr;
  VK_VMENU* file_ = nullptr;
  VK_VMENU* edit_ = nullptr;
  Sink receiver_, undoTarget_;
};

TEST_F(MainWindow, MenuBarAndAcceleratorsAreCommands) {
  VK_MENU_BAR* bar = frame_->GetMenuBar();
  ASSERT_NE(bar, nullptr);
  // The bar is the frame's FID_MENU child.
  EXPECT_EQ(WinWindowFromID(frame_->GetHandle(), FID_MENU), bar->GetHandle());
  // The client lies under the bar: border 3, title 19, bar 20.
  EXPECT_EQ(placement(*client_), (std::vector<LONG>{3, 3, 314, 195}));
  struct Case {
    const char* what;
    std::string script;
    std::vector<std::string> commands;
    std::vector<unsigned short> received, undone;
  };
  const std::vector<Case> cases = {
      {"chosen by script", "choose \"File\"\nchoose \"New\"", {"101 menu"}, {kNew}, {}},
      {"a bar item without a submenu", "click 1 " + itemAt(bar, kHelp), {"301 menu"}, {kHelp}, {}},
      {"by mnemonics", "key f alt\nkey a", {"104 menu"}, {kSaveAs}, {}},
      {"an item's target takes its choice", "key e alt\nkey u", {"201 menu"}, {}, {kUndo}},
      {"accelerators", "key n ctrl\nkey s ctrl+shift\nkey q ctrl\nkey f1",
       {"101 key", "104 key", "105 key", "301 key"}, {kNew, kSaveAs, kQuit, kHelp}, {}},
      {"an accelerator's item's target", "key z ctrl", {"201 key"}, {}, {kUndo}},
      {"commands without an item reach the receiver", "key y ctrl\nkey z ctrl+shift", {"202 key", "202 key"},
       {kRedo, kRedo}, {}},
      {"a disabled item's accelerator is dropped", "key e ctrl", {}, {}, {}},
  };
  // Each case starts from empty records, so each expectation covers only its own script.
  for (const Case& c : cases) {
    frame_->commands.clear();
    receiver_.ids.clear();
    receiver_.data.clear();
    undoTarget_.ids.clear();
    script(c.script);
    run();
    EXPECT_EQ(frame_->commands, c.commands) << c.what;
    EXPECT_EQ(receiver_.ids, c.received) << c.what;
    EXPECT_EQ(undoTarget_.ids, c.undone) << c.what;
  }
  // A menu choice carries its item; an accelerator of an item too, one without an item nothing.
  receiver_.data.clear();
  // Ctrl+N has a New item and carries it as data; Ctrl+Y has no item and carries nullptr.
  script("key n ctrl\nkey y ctrl");
  run();
  ASSERT_EQ(receiver_.data.size(), 2u);
  ASSERT_NE(receiver_.data[0], nullptr);
  EXPECT_EQ(static_cast<VK_MENU_ITEM*>(receiver_.data[0])->GetId(), kNew);
  EXPECT_EQ(receiver_.data[1], nullptr);
  // Enabled again, the item's accelerator works again.
  file_->EnableItem(kExport, 1);
  receiver_.ids.clear();
  script("key e ctrl");
  run();
  EXPECT_EQ(receiver_.ids, (std::vector<unsigned short>{kExport}));
  // The pointer: File opens below the bar, New is chosen.
  receiver_.ids.clear();
  // Clicking File opens its submenu; choosing New afterwards must close it again.
  script("click 1 " + itemAt(bar, 10));
  run();
  ASSERT_TRUE(file_->IsVisible());
  script("snapshot " + ::testing::TempDir() + "vk_menubar.png");
  run();
  script("click 1 " + itemAt(file_, kNew));
  run();
  EXPECT_EQ(receiver_.ids, (std::vector<unsigned short>{kNew}));
  EXPECT_FALSE(file_->IsVisible());
}

// Frame at (20, 20) 320 by 240 on the 400 by 300 desktop: title bar y 238..257, close button
// x 318..335, maximise 299..316, minimise 282..299.
TEST_F(MainWindow, CloseMaximiseMinimise) {
  // Closing asks the receiver first: it takes the close event, and the client hears nothing.
  script("click 1 326 247");
  run();
  EXPECT_EQ(receiver_.ids, (std::vector<unsigned short>{VK_FRAME::CloseEvent}));
  EXPECT_EQ(client_->closes, 0);
  // A receiver that does not take it: the client is told.
  Sink deaf;
  frame_->ChangeResiver(&deaf);
  script("click 1 326 247");
  run();
  EXPECT_EQ(client_->closes, 1);
  frame_->ChangeResiver(&receiver_);

  client_->sizes.clear();
  // Maximised client: 400 − 3 − 3 = 394 wide, and 300 − 3 − 19 − 20 − 3 = 255 high.
  script("click 1 307 247");  // maximise
  run();
  EXPECT_TRUE(frame_->IsMaximized());
  EXPECT_EQ(placement(*frame_), (std::vector<LONG>{0, 0, 400, 300}));
  EXPECT_EQ(placement(*client_), (std::vector<LONG>{3, 3, 394, 255}));
  EXPECT_TRUE(frame_->Restore());
  EXPECT_EQ(placement(*frame_), (std::vector<LONG>{20, 20, 320, 240}));
  // 290 lies in the minimise button, 282..299.
  script("click 1 290 247");  // minimise
  run();
  EXPECT_TRUE(frame_->IsMinimized());
  EXPECT_FALSE(client_->IsVisible());
  EXPECT_TRUE(frame_->Restore());
  EXPECT_TRUE(client_->IsVisible());
  EXPECT_EQ(placement(*client_), (std::vector<LONG>{3, 3, 314, 195}));
  // The client heard of maximising and of restoring, not of the minimised frame's size.
  EXPECT_EQ(client_->sizes, (std::vector<std::string>{"314x195>394x255", "394x255>314x195"}));
}

TEST_F(MainWindow, BorderSizingPlacesTheChildrenAgain) {
  // TopRight places the button at the client's upper right.
  auto* button = new VK_PUSH_BUTTON(VK_VCOORD(), "Corner", 9);
  button->SetPosition(new TopRight());
  ASSERT_TRUE(client_->AddChild(1, button));
  run();
  EXPECT_EQ(placement(*button), (std::vector<LONG>{214, 155, 90, 30}));
  // The right border 50 further, the top border 30 higher.
  script("press 1 339 100\nmove 389 100\nrelease 1\npress 1 150 259\nmove 150 289\nrelease 1");
  run();
  EXPECT_EQ(placement(*frame_), (std::vector<LONG>{20, 20, 370, 270}));
  EXPECT_EQ(placement(*client_), (std::vector<LONG>{3, 3, 364, 225}));
  EXPECT_EQ(placement(*button), (std::vector<LONG>{264, 185, 90, 30}));
  EXPECT_EQ(client_->sizes.back(), "364x195>364x225");
  // The bar follows across the frame.
  EXPECT_EQ(placement(*frame_->GetMenuBar()), (std::vector<LONG>{3, 228, 364, 20}));
  script("snapshot " + ::testing::TempDir() + "vk_sized.png");
  run();
}

// ---------------------------------------------------------------------------------------

class WheelWindow : public VK_VWINDOW {
 public:
  WheelWindow(const VK_VCOORD& p, bool takes) : VK_VWINDOW(p), takes(takes) {}
  // Records the window-relative point, the delta and only the shift, ctrl and alt flags. Returning
  // takes marks the wheel as handled; false passes it to the parent.
  vk_boolean MouseWheel(const VK_POINT& point, short delta, unsigned short keyFlags) override {
    got.push_back(std::to_string(point.x) + "," + std::to_string(point.y) + " " + std::to_string(delta) + " " +
                  std::to_string(keyFlags & (KC_SHIFT | KC_CTRL | KC_ALT)));
    return takes;
  }
  bool takes;
  std::vector<std::string> got;
};

TEST_F(MainWindow, WheelReachesTheWindowUnderThePointer) {
  auto* inner = new WheelWindow(VK_VCOORD(10, 10, 100, 80), false);
  auto* taker = new WheelWindow(VK_VCOORD(150, 10, 100, 80), true);
  auto* outer = new WheelWindow(VK_VCOORD(0, 0, 300, 150), true);
  outer->AddChild(1, inner);
  outer->AddChild(2, taker);
  ASSERT_TRUE(client_->AddChild(5, outer));
  run();
  // Client at desktop (23, 23): inner at (33, 33), taker at (173, 33).
  script("wheel 1 43 53 ctrl\nwheel -2 183 43\nwheel -1 143 143 shift");
  run();
  const std::string ctrl = std::to_string(KC_CTRL), shift = std::to_string(KC_SHIFT);
  EXPECT_EQ(inner->got, (std::vector<std::string>{"10,20 120 " + ctrl}));
  EXPECT_EQ(taker->got, (std::vector<std::string>{"10,10 -240 0"}));
  // The inner window left it: its parent got it, in its own pixels; and directly.
  EXPECT_EQ(outer->got, (std::vector<std::string>{"20,30 120 " + ctrl, "120,120 -120 " + shift}));
}

// ---------------------------------------------------------------------------------------

TEST_F(MainWindow, StandardDialogs) {
  // Message boxes answer the button pressed.
  struct Box {
    unsigned long style;
    const char* keys;
    unsigned long answer;
  };
  // The script is queued first; Ask then runs the box modally, and the keys answer it: n gives No,
  // esc Cancel, and enter the default button.
  for (Box b : {Box{MB_YESNOCANCEL | MB_ICONQUESTION, "key n", MBID_NO}, Box{MB_YESNOCANCEL, "key esc", MBID_CANCEL},
                Box{MB_YESNOCANCEL, "key enter", MBID_YES}, Box{MB_OK | MB_ERROR, "key enter", MBID_OK}}) {
    script(b.keys);
    EXPECT_EQ(VK_MESSAGE_BOX::Ask(frame_.get(), "Save the changes?", "Picture", b.style), b.answer) << b.keys;
    // The owner is enabled again once each box has closed.
    EXPECT_TRUE(WinIsWindowEnabled(frame_->GetHandle()));
  }
  // A third default button on a two-button box makes Run answer MBID_ERROR.
  VK_MESSAGE_BOX bad("x", "x", MB_YESNO | MB_DEFBUTTON3);
  EXPECT_EQ(bad.Run(frame_.get()), (unsigned long)MBID_ERROR);

  char tmpl[] = "/tmp/vkfdXXXXXX";
  ASSERT_NE(mkdtemp(tmpl), nullptr);
  const std::string dir = tmpl;
  std::ofstream(dir + "/old.vkp") << "x";
  VK_FILE_DIALOG save(VK_FILE_DIALOG::Save, "Save picture");
  save.AddKind("Pictures (*.vkp)", "*.vkp", "vkp");
  save.AddKind("All files", nullptr);
  // Only a folder is set, so the typed name "new" takes the extension "vkp" from the first kind.
  save.SetFile((dir + "/").c_str());
  script("char new\nkey enter");
  ASSERT_TRUE(save.Run(frame_.get()));
  EXPECT_EQ(save.GetFile(), dir + "/new.vkp");
  // An existing file: asked, refused, then taken.
  save.SetFile((dir + "/").c_str());
  // enter asks whether to replace old.vkp, n refuses, enter asks again, y accepts.
  script("char old\nkey enter\nkey n\nkey enter\nkey y");
  ASSERT_TRUE(save.Run(frame_.get()));
  EXPECT_EQ(save.GetFile(), dir + "/old.vkp");
  VK_FILE_DIALOG open(VK_FILE_DIALOG::Open);
  open.AddKind("Pictures (*.vkp)", "*.vkp");
  open.SetFile((dir + "/old.vkp").c_str());
  script("key enter");
  // RunModal hands back an event that the caller owns, with the chosen path as its VK_STRING data.
  std::unique_ptr<VK_EVENT> e(open.RunModal(frame_.get()));
  ASSERT_TRUE(e);
  EXPECT_EQ(e->id, VK_FILE_DIALOG::ChosenEvent);
  EXPECT_STREQ(static_cast<VK_STRING*>(e->data)->Data(), (dir + "/old.vkp").c_str());
  script("key esc");
  // Escape cancels, so Run returns false.
  EXPECT_FALSE(open.Run(frame_.get()));
  EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
}

}  // namespace
