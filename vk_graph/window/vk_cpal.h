// The colour palette: a small tool window with a fixed grid of 56 colour cells. A left click
// on a cell sends the cell's colour to the palette's receiver under the palette's event number
// (the editor window sets 208 for the foreground colour, 226 for the background colour); a
// right click lets the user redefine the cell through the colour dialog, repaints the cell at
// once and sends the new colour the same way, so that a redefined cell is also the colour in
// use. The client's receiver is the frame's (the window layer passes it on).
//
// Cell i lies in row i / 8 (row 0 at the bottom) and column i % 8 of a 20-pixel pitch; the
// cell itself is the 16 by 16 square (x·20 + 4, y·20 + 4)–(x·20 + 19, y·20 + 19), so that
// 4-pixel gaps separate the cells. Clicks in a gap or outside the grid pick nothing.
#pragma once

#include "VK_FRAME.h"
#include "VK_GEOM.h"
#include "vk_graph_export.h"

class VK_GRAPH_API VK_CT_CLIENT : public VK_TOOL_BOX_CLIENT {
 public:
  static constexpr unsigned long Cells = 56, Columns = 8, Rows = 7, Pitch = 20, Gap = 4;
  // The table the client starts with, as 0x00RRGGBB values, cell 0 first.
  static const uint32_t InitialTable[Cells];

  VK_CT_CLIENT();
  // The colours too (the window is not copied).
  VK_CT_CLIENT(const VK_CT_CLIENT& other);
  VK_CT_CLIENT& operator=(const VK_CT_CLIENT&) = delete;
  ~VK_CT_CLIENT() override;

  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // Button 1 on a cell: the cell's colour is sent; button 2 on a cell: the colour dialog
  // (modal, owned by the client) redefines it. The base operation runs afterwards in every case.
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;

  // The cell under a client point, or -1 in a gap or outside the grid.
  long GetIndexOfSlot(const VK_POINT& p) const;
  // The square of cell i in client pixels (corners inside).
  static VK_RECTANGLE SlotRectangle(unsigned long i);
  // One cell in the colour c (the space in RGB mode).
  void PaintSlot(VK_PSPACE& ps, const VK_RECTANGLE& r, const VK_RGB& c) const;
  // Stores c in cell i and repaints that cell at once; false for an index outside the table.
  vk_boolean UpdateSlot(unsigned long i, const VK_RGB& c);
  VK_RGB GetSlot(unsigned long i) const { return i < Cells ? table[i] : VK_RGB(); }

 private:
  // The event number of what the client sends: the palette frame's (208 or 226).
  unsigned short sendNumber() const;
  void send(const VK_RGB& c) const;

  VK_RGB* table;
};

class VK_GRAPH_API VK_COLOR_PALETTE : public VK_FRAME {
 public:
  static constexpr unsigned long Id = 4634;

  // "Color set" at (10, 10)–(179, 177) of the parent window.
  VK_COLOR_PALETTE();
  // "Foreground color" at (p.x, p.y)–(p.x + 169, p.y + 167).
  explicit VK_COLOR_PALETTE(const VK_POINT& p);
  // The attributes and a copy of the client's colours.
  VK_COLOR_PALETTE(const VK_COLOR_PALETTE& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  VK_CT_CLIENT* GetColorClient() const;
};
