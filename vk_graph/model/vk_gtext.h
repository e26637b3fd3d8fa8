// A text element: an element whose visible content is its name drawn in an outline font. The
// text is fitted into a rectangle (SetSize), moved and transformed like any element, hit where
// its text box is, and painted through the texture phases, so the characters become part of
// the element's path. Its edge list stays empty.
#pragma once

#include "VK_GELMN.h"
#include "pmgpi.h"

class VK_FONT;
class VK_GTEXT_EDITOR;

class VK_GRAPH_API VK_GTEXT : public VK_GELEMENT {
 public:
  static constexpr unsigned long Id = 4658;
  // Passes of the fitting loops (SetSize and ApplyTransformation).
  static constexpr int FitPasses = 62;

  // Everything zero, no font.
  VK_GTEXT();
  // The element part, the layout, and the font (shared when the source counts a holder of it,
  // else a new font of the same attributes).
  VK_GTEXT(const VK_GTEXT& other);
  VK_GTEXT& operator=(const VK_GTEXT&) = delete;
  ~VK_GTEXT() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // The element part, then baseline end, char box, char angle, char shear (8 bytes each), the
  // font, the text box (40 bytes). A text without a font stores the default font.
  unsigned long BinaryStoreSize() const override;
  vk_boolean StoreTo(VK_STORAGE* s) const override;
  // A text with a font of its own afterwards; a stored text whose edge list is not empty is
  // damaged and fails.
  vk_boolean ReadFrom(VK_STORAGE* s) override;

  // Font, box, angle and shear, then the string at the first point, with the background left
  // alone. False, drawing nothing, when no font can be selected.
  vk_boolean Draw(VK_PSPACE& ps) const override;
  // From another text: name, cover, first point and the whole layout, sharing its font. From a
  // plain element only the element's first point, cover and name.
  void FastCopy(const VK_GELEMENT& src) override;
  void Transpose(const VK_POINT& shift) override;
  void ApplyTransformation(VK_PSPACE& ps, const VK_TRANSFORM_MATRIX& m) override;
  // Inside the cover and inside the text box (even-odd): element code 2.
  vk_boolean HitTest(const VK_POINT& p, HIT_RESULT& hit) const override;
  // The cover is set by SetSize and ApplyTransformation only.
  void CorrectCover() override;
  // A new text editor, owned by the caller.
  VK_GELEMENT_EDITOR* Editor() const override;

  // Takes f (counting itself among its holders) and lets go of the old font.
  void SetFont(VK_FONT* f);
  VK_FONT* GetFont() const { return font; }
  // Lays the text into r: the character box is fitted so that the string fills r.
  void SetSize(const VK_RECTANGLE& r, VK_PSPACE& ps);

  const VK_POINT& GetBaselineEnd() const { return baselineEnd; }
  const SIZEF& GetCharBox() const { return charBox; }
  const GRADIENTL& GetCharAngle() const { return charAngle; }
  const POINTL& GetCharShear() const { return charShear; }
  // The corners in GpiQueryTextBox order (TXTBOX_), in paper units.
  const POINTL* GetTextBox() const { return textBox; }

 private:
  // The font selected into ps, re-created from its attributes when selecting fails; false
  // when no font can be had.
  vk_boolean selectFont(VK_PSPACE& ps) const;
  // Characters counted for the layout: an empty text counts as one.
  unsigned int characters() const;

  VK_POINT baselineEnd;
  SIZEF charBox;
  GRADIENTL charAngle;
  POINTL charShear;
  POINTL textBox[TXTBOX_COUNT];
  mutable VK_FONT* font;
};
