#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "VK_FACT.h"
#include "VK_FONT.h"
#include "graph_test.h"
#include "model_test.h"
#include "vk_gtext.h"

namespace {

using graphtest::Canvas;

// The bounding box of the four corners of a text box.
VK_RECTANGLE boxBounds(const POINTL* box) {
  VK_RECTANGLE r{VK_POINT(box[0]), VK_POINT(box[1])};
  r.Include(VK_POINT(box[2])).Include(VK_POINT(box[3]));
  return r;
}

// Painted pixels inside r / anywhere.
int paintedIn(Canvas& c, const VK_RECTANGLE& r) {
  int n = 0;
  for (int y = r.y1; y <= r.y2; ++y)
    for (int x = r.x1; x <= r.x2; ++x) n += c.painted(x, y) ? 1 : 0;
  return n;
}

struct Text : ::testing::Test {
  Text() {
    text.SetName("Hello");
    text.SetFont(new VK_FONT());
    text.SetTexture(modeltest::solid(0x000080));
  }
  vktest::TempDir dir;
  VK_GTEXT text;
};

TEST_F(Text, NewTextAndFittingStart) {
  VK_GTEXT t;
  EXPECT_EQ(t.GetFont(), nullptr);
  EXPECT_EQ(t.GetCharBox().cx, 0);
  EXPECT_EQ(t.ClassId(), 4658u);
  EXPECT_EQ(t.IsKindOf(VK_GELEMENT::Id), 1);
  std::unique_ptr<VK_OBJECT> built(BuildObject(4658));
  ASSERT_TRUE(built);
  EXPECT_EQ(built->ClassId(), 4658u);
  // Without a space to measure in, the box stays where fitting starts: one character takes the
  // whole width.
  VK_GTEXT one;
  one.SetName("W");
  one.SetFont(new VK_FONT());
  VK_PSPACE none;
  one.SetSize(VK_RECTANGLE(10, 10, 109, 59), none);
  EXPECT_EQ(one.GetCharBox().cx, 100 * 65536);
  EXPECT_EQ(one.GetCharBox().cy, 50 * 65536);
  EXPECT_EQ(one.GetCover(), VK_RECTANGLE(10, 10, 109, 59));
  // An empty text is laid out as one character.
  VK_GTEXT empty;
  empty.SetSize(VK_RECTANGLE(0, 0, 99, 9), none);
  EXPECT_EQ(empty.GetCharBox().cx, 100 * 65536);
}

TEST_F(Text, SetSizeFillsTheRectangle) {
  Canvas canvas(260, 120);
  const VK_RECTANGLE r(20, 20, 219, 79);
  text.SetSize(r, canvas.ps);
  EXPECT_EQ(text.GetCover(), r);
  const VK_RECTANGLE b = boxBounds(text.GetTextBox());
  EXPECT_LE(std::abs(b.Width() - r.Width()), 4);
  EXPECT_LE(std::abs(b.Height() - r.Height()), 2);
  EXPECT_EQ(b.LowerLeft(), r.LowerLeft());  // the box's lower left corner on r's
  EXPECT_EQ(text.GetBaselineEnd(), VK_POINT(219, text.GetFirstPoint().y));
  EXPECT_GT(text.GetFirstPoint().y, r.y1);  // the baseline lies above the descenders
  EXPECT_GT(text.GetCharAngle().x, 0);
  EXPECT_EQ(text.GetCharAngle().y, 0);

  EXPECT_EQ(text.Paint(canvas.ps), 1);
  const int inside = paintedIn(canvas, r);
  EXPECT_GT(inside, 500);
  EXPECT_EQ(paintedIn(canvas, VK_RECTANGLE(0, 0, 259, 119)), inside);  // nothing outside r
}

TEST_F(Text, HitsItsTextBox) {
  Canvas canvas(260, 120);
  text.SetSize(VK_RECTANGLE(20, 20, 219, 79), canvas.ps);
  HIT_RESULT hit;
  EXPECT_EQ(text.HitTest(VK_POINT(120, 50), hit), 1);
  EXPECT_EQ(hit.code, 0x0200u);
  EXPECT_EQ(hit.element, &text);
  HIT_RESULT outside;
  EXPECT_EQ(text.HitTest(VK_POINT(230, 50), outside), 0);
  // Moving the text moves its box: still hit without a new layout.
  text.Transpose(VK_POINT(10, 30));
  HIT_RESULT moved;
  EXPECT_EQ(text.HitTest(VK_POINT(125, 105), moved), 1);
  EXPECT_EQ(text.GetCover(), VK_RECTANGLE(30, 50, 229, 109));
  HIT_RESULT old;
  EXPECT_EQ(text.HitTest(VK_POINT(25, 25), old), 0);
}

// A quarter turn: the text box stands upright, the cover is the turned box, and a point inside
// the cover but outside the (turned, then sheared) box is no hit.
TEST_F(Text, QuarterTurn) {
  Canvas canvas(300, 300);
  text.SetSize(VK_RECTANGLE(50, 50, 249, 99), canvas.ps);
  const VK_POINT f = text.GetFirstPoint();
  VK_TRANSFORM_MATRIX turn = VkTransformAbout(f, [] {
    VK_TRANSFORM_MATRIX m;
    m.CounterClockWiseRotation(1.5707963267948966);
    return m;
  }());
  text.ApplyTransformation(canvas.ps, turn);
  EXPECT_EQ(text.GetFirstPoint(), f);  // the start of the baseline stays
  EXPECT_EQ(text.GetCharAngle().x, 0);
  EXPECT_GT(text.GetCharAngle().y, 150);
  const VK_RECTANGLE c = text.GetCover();
  EXPECT_NEAR(c.Width(), 50, 3);
  EXPECT_NEAR(c.Height(), 200, 3);
  const VK_RECTANGLE b = boxBounds(text.GetTextBox());
  EXPECT_NEAR(b.Width(), 50, 4);
  EXPECT_NEAR(b.Height(), 200, 6);

  Canvas after(300, 300);
  EXPECT_EQ(text.Paint(after.ps), 1);
  const int inCover = paintedIn(after, c.Grown(VK_POINT(2, 2)));
  EXPECT_GT(inCover, 500);
  EXPECT_EQ(paintedIn(after, VK_RECTANGLE(0, 0, 299, 299)), inCover);

  // Sheared by 45 degrees: the box leans, its cover is wider than the box at any height.
  VK_GTEXT leaning;
  leaning.SetName("Hello");
  leaning.SetFont(new VK_FONT());
  leaning.SetSize(VK_RECTANGLE(50, 50, 249, 99), canvas.ps);
  VK_TRANSFORM_MATRIX shear;
  shear.HorizontalShearing(0.7853981633974483);
  leaning.ApplyTransformation(canvas.ps, VkTransformAbout(leaning.GetFirstPoint(), shear));
  const VK_RECTANGLE lc = leaning.GetCover();
  HIT_RESULT corner;
  EXPECT_EQ(lc.Contains(VK_POINT(lc.x2 - 2, lc.y1 + 2)), 1);
  EXPECT_EQ(leaning.HitTest(VK_POINT(lc.x2 - 2, lc.y1 + 2), corner), 0);
  HIT_RESULT middle;
  EXPECT_EQ(leaning.HitTest(VK_POINT((lc.x1 + lc.x2) / 2, (lc.y1 + lc.y2) / 2), middle), 1);
}

TEST_F(Text, StoredTextDrawsWithoutNewLayout) {
  Canvas canvas(260, 120);
  text.SetSize(VK_RECTANGLE(20, 20, 219, 79), canvas.ps);
  text.Paint(canvas.ps);
  const auto bytes = graphtest::storedForm(text);
  ASSERT_EQ(bytes.size(), text.BinaryStoreSize());
  const std::unique_ptr<VK_GELEMENT> plain(new VK_GELEMENT());
  EXPECT_EQ(text.BinaryStoreSize(), plain->BinaryStoreSize() - 8 + 8 + 5 + 42 + 72);  // name "Hello", font
  VK_GTEXT back;
  ASSERT_EQ(graphtest::readForm(back, bytes), 1);
  ASSERT_NE(back.GetFont(), nullptr);
  EXPECT_EQ(back.GetFont()->refCount, 1);
  Canvas again(260, 120);
  back.Paint(again.ps);
  EXPECT_EQ(again.snapshot(), canvas.snapshot());
  HIT_RESULT hit;
  EXPECT_EQ(back.HitTest(VK_POINT(120, 50), hit), 1);

  // A stored text with edges is damaged.
  VK_GTEXT withEdge;
  withEdge.SetFont(new VK_FONT());
  withEdge.VK_SLIST::Append(modeltest::polyline({{1, 1}}));
  VK_GTEXT refused;
  EXPECT_EQ(graphtest::readForm(refused, graphtest::storedForm(withEdge, "edge.dat")), 0);
}

TEST_F(Text, CopiesShareTheFont) {
  VK_FONT* f = text.GetFont();
  std::unique_ptr<VK_GTEXT> copy(static_cast<VK_GTEXT*>(text.Duplicate()));
  EXPECT_EQ(copy->GetFont(), f);
  EXPECT_EQ(f->refCount, 2);
  VK_GTEXT other;
  other.FastCopy(*copy);
  EXPECT_EQ(other.GetFont(), f);
  EXPECT_EQ(other.GetName(), VK_STRING("Hello"));
  EXPECT_EQ(f->refCount, 3);
  copy.reset();
  EXPECT_EQ(f->refCount, 2);
}

TEST_F(Text, NoFontNoDrawing) {
  VK_GTEXT bare;
  bare.SetName("x");
  Canvas canvas;
  EXPECT_EQ(bare.Draw(canvas.ps), 0);
  const VK_RECTANGLE before = bare.GetCover();
  VK_TRANSFORM_MATRIX m;
  m.HorizontalScaling(3);
  bare.ApplyTransformation(canvas.ps, m);
  EXPECT_EQ(bare.GetCover(), before);
  // Stored without a font, it stands in the default one.
  const auto bytes = graphtest::storedForm(bare);
  EXPECT_EQ(bytes.size(), bare.BinaryStoreSize());
  VK_GTEXT back;
  EXPECT_EQ(graphtest::readForm(back, bytes), 1);
  EXPECT_NE(back.GetFont(), nullptr);
}

}  // namespace
