/*
 * Owns the palette's eight sample textures, paints each one into its grid cell and turns a left
 * click into an event that carries the clicked sample. Construction and copying first create the
 * samples, then hold each one. The destructor releases each sample before deleting it.
 */
#include "vk_tpal.h"

#include "VK_BITMAP.h"
#include "VK_EVENT.h"
#include "VK_PSPACE.h"
#include "vk_txtur.h"

namespace {

// The closed shape every sample is drawn as, relative to its cell.
const VK_POINT kShape[] = {{8, 25}, {20, 8}, {28, 10}, {32, 18}, {40, 29}, {41, 43}, {9, 40}};
// The number of points in kShape, here 7; PaintSlot's local copy and its poly-line length follow
// this count.
const unsigned long kShapePoints = sizeof kShape / sizeof kShape[0];

// Colours the samples are shown in (colour-table indices).
const uint32_t kSampleFore = 1;  // CLR_BLUE
const uint32_t kSampleBack = 8;  // CLR_DARKGRAY

}  // namespace

VK_TEXTURE_CLIENT::VK_TEXTURE_CLIENT() {
  // Each slot gets its own texture before any of the settings below run.
  for (VK_TEXTURE*& t : samples) t = new VK_TEXTURE;
  const char* files[4] = {"t1.bmp", "t2.bmp", "t3.bmp", "t4.bmp"};
  for (int i = 0; i < 4; ++i) samples[i]->SetBitmap(new VK_BITMAP(files[i]));
  samples[3]->SetLineWidth(5);
  samples[4]->SetPattern(PATSYM_SOLID);
  samples[5]->SetPattern(PATSYM_DENSE2);
  samples[6]->SetPattern(PATSYM_DIAG2);
  samples[7]->SetMode(VK_TEXTURE::StrokeOnly);
  samples[7]->SetLineWidth(6);
  samples[7]->SetPattern(PATSYM_SOLID);
  hold();
}

VK_TEXTURE_CLIENT::VK_TEXTURE_CLIENT(const VK_TEXTURE_CLIENT& other) : VK_TOOL_BOX_CLIENT(other) {
  for (short i = 0; i < Samples; ++i) samples[i] = new VK_TEXTURE(*other.samples[i]);
  hold();
}

void VK_TEXTURE_CLIENT::hold() {
  for (VK_TEXTURE* t : samples) VkHold(t);
}

VK_TEXTURE_CLIENT::~VK_TEXTURE_CLIENT() {
  for (VK_TEXTURE* t : samples) {
    VkRelease(t);
    delete t;
  }
}

VK_OBJECT* VK_TEXTURE_CLIENT::NewSpecies() const { return new VK_TEXTURE_CLIENT; }
VK_OBJECT* VK_TEXTURE_CLIENT::Duplicate() const { return new VK_TEXTURE_CLIENT(*this); }

short VK_TEXTURE_CLIENT::SampleAt(const VK_POINT& p) {
  // Example: p = (120, 60) is column 2, row 1, so sample 1·4 + 2 = 6. Any x of 200 or more, or y
  // of 100 or more, is outside.
  if (p.x < 0 || p.y < 0 || p.x >= Columns * CellSize || p.y >= Rows * CellSize) return -1;
  return static_cast<short>((p.y / CellSize) * Columns + p.x / CellSize);
}

void VK_TEXTURE_CLIENT::PaintSlot(VK_PSPACE& ps, short i) const {
  if (i < 0 || i >= Samples) return;
  // Cell origin: sample 6 sits at (100, 50), and its frame spans 4 to 48 pixels inside that cell.
  const VK_POINT o(CellSize * (i % Columns), CellSize * (i / Columns));
  ps.BevelFrame(VK_RECTANGLE(o.x + 4, o.y + 4, o.x + 48, o.y + 48), CLR_WHITE, CLR_WHITE);
  VK_TEXTURE& t = *samples[i];
  // The colours are set on the stored sample itself, so a later click sends the sample with them.
  t.SetForeColor(kSampleFore);
  t.SetBackColor(kSampleBack);
  VK_POINT shape[kShapePoints];
  for (unsigned long k = 0; k < kShapePoints; ++k) shape[k] = VK_POINT(kShape[k].x + o.x, kShape[k].y + o.y);
  // The outline is drawn once in the first phase and drawn again only when NextPhase asks for a
  // second pass, which LastPhase then finishes.
  t.FirstPhase(ps);
  ps.Move(shape[0]);
  ps.PolyLine(shape + 1, kShapePoints - 1);
  if (t.NextPhase(ps)) {
    ps.Move(shape[0]);
    ps.PolyLine(shape + 1, kShapePoints - 1);
    t.LastPhase(ps);
  }
}

vk_boolean VK_TEXTURE_CLIENT::Paint(VK_PSPACE& ps, VK_RECTANGLE&) {
  for (short i = 0; i < Samples; ++i) PaintSlot(ps, i);
  return 1;
}

vk_boolean VK_TEXTURE_CLIENT::MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                               unsigned short keyFlags) {
  const short i = button == 1 ? SampleAt(point) : -1;
  if (i < 0) return VK_TOOL_BOX_CLIENT::MouseButtonClick(button, point, hitTest, keyFlags);
  // The event holds the sample as a collection does; the client still holds it afterwards.
  VK_EVENT e(eventId, samples[i]);
  SendEvent(&e, nullptr);
  return 1;
}
