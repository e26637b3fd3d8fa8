// The visual view: the client of the small tool window "Activ Visualizaer" that shows the
// labels and live values of the running scenario's visualizers as a two-column table. The
// engine resets and fills its lists; the visualizers append to them directly.
//
// Geometry (h the row height, the character box height of the view's space; n the labels):
// the frame is 191 × ((h + 4)·n + h + 38) pixels while shown; the table's frame runs from
// (4, 4) to (184, H + 3) with H = (h + 4)·n + h + 8, its header ("Name:", "Value:") on top,
// the columns divided at x = 85; row i (from the top, from 0) spans y from
// (h + 4)·n − h − i·(h + 3) to (h + 4)·n + 3 − i·(h + 3), filled dark grey and dark cyan in
// turn, its text at its lower-left corner plus (2, 2). Labels are painted with the table,
// values on their own after every event.
#pragma once

#include "VK_FRAME.h"
#include "VK_SLIST.h"
#include "vk_graph_export.h"

class VK_GRAPH_API VK_VISUAL_VIEW : public VK_TOOL_BOX_CLIENT {
 public:
  static constexpr long FrameWidth = 191;

  VK_VISUAL_VIEW();
  VK_VISUAL_VIEW(const VK_VISUAL_VIEW&) = delete;
  VK_VISUAL_VIEW& operator=(const VK_VISUAL_VIEW&) = delete;
  ~VK_VISUAL_VIEW() override;

  void AppendLabel(const char* text);
  void AppendValue(const char* text);
  void ResetLabelList() { labels.ClearAndDestroy(); }
  void ResetValueList() { values.ClearAndDestroy(); }

  // Sizes the view's frame to the labels and shows it (once per scenario run); hides it after.
  void StartShow();
  void EndShow();
  // Repaints the values now (outside painting).
  void PaintValueList();
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // The table: frame, header, dividing line and the label rows.
  void PaintTable(VK_PSPACE& ps) const;
  // The value rows.
  void UpdateValue(VK_PSPACE& ps) const;

  // The row height set by the last StartShow.
  long GetRowHeight() const { return rowHeight; }
  // The frame height for n labels at row height h.
  static long FrameHeight(long h, unsigned long n) { return (h + 4) * long(n) + h + 38; }
  // The rectangle of row i of n (corners inside) in the column from x1 to x2.
  static VK_RECTANGLE RowRectangle(long h, unsigned long n, unsigned long i, long x1, long x2);
  // Times the view was started and ended, and its values repainted.
  unsigned long ShowCount() const { return shows; }
  unsigned long EndCount() const { return ends; }
  unsigned long ValuePaints() const { return valuePaints; }

  // Own the strings appended to them.
  VK_SLIST labels;
  VK_SLIST values;

 private:
  void paintRows(VK_PSPACE& ps, const VK_SLIST& texts, long x1, long x2) const;

  long rowHeight;
  unsigned long shows, ends, valuePaints;
};
