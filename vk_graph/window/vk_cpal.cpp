/*
 * Implements the palette client, which stores, draws and picks the 56 cells, and the tool-window
 * frame that hosts it. Paint and UpdateSlot both reset the presentation space to RGB mode and draw
 * each cell through PaintSlot over SlotRectangle. MouseButtonClick finds the cell with
 * GetIndexOfSlot. It then either sends that cell's colour, or stores, repaints and sends the
 * colour picked in the colour dialog. send takes its event number from the frame when there is
 * one.
 */
#include "vk_cpal.h"

#include "VK_CDLG.h"
#include "VK_FACT.h"
#include "VK_INT.h"
#include "VK_PSPACE.h"
#include "VK_VCOORD.h"

namespace {

// This class id and then its bases' ids, ending with zero; IdArray returns this array.
const unsigned long paletteIds[] = {VK_COLOR_PALETTE::Id, VK_FRAME::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createPalette() { return new VK_COLOR_PALETTE; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_COLOR_PALETTE::Id, "VK_COLOR_PALETTE::", createPalette);

// Both palette constructors use these flags: a title bar and the tool-window style.
const unsigned long kPaletteFlags = FCF_TITLEBAR | FCF_TOOLWINDOW;

}  // namespace

// Row by row from the bottom: the grey of the level below, then red, orange, yellow, green,
// cyan, blue and magenta of the row's level (0x24 to 0xFC in steps of 0x24).
const uint32_t VK_CT_CLIENT::InitialTable[VK_CT_CLIENT::Cells] = {
    0x000000, 0x240000, 0x241200, 0x242400, 0x002400, 0x002424, 0x000024, 0x240024,
    0x242424, 0x480000, 0x482400, 0x484800, 0x004800, 0x004848, 0x000048, 0x480048,
    0x484848, 0x6C0000, 0x6C3600, 0x6C6C00, 0x006C00, 0x006C6C, 0x00006C, 0x6C006C,
    0x6C6C6C, 0x900000, 0x904800, 0x909000, 0x009000, 0x009090, 0x000090, 0x900090,
    0x909090, 0xB40000, 0xB45A00, 0xB4B400, 0x00B400, 0x00B4B4, 0x0000B4, 0xB400B4,
    0xB4B4B4, 0xD80000, 0xD86C00, 0xD8D800, 0x00D800, 0x00D6D6, 0x0000D8, 0xD600D6,
    0xD8D8D8, 0xFC0000, 0xFC7E00, 0xFCFC00, 0x00FC00, 0x00FCFC, 0x0000FC, 0xFC00FC,
};

// Each client owns its own array of Cells colours, filled from InitialTable.
VK_CT_CLIENT::VK_CT_CLIENT() : table(new VK_RGB[Cells]) {
  for (unsigned long i = 0; i < Cells; ++i) table[i] = VK_RGB(InitialTable[i]);
}

VK_CT_CLIENT::VK_CT_CLIENT(const VK_CT_CLIENT& other) : VK_TOOL_BOX_CLIENT(other), table(new VK_RGB[Cells]) {
  for (unsigned long i = 0; i < Cells; ++i) table[i] = other.table[i];
}

// Matches the array new; the copy assignment is deleted, so no two clients hold the same array.
VK_CT_CLIENT::~VK_CT_CLIENT() { delete[] table; }

VK_OBJECT* VK_CT_CLIENT::NewSpecies() const { return new VK_CT_CLIENT; }
VK_OBJECT* VK_CT_CLIENT::Duplicate() const { return new VK_CT_CLIENT(*this); }

long VK_CT_CLIENT::GetIndexOfSlot(const VK_POINT& p) const {
  if (p.x < 0 || p.y < 0) return -1;
  // A point in the 4-pixel band at the left or bottom of a pitch is a gap; (42, 25) has 42 % 20 =
  // 2, which is less than 4, so it gives -1.
  if (p.x % long(Pitch) < long(Gap) || p.y % long(Pitch) < long(Gap)) return -1;
  const long x = p.x / long(Pitch), y = p.y / long(Pitch);
  // (47, 25) gives column 2 and row 1, so cell 10; (165, 5) gives column 8, which is past the
  // grid, so -1.
  if (x >= long(Columns) || y >= long(Rows)) return -1;
  return x + y * long(Columns);
}

VK_RECTANGLE VK_CT_CLIENT::SlotRectangle(unsigned long i) {
  // Cell 10 is column 2 and row 1, so its corner is (40, 20) and its square is (44, 24)–(59, 39).
  const int32_t x = int32_t(i % Columns) * int32_t(Pitch), y = int32_t(i / Columns) * int32_t(Pitch);
  return VK_RECTANGLE(x + int32_t(Gap), y + int32_t(Gap), x + int32_t(Pitch) - 1, y + int32_t(Pitch) - 1);
}

void VK_CT_CLIENT::PaintSlot(VK_PSPACE& ps, const VK_RECTANGLE& r, const VK_RGB& c) const {
  // The caller has put the colour table in RGB mode, so the cell's 0x00RRGGBB value is used
  // directly as the colour.
  ps.SetColor(static_cast<LONG>(c.Value()));
  ps.Move(r.LowerLeft());
  ps.Box(r.UpperRight(), DRO_OUTLINEFILL);
}

vk_boolean VK_CT_CLIENT::Paint(VK_PSPACE& ps, VK_RECTANGLE&) {
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  // The update rectangle is ignored, and all 56 cells are drawn.
  for (unsigned long i = 0; i < Cells; ++i) PaintSlot(ps, SlotRectangle(i), table[i]);
  return 1;
}

vk_boolean VK_CT_CLIENT::UpdateSlot(unsigned long i, const VK_RGB& c) {
  // An index outside the table leaves the table unchanged.
  if (i >= Cells) return 0;
  table[i] = c;
  // Without a platform window, only the table changes, and the next Paint shows the new colour.
  if (!GetHandle()) return 1;
  // Painted at once, not left to the next paint: the user sees the cell change as the dialog
  // closes.
  VK_PSPACE ps;
  // A space that cannot be bound still counts as success, since the colour is stored.
  if (!ps.Bind(GetHandle())) return 1;
  GpiCreateLogColorTable(ps, LCOL_RESET, LCOLF_RGB, 0, 0, nullptr);
  PaintSlot(ps, SlotRectangle(i), c);
  return 1;
}

unsigned short VK_CT_CLIENT::sendNumber() const {
  const VK_FRAME* frame = GetFrame();
  // Without a frame, the client's own event number is used.
  return frame ? frame->eventId : eventId;
}

void VK_CT_CLIENT::send(const VK_RGB& c) const {
  // The event and its colour go when the receiver is done with them.
  VK_EVENT e(sendNumber(), new VK_INT(static_cast<int>(c.Value())));
  SendEvent(&e, nullptr);
}

vk_boolean VK_CT_CLIENT::MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                                          unsigned short keyFlags) {
  const long cell = GetIndexOfSlot(point);
  if (cell >= 0 && button == 2) {
    // The dialog opens on the cell's current colour.
    VK_COLOR_DIALOG dialog(table[cell]);
    VK_EVENT* result = dialog.RunModal(this);
    // The result is used only when it is the dialog's chosen event carrying data of kind 4119; any
    // other result changes nothing.
    if (result && result->id == VK_COLOR_DIALOG::ChosenEvent && result->data && result->data->IsKindOf(4119)) {
      // Only the low 24 bits are kept, as an RGB value.
      const VK_RGB c(static_cast<uint32_t>(static_cast<VK_INT*>(result->data)->Value()) & 0xFFFFFF);
      UpdateSlot(static_cast<unsigned long>(cell), c);
      send(c);
    }
    // The result is deleted on every path, including when it is null or was not used.
    delete result;
  } else if (cell >= 0 && button == 1) {
    send(table[cell]);
  }
  // The base handler runs for every click, whether or not it hit a cell.
  return VK_TOOL_BOX_CLIENT::MouseButtonClick(button, point, hitTest, keyFlags);
}

// ---------------------------------------------------------------------------------------------

VK_COLOR_PALETTE::VK_COLOR_PALETTE()
    : VK_FRAME(VK_VCOORD(VK_RECTANGLE(10, 10, 179, 177)), "Color set", new VK_CT_CLIENT, kPaletteFlags) {}

// The same 170 by 168 size as the default palette, with the corner at p.
VK_COLOR_PALETTE::VK_COLOR_PALETTE(const VK_POINT& p)
    : VK_FRAME(VK_VCOORD(VK_RECTANGLE(p.x, p.y, p.x + 169, p.y + 167)), "Foreground color", new VK_CT_CLIENT,
               kPaletteFlags) {}

VK_COLOR_PALETTE::VK_COLOR_PALETTE(const VK_COLOR_PALETTE& other) : VK_FRAME(other) {
  const VK_CT_CLIENT* c = other.GetColorClient();
  // Each copy gets a client of its own, copied from the other's client or, when that has none, a
  // new one, so the copies never share a colour table.
  SetClient(c ? new VK_CT_CLIENT(*c) : new VK_CT_CLIENT);
}

const char* VK_COLOR_PALETTE::ClassName() const { return "VK_COLOR_PALETTE::"; }
unsigned long VK_COLOR_PALETTE::ClassId() const { return Id; }
const unsigned long* VK_COLOR_PALETTE::IdArray() const { return paletteIds; }
VK_OBJECT* VK_COLOR_PALETTE::NewSpecies() const { return new VK_COLOR_PALETTE; }
VK_OBJECT* VK_COLOR_PALETTE::Duplicate() const { return new VK_COLOR_PALETTE(*this); }

// Null when the frame's client is not a VK_CT_CLIENT.
VK_CT_CLIENT* VK_COLOR_PALETTE::GetColorClient() const { return dynamic_cast<VK_CT_CLIENT*>(GetClient()); }
