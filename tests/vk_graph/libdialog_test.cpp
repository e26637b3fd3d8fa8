// The library dialogs on a headless desktop, driven by input scripts: the saver's proposal,
// typing a name, Add and Cancel, the preview fitted by 140; the creator's list, the preview
// timer that loads only when the selection changes, fitted by 144, and the shape it hands out.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "VK_FRAME.h"
#include "VK_RMGR.h"
#include "VK_SMGR.h"
#include "desk_test.h"
#include "model_test.h"
#include "vk_test.h"
#include "vk_elib.h"
#include "vk_olib.h"

namespace {

using desktest::Desk;

long side(const VK_RECTANGLE& r) { return std::max(r.x2 - r.x1 + 1, r.y2 - r.y1 + 1); }

VK_GELEMENT* element(int w, int h, const char* name) {
  VK_GELEMENT* e = modeltest::rectangle(300, 400, 300 + w, 400 + h, modeltest::solid(0x2E8B57));
  e->SetName(VK_STRING(name));
  e->CorrectCover();
  return e;
}

class Dialogs : public Desk {
 protected:
  void SetUp() override {
    Desk::SetUp();
    owner_ = std::make_unique<VK_VWINDOW>(VK_VCOORD(0, 0, 640, 480), "owner");
    ASSERT_TRUE(owner_->SystemCreate());
    run();
  }
  void TearDown() override {
    owner_.reset();
    Desk::TearDown();
  }
  static VK_FRAME* frame(VK_WINDOW* client, const char* title, long w, long h) {
    return new VK_FRAME(VK_VCOORD(30, 80, w, h), title, client, FCF_TITLEBAR | FCF_DLGBORDER);
  }
  // A script step in the client's coordinates.
  static std::string click(const VK_WINDOW& w, long x, long y) { return "click 1 " + at(w, x, y) + "\n"; }
  vktest::TempDir dir_;
  vktest::MessageRecorder quiet_;
  std::unique_ptr<VK_VWINDOW> owner_;
};

TEST_F(Dialogs, SaverProposesANameAndStoresUnderTheTypedOne) {
  VK_ELEMENT_LIB lib("e.ael");
  std::unique_ptr<VK_GELEMENT> e(element(60, 30, "wide"));
  {
    std::unique_ptr<VK_ELEMENT_SAVER> first(new VK_ELEMENT_SAVER(e.get(), &lib));
    EXPECT_EQ(first->NameField()->GetText(), VK_STRING("Elm_1"));
  }
  for (const char* n : {"one", "two"}) ASSERT_TRUE(lib.AddElement(n, *e));

  auto* saver = new VK_ELEMENT_SAVER(e.get(), &lib);
  std::unique_ptr<VK_FRAME> f(frame(saver, "Save element", 250, 190));
  EXPECT_EQ(saver->NameField()->GetText(), VK_STRING("Elm_3"));
  // The preview copy is moved at once, scaled at the first paint; the element stays as it was.
  EXPECT_EQ(saver->Preview()->GetCover().x1, 90);
  EXPECT_EQ(saver->Preview()->GetCover().y1, 5);
  EXPECT_FALSE(saver->PreviewScaled());
  f->SetParentWindow(owner_.get());
  ASSERT_TRUE(f->SystemCreate());
  run();
  // Scaled about the corner (the matrix keeps whole-unit translations, hence the slack).
  EXPECT_TRUE(saver->PreviewScaled());
  EXPECT_NEAR(saver->Preview()->GetCover().x1, 90, 1);
  EXPECT_NEAR(saver->Preview()->GetCover().y1, 5, 1);
  EXPECT_NEAR(side(saver->Preview()->GetCover()), 140, 2);
  EXPECT_EQ(e->GetCover(), VK_RECTANGLE(300, 400, 360, 430));
  script(click(*saver, 40, 100) + "key end\nkey backspace\nkey backspace\nkey backspace\nkey backspace\n"
         "key backspace\nchar Roof with a long name\n" + click(*saver, 40, 55));
  std::unique_ptr<VK_EVENT> none(f->RunModal(owner_.get()));
  EXPECT_FALSE(none);
  EXPECT_EQ(lib.Entries(), 3u);
  std::unique_ptr<VK_GELEMENT> back(lib.GetElement("Roof with a lon"));  // 15 characters kept
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetName(), VK_STRING("wide"));
  // Cancel stores nothing.
  script(click(*saver, 40, 100) + "char more\n" + click(*saver, 40, 20));
  none.reset(f->RunModal(owner_.get()));
  EXPECT_FALSE(none);
  EXPECT_EQ(lib.Entries(), 3u);
}

TEST_F(Dialogs, ObjectSaverStartsAtObj1AndFitsTheWholeTree) {
  VK_OBJECT_LIB lib("o.aol");
  std::unique_ptr<VK_GOBJECT> o(modeltest::object({element(40, 40, "body")}));
  VK_GOBJECT* sub = modeltest::object({modeltest::rectangle(340, 440, 500, 460)});
  o->AppendSubObject(sub);
  auto* saver = new VK_OBJECT_SAVER(o.get(), &lib);
  std::unique_ptr<VK_FRAME> f(frame(saver, "Save object", 250, 190));
  EXPECT_EQ(saver->NameField()->GetText(), VK_STRING("Obj_1"));
  f->SetParentWindow(owner_.get());
  ASSERT_TRUE(f->SystemCreate());
  run();
  // The full cover (sub-object included: 201 wide) fits 140.
  const VK_RECTANGLE r = saver->Preview()->FullCover();
  EXPECT_NEAR(r.x1, 90, 1);
  EXPECT_NEAR(r.y1, 5, 1);
  EXPECT_NEAR(side(r), 140, 2);
  script(click(*saver, 40, 55));
  std::unique_ptr<VK_EVENT> none(f->RunModal(owner_.get()));
  EXPECT_EQ(lib.Entries(), 1u);
  std::unique_ptr<VK_GOBJECT> back(lib.GetObject("Obj_1"));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->GetSubObjects().Entries(), 1u);
}

// Keyboard only: Enter in the name field adds under the typed name; Enter or a double click on
// a name of the creator's list creates that shape.
TEST_F(Dialogs, EnterAndDoubleClickTakeTheDialogsChoice) {
  // Ends a dialog the keys left open (Esc, no result), so that a failure does not wait forever.
  const std::string kGiveUp = "wait 300\nkey esc\n";
  VK_ELEMENT_LIB lib("e.ael");
  std::unique_ptr<VK_GELEMENT> e(element(60, 30, "wide"));
  auto* saver = new VK_ELEMENT_SAVER(e.get(), &lib);
  std::unique_ptr<VK_FRAME> f(frame(saver, "Save element", 250, 190));
  f->SetParentWindow(owner_.get());
  ASSERT_TRUE(f->SystemCreate());
  run();
  script(click(*saver, 40, 100) + "key end\nkey backspace\nkey backspace\nkey backspace\nkey backspace\n"
         "key backspace\nchar Sun\nkey enter\n" + kGiveUp);
  std::unique_ptr<VK_EVENT> none(f->RunModal(owner_.get()));
  run();
  EXPECT_FALSE(none);
  ASSERT_EQ(lib.Entries(), 1u);
  EXPECT_TRUE(std::unique_ptr<VK_GELEMENT>(lib.GetElement("Sun")));
  std::unique_ptr<VK_GELEMENT> tall(element(30, 90, "tall"));
  ASSERT_TRUE(lib.AddElement("Moon", *tall));

  struct Case {
    const char* what;
    std::string steps;  // on the creator's list, whose top item is "Moon"
    const char* created;  // the name of the element stored under the chosen name
  };
  const Case cases[] = {
      {"Enter on the selected name", "key down\nkey enter\n", "wide"},
      {"a double click on a name", "dblclick 1 LIST_TOP\n", "tall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* creator = new VK_ELEMENT_CREATOR(&lib);
    std::unique_ptr<VK_FRAME> cf(frame(creator, "Get from lib", 268, 181));
    cf->SetParentWindow(owner_.get());
    ASSERT_TRUE(cf->SystemCreate());
    run();
    std::string steps = c.steps;
    const std::string top = at(*creator, 50, 147);
    for (size_t p; (p = steps.find("LIST_TOP")) != std::string::npos;) steps.replace(p, 8, top);
    script("wait 100\n" + click(*creator, 50, 147) + steps + kGiveUp);
    std::unique_ptr<VK_EVENT> result(cf->RunModal(owner_.get()));
    run();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, 5);
    ASSERT_TRUE(result->data && result->data->IsKindOf(VK_GELEMENT::Id));
    EXPECT_EQ(static_cast<VK_GELEMENT*>(result->data)->GetName(), VK_STRING(c.created));
  }
}

// The creators open on the first name, its preview shown without any input, so that Enter
// creates at once; an empty library leaves nothing chosen, and Enter creates nothing.
TEST_F(Dialogs, CreatorOpensOnTheFirstName) {
  VK_ELEMENT_LIB elements("e.ael");
  VK_OBJECT_LIB objects("o.aol");
  {
    std::unique_ptr<VK_GELEMENT> a(element(30, 90, "tall")), b(element(90, 30, "wide"));
    ASSERT_TRUE(elements.AddElement("a tall", *a));
    ASSERT_TRUE(elements.AddElement("b wide", *b));
    std::unique_ptr<VK_GOBJECT> o(modeltest::object({element(40, 40, "square")}));
    o->SetName(VK_STRING("Square"));
    ASSERT_TRUE(objects.AddObject("Square", *o));
  }
  VK_ELEMENT_LIB noElements("none.ael");
  VK_OBJECT_LIB noObjects("none.aol");
  struct Case {
    const char* what;
    VK_LIBRARY_CREATOR* creator;
    const char* created;  // the name of the shape Enter creates; null: none
  };
  const Case cases[] = {
      {"elements", new VK_ELEMENT_CREATOR(&elements), "tall"},
      {"objects", new VK_OBJECT_CREATOR(&objects), "Square"},
      {"no elements", new VK_ELEMENT_CREATOR(&noElements), nullptr},
      {"no objects", new VK_OBJECT_CREATOR(&noObjects), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VK_FRAME> f(frame(c.creator, "Get from lib", 268, 181));
    f->SetParentWindow(owner_.get());
    ASSERT_TRUE(f->SystemCreate());
    run();
    // The timer's tick shows the preview; Enter then creates (Esc ends a dialog Enter left open).
    script("wait 200\nkey enter\nwait 300\nkey esc\n");
    std::unique_ptr<VK_EVENT> result(f->RunModal(owner_.get()));
    EXPECT_EQ(c.creator->PreviewLoads(), c.created ? 1u : 0u);
    if (!c.created) {
      EXPECT_EQ(c.creator->NameList()->GetSelectedIndex(), VK_LIST_BOX::NotFound);
      EXPECT_FALSE(result);
      continue;
    }
    EXPECT_EQ(c.creator->PreviewIndex(), 0u);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, 5);
    ASSERT_TRUE(result->data);
    const VK_STRING name = result->data->IsKindOf(VK_GOBJECT::Id) ? static_cast<VK_GOBJECT*>(result->data)->GetName()
                                                                  : static_cast<VK_GELEMENT*>(result->data)->GetName();
    EXPECT_EQ(name, VK_STRING(c.created));
  }
}

// The preview follows the selection through the 50 ms timer, loading only when it changes.
TEST_F(Dialogs, CreatorPreviewsTheSelectionAndHandsOutTheShape) {
  VK_ELEMENT_LIB lib("e.ael");
  {
    std::unique_ptr<VK_GELEMENT> a(element(30, 90, "tall")), b(element(90, 30, "wide"));
    ASSERT_TRUE(lib.AddElement("a tall", *a));
    ASSERT_TRUE(lib.AddElement("b wide", *b));
  }
  // A name whose record cannot be read: selecting it shows no preview.
  {
    VK_STORAGE_MANAGER sm("e.ael");
    VK_RESOURCE_MANAGER rm(sm);
    ASSERT_EQ(rm.InsertKeyAndValue("c broken", 0x7FFFFFF0UL), 1);
  }
  struct Case {
    const char* what;
    std::string steps;  // after the first click on the top item
    unsigned long loads;
    const char* created;  // null: no result
  };
  const Case cases[] = {
      // (apart by more than the double-click time: a double click would create)
      {"the same item again", "wait 600\nclick-top\nwait 200\n", 1, nullptr},
      {"another item", "wait 200\nkey down\nwait 200\n", 2, "wide"},
      {"there and back", "wait 200\nkey down\nwait 200\nkey up\nwait 200\n", 3, "tall"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* creator = new VK_ELEMENT_CREATOR(&lib);
    std::unique_ptr<VK_FRAME> f(frame(creator, "Get from lib", 268, 181));
    ASSERT_EQ(creator->NameList()->Entries(), 3u);
    EXPECT_EQ(VK_LIST_BOX::TextOf(creator->NameList()->At(0)), "a tall");
    f->SetParentWindow(owner_.get());
    ASSERT_TRUE(f->SystemCreate());
    run();
    const std::string top = click(*creator, 50, 147);
    std::string steps = c.steps;
    for (size_t p; (p = steps.find("click-top\n")) != std::string::npos;) steps.replace(p, 10, top);
    script("wait 100\n" + top + steps + (c.created ? click(*creator, 50, 50) : click(*creator, 50, 20)));
    std::unique_ptr<VK_EVENT> result(f->RunModal(owner_.get()));
    EXPECT_EQ(creator->PreviewLoads(), c.loads);
    ASSERT_TRUE(creator->Preview());
    const VK_RECTANGLE r = creator->Preview()->GetCover();
    EXPECT_NEAR(r.x1, 110, 1);
    EXPECT_NEAR(r.y1, 5, 1);
    EXPECT_NEAR(side(r), 144, 2);
    if (!c.created) {
      EXPECT_FALSE(result);
      continue;
    }
    ASSERT_TRUE(result);
    EXPECT_EQ(result->id, 5);
    ASSERT_TRUE(result->data && result->data->IsKindOf(VK_GELEMENT::Id));
    EXPECT_EQ(static_cast<VK_GELEMENT*>(result->data)->GetName(), VK_STRING(c.created));
    // What is handed out is the stored shape, not the fitted preview.
    EXPECT_EQ(static_cast<VK_GELEMENT*>(result->data)->GetCover().x1, 300);
  }
  // The broken record: no preview, and Create ends without a result.
  auto* creator = new VK_ELEMENT_CREATOR(&lib);
  std::unique_ptr<VK_FRAME> f(frame(creator, "Get from lib", 268, 181));
  f->SetParentWindow(owner_.get());
  ASSERT_TRUE(f->SystemCreate());
  run();
  script("wait 100\n" + click(*creator, 50, 147) + "key down\nkey down\nwait 200\n" + click(*creator, 50, 50));
  std::unique_ptr<VK_EVENT> result(f->RunModal(owner_.get()));
  EXPECT_FALSE(result);
  EXPECT_FALSE(creator->Preview());
  EXPECT_EQ(creator->PreviewIndex(), 2u);
}

}  // namespace
