// The visual view: the client of the small tool window "Activ Visualizaer" that shows the
// labels and live values of the running scenario's visualizers as a two-column table. The
// engine resets and fills its lists; the visualizers append to them directly.
#pragma once

#include "VK_FRAME.h"
#include "VK_SLIST.h"
#include "vk_graph_export.h"

class VK_GRAPH_API VK_VISUAL_VIEW : public VK_TOOL_BOX_CLIENT {
 public:
  VK_VISUAL_VIEW();
  VK_VISUAL_VIEW(const VK_VISUAL_VIEW&) = delete;
  VK_VISUAL_VIEW& operator=(const VK_VISUAL_VIEW&) = delete;
  ~VK_VISUAL_VIEW() override;

  void AppendLabel(const char* text);
  void AppendValue(const char* text);
  void ResetLabelList() { labels.ClearAndDestroy(); }
  void ResetValueList() { values.ClearAndDestroy(); }

  // Shows the view's frame (sized to the labels) while a scenario runs; hides it after.
  void StartShow();
  void EndShow();
  // Repaints the values.
  void PaintValueList();
  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override;
  // Times the view was started and ended, and its values repainted.
  unsigned long ShowCount() const { return shows; }
  unsigned long EndCount() const { return ends; }
  unsigned long ValuePaints() const { return valuePaints; }

  // Own the strings appended to them.
  VK_SLIST labels;
  VK_SLIST values;

 private:
  void paintTable(VK_PSPACE& ps) const;

  long rowHeight;
  unsigned long shows, ends, valuePaints;
};
