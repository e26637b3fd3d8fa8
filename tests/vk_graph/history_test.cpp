// Undo and redo through the editor window. The oracle: from a picture, a seeded random run of
// scenarios and commands (root and object editor scenarios with colour and texture picks,
// vertex moves, the creation commands: rectangles, polylines, arcs, texts, library elements and
// library objects, new objects, the browser's new-object commands, renames, drags in the
// browser), the stored picture kept after each event; an event that changes the picture makes
// exactly one step, and one that does not makes none (a creation is one step however many
// clicks it takes). Undoing all the way gives back, byte for byte, the stored picture at each
// point on the way; redoing all the way gives back each again up to the last. After every step,
// undo and redo the index agrees with a reading of the tree; after every action, undo and redo
// the screen agrees with a fresh repaint.
//
// VK_HISTORY_SEEDS=N runs N seeds instead of the few of the test command (from seed 1, or
// from VK_HISTORY_FIRST_SEED).
#include <gtest/gtest.h>

#include <cairo.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_GOBJ.h"
#include "VK_PLEDT.h"
#include "VK_POLYL.h"
#include "VK_STOR.h"
#include "desk_test.h"
#include "vk_geedt.h"
#include "vk_geint.h"
#include "vk_ghist.h"
#include "vk_goedt.h"
#include "vk_gtext.h"
#include "vk_txtur.h"
#include "VK_EVENT.h"
#include "vk_olib.h"
#include "vk_oview.h"
#include "vk_pictf.h"
#include "vk_redt.h"
#include "vk_sbar.h"
#include "vk_test.h"
#include "vk_zord.h"
#include "graph_test.h"

namespace {

VK_GELEMENT* square(int x, int y, int side) {
  VK_GELEMENT* e = new VK_GELEMENT(VK_POINT(x, y));
  VK_POLYLINE* p = new VK_POLYLINE;
  for (const VK_POINT& q : {VK_POINT(x + side, y), VK_POINT(x + side, y + side), VK_POINT(x, y + side)}) p->Increase(q);
  p->RecalcInsideCover();
  e->Append(p);
  e->LinkChain();
  e->CorrectCover();
  return e;
}

VK_GOBJECT* objectOf(const char* name, std::vector<VK_GELEMENT*> elements) {
  VK_GOBJECT* o = new VK_GOBJECT;
  o->SetName(VK_STRING(name));
  for (VK_GELEMENT* e : elements) o->Append(e);
  o->CorrectCover();
  return o;
}

// The picture's stored form, as a picture file holds it.
std::string stored(const VK_SLIST& paper) {
  VK_SLIST list;
  VK_SLIST_ITERATOR it(paper);
  while (VK_OBJECT* o = it()) list.Append(o);
  char* buffer = nullptr;
  size_t size = 0;
  std::string out;
  {
    VK_STORAGE s;
    s.file = open_memstream(&buffer, &size);
    EXPECT_TRUE(list.StoreTo(&s));
    std::fclose(s.file);
    s.file = nullptr;
    out.assign(buffer, size);
  }
  std::free(buffer);
  while (list.GetFirst()) {
  }
  return out;
}

void preorder(const VK_SLIST& list, std::vector<VK_GOBJECT*>& out) {
  VK_SLIST_ITERATOR it(list);
  while (VK_OBJECT* x = it()) {
    out.push_back(static_cast<VK_GOBJECT*>(x));
    preorder(static_cast<VK_GOBJECT*>(x)->GetSubObjects(), out);
  }
}

std::vector<VK_GELEMENT*> elementsOf(const VK_GOBJECT& o) {
  std::vector<VK_GELEMENT*> v;
  VK_SLIST_ITERATOR it(o);
  while (VK_OBJECT* x = it()) v.push_back(static_cast<VK_GELEMENT*>(x));
  return v;
}

void collect(VK_GELEMENT* e, void* data) { static_cast<std::vector<VK_GELEMENT*>*>(data)->push_back(e); }

class History : public desktest::Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    win = new VK_GEDITOR_INTERFACE(VK_VCOORD(0, 0, 0, 0));
    frame = std::make_unique<VK_FRAME>(VK_VCOORD(10, 10, 600, 440), "history", win, FCF_TITLEBAR | FCF_SIZEBORDER);
    ASSERT_TRUE(frame->SystemCreate());
    run();
    objectSlots = VK_GOBJECT_EDITOR::table();
    saveSlots();
    savedTexture = VK_GELEMENT::GetDefaultTexture();
  }
  void TearDown() override {
    if (win) win->GetRoot()->RemoveScenario();
    restoreSlots();
    VK_GELEMENT::SetDefaultTexture(savedTexture);
    frame.reset();
    Desk::TearDown();
  }

  // The frozen scenarios are the editor classes' own; each test leaves them as it found them.
  void saveSlots() {
    VK_ROOT_EDITOR* r = win->GetRoot();
    for (unsigned long i = 0; i < r->GetFreezArrayLength(); ++i) rootSaved.push_back(r->GetFreezArray()[i]);
    VK_GOBJECT_EDITOR probe;
    for (unsigned long i = 0; i < probe.GetFreezArrayLength(); ++i) objectSaved.push_back(probe.GetFreezArray()[i]);
  }
  void restoreSlots() {
    if (!win) return;
    VK_ROOT_EDITOR* r = win->GetRoot();
    for (unsigned long i = 0; i < rootSaved.size(); ++i) r->GetFreezArray()[i] = rootSaved[i];
    VK_GOBJECT_EDITOR probe;
    for (unsigned long i = 0; i < objectSaved.size(); ++i) probe.GetFreezArray()[i] = objectSaved[i];
  }

  void take(std::vector<VK_GOBJECT*> objects) {
    VK_SLIST list;
    for (VK_GOBJECT* o : objects) list.Append(o);
    win->TakePicture(list);
    run();
  }
  // A random picture: a few objects of a few squares, one with a sub-object.
  void randomPicture(std::mt19937& rng) {
    std::uniform_int_distribution<int> x(40, 480), y(40, 330), side(25, 60), count(1, 3);
    std::vector<VK_GOBJECT*> objects;
    for (int k = 0; k < 4; ++k) {
      std::vector<VK_GELEMENT*> es;
      for (int n = count(rng); n > 0; --n) es.push_back(square(x(rng), y(rng), side(rng)));
      objects.push_back(objectOf(("O" + std::to_string(k)).c_str(), es));
    }
    objects[1]->AppendSubObject(objectOf("Sub", {square(x(rng), y(rng), side(rng))}));
    objects[1]->CorrectCover();
    take(objects);
  }

  std::string picture() const { return stored(*win->GetPaper()); }
  unsigned long send(unsigned long code, VK_POINT p) {
    win->MouseEditHandle(code, p);
    settle();
    return win->LastEditResult();
  }
  // After each event or command: a new step holds the picture as it is now, which differs from
  // the one before; one event makes one step at most.
  void settle() {
    if (states.empty()) return;
    const size_t steps = win->GetHistory()->UndoSteps();
    if (steps == states.size() - 1) return;
    ASSERT_EQ(steps, states.size()) << "one event made several steps, or a step went";
    const std::string now = picture();
    ASSERT_FALSE(now == states.back()) << "a step without a change";
    states.push_back(now);
    // The editors, the browser and the commands keep the index as the undo puts it back.
    SCOPED_TRACE("step " + std::to_string(states.size() - 1));
    expectIndexAgrees();
  }

  // The index holds every object in preorder, every element of each in its list's reverse
  // order, and files each element so that a query of its cover finds it.
  void expectIndexAgrees() {
    VK_QTREE* index = win->GetZOrder();
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    ASSERT_EQ(index->Objects(), objects.size());
    std::vector<VK_GELEMENT*> all;
    for (uint32_t k = 0; k < objects.size(); ++k) {
      ASSERT_EQ(index->GetObject(k), objects[k]) << k;
      std::vector<VK_GELEMENT*> es = elementsOf(*objects[k]);
      all.insert(all.end(), es.rbegin(), es.rend());
    }
    VK_ZSELECT_TREE everything;
    // Scaling scenarios can throw elements millions of units off the paper.
    const int32_t far = std::numeric_limits<int32_t>::max();
    index->Select(VK_RECTANGLE(-far, -far, far, far), everything);
    std::vector<VK_GELEMENT*> read;
    everything.ApplyDec(collect, &read);
    ASSERT_EQ(read, all);
    for (VK_GELEMENT* e : all) {
      VK_ZSELECT_TREE near;
      index->Select(e->GetCover(), near);
      std::vector<VK_GELEMENT*> found;
      near.ApplyDec(collect, &found);
      ASSERT_NE(std::find(found.begin(), found.end(), e), found.end());
      for (VK_GELEMENT* f : found) {
        const VK_RECTANGLE& a = f->GetCover();
        const VK_RECTANGLE& b = e->GetCover();
        EXPECT_FALSE(a.x2 < b.x1 || b.x2 < a.x1 || a.y2 < b.y1 || b.y2 < a.y1);
      }
    }
  }

  // The editor window's pixels as the desktop shows them.
  std::string screen() {
    run();
    RECTL r;
    WinQueryWindowRect(win->GetHandle(), &r);
    POINTL p[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(win->GetHandle(), HWND_DESKTOP, p, 2);
    cairo_surface_t* s = pmQueryDesktopSurface();
    cairo_surface_flush(s);
    const int h = cairo_image_surface_get_height(s), stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    screenWidth = p[1].x - p[0].x;
    std::string px;
    for (LONG y = p[0].y; y < p[1].y; ++y)
      px.append(reinterpret_cast<const char*>(d) + (size_t)(h - 1 - y) * stride + 4 * (size_t)p[0].x,
                4 * (size_t)(p[1].x - p[0].x));
    return px;
  }
  // The window after an undo or redo, painted where it was invalidated, against a full
  // repaint followed by a repaint of that same area. A repaint of part of the window differs
  // from a repaint of all of it in a few pixels on figure edges and exclusive-or marks with no
  // undo involved (up to about 40 seen); a figure left unpainted or painted from a stale index
  // differs by its whole outline (hundreds).
  void expectScreenIsAFreshRepaint(size_t allowed = 64) {
    RECTL update{0, 0, 0, 0};
    const bool invalid = WinQueryUpdateRect(win->GetHandle(), &update) && update.xRight > update.xLeft &&
                         update.yTop > update.yBottom;
    const std::string shown = screen();
    win->Invalidate();
    std::string fresh = screen();
    if (invalid) {
      WinInvalidateRect(win->GetHandle(), &update, FALSE);
      fresh = screen();
    }
    ASSERT_EQ(shown.size(), fresh.size());
    size_t differing = 0;
    // Where they differ, in pixels from the window's top left corner.
    long x1 = LONG_MAX, y1 = LONG_MAX, x2 = -1, y2 = -1;
    for (size_t i = 0; i < shown.size(); i += 4) {
      if (shown.compare(i, 4, fresh, i, 4) == 0) continue;
      ++differing;
      const long x = static_cast<long>(i / 4) % screenWidth, y = static_cast<long>(i / 4) / screenWidth;
      x1 = std::min(x1, x), x2 = std::max(x2, x), y1 = std::min(y1, y), y2 = std::max(y2, y);
    }
    EXPECT_LE(differing, allowed) << "the screen differs from a fresh repaint in " << differing << " pixels, within ("
                              << x1 << ", " << y1 << ")-(" << x2 << ", " << y2 << "); repainted: (" << update.xLeft << ", "
                              << update.yBottom << ")-(" << update.xRight << ", " << update.yTop << ") from the lower left";
  }

  // The picture saved and read back, filed into a fresh index, paints what the window's index
  // paints.
  void expectReadPicturePaintsTheSame() {
    VK_SLIST top;
    VK_SLIST_ITERATOR it(*win->GetPaper());
    while (VK_OBJECT* o = it()) top.Append(o);
    ASSERT_EQ(VkStorePicture("saved.vkp", top), VK_PICTURE_OK);
    while (top.GetFirst()) {
    }
    VK_SLIST read;
    ASSERT_EQ(VkLoadPicture("saved.vkp", read), VK_PICTURE_OK);
    VK_QTREE fresh(VK_GEDITOR_INTERFACE::PaperRectangle, 4);
    VK_SLIST_ITERATOR r(read);
    while (VK_OBJECT* o = r()) fresh.InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
    auto paint = [](const VK_QTREE& index) {
      graphtest::Canvas canvas(700, 500);
      VK_ZSELECT_TREE shown;
      index.Select(VK_RECTANGLE(0, 0, 699, 499), shown);
      shown.PaintContains(canvas.ps);
      return canvas.snapshot();
    };
    EXPECT_TRUE(paint(*win->GetZOrder()) == paint(fresh));
    read.ClearAndDestroy();
  }
  static std::string shapeOf(const VK_SLIST& list) {
    std::string out;
    VK_SLIST_ITERATOR it(list);
    while (VK_OBJECT* x = it()) {
      const VK_GOBJECT* o = static_cast<const VK_GOBJECT*>(x);
      out += std::string(out.empty() ? "" : ",") + o->GetName().Data();
      if (!o->GetSubObjects().IsEmpty()) out += "(" + shapeOf(o->GetSubObjects()) + ")";
    }
    return out;
  }

  VK_GELEMENT* randomElement(std::mt19937& rng, VK_GOBJECT* in = nullptr) {
    std::vector<VK_GOBJECT*> objects;
    if (in) objects.push_back(in); else preorder(*win->GetPaper(), objects);
    std::vector<VK_GELEMENT*> all;
    for (VK_GOBJECT* o : objects)
      for (VK_GELEMENT* e : elementsOf(*o)) all.push_back(e);
    if (all.empty()) return nullptr;
    return all[std::uniform_int_distribution<size_t>(0, all.size() - 1)(rng)];
  }
  static VK_POINT centre(const VK_GELEMENT* e) {
    const VK_RECTANGLE& c = e->GetCover();
    return VK_POINT((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2);
  }

  // Root scenarios: a row frozen, started on an element's object, dragged, ended.
  void rootScenario(std::mt19937& rng) {
    static const int rows[] = {VK_ROOT_EDITOR::MoveRow, VK_ROOT_EDITOR::CopyRow, VK_ROOT_EDITOR::RoteRow,
                               VK_ROOT_EDITOR::ScaleRow, VK_ROOT_EDITOR::HorizShiftRow};
    VK_GELEMENT* e = randomElement(rng);
    if (!e) return;
    const int row = rows[std::uniform_int_distribution<int>(0, 4)(rng)];
    VK_ROOT_EDITOR* root = win->GetRoot();
    doing = "root editor row " + std::to_string(row);
    root->FreezScenario(&VK_ROOT_EDITOR::table()[row]);
    const VK_POINT a = centre(e);
    std::uniform_int_distribution<int> d(-40, 40);
    const VK_POINT b(a.x + d(rng), a.y + d(rng));
    send(VK_SC_LEFT, a);
    send(VK_SC_MOVE, VK_POINT((a.x + b.x) / 2, (a.y + b.y) / 2));
    send(VK_SC_MOVE, b);
    send(std::uniform_int_distribution<int>(0, 5)(rng) ? VK_SC_LEFT : VK_SC_RIGHT, b);
    root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::EditObjectsRow]);
    send(VK_SC_LEFT, a);  // back to editing elements, on that object
  }

  // Object editor scenarios on an element of the current object.
  void objectScenario(std::mt19937& rng) {
    static const int rows[] = {VK_GOBJECT_EDITOR::MoveRow,      VK_GOBJECT_EDITOR::CopyRow,
                               VK_GOBJECT_EDITOR::KillRow,      VK_GOBJECT_EDITOR::PopUpRow,
                               VK_GOBJECT_EDITOR::ForeColorRow, VK_GOBJECT_EDITOR::BackColorRow,
                               VK_GOBJECT_EDITOR::RoteRow,      VK_GOBJECT_EDITOR::ScaleRow,
                               VK_GOBJECT_EDITOR::VertShiftRow, VK_GOBJECT_EDITOR::TextureRow};
    VK_ROOT_EDITOR* root = win->GetRoot();
    VK_GOBJECT_EDITOR* oe = root->GetObjectEditor();
    VK_GELEMENT* e = randomElement(rng, root->GetCurrentObject());
    if (!oe || !e) return;
    const int row = rows[std::uniform_int_distribution<int>(0, 9)(rng)];
    doing = "object editor row " + std::to_string(row);
    win->SetDefaultForeColor(std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(rng));
    win->SetDefaultBackColor(std::uniform_int_distribution<uint32_t>(0, 0xFFFFFF)(rng));
    // A sample of the texture palette: a pattern and a line width.
    VK_TEXTURE sample;
    sample.SetPattern(static_cast<uint16_t>(std::uniform_int_distribution<int>(1, 16)(rng)));
    sample.SetLineWidth(std::uniform_int_distribution<int32_t>(0, 4)(rng));
    win->SetTexture(&sample, nullptr, 0, nullptr);
    oe->FreezScenario(&VK_GOBJECT_EDITOR::table()[row]);
    const VK_POINT a = centre(e);
    std::uniform_int_distribution<int> d(-40, 40);
    const VK_POINT b(a.x + d(rng), a.y + d(rng));
    send(VK_SC_LEFT, a);
    send(VK_SC_MOVE, VK_POINT((a.x + b.x) / 2, (a.y + b.y) / 2));
    send(VK_SC_MOVE, b);
    send(VK_SC_LEFT, b);
    if ((oe = root->GetObjectEditor()) != nullptr) {
      oe->RemoveScenario();
      oe->FreezScenario(&VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::EditElementRow]);
    }
  }

  // A vertex of an element of the current object dragged through the contour editor.
  void vertexMove(std::mt19937& rng) {
    VK_ROOT_EDITOR* root = win->GetRoot();
    VK_GELEMENT* e = randomElement(rng, root->GetCurrentObject());
    if (!e) return;
    send(VK_SC_LEFT, centre(e));
    VK_GOBJECT_EDITOR* oe = root->GetObjectEditor();
    VK_GELEMENT_EDITOR* ee = oe ? oe->GetElementEditor() : nullptr;
    VK_EDGE_EDITOR* edge = ee ? ee->GetEdgeEditor() : nullptr;
    if (!edge || !edge->IsKindOf(VK_POLYLINE_EDITOR::Id)) return;
    edge->FreezScenario(&edge->FullScenariosArray()[5]);  // "Move Vertex"
    const VK_RECTANGLE c = e->GetCover();
    const VK_POINT v(c.x2, c.y2);
    std::uniform_int_distribution<int> d(-30, 30);
    const VK_POINT to(v.x + d(rng), v.y + d(rng));
    send(VK_SC_LEFT, v);
    send(VK_SC_MOVE, to);
    send(VK_SC_LEFT, to);
  }

  void newObject(std::mt19937& rng) {
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    VK_GOBJECT* parent = std::uniform_int_distribution<int>(0, 2)(rng) == 0
                             ? objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)]
                             : nullptr;
    win->AddNewObject(parent, ("New" + std::to_string(rng() % 100)).c_str());
    settle();
  }

  // A host renames an object and tells the window.
  void rename(std::mt19937& rng) {
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)]->SetName(
        VK_STRING(("Name" + std::to_string(rng() % 1000)).c_str()));
    win->NoteChanges();
    settle();
  }

  // An object dragged in the browser onto another's row (it becomes its last sub-object) or
  // into the gap after it (its next brother).
  void browserDrag(std::mt19937& rng) {
    VK_OBJECT_VIEW* view = win->GetObjectView();
    if (!view || !view->GetHandle()) return;
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    std::uniform_int_distribution<size_t> pick(0, objects.size() - 1);
    VK_GOBJECT* dragged = objects[pick(rng)];
    VK_GOBJECT* target = objects[pick(rng)];
    VK_POINT from, to;
    if (dragged->IsContains(target, 1) || !view->GetObjectPosition(dragged, from) ||
        !view->GetObjectPosition(target, to))
      return;
    const long rh = view->RowHeight();
    const VK_POINT a(from.x + 26, from.y - rh / 2);
    const VK_POINT b = rng() % 2 ? VK_POINT(to.x - 2, to.y - rh / 2) : VK_POINT(to.x - 21, to.y - rh);
    script("press 1 " + at(*view, a.x, a.y) + "\nmove " + at(*view, a.x + 1, a.y - 2) + "\nmove " +
           at(*view, b.x, b.y) + "\nrelease 1 " + at(*view, b.x, b.y) + "\n");
    run();
    settle();
  }

  enum Creation { Rectangle, Polyline, Arc, Text, LibElement, LibObject, LibSubObject, Creations };
  // A creation command of the workplace menu, then the new element drawn or placed with the
  // pointer; the library dialogs' and the text setup's answers are handed over as those
  // dialogs hand them.
  void create(Creation kind, VK_POINT a, VK_POINT b) {
    const VK_POINT mid((a.x + b.x) / 2, (a.y + b.y) / 2);
    VK_ROOT_EDITOR* root = win->GetRoot();
    switch (kind) {
      case Rectangle:
        win->CreateElementAsRectangle(nullptr, nullptr, 0, nullptr);
        settle();
        send(VK_SC_LEFT, a);
        send(VK_SC_MOVE, mid);
        send(VK_SC_MOVE, b);
        send(VK_SC_LEFT, b);
        break;
      case Polyline:
      case Arc: {
        VK_EVENT command(kind == Polyline ? 106 : 109);
        win->CreateElementUseEdge(nullptr, &command, 0, nullptr);
        settle();
        send(VK_SC_LEFT, a);
        send(VK_SC_MOVE, mid);
        send(VK_SC_LEFT, VK_POINT(b.x, a.y));
        send(VK_SC_MOVE, b);
        send(VK_SC_LEFT, b);
        if (kind == Polyline) send(VK_SC_RIGHT, b);
        break;
      }
      case Text: {
        root->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
        VK_GOBJECT_EDITOR* oe = root->GetObjectEditor();
        if (!oe) return;
        VK_GTEXT* text = new VK_GTEXT;
        text->SetName(VK_STRING("Text"));
        oe->CreateElementAsText(text);
        settle();
        send(VK_SC_LEFT, a);
        send(VK_SC_MOVE, mid);
        send(VK_SC_MOVE, b);
        send(VK_SC_LEFT, b);
        break;
      }
      case LibElement: {
        root->SetCreationScenario(WM_BUTTON1CLICK, VK_POINT(-1, -1));
        VK_GOBJECT_EDITOR* oe = root->GetObjectEditor();
        if (!oe) return;
        oe->CreateElementUseLib(square(a.x, a.y, 20 + (b.x - a.x) / 2));
        settle();
        send(VK_SC_MOVE, mid);
        send(VK_SC_MOVE, b);
        send(VK_SC_LEFT, b);
        break;
      }
      case LibObject:
      case LibSubObject: {
        VK_GOBJECT* lib = objectOf("From lib", {square(a.x, a.y, 30), square(a.x + 10, a.y + 40, 20)});
        lib->AppendSubObject(objectOf("Part", {square(a.x + 40, a.y, 15)}));
        win->AddObjectFromLib(lib, root->GetCurrentObject(), kind == LibSubObject ? 1 : 0);
        settle();
        send(VK_SC_MOVE, mid);
        send(VK_SC_MOVE, b);
        send(VK_SC_LEFT, b);
        break;
      }
      default:
        break;
    }
  }

  void creation(std::mt19937& rng) {
    std::uniform_int_distribution<int> x(40, 480), y(40, 330), side(15, 60);
    const Creation kind = static_cast<Creation>(std::uniform_int_distribution<int>(0, Creations - 1)(rng));
    doing = "creation " + std::to_string(kind);
    const VK_POINT a(x(rng), y(rng)), b(a.x + side(rng), a.y + side(rng));
    create(kind, a, b);
  }

  // The object browser's "new object" commands on a random object: a new first sub-object or
  // next brother, its name typed into the name field the command opens.
  void browserAdd(std::mt19937& rng) {
    VK_OBJECT_VIEW* view = win->GetObjectView();
    if (!view || !view->GetHandle()) return;
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    view->SelectObject(objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)]);
    settle();
    VK_EVENT command(rng() % 2 ? VK_OBJECT_VIEW::NewChild : VK_OBJECT_VIEW::NewBrother);
    view->AddObject(nullptr, &command, 0, nullptr);
    settle();
    script("char Added" + std::to_string(rng() % 100) + "\nkey enter\n");
    run();
    win->NoteChanges();
    settle();
  }

  void select(std::mt19937& rng) {
    std::vector<VK_GOBJECT*> objects;
    preorder(*win->GetPaper(), objects);
    win->SelectObject(static_cast<const VK_GOBJECT*>(objects[std::uniform_int_distribution<size_t>(0, objects.size() - 1)(rng)]));
    settle();
  }

  void randomAction(std::mt19937& rng) {
    const int kind = std::uniform_int_distribution<int>(0, 13)(rng);
    static const char* const names[] = {"root scenario", "root scenario", "object scenario", "object scenario",
                                        "object scenario", "vertex move", "vertex move", "new object",
                                        "rename", "browser drag", "creation", "select", "creation",
                                        "browser add"};
    doing = names[kind];
    SCOPED_TRACE(doing);
    switch (kind) {
      case 0: case 1: rootScenario(rng); break;
      case 2: case 3: case 4: objectScenario(rng); break;
      case 5: case 6: vertexMove(rng); break;
      case 7: newObject(rng); break;
      case 8: rename(rng); break;
      case 9: browserDrag(rng); break;
      case 10: case 12: creation(rng); break;
      case 13: browserAdd(rng); break;
      default: select(rng); break;
    }
    if (HasFatalFailure()) return;
    // Between actions no scenario is half done: what the window shows is what it paints.
    SCOPED_TRACE(doing);
    expectScreenIsAFreshRepaint();
  }

  void oracle(unsigned seed, int actions) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    randomPicture(rng);
    VK_EDIT_HISTORY* h = win->GetHistory();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->Steps(), 0u);
    states.assign(1, picture());
    for (int k = 0; k < actions; ++k) {
      {
        SCOPED_TRACE("action " + std::to_string(k));
        randomAction(rng);
      }
      if (HasFatalFailure()) return;
      // Every change made so far is a step: the last step holds the picture as it is.
      win->NoteChanges();
      ASSERT_EQ(h->UndoSteps(), states.size() - 1) << "action " << k << ": a change was not recorded";
      ASSERT_TRUE(picture() == states.back()) << "action " << k << ": a change was not recorded";
    }
    ASSERT_EQ(h->Losses(), 0u);
    for (size_t k = states.size() - 1; k > 0; --k) {
      ASSERT_TRUE(win->Undo());
      ASSERT_TRUE(picture() == states[k - 1]) << "undo to state " << k - 1;
      SCOPED_TRACE("undone to state " + std::to_string(k - 1));
      expectIndexAgrees();
      expectScreenIsAFreshRepaint();
    }
    EXPECT_FALSE(win->CanUndo());
    for (size_t k = 1; k < states.size(); ++k) {
      ASSERT_TRUE(win->Redo());
      ASSERT_TRUE(picture() == states[k]) << "redo to state " << k;
      SCOPED_TRACE("redone to state " + std::to_string(k));
      expectIndexAgrees();
      expectScreenIsAFreshRepaint();
    }
    EXPECT_FALSE(win->CanRedo());  }

  VK_GEDITOR_INTERFACE* win = nullptr;
  long screenWidth = 1;
  // What the random action does, for failure messages.
  std::string doing;
  std::unique_ptr<VK_FRAME> frame;
  SCENARIO_DEF* objectSlots = nullptr;
  std::vector<SCENARIO_DEF*> rootSaved, objectSaved;
  VK_TEXTURE savedTexture;
  // The stored picture at the start and after each step.
  std::vector<std::string> states;
};

TEST_F(History, SeededRunsUndoAndRedoByteForByte) {
  int seeds = 4, first = 1;
  if (const char* n = std::getenv("VK_HISTORY_SEEDS")) seeds = std::atoi(n);
  if (const char* n = std::getenv("VK_HISTORY_FIRST_SEED")) first = std::atoi(n);
  for (int s = first; s < first + seeds; ++s) {
    oracle(static_cast<unsigned>(s), 40);
    if (HasFatalFailure()) return;
  }
}

// The object's marks belong to "Edit Element"; freezing a colour or texture pick starts it at
// once, and it draws no marks, so they must be gone before it starts.
TEST_F(History, FreezingAPickTakesTheObjectsMarksAway) {
  take({objectOf("A", {square(100, 100, 50), square(300, 150, 40)})});
  VK_GOBJECT_EDITOR* oe = win->GetRoot()->GetObjectEditor();
  ASSERT_NE(oe, nullptr);
  send(VK_SC_MOVE, {120, 120});
  for (int row : {VK_GOBJECT_EDITOR::ForeColorRow, VK_GOBJECT_EDITOR::BackColorRow, VK_GOBJECT_EDITOR::TextureRow,
                  VK_GOBJECT_EDITOR::EditElementRow}) {
    SCOPED_TRACE("row " + std::to_string(row));
    oe->FreezScenario(&VK_GOBJECT_EDITOR::table()[row]);
    expectScreenIsAFreshRepaint(0);
  }
}

// The browser's "from lib" commands put the library object under the pointer. While it follows
// the pointer it is in the browser's tree but neither in the index nor painted, and no step is
// recorded; a left click fixes it there, once in the tree and once in the index, as one step
// that one undo takes back, and "Edit Objects" goes on on it. A right click or Esc gives it up,
// and so does whatever ends the placement (another scenario frozen, an undo): the picture, the
// index, the browser (path, rows, the fold of the object it was to go into) and the history are
// as before the command.
TEST_F(History, LibraryObjectFromTheBrowserIsPlacedWithThePointer) {
  vktest::TempDir dir;
  VK_OBJECT_LIB lib("objects.aol");
  {
    std::unique_ptr<VK_GOBJECT> tree(objectOf("Tree", {square(500, 300, 40)}));
    tree->AppendSubObject(objectOf("leaf", {square(560, 300, 10)}));
    tree->CorrectCover();
    ASSERT_TRUE(lib.AddObject("Tree", *tree));
  }
  enum End { Fix, RightClick, Esc, Frozen, Undone };
  const char* const ends[] = {"fixed", "right click", "Esc", "another scenario frozen", "undo"};
  for (unsigned short command : {VK_OBJECT_VIEW::BrotherFromLib, VK_OBJECT_VIEW::ChildFromLib})
    for (End end : {Fix, RightClick, Esc, Frozen, Undone}) {
      const bool child = command == VK_OBJECT_VIEW::ChildFromLib;
      SCOPED_TRACE(std::string(child ? "child, " : "brother, ") + ends[end]);
      VK_GOBJECT* b = objectOf("B", {square(300, 100, 50)});
      b->AppendSubObject(objectOf("B1", {square(300, 200, 30)}));
      b->SetCollapsed(1);
      take({objectOf("A", {square(100, 100, 50)}), b, objectOf("C", {square(100, 250, 40)})});
      b = static_cast<VK_GOBJECT*>(win->GetPaper()->At(1));
      VK_OBJECT_VIEW* view = win->GetObjectView();
      VK_ROOT_EDITOR* root = win->GetRoot();
      view->SetObjectLibrary(&lib);
      win->SelectObject(static_cast<const VK_GOBJECT*>(b));
      view->SelectObject(b);
      // The command ends "Edit Objects" on B however the placement ends: the screen to come back
      // to is the one without its marks.
      root->RemoveScenario();
      // The keyboard where Esc needs it (the browser's title shows whether it has it).
      WinSetFocus(HWND_DESKTOP, win->GetHandle());
      run();
      states.assign(1, picture());
      const std::vector<VK_GOBJECT*> path = view->SelectionPath();
      const std::string before = screen();

      // The dialog opens on the first name: Enter takes it.
      script("wait 100\nkey enter\n");
      VK_EVENT event(command);
      view->AddObjectFromLib(nullptr, &event, 0, nullptr);
      run();
      VK_GOBJECT* placed = root->GetWorkObject();
      ASSERT_NE(placed, nullptr);
      EXPECT_STREQ(placed->GetName().Data(), "Tree");
      ASSERT_NE(root->GetScenario(), nullptr);
      EXPECT_EQ(root->GetScenario()->handler, VkScenarioHandler(&VK_ROOT_EDITOR::CreateObjectFromLib));
      EXPECT_EQ(view->Selected(), placed);
      EXPECT_EQ(placed->GetOwner(), child ? b : nullptr);
      VK_ZINDEX key;
      EXPECT_FALSE(win->GetZOrder()->GetOrder(static_cast<VK_GELEMENT*>(placed->First()), key));
      EXPECT_EQ(win->GetZOrder()->Objects(), 4u);  // A, B, B1, C
      send(VK_SC_MOVE, {200, 300});
      send(VK_SC_MOVE, {230, 320});
      const VK_RECTANGLE c = placed->FullCover();
      EXPECT_EQ(VK_POINT((c.x1 + c.x2) / 2, (c.y1 + c.y2) / 2), VK_POINT(230, 320));
      win->NoteChanges();
      EXPECT_EQ(win->GetHistory()->UndoSteps(), 0u);

      switch (end) {
        case Fix: send(VK_SC_LEFT, {230, 320}); break;
        case RightClick: send(VK_SC_RIGHT, {230, 320}); break;
        case Esc:
          WinSetFocus(HWND_DESKTOP, win->GetHandle());
          script("key esc\n");
          run();
          break;
        case Frozen:
          root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::MoveRow]);
          run();
          break;
        case Undone:
          EXPECT_FALSE(win->Undo());  // nothing was done before
          break;
      }
      WinSetFocus(HWND_DESKTOP, win->GetHandle());
      win->NoteChanges();
      EXPECT_EQ(root->GetWorkObject(), nullptr);
      EXPECT_FALSE(win->AreControlsHidden());
      expectIndexAgrees();
      expectScreenIsAFreshRepaint();
      if (end == Fix) {
        ASSERT_EQ(win->GetHistory()->UndoSteps(), 1u);
        EXPECT_EQ(shapeOf(*win->GetPaper()), child ? "A,B(Tree(leaf),B1),C" : "A,B(B1),Tree(leaf),C");
        EXPECT_EQ(win->GetZOrder()->Objects(), 6u);
        EXPECT_EQ(root->GetCurrentObject(), placed);
        EXPECT_EQ(win->GetPaper()->GetCurrent(), placed);
        EXPECT_EQ(view->Selected(), placed);
        ASSERT_NE(root->GetScenario(), nullptr);
        EXPECT_EQ(root->GetScenario()->handler, VkScenarioHandler(&VK_ROOT_EDITOR::EditContains));
        ASSERT_NE(root->GetObjectEditor(), nullptr);
        const VK_RECTANGLE f = placed->FullCover();
        EXPECT_EQ(VK_POINT((f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2), VK_POINT(230, 320));
        expectReadPicturePaintsTheSame();
        ASSERT_TRUE(win->Undo());
        EXPECT_FALSE(win->CanUndo());
        SCOPED_TRACE("undone");
      } else {
        EXPECT_FALSE(win->CanUndo());
        EXPECT_EQ(b->IsCollapsed(), 1);
        EXPECT_EQ(view->VerticalBar()->Machine().entries, 3u);  // A, B folded, C
        // An undo goes on editing where the history says; the rest leave B chosen and nothing
        // running.
        if (end != Undone) {
          EXPECT_EQ(root->GetCurrentObject(), b);
          EXPECT_TRUE(view->SelectionPath() == path);
          EXPECT_EQ(win->GetPaper()->GetCurrent(), b);
          EXPECT_TRUE(screen() == before) << "the screen is not as before the command";
        }
      }
      EXPECT_TRUE(picture() == states[0]);
      EXPECT_EQ(shapeOf(*win->GetPaper()), "A,B(B1),C");
      expectIndexAgrees();
      expectScreenIsAFreshRepaint();
      // The browser shows objects of the picture only.
      std::vector<VK_GOBJECT*> all;
      preorder(*win->GetPaper(), all);
      for (VK_GOBJECT* o : view->SelectionPath()) EXPECT_NE(std::find(all.begin(), all.end(), o), all.end());
      expectReadPicturePaintsTheSame();
      if (end == Fix) {
        ASSERT_TRUE(win->Redo());
        EXPECT_EQ(shapeOf(*win->GetPaper()), child ? "A,B(Tree(leaf),B1),C" : "A,B(B1),Tree(leaf),C");
        expectIndexAgrees();
        expectScreenIsAFreshRepaint();
      }
      root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::EditObjectsRow]);
    }
}

// Each creation, however many clicks it takes, is one step: one undo takes the new element or
// object away entirely, one redo brings it back as it was made.
TEST_F(History, EachCreationIsOneStep) {
  for (int kind = 0; kind < Creations; ++kind) {
    SCOPED_TRACE("creation " + std::to_string(kind));
    take({objectOf("A", {square(100, 100, 50)}), objectOf("B", {square(300, 100, 50)})});
    states.assign(1, picture());
    create(static_cast<Creation>(kind), VK_POINT(200, 220), VK_POINT(260, 270));
    if (HasFatalFailure()) return;
    win->NoteChanges();
    ASSERT_EQ(win->GetHistory()->UndoSteps(), 1u);
    ASSERT_EQ(states.size(), 2u);
    const std::string made = picture();
    ASSERT_TRUE(made == states[1]);
    ASSERT_GT(made.size(), states[0].size()) << "nothing was made";
    ASSERT_TRUE(win->Undo());
    EXPECT_FALSE(win->CanUndo());
    EXPECT_TRUE(picture() == states[0]);
    expectIndexAgrees();
    expectScreenIsAFreshRepaint();
    ASSERT_TRUE(win->Redo());
    EXPECT_TRUE(picture() == made);
    expectIndexAgrees();
    expectScreenIsAFreshRepaint();
  }
}

// A scale started on the centre has no distance to divide by: the element and the object keep
// their size (before, they were thrown millions of units away).
TEST_F(History, ScalingStartedOnTheCentreKeepsTheSize) {
  for (bool object : {false, true}) {
    SCOPED_TRACE(object ? "object editor" : "root editor");
    take({objectOf("A", {square(100, 100, 50)})});
    const std::string before = picture();
    VK_ROOT_EDITOR* root = win->GetRoot();
    if (object)
      root->GetObjectEditor()->FreezScenario(&VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::ScaleRow]);
    else
      root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::ScaleRow]);
    send(VK_SC_LEFT, {125, 125});
    send(VK_SC_MOVE, {165, 150});
    send(VK_SC_LEFT, {165, 150});
    const VK_GOBJECT* a = static_cast<VK_GOBJECT*>(win->GetPaper()->First());
    EXPECT_EQ(a->GetCover(), VK_RECTANGLE(100, 100, 150, 150));
    EXPECT_TRUE(picture() == before);
    expectIndexAgrees();
    if (object)
      root->GetObjectEditor()->FreezScenario(&VK_GOBJECT_EDITOR::table()[VK_GOBJECT_EDITOR::EditElementRow]);
    else
      root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::EditObjectsRow]);
  }
}

TEST_F(History, UndoEndsARunningScenarioFirst) {
  take({objectOf("A", {square(100, 100, 50)}), objectOf("B", {square(300, 100, 50)})});
  VK_GOBJECT* a = static_cast<VK_GOBJECT*>(win->GetPaper()->First());
  states.assign(1, picture());
  win->AddNewObject(nullptr, "C");
  settle();
  ASSERT_EQ(states.size(), 2u);
  // A move of A started and dragged, not ended.
  win->SelectObject(static_cast<const VK_GOBJECT*>(a));
  VK_ROOT_EDITOR* root = win->GetRoot();
  root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::MoveRow]);
  send(VK_SC_LEFT, {125, 125});
  send(VK_SC_MOVE, {185, 165});
  ASSERT_NE(root->GetScenario(), nullptr);
  EXPECT_NE(root->GetScenario()->handler, VkScenarioHandler(&VK_ROOT_EDITOR::EditContains));
  ASSERT_TRUE(win->Undo());
  // The move ended without a trace and the new object went; editing goes on.
  EXPECT_TRUE(picture() == states[0]);
  ASSERT_NE(root->GetScenario(), nullptr);
  EXPECT_EQ(root->GetScenario()->handler, VkScenarioHandler(&VK_ROOT_EDITOR::EditContains));
  expectIndexAgrees();
  ASSERT_TRUE(win->Redo());
  EXPECT_TRUE(picture() == states[1]);
  root->FreezScenario(&VK_ROOT_EDITOR::table()[VK_ROOT_EDITOR::EditObjectsRow]);

  // A rectangle half dragged out: the undo ends it where it was dragged, and takes it away
  // whole.
  send(VK_SC_LEFT, {125, 125});
  win->CreateElementAsRectangle(nullptr, nullptr, 0, nullptr);
  send(VK_SC_LEFT, {200, 220});
  send(VK_SC_MOVE, {240, 260});
  ASSERT_EQ(win->GetHistory()->UndoSteps(), 1u);
  ASSERT_TRUE(win->Undo());
  EXPECT_TRUE(picture() == states[1]);
  expectIndexAgrees();
  ASSERT_TRUE(win->Redo());
  EXPECT_TRUE(picture() != states[1]);
  EXPECT_FALSE(win->CanRedo());
  expectIndexAgrees();
}

TEST_F(History, NewChangeDropsRedoStepsAndTheCapDropsTheOldest) {
  take({objectOf("A", {square(100, 100, 50)})});
  VK_EDIT_HISTORY* h = win->GetHistory();
  for (const char* n : {"B", "C", "D"}) win->AddNewObject(nullptr, n);
  ASSERT_EQ(h->Steps(), 3u);
  ASSERT_TRUE(win->Undo());
  ASSERT_TRUE(win->Undo());
  EXPECT_TRUE(win->CanRedo());
  win->AddNewObject(nullptr, "E");
  EXPECT_FALSE(win->CanRedo());
  EXPECT_EQ(h->Steps(), 2u);  // B, E
  // Objects taken out and placed again are filed one by one; the index is never rebuilt.
  EXPECT_EQ(h->IndexRebuilds(), 0u);
  expectIndexAgrees();
  const size_t one = h->HeldBytes() / 2;
  // A cap below two steps keeps the newest only: undo takes away E and stops.
  win->SetHistoryLimit(one + one / 2);
  EXPECT_EQ(h->Steps(), 1u);
  EXPECT_LE(h->HeldBytes(), one + one / 2);
  ASSERT_TRUE(win->Undo());
  EXPECT_FALSE(win->CanUndo());
  EXPECT_EQ(win->GetPaper()->Entries(), 2u);  // A and B
  EXPECT_FALSE(win->Undo());
}

TEST_F(History, UnnotedRenameIsStillOneStepAndANewPictureStartsEmpty) {
  take({objectOf("A", {square(100, 100, 50)})});
  VK_GOBJECT* a = static_cast<VK_GOBJECT*>(win->GetPaper()->First());
  EXPECT_FALSE(win->CanUndo());
  // As the browser's name field does it: the name changes and no one is told.
  a->SetName(VK_STRING("Renamed"));
  EXPECT_TRUE(win->CanUndo());
  EXPECT_FALSE(win->CanRedo());
  ASSERT_TRUE(win->Undo());
  EXPECT_STREQ(static_cast<VK_GOBJECT*>(win->GetPaper()->First())->GetName().Data(), "A");
  ASSERT_TRUE(win->Redo());
  EXPECT_STREQ(static_cast<VK_GOBJECT*>(win->GetPaper()->First())->GetName().Data(), "Renamed");
  take({objectOf("New", {square(10, 10, 5)})});
  EXPECT_FALSE(win->CanUndo());
  EXPECT_FALSE(win->CanRedo());
  EXPECT_EQ(win->GetHistory()->Steps(), 0u);
}

// The browser's rows follow the tree when it is replaced: by a new picture (larger or smaller
// than the last) and by an undo or redo of an added object. A name being typed for an object of
// the old tree is dropped, not given to one of the new.
TEST_F(History, TheBrowsersRowsFollowANewPictureAndAnUndo) {
  VK_OBJECT_VIEW* view = win->GetObjectView();
  auto rows = [&] { return view->VerticalBar()->Machine().entries; };
  take({objectOf("A", {square(100, 100, 50)})});
  EXPECT_EQ(rows(), 1u);
  std::vector<VK_GOBJECT*> many;
  for (int k = 0; k < 30; ++k) many.push_back(objectOf(("O" + std::to_string(k)).c_str(), {square(20 + 10 * k, 40, 8)}));
  take(many);
  EXPECT_EQ(rows(), 30u);
  EXPECT_EQ(view->Selected(), win->GetPaper()->First());
  // Scrolled to the end, then a picture of two: the rows and the scroll place fit it.
  view->VerticalBar()->SetPosition(29);
  run();
  take({objectOf("P", {square(100, 100, 50)}), objectOf("Q", {square(200, 100, 50)})});
  EXPECT_EQ(rows(), 2u);
  EXPECT_EQ(view->VerticalBar()->GetPosition(), 0u);
  EXPECT_EQ(view->Selected(), win->GetPaper()->First());

  // A new brother, undone and redone.
  states.assign(1, picture());
  VK_EVENT add(VK_OBJECT_VIEW::NewBrother);
  view->AddObject(nullptr, &add, 0, nullptr);
  run();
  ASSERT_NE(view->NameField(), nullptr);
  view->CorrectName();
  win->NoteChanges();
  EXPECT_EQ(rows(), 3u);
  ASSERT_TRUE(win->Undo());
  run();
  EXPECT_EQ(rows(), 2u);
  ASSERT_TRUE(win->Redo());
  run();
  EXPECT_EQ(rows(), 3u);

  // A name being typed when the picture goes: the new picture's objects keep their names.
  view->AddObject(nullptr, &add, 0, nullptr);
  run();
  ASSERT_NE(view->NameField(), nullptr);
  view->NameField()->SetText("Typed");
  take({objectOf("R", {square(100, 100, 50)})});
  EXPECT_EQ(view->NameField(), nullptr);
  view->CorrectName();
  EXPECT_STREQ(static_cast<VK_GOBJECT*>(win->GetPaper()->First())->GetName().Data(), "R");
}

}  // namespace
