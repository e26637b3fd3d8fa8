// The drawing program as an application, driven headless by input scripts: the menu bar and its
// keys, the file dialog, the question before unsaved changes go, undo and redo, the recovery
// copy, the wheel, export at a typed size, a picture opened whole.
#include <cairo.h>
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VK_MISC.h"
#include "vk_test.h"
#include "xvfb_session.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";

int runDraw(const std::string& args) {
  const std::string env = "LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp ";
  const int status = std::system((env + kDraw + " " + args + " >out.txt 2>err.txt").c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contents(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

// A rectangle drawn from the workplace menu (the program's window is 1024x768 headless).
const char* const kRectangle =
    "click 2 700 600\nidle\nchoose \"Create element\"\nidle\nchoose \"As Rectangle\"\nidle\n"
    "click 1 560 420\nmove 700 330\nidle\nclick 1 820 260\nidle\n";

void script(const std::string& name, const std::string& body) { std::ofstream(name) << "wait 50\nidle\n" << body; }

// The picture the program starts with, saved as plain, and the same with kRectangle drawn, as drawn.
void savePlainAndDrawn(const char* plain, const char* drawn) {
  script("none.pms", "");
  ASSERT_EQ(runDraw(std::string("--script none.pms --save ") + plain), 0);
  script("draw.pms", kRectangle);
  ASSERT_EQ(runDraw(std::string("--script draw.pms --save ") + drawn), 0);
}

TEST(VkdrawApp, SaveAsFromTheMenuBarWritesThePictureAndCtrlSThenSavesInPlace) {
  vktest::TempDir dir;
  script("s.pms", std::string(kRectangle) +
                      "choose \"File\"\nidle\nchoose \"Save As...\"\nidle\nchar drawn.vkp\nkey enter\nidle\n");
  ASSERT_EQ(runDraw("--script s.pms --save copy.vkp"), 0) << contents("err.txt");
  ASSERT_TRUE(exists("drawn.vkp"));
  EXPECT_EQ(contents("drawn.vkp"), contents("copy.vkp"));
  // Opened again, changed, Ctrl+S: the file itself takes the change, without a dialog.
  const std::string before = contents("drawn.vkp");
  script("t.pms", std::string(kRectangle) + "key s ctrl\nidle\n");
  ASSERT_EQ(runDraw("--script t.pms --save copy2.vkp drawn.vkp"), 0) << contents("err.txt");
  EXPECT_NE(contents("drawn.vkp"), before);
  EXPECT_EQ(contents("drawn.vkp"), contents("copy2.vkp"));
  // A name typed without its extension gets the kind's own.
  script("u.pms", std::string(kRectangle) + "key s ctrl shift\nidle\nchar named\nkey enter\nidle\n");
  ASSERT_EQ(runDraw("--script u.pms"), 0) << contents("err.txt");
  EXPECT_TRUE(exists("named.vkp")) << "saved under another name";
  script("e.pms", "key e ctrl\nidle\nchar named\nkey enter\nidle\nkey enter\nidle\n");
  ASSERT_EQ(runDraw("--script e.pms"), 0) << contents("err.txt");
  EXPECT_TRUE(exists("named.png")) << "exported under another name";
}

TEST(VkdrawApp, QuitAsksAboutUnsavedChanges) {
  vktest::TempDir dir;
  // Cancel: the program goes on (the picture is saved afterwards through the menu).
  script("c.pms", std::string(kRectangle) +
                      "key q ctrl\nidle\nkey esc\nidle\nchoose \"File\"\nidle\nchoose \"Save As...\"\nidle\n"
                      "char kept.vkp\nkey enter\nidle\n");
  ASSERT_EQ(runDraw("--script c.pms"), 0) << contents("err.txt");
  EXPECT_TRUE(exists("kept.vkp"));
  // Yes: saved (an untitled picture asks for its name) and the program ends.
  script("y.pms", std::string(kRectangle) + "key q ctrl\nidle\nkey y\nidle\nchar yes.vkp\nkey enter\nidle\n");
  ASSERT_EQ(runDraw("--script y.pms"), 0) << contents("err.txt");
  EXPECT_TRUE(exists("yes.vkp"));
  // No: nothing is written.
  script("n.pms", std::string(kRectangle) + "key q ctrl\nidle\nkey n\nidle\n");
  ASSERT_EQ(runDraw("--script n.pms"), 0) << contents("err.txt");
  EXPECT_FALSE(exists("untitled.vkp"));
}

TEST(VkdrawApp, UndoAllTheWayGivesTheFirstPictureAndRedoTheLast) {
  vktest::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(savePlainAndDrawn("first.vkp", "last.vkp"));
  std::string undo, redo;
  for (int i = 0; i < 6; ++i) undo += "key z ctrl\nidle\n";
  for (int i = 0; i < 6; ++i) redo += "key y ctrl\nidle\n";
  script("undo.pms", std::string(kRectangle) + undo);
  ASSERT_EQ(runDraw("--script undo.pms --save undone.vkp"), 0) << contents("err.txt");
  EXPECT_EQ(contents("undone.vkp"), contents("first.vkp"));
  script("redo.pms", std::string(kRectangle) + undo + redo);
  ASSERT_EQ(runDraw("--script redo.pms --save redone.vkp"), 0) << contents("err.txt");
  EXPECT_EQ(contents("redone.vkp"), contents("last.vkp"));
}

// Undo and Redo are greyed while they can do nothing, and their keys follow the history, not
// the state the Edit menu showed when it was last open.
TEST(VkdrawApp, UndoAndRedoAreGreyedWhenTheyCanDoNothingAndTheirKeysStillWork) {
  vktest::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(savePlainAndDrawn("first.vkp", "last.vkp"));
  const std::string openAndClose = "choose \"Edit\"\nidle\nkey esc\nidle\n";
  struct Case {
    const char* what;
    std::string body;
    const char* result;  // the picture saved at the end; null: the script stops at a greyed item
  };
  const Case cases[] = {
      {"Undo with nothing done", "choose \"Edit\"\nidle\nchoose \"Undo\"\nidle\n", nullptr},
      {"Redo with nothing undone", std::string(kRectangle) + "choose \"Edit\"\nidle\nchoose \"Redo\"\nidle\n", nullptr},
      {"Undo from the menu", std::string(kRectangle) + "choose \"Edit\"\nidle\nchoose \"Undo\"\nidle\n", "first.vkp"},
      {"Redo from the menu",
       std::string(kRectangle) + "key z ctrl\nidle\nchoose \"Edit\"\nidle\nchoose \"Redo\"\nidle\n", "last.vkp"},
      {"Ctrl+Z after the menu showed Undo greyed", openAndClose + kRectangle + "key z ctrl\nidle\n", "first.vkp"},
      {"Ctrl+Y after the menu showed Redo greyed",
       openAndClose + kRectangle + openAndClose + "key z ctrl\nidle\nkey y ctrl\nidle\n", "last.vkp"},
  };
  for (const Case& c : cases) {
    script("c.pms", c.body);
    std::remove("out.vkp");
    const int rc = runDraw("--script c.pms --save out.vkp");
    if (!c.result) {
      EXPECT_NE(rc, 0) << c.what;
      EXPECT_NE(contents("err.txt").find("cannot be chosen"), std::string::npos) << c.what << "\n" << contents("err.txt");
      continue;
    }
    ASSERT_EQ(rc, 0) << c.what << "\n" << contents("err.txt");
    EXPECT_EQ(contents("out.vkp"), contents(c.result)) << c.what;
  }
}

TEST(VkdrawApp, ARecoveryCopyIsOfferedAndTakenOrDropped) {
  vktest::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(savePlainAndDrawn("pic.vkp", "changed.vkp"));
  // A run that did not end normally left this copy beside the picture.
  std::ofstream(".pic.vkp.recovery", std::ios::binary) << contents("changed.vkp");
  script("yes.pms", "key y\nidle\n");
  ASSERT_EQ(runDraw("--script yes.pms --save out.vkp pic.vkp"), 0) << contents("err.txt");
  EXPECT_EQ(contents("out.vkp"), contents("changed.vkp"));
  // The run ended normally: its copy is gone.
  EXPECT_FALSE(exists(".pic.vkp.recovery"));
  std::ofstream(".pic.vkp.recovery", std::ios::binary) << contents("changed.vkp");
  script("no.pms", "key n\nidle\n");
  ASSERT_EQ(runDraw("--script no.pms --save out2.vkp pic.vkp"), 0) << contents("err.txt");
  EXPECT_EQ(contents("out2.vkp"), contents("pic.vkp"));
  EXPECT_FALSE(exists(".pic.vkp.recovery"));
}

// A run killed after the recovery period left its copy; the next start offers it and taking it
// gives the change back. (Headless, time jumps to the next due timer: the 30 seconds pass at
// once, and the last wait never ends before the kill.)
TEST(VkdrawApp, ARecoveryCopyOutlivesAKilledRun) {
  vktest::TempDir dir;
  ASSERT_NO_FATAL_FAILURE(savePlainAndDrawn("pic.vkp", "changed.vkp"));
  script("kill.pms", std::string(kRectangle) +
                         "wait 31000\nidle\nchoose \"File\"\nidle\nlocate \"Open...\"\nkey esc\nidle\nwait 1000000000\n");
  {
    vktest::Child app;
    std::vector<std::string> env = vktest::environmentFor("");
    env.push_back("LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp");
    ASSERT_TRUE(app.start({kDraw, "--script", "kill.pms", "pic.vkp"}, env, true));
    ASSERT_TRUE(app.waitFor("menu item \"Open...\"", 30000));
    ASSERT_TRUE(exists(".pic.vkp.recovery")) << "no recovery copy after the period";
    ::kill(app.pid(), SIGKILL);
  }
  EXPECT_EQ(contents(".pic.vkp.recovery"), contents("changed.vkp"));
  script("yes.pms", "key y\nidle\n");
  ASSERT_EQ(runDraw("--script yes.pms --save out.vkp pic.vkp"), 0) << contents("err.txt");
  EXPECT_EQ(contents("out.vkp"), contents("changed.vkp"));
}

// A file's name is the file system's (UTF-8); the title shows it in the windows' code page 866,
// when it was opened as after Save As.
TEST(VkdrawApp, TheTitleShowsTheFileNameInCodePage866) {
  vktest::TempDir dir;
  script("none.pms", "");
  ASSERT_EQ(runDraw("--script none.pms --save plain.vkp"), 0) << contents("err.txt");
  std::ofstream("\xD0\x94\xD0\xBE\xD0\xBC.vkp", std::ios::binary) << contents("plain.vkp");  // "Дом.vkp"
  // The title bar lies above the menu bar, over the 768 rows of the editor window.
  script("t.pms", "text 100 795\nkey s ctrl shift\nidle\nchar \xD0\xA1\xD0\xB0\xD0\xB4\nkey enter\nidle\ntext 100 795\n");
  ASSERT_EQ(runDraw("--script t.pms \xD0\x94\xD0\xBE\xD0\xBC.vkp"), 0) << contents("err.txt");
  const std::string out = contents("out.txt");
  EXPECT_NE(out.find("text at 100 795 \"\x84\xAE\xAC.vkp - vkdraw\""), std::string::npos) << out;
  EXPECT_NE(out.find("text at 100 795 \"\x91\xA0\xA4.vkp - vkdraw\""), std::string::npos) << out;  // "Сад"
  EXPECT_TRUE(exists("\xD0\xA1\xD0\xB0\xD0\xB4.vkp"));
}

// The framework's warning about a file that cannot be written goes to standard error and asks
// nothing: asked on a terminal, the windows would stand still until it was answered there. The
// program says itself that the save failed (a message box, Enter takes it away).
TEST(VkdrawApp, AFailedSaveAsksNothingOnTheTerminal) {
  vktest::TempDir dir;
  script("s.pms", std::string(kRectangle) + "key s ctrl\nidle\nchar /proc/no.vkp\nkey enter\nidle\nkey enter\nidle\n" +
                      "text 100 795\n");
  ASSERT_EQ(runDraw("--script s.pms"), 0) << contents("err.txt");
  EXPECT_EQ(contents("out.txt").find(std::string(mess1).substr(7, 20)), std::string::npos) << contents("out.txt");
  EXPECT_NE(contents("err.txt").find("/proc/no.vkp"), std::string::npos) << contents("err.txt");
  // Still unsaved.
  EXPECT_NE(contents("out.txt").find("\"*Untitled - vkdraw\""), std::string::npos) << contents("out.txt");
}

// A damaged picture chosen in File > Open is refused with a message box (the screen shows it,
// Enter takes it away); the picture shown, its file and the damaged file stay as they were,
// and Ctrl+S afterwards still saves the picture's own file.
TEST(VkdrawApp, ADamagedPictureIsRefusedAndNothingChanges) {
  vktest::TempDir dir;
  script("draw.pms", kRectangle);
  ASSERT_EQ(runDraw("--script draw.pms --save good.vkp"), 0);
  const std::string good = contents("good.vkp");
  struct Case {
    const char* what;
    std::string bytes;
  };
  for (const Case& c : {Case{"truncated", good.substr(0, good.size() / 2)}, Case{"not a picture", "hello\n"},
                        Case{"empty", ""}}) {
    std::ofstream("bad.vkp", std::ios::binary) << c.bytes;
    script("open.pms", "move 1000 20\nidle\nsnapshot before.png\nkey o ctrl\nidle\nchar bad.vkp\nkey enter\nidle\n"
                       "snapshot box.png\nkey enter\nidle\nsnapshot after.png\nkey s ctrl\nidle\n");
    ASSERT_EQ(runDraw("--script open.pms --save shown.vkp good.vkp"), 0) << c.what << "\n" << contents("err.txt");
    EXPECT_NE(contents("box.png"), contents("before.png")) << c.what << ": no message";
    EXPECT_EQ(contents("after.png"), contents("before.png")) << c.what;
    EXPECT_EQ(contents("shown.vkp"), good) << c.what;
    EXPECT_EQ(contents("good.vkp"), good) << c.what;
    EXPECT_EQ(contents("bad.vkp"), c.bytes) << c.what;
  }
}

// On a short window every item of the menu bar still takes a click (the object browser, which
// floats over the editor window, once covered the bar's left part).
TEST(VkdrawApp, EveryMenuBarItemTakesAClickOnAShortWindow) {
  vktest::TempDir dir;
  const char* const bar[] = {"File", "Edit", "View", "Help"};
  const char* const first[] = {"New", "Undo", "Zoom in", "User's guide"};
  std::string where;
  for (const char* item : bar) where += std::string("locate \"") + item + "\"\n";
  script("where.pms", where);
  ASSERT_EQ(runDraw("--size 600x400 --script where.pms"), 0) << contents("err.txt");
  std::vector<std::string> at;
  std::istringstream out(contents("out.txt"));
  for (std::string line; std::getline(out, line);) {
    int x = 0, y = 0;
    const size_t p = line.find("\" at ");
    if (line.rfind("menu item", 0) == 0 && std::sscanf(line.c_str() + p, "\" at %d %d", &x, &y) == 2)
      at.push_back(std::to_string(x) + " " + std::to_string(y));
  }
  ASSERT_EQ(at.size(), 4u) << contents("out.txt");
  std::string clicks;
  for (size_t i = 0; i < at.size(); ++i)
    clicks += "click 1 " + at[i] + "\nidle\nlocate \"" + first[i] + "\"\nkey esc\nidle\n";
  script("click.pms", clicks);
  EXPECT_EQ(runDraw("--size 600x400 --script click.pms"), 0) << contents("err.txt");
  for (const char* item : first)
    EXPECT_NE(contents("out.txt").find(std::string("menu item \"") + item + "\""), std::string::npos)
        << "the menu of \"" << item << "\" did not open";
}

// Ctrl with the wheel zooms by the keys' step, but about the pointer, not the window's centre
// (the editor window's test checks the point that stays).
TEST(VkdrawApp, TheWheelScrollsAndWithCtrlZoomsAsTheKeysDo) {
  vktest::TempDir dir;
  struct Case {
    const char* wheel;
    const char* keys;
    bool same;
  };
  for (const Case& c : {Case{"wheel 1 500 400 ctrl", "key +", false}, Case{"wheel 1 500 400", "key up", true},
                        Case{"wheel -2 500 400", "key down\nidle\nkey down", true},
                        Case{"wheel 1 500 400 shift", "key left", true}}) {
    script("w.pms", std::string(c.wheel) + "\nidle\nmove 1000 20\nidle\nsnapshot w.png\n");
    script("k.pms", std::string(c.keys) + "\nidle\nmove 1000 20\nidle\nsnapshot k.png\n");
    ASSERT_EQ(runDraw("--script w.pms"), 0) << c.wheel << "\n" << contents("err.txt");
    ASSERT_EQ(runDraw("--script k.pms"), 0) << c.keys << "\n" << contents("err.txt");
    EXPECT_EQ(contents("w.png") == contents("k.png"), c.same) << c.wheel << " against " << c.keys;
    script("none.pms", "move 1000 20\nidle\nsnapshot n.png\n");
    ASSERT_EQ(runDraw("--script none.pms"), 0);
    EXPECT_NE(contents("w.png"), contents("n.png")) << c.wheel << " changed nothing";
  }
}

// The width and height a PNG file's header gives (0, 0 when it is not one).
std::pair<unsigned, unsigned> pngSize(const std::string& bytes) {
  if (bytes.size() < 24 || bytes.compare(1, 3, "PNG") != 0) return {0, 0};
  auto be = [&bytes](size_t at) {
    unsigned v = 0;
    for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be(16), be(20)};
}

TEST(VkdrawApp, ExportTakesATypedSizeAndRefusesAWrongOne) {
  vktest::TempDir dir;
  struct Case {
    const char* typed;  // into the size dialog, after the file dialog
    unsigned w, h;      // 0, 0: nothing written
  };
  const Case cases[] = {
      {"key enter\n", 2600, 2200},                                  // the paper's size as offered
      {"char 1300\nkey enter\n", 1300, 1100},                       // a width alone: the height follows
      {"key tab\nchar 440\nkey enter\n", 520, 440},                // a height alone: the width follows
      {"char 300\nkey tab\nchar 100\nkey enter\n", 300, 100},      // both: as typed
      {"char 0\nkey enter\nidle\nkey enter\nidle\nkey esc\n", 0, 0},  // refused, then cancelled
      {"char abc\nkey enter\nidle\nkey enter\nidle\nkey esc\n", 0, 0},
      {"char 9000\nkey enter\nidle\nkey enter\nidle\nkey esc\n", 0, 0},
      {"key esc\n", 0, 0},
  };
  for (const Case& c : cases) {
    std::remove("e.png");
    script("e.pms", std::string("key e ctrl\nidle\nchar e.png\nkey enter\nidle\n") + c.typed + "idle\n");
    ASSERT_EQ(runDraw("--script e.pms"), 0) << c.typed << contents("err.txt");
    if (c.w == 0) {
      EXPECT_FALSE(exists("e.png")) << c.typed;
      continue;
    }
    EXPECT_EQ(pngSize(contents("e.png")), std::make_pair(c.w, c.h)) << c.typed;
  }
}

// Pixels of a colour in a PNG file.
long countColour(const std::string& png, uint32_t rgb) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  long n = 0;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    const int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if ((*reinterpret_cast<const uint32_t*>(d + y * stride + 4 * x) & 0xFFFFFF) == rgb) ++n;
  }
  cairo_surface_destroy(s);
  return n;
}

// A name of no kind the export knows is told before the size is asked, and the dialog comes back
// with it selected: typed over, it exports.
TEST(VkdrawApp, ExportRefusesANameOfNoKindBeforeTheSize) {
  vktest::TempDir dir;
  script("e.pms", "key e ctrl\nidle\nchar out.jpg\nkey enter\nidle\nkey enter\nidle\nchar out2\nkey enter\nidle\n"
                  "key enter\nidle\n");
  ASSERT_EQ(runDraw("--script e.pms"), 0) << contents("err.txt");
  EXPECT_TRUE(exists("out2.png"));
  EXPECT_FALSE(exists("out.jpg"));
}

TEST(VkdrawApp, APictureLargerThanTheWindowOpensWhole) {
  vktest::TempDir dir;
  const std::string sample = std::string(VK_SOURCE_DIR) + "/samples/house.vkp";
  // The sun lies far right and high on the paper, out of a 1024x768 window at one pixel a unit.
  script("s.pms", "move 1000 20\nidle\nsnapshot opened.png\nkey 1 ctrl\nidle\nsnapshot actual.png\n"
                  "key 0 ctrl\nidle\nsnapshot whole.png\n");
  ASSERT_EQ(runDraw("--script s.pms " + sample), 0) << contents("err.txt");
  const long sun = countColour("opened.png", 0xFFFF00);
  EXPECT_GT(sun, 2000) << "the sun is not shown whole";
  EXPECT_LT(countColour("actual.png", 0xFFFF00), sun);
  // Ctrl+0 shows it as opened (to the rounding of the view's steps).
  EXPECT_NEAR(countColour("whole.png", 0xFFFF00), sun, sun / 50);
  // Through File > Open as well.
  script("o.pms", "key o ctrl\nidle\nchar " + sample + "\nkey enter\nidle\nmove 1000 20\nidle\nsnapshot o.png\n");
  ASSERT_EQ(runDraw("--script o.pms"), 0) << contents("err.txt");
  EXPECT_GT(countColour("o.png", 0xFFFF00), 2000);
}

}  // namespace
