// The texture palette's client: eight sample textures in a 4 by 2 grid of 50-pixel cells
// (row 0 at the bottom), shown in the "Texture" tool window of the editor window. A left click
// on a sample sends that sample itself as the data of an event with the client's event number
// (the editor window sets 217); the receiver copies its value. The samples belong to the
// client: it counts itself among their holders, so that releasing a sent event never
// destroys one.
//
// Samples: 0 to 3 fill with the pattern bitmaps of the files "t1.bmp" to "t4.bmp" (sample 3
// with a line 5 wide), 4 solid, 5 the dense pattern 2, 6 the diagonal pattern 12, 7 only the
// outline, 6 wide. Painting the palette draws each sample with foreground colour 1 and
// background colour 8 (colour-table indices) and leaves those colours in the samples.
#pragma once

#include "VK_FRAME.h"
#include "vk_graph_export.h"

class VK_TEXTURE;

class VK_GRAPH_API VK_TEXTURE_CLIENT : public VK_TOOL_BOX_CLIENT {
 public:
  static constexpr short Samples = 8, Columns = 4, Rows = 2, CellSize = 50;

  VK_TEXTURE_CLIENT();
  // Copies of the samples (the window is not copied).
  VK_TEXTURE_CLIENT(const VK_TEXTURE_CLIENT& other);
  VK_TEXTURE_CLIENT& operator=(const VK_TEXTURE_CLIENT&) = delete;
  ~VK_TEXTURE_CLIENT() override;

  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // Button 1 inside the grid: sends the sample under the point and answers true. A click
  // beside the grid (the client may be a little larger) picks nothing; other buttons and
  // those clicks go to the base operation.
  vk_boolean MouseButtonClick(unsigned short button, const VK_POINT& point, unsigned short hitTest,
                              unsigned short keyFlags) override;

  // Draws sample i in its cell: a white bevelled border, then the sample's closed shape.
  void PaintSlot(VK_PSPACE& ps, short i) const;
  // The sample under a client point, or -1 outside the grid.
  static short SampleAt(const VK_POINT& p);
  VK_TEXTURE* GetSample(short i) const { return i >= 0 && i < Samples ? samples[i] : nullptr; }

 private:
  void hold();
  VK_TEXTURE* samples[Samples];
};
