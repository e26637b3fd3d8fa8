// How an element is painted: fill, stroke or both, colours, area pattern or bitmap, and the
// geometric line attributes. Painting is a three-phase protocol around the element's outline
// path:
//
//   t.FirstPhase(ps); element.Draw(ps);
//   if (t.NextPhase(ps)) { element.Draw(ps); t.LastPhase(ps); }
//
// A texture is shared by counted reference (the VK_OBJECT holder count): every element holds
// one reference to its texture.
#pragma once

#include <cstdint>

#include "VK_OBJ.h"
#include "vk_graph_export.h"

class VK_BITMAP;
class VK_PSPACE;

class VK_GRAPH_API VK_TEXTURE : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 4632;

  // Painting modes; any value other than fill-only and stroke-only fills, then strokes.
  enum : int32_t { FillOnly = 1, StrokeOnly = 2, FillAndStroke = 3 };

  // The initial attributes: fill and stroke, fore 0x00FF00, back 0x0000A0, no bitmap, line
  // width 1, default line end and join, outline flag set, pattern PATSYM_DIAG1.
  VK_TEXTURE();
  // All attributes. The bitmap is shared with the source (each texture counts itself among
  // its holders); the copy itself is held by nobody.
  VK_TEXTURE(const VK_TEXTURE& other);
  VK_TEXTURE& operator=(const VK_TEXTURE& other);
  // Lets go of the bitmap (destroyed when no other holder counts itself).
  ~VK_TEXTURE() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  // Same attributes, bitmaps compared by their pixels.
  vk_boolean IsEqual(const VK_OBJECT* other) const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The object header, then fore colour, back colour, mode, line width, line end, line join
  // (unsigned 32-bit each), the outline flag (1 byte), 1 when a bitmap follows (1 byte), the
  // pattern (unsigned 16-bit), and the bitmap's own stored form when present.
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // On failure the texture answers false without a bitmap.
  vk_boolean ReadFrom(VK_STORAGE* s) override;
  std::ostream& PrintTo(std::ostream& os) const override;

  // Sets colours, line width, line join and line end (true only if all five were accepted),
  // then the pattern when non-zero and the bitmap when present.
  virtual vk_boolean Apply(VK_PSPACE& ps);

  // Attributes (with the outline flag set) and a new path; true.
  vk_boolean FirstPhase(VK_PSPACE& ps);
  // Closes the path and fills or strokes it; true when the outline is wanted a second time.
  vk_boolean NextPhase(VK_PSPACE& ps);
  // Strokes the second pass; true.
  vk_boolean LastPhase(VK_PSPACE& ps);
  // Fill and outline from one path: true when the texture fills and then strokes (the
  // second phase would build the same path again); the path built after FirstPhase is then
  // ended by FillThenStroke, which draws what NextPhase, the path again and LastPhase draw.
  bool OnePath() const { return mode != FillOnly && mode != StrokeOnly; }
  vk_boolean FillThenStroke(VK_PSPACE& ps);

  int32_t GetMode() const { return mode; }
  void SetMode(int32_t m) { mode = m; }
  uint32_t GetForeColor() const { return foreColor; }
  void SetForeColor(uint32_t c) { foreColor = c; }
  uint32_t GetBackColor() const { return backColor; }
  void SetBackColor(uint32_t c) { backColor = c; }
  int32_t GetLineWidth() const { return lineWidth; }
  void SetLineWidth(int32_t w) { lineWidth = w; }
  int32_t GetLineEnd() const { return lineEnd; }
  void SetLineEnd(int32_t e) { lineEnd = e; }
  int32_t GetLineJoin() const { return lineJoin; }
  void SetLineJoin(int32_t j) { lineJoin = j; }
  vk_boolean GetOutline() const { return outline; }
  void SetOutline(vk_boolean o) { outline = o ? 1 : 0; }
  uint16_t GetPattern() const { return pattern; }
  void SetPattern(uint16_t p) { pattern = p; }
  VK_BITMAP* GetBitmap() const { return bitmap; }
  // The texture counts itself among the bitmap's holders and lets go of the one it had. A
  // caller that keeps the bitmap itself counts itself too (VkHold), or the last texture to let
  // go destroys it.
  void SetBitmap(VK_BITMAP* b);

 private:
  int32_t mode;
  uint32_t foreColor;
  uint32_t backColor;
  VK_BITMAP* bitmap;
  int32_t lineWidth;
  int32_t lineEnd;
  int32_t lineJoin;
  vk_boolean outline;
  uint16_t pattern;
  // Set on a texture that elements share until one of them is asked for its own (the
  // element class keeps these; no caller ever sees one). Copies never carry it.
  bool sharedByElements = false;
  friend class VK_GELEMENT;
};
