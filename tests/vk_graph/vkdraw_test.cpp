// The program a person draws with, driven headless by an input script the way a person uses it:
// a left click on an element edits it, a right click on a vertex opens the vertex menu, "Move Vertex" is chosen there (which pins
// the scenario), a left click on the vertex starts it, the pointer drags it, a second left
// click fixes it. The picture saved afterwards and the screen both show the move.
#include <gtest/gtest.h>

#include <cairo.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_POLYL.h"
#include "model_test.h"
#include "vk_arc.h"
#include "vk_olib.h"
#include "vk_pictf.h"
#include "vk_test.h"

namespace {

const std::string kDraw = std::string(VK_BINARY_DIR) + "/host/vkdraw/vkdraw";
// Script coordinates are editor-window pixels. On the desktop, and so in snapshots, the editor
// window's lower-left corner is at (kX, kY), above the status line (the program says so).
const int kX = 0, kY = 20;

int run(const std::string& command, std::string& out) {
  const std::string env = "LSAN_OPTIONS=suppressions=" + std::string(VK_TEST_DATA) + "/lsan.supp ";
  const int status = std::system((env + command + " >out.txt 2>err.txt").c_str());
  std::ifstream f("out.txt");
  std::stringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// 0x00RRGGBB of a desktop pixel (y up) in a snapshot.
uint32_t pixel(const std::string& png, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(png.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  const int h = cairo_image_surface_get_height(s);
  const unsigned char* d = cairo_image_surface_get_data(s);
  uint32_t px;
  std::memcpy(&px, d + (size_t)(h - 1 - y) * cairo_image_surface_get_stride(s) + 4 * (size_t)x, 4);
  cairo_surface_destroy(s);
  return px & 0xFFFFFF;
}

// Whether any pixel of the 7 by 7 block round (x, y) differs from `background` (the fill is a
// hatch: single pixels may fall between its lines).
bool painted(const std::string& png, int x, int y, uint32_t background) {
  for (int dy = -3; dy <= 3; ++dy)
    for (int dx = -3; dx <= 3; ++dx)
      if (pixel(png, x + dx, y + dy) != background) return true;
  return false;
}

std::string at(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }

TEST(Vkdraw, ScriptFreezesMoveVertexFromTheMenuAndMovesAVertex) {
  vktest::TempDir dir;
  // The sample square runs (250, 100) (450, 100) (450, 300) (250, 300); its vertex (450, 300)
  // goes to (500, 340).
  std::ofstream("move.pms") << "wait 50\nidle\n"
                            << "click 1 " << at(350, 200) << "\nidle\n"
                            << "click 2 " << at(450, 300) << "\nidle\n"
                            << "choose \"Move Vertex\"\nidle\n"
                            << "click 1 " << at(450, 300) << "\n"
                            << "move " << at(480, 320) << "\nmove " << at(500, 340) << "\nidle\n"
                            << "click 1 " << at(500, 340) << "\nidle\n"
                            << "snapshot after.png\n";
  std::string out;
  ASSERT_EQ(run(kDraw + " --script move.pms --save moved.vkp", out), 0) << std::string(reinterpret_cast<const char*>(vktest::readFile("err.txt").data()), vktest::readFile("err.txt").size());
  ASSERT_NE(out.find("ready editor at " + std::to_string(kX) + " " + std::to_string(kY)), std::string::npos) << out;

  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("moved.vkp", objects), VK_PICTURE_OK);
  VK_GOBJECT* o = static_cast<VK_GOBJECT*>(objects.First());
  ASSERT_NE(o, nullptr);
  VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o->First());
  ASSERT_NE(e, nullptr);
  const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(e->First());
  ASSERT_EQ(p->GetCount(), 3u);
  EXPECT_EQ(p->GetPoints()[0], VK_POINT(450, 100));
  EXPECT_EQ(p->GetPoints()[1], VK_POINT(500, 340));
  EXPECT_EQ(p->GetPoints()[2], VK_POINT(250, 300));
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(250, 100, 500, 340));
  objects.ClearAndDestroy();

  // On screen the element now reaches out to the moved vertex: a point inside the new outline
  // that lay outside the old square is painted in the element's colours, not the workplace's.
  const uint32_t workplace = pixel("after.png", kX + 500, kY + 500);
  EXPECT_TRUE(painted("after.png", kX + 465, kY + 250, workplace));
  EXPECT_FALSE(painted("after.png", kX + 492, kY + 150, workplace));  // still outside
}

// Whether two snapshots hold the same pixels.
bool samePixels(const std::string& a, const std::string& b) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(a.c_str());
  cairo_surface_t* t = cairo_image_surface_create_from_png(b.c_str());
  bool same = cairo_surface_status(s) == CAIRO_STATUS_SUCCESS && cairo_surface_status(t) == CAIRO_STATUS_SUCCESS &&
              cairo_image_surface_get_height(s) == cairo_image_surface_get_height(t) &&
              cairo_image_surface_get_stride(s) == cairo_image_surface_get_stride(t);
  if (same) {
    const size_t n = (size_t)cairo_image_surface_get_height(s) * cairo_image_surface_get_stride(s);
    same = std::memcmp(cairo_image_surface_get_data(s), cairo_image_surface_get_data(t), n) == 0;
  }
  cairo_surface_destroy(s);
  cairo_surface_destroy(t);
  return same;
}

// Esc in the middle of a scenario or a navigation mode cancels it as a right click at the
// pointer does: the screen is what the right click leaves (no feedback), the picture is
// unchanged, and the window is back to plain editing (a right click on the empty workplace opens
// its menu again).
TEST(Vkdraw, EscCancelsAScenarioUnderWayAsARightClickDoes) {
  struct Case {
    const char* what;
    std::string steps;  // from the workplace menu opened at (800, 600); the pointer ends at `last`
    std::string last;
  };
  auto steps = [](const char* menu, const char* item, const std::string& start, const std::string& to) {
    return std::string("choose \"") + menu + "\"\nidle\nchoose \"" + item + "\"\nidle\nclick 1 " + start +
           "\nidle\nmove " + to + "\nidle\n";
  };
  const Case cases[] = {
      {"moving an object", steps("Object", "Move object", at(350, 200), at(450, 300)), at(450, 300)},
      {"rotating an object", steps("Object", "Rote object", at(350, 250), at(420, 230)), at(420, 230)},
      {"zooming to a rectangle", steps("Navigation", "Scale", at(100, 100), at(300, 300)), at(300, 300)},
      {"moving a marked place", steps("Navigation", "Transpose", at(100, 100), at(300, 300)), at(300, 300)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vktest::TempDir dir;
    for (const char* how : {"esc", "right"}) {
      std::ofstream(std::string(how) + ".pms")
          << "wait 50\nidle\nclick 2 " << at(800, 600) << "\nidle\n"
          << c.steps << (how == std::string("esc") ? "key esc" : "click 2 " + c.last) << "\nidle\n"
          << "snapshot " << how << ".png\n"
          << "click 2 " << at(800, 600) << "\nidle\nlocate \"Object\"\nkey esc\nidle\n";
      std::string out;
      const int status = run(kDraw + " --script " + how + ".pms --save " + how + ".vkp", out);
      // The workplace menu opened again: "Object" was found in it (a script line that fails
      // makes the program end with 1).
      const std::vector<uint8_t> err = vktest::readFile("err.txt");
      EXPECT_EQ(status, 0) << how << ": " << std::string(err.begin(), err.end());
      VK_SLIST objects;
      ASSERT_EQ(VkLoadPicture((std::string(how) + ".vkp").c_str(), objects), VK_PICTURE_OK);
      VK_GOBJECT* o = static_cast<VK_GOBJECT*>(objects.First());
      ASSERT_NE(o, nullptr);
      EXPECT_EQ(static_cast<VK_GELEMENT*>(o->First())->GetCover(), VK_RECTANGLE(250, 100, 450, 300));
      objects.ClearAndDestroy();
    }
    EXPECT_TRUE(samePixels("esc.png", "right.png"));
  }
}

// "Add brother from lib" in the object browser of the sample square: the dialog opens on the
// library's first name and Enter takes it; the object follows the pointer and a left click
// fixes it with its centre there, after the square's object (Ctrl+Z takes it away again); a
// right click or Esc gives it up: the picture is stored as without the command, byte for byte,
// the screen is the same either way and the window is back to plain editing (a right click on
// the empty workplace opens its menu).
TEST(Vkdraw, ObjectFromTheLibraryIsPlacedWhereTheUserClicks) {
  vktest::TempDir dir;
  {
    VK_OBJECT_LIB lib("default.aol");
    std::unique_ptr<VK_GOBJECT> tree(modeltest::object({modeltest::rectangle(0, 0, 40, 60)}));
    tree->SetName(VK_STRING("Tree"));
    tree->AppendSubObject(modeltest::object({modeltest::rectangle(50, 0, 70, 20)}));
    ASSERT_TRUE(lib.AddObject("Tree", *tree));
  }
  // Headless, the browser's label of the square's object lies at (96, 384) of the editor window.
  const std::string start = "wait 50\nidle\nclick 2 " + at(96, 384) +
                            "\nidle\nchoose \"Add brother from lib\"\nidle\nwait 200\nkey enter\nidle\nmove " +
                            at(620, 400) + "\nidle\nmove " + at(650, 420) + "\nidle\n";
  const std::string after = "snapshot END.png\nclick 2 " + at(950, 700) + "\nidle\nlocate \"Object\"\nkey esc\nidle\n";
  struct Case {
    const char* name;
    std::string steps;
  };
  const Case cases[] = {
      {"plain", "wait 50\nidle\n"},
      {"fixed", start + "click 1 " + at(650, 420) + "\nidle\n"},
      {"undone", start + "click 1 " + at(650, 420) + "\nidle\nkey z ctrl\nidle\n"},
      {"right", start + "click 2 " + at(650, 420) + "\nidle\n" + after},
      {"esc", start + "key esc\nidle\n" + after},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string steps = c.steps;
    if (steps.find("END") != std::string::npos) steps.replace(steps.find("END"), 3, c.name);
    std::ofstream(std::string(c.name) + ".pms") << steps;
    std::string out;
    const int status = run(kDraw + " --script " + c.name + ".pms --save " + c.name + ".vkp", out);
    const std::vector<uint8_t> err = vktest::readFile("err.txt");
    EXPECT_EQ(status, 0) << std::string(err.begin(), err.end());
  }
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("fixed.vkp", objects), VK_PICTURE_OK);
  ASSERT_EQ(objects.Entries(), 2u);
  const VK_GOBJECT* placed = static_cast<VK_GOBJECT*>(objects.Last());
  EXPECT_EQ(placed->GetName(), VK_STRING("Tree"));
  EXPECT_EQ(placed->GetSubObjects().Entries(), 1u);
  const VK_RECTANGLE r = placed->FullCover();
  EXPECT_EQ(VK_POINT((r.x1 + r.x2) / 2, (r.y1 + r.y2) / 2), VK_POINT(650, 420));
  objects.ClearAndDestroy();
  for (const char* given : {"undone", "right", "esc"})
    EXPECT_TRUE(vktest::readFile(std::string(given) + ".vkp") == vktest::readFile("plain.vkp")) << given;
  EXPECT_TRUE(samePixels("esc.png", "right.png"));
}

// A vertex deleted from the roof of the sample house (which makes the roof's cover and the
// house's smaller) is one change: one Undo brings the house back as it was, and the Undo does
// not itself become a change (a second Undo has nothing left to do).
TEST(Vkdraw, DeletingAVertexIsUndoneInOneStep) {
  vktest::TempDir dir;
  const std::string sample = std::string(VK_SOURCE_DIR) + "/samples/house.vkp";
  // Headless, the house's roof has its right corner at (679, 354) of the editor window.
  const std::string corner = at(679, 354);
  const std::string del = "wait 50\nidle\nclick 2 " + corner + "\nidle\nchoose \"Delete Veretx\"\nidle\nclick 1 " +
                          corner + "\nidle\nmove " + at(750, 200) + "\nidle\n";
  std::string out;
  std::ofstream("deleted.pms") << del;
  ASSERT_EQ(run(kDraw + " --script deleted.pms --save deleted.vkp " + sample, out), 0);
  std::ofstream("undone.pms") << del << "key z ctrl\nidle\nmove " << at(760, 210) << "\nidle\n";
  ASSERT_EQ(run(kDraw + " --script undone.pms --save undone.vkp " + sample, out), 0);
  std::ofstream("twice.pms") << del << "key z ctrl\nidle\nkey z ctrl\nidle\n";
  ASSERT_EQ(run(kDraw + " --script twice.pms --save twice.vkp " + sample, out), 0);

  auto roofPoints = [](const char* file) {
    VK_SLIST objects;
    EXPECT_EQ(VkLoadPicture(file, objects), VK_PICTURE_OK);
    VK_GOBJECT* house = static_cast<VK_GOBJECT*>(objects.First());
    VK_GELEMENT* roof = house ? static_cast<VK_GELEMENT*>(house->First()) : nullptr;
    const uint32_t n = roof ? static_cast<const VK_POLYLINE*>(roof->First())->GetCount() : 0;
    objects.ClearAndDestroy();
    return n;
  };
  EXPECT_EQ(roofPoints("deleted.vkp"), 2u);
  EXPECT_EQ(roofPoints("undone.vkp"), 3u);
  EXPECT_TRUE(vktest::readFile("undone.vkp") == vktest::readFile(sample));
  EXPECT_TRUE(vktest::readFile("twice.vkp") == vktest::readFile(sample));
}

// "Insert Edge" from the vertex menu splits the sample square at its vertex (450, 300) and lets
// the user draw the new contour there at once: the contour editor that started the split is
// replaced while its own handler runs, and the element holds an empty contour until the first
// click. The program goes on (no crash), the element's mark stays round the square while the
// new contour has no point (it does not reach out to the paper's origin), the saved element is
// the head of the square, the new contour through the two clicks and the rest, and one Undo
// gives the square back.
TEST(Vkdraw, AContourInsertedAtAVertexIsDrawnThereAndUndoneInOneStep) {
  struct Case {
    const char* item;
    unsigned long contourClass;
    bool endsWithRightClick;  // an arc is complete with its second click
  };
  const Case cases[] = {{"Smooth line", 4622, true}, {"Polyline", 4618, true}, {"Arc", 4620, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    vktest::TempDir dir;
    const std::string insert =
        "wait 50\nidle\nclick 1 " + at(350, 200) + "\nidle\nclick 2 " + at(450, 300) +
        "\nidle\nchoose \"Insert Edge\"\nidle\nchoose \"" + c.item + "\"\nidle\nmove " + at(450, 300) +
        "\nidle\nclick 1 " + at(450, 300) + "\nidle\nmove " + at(500, 350) + "\nidle\nsnapshot started.png\nclick 1 " +
        at(500, 350) + "\nidle\nmove " + at(550, 320) + "\nidle\nclick 1 " + at(550, 320) + "\nidle\n" +
        (c.endsWithRightClick ? "click 2 " + at(560, 320) + "\nidle\n" : "") + "move " + at(800, 700) + "\nidle\n";
    std::string out;
    std::ofstream("insert.pms") << insert;
    ASSERT_EQ(run(kDraw + " --script insert.pms --save inserted.vkp", out), 0);
    std::ofstream("undo.pms") << insert << "key z ctrl\nidle\n";
    ASSERT_EQ(run(kDraw + " --script undo.pms --save undone.vkp", out), 0);
    std::ofstream("plain.pms") << "wait 50\nidle\n";
    ASSERT_EQ(run(kDraw + " --script plain.pms --save plain.vkp", out), 0);

    // Left of the square (right of the object browser), on the lines of its top and bottom
    // edges: the workplace, not a mark.
    const uint32_t workplace = pixel("started.png", kX + 220, kY + 500);
    EXPECT_EQ(pixel("started.png", kX + 220, kY + 300), workplace);
    EXPECT_EQ(pixel("started.png", kX + 220, kY + 100), workplace);

    VK_SLIST objects;
    ASSERT_EQ(VkLoadPicture("inserted.vkp", objects), VK_PICTURE_OK);
    VK_GOBJECT* o = static_cast<VK_GOBJECT*>(objects.First());
    ASSERT_NE(o, nullptr);
    VK_GELEMENT* e = static_cast<VK_GELEMENT*>(o->First());
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->Entries(), 3u);
    VK_SLIST_ITERATOR it(*e);
    const VK_POLYLINE* head = static_cast<const VK_POLYLINE*>(it());
    const VK_EDGE* inserted = static_cast<const VK_EDGE*>(it());
    const VK_POLYLINE* rest = static_cast<const VK_POLYLINE*>(it());
    EXPECT_EQ(std::vector<VK_POINT>(head->GetPoints(), head->GetPoints() + head->GetCount()),
              (std::vector<VK_POINT>{VK_POINT(450, 100), VK_POINT(450, 300)}));
    ASSERT_EQ(inserted->ClassId(), c.contourClass);
    if (c.contourClass == 4620) {
      EXPECT_EQ(static_cast<const VK_ARC*>(inserted)->GetMiddlePoint(), VK_POINT(500, 350));
    } else {
      const VK_POLYLINE* p = static_cast<const VK_POLYLINE*>(inserted);
      EXPECT_EQ(std::vector<VK_POINT>(p->GetPoints(), p->GetPoints() + p->GetCount()),
                (std::vector<VK_POINT>{VK_POINT(500, 350), VK_POINT(550, 320)}));
    }
    EXPECT_EQ(inserted->LastPoint(), VK_POINT(550, 320));
    EXPECT_EQ(std::vector<VK_POINT>(rest->GetPoints(), rest->GetPoints() + rest->GetCount()),
              (std::vector<VK_POINT>{VK_POINT(250, 300)}));
    EXPECT_EQ(e->GetCover().x1, 250);
    EXPECT_EQ(e->GetCover().y1, 100);
    objects.ClearAndDestroy();
    EXPECT_TRUE(vktest::readFile("undone.vkp") == vktest::readFile("plain.vkp"));
  }
}

// Undo rebuilds the editors without a click; the element scenario the user pinned goes on. With
// "Move Element" pinned, a move undone leaves the square where it was and the next click on it
// moves it again (it does not fall to contour editing while the menu still shows the pin).
TEST(Vkdraw, APinnedMoveElementSurvivesAnUndo) {
  vktest::TempDir dir;
  std::ofstream("pinned.pms") << "wait 50\nidle\nclick 2 " << at(350, 200) << "\nidle\nchoose \"Move Element\"\nidle\n"
                              << "click 1 " << at(350, 200) << "\nidle\nmove " << at(400, 250) << "\nidle\nclick 1 "
                              << at(400, 250) << "\nidle\nmove " << at(800, 700) << "\nidle\nkey z ctrl\nidle\nmove "
                              << at(350, 200) << "\nidle\ntext 10 -10\nclick 1 " << at(350, 200) << "\nidle\nmove "
                              << at(380, 230) << "\nidle\nclick 1 " << at(380, 230) << "\nidle\n";
  std::string out;
  ASSERT_EQ(run(kDraw + " --script pinned.pms --save pinned.vkp", out), 0);
  EXPECT_NE(out.find("text at 10 -10 \"To select movable element click left mouse button\""), std::string::npos) << out;
  VK_SLIST objects;
  ASSERT_EQ(VkLoadPicture("pinned.vkp", objects), VK_PICTURE_OK);
  VK_GOBJECT* o = static_cast<VK_GOBJECT*>(objects.First());
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(static_cast<VK_GELEMENT*>(o->First())->GetCover(), VK_RECTANGLE(280, 130, 480, 330));
  objects.ClearAndDestroy();
}

// The status line under the editor window shows the window's description as a person works: the
// hint of the scenario under way or of what the pointer is over, and the window's own text once
// a scenario has ended (committed, cancelled) and the pointer is over nothing. `text 10 -10`
// reads the window just below the editor window's lower-left corner: the status line.
TEST(Vkdraw, StatusLineShowsTheHintsAsScenariosRunAndEnd) {
  const std::string idle = "Press right mouse button to display object editor property";
  const std::string look = "idle\ntext 10 -10\n";
  struct Case {
    const char* what;
    std::string steps;
    std::vector<std::string> shown;  // the status line at each `look`
  };
  const Case cases[] = {
      {"moving an object, committed",
       "wait 50\nidle\ntext 10 -10\nclick 2 800 600\nidle\nchoose \"Object\"\nidle\nchoose \"Move object\"\nidle\n"
       "click 1 350 200\nidle\nmove 400 250\n" + look + "click 1 400 250\nidle\nmove 900 600\n" + look,
       {idle, "To fix object at new position click left button or click right to cancel", idle}},
      {"zooming to a rectangle, cancelled with Esc",
       "wait 50\nidle\nclick 2 800 600\nidle\nchoose \"Navigation\"\nidle\nchoose \"Scale\"\nidle\nmove 100 100\n" +
           look + "click 1 100 100\nidle\nmove 180 180\n" + look + "key esc\n" + look,
       {"Click left button to start paint scale rectangle, or right button to cancel navigation",
        "Click left button to zoom scale rectangle, or right button to cancel navigation", idle}},
      {"a pinned vertex move: hovering, dragging, fixed, moved away",
       "wait 50\nidle\nclick 1 350 200\nidle\nclick 2 450 300\nidle\nchoose \"Move Vertex\"\nidle\nmove 450 300\n" +
           look + "click 1 450 300\nidle\nmove 480 320\n" + look + "click 1 480 320\nidle\nmove 900 700\n" + look,
       {"Click left mouse button to begin move vretex", "To fix moved vertex click left mouse button", idle}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vktest::TempDir dir;
    std::ofstream("status.pms") << c.steps;
    std::string out;
    ASSERT_EQ(run(kDraw + " --script status.pms", out), 0) << out;
    std::vector<std::string> shown;
    const std::string mark = "text at 10 -10 \"";
    for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + 1)) {
      const size_t from = at + mark.size(), end = out.find("\"\n", from);
      shown.push_back(out.substr(from, end == std::string::npos ? std::string::npos : end - from));
    }
    EXPECT_EQ(shown, c.shown) << out;
  }
}

}  // namespace
