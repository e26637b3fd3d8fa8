// The window layer's colour dialog (ours: class id 5143): the platform's colour dialog run
// modally over a window. It ends with an event of id 5 whose data is a VK_INT holding the
// colour chosen (0x00RRGGBB, the value of a VK_RGB), or without an event when cancelled.
#pragma once

#include "VK_EVENT.h"
#include "VK_GEOM.h"
#include "VK_WINDOW.h"

class VK_WIN_API VK_COLOR_DIALOG : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5143;
  static constexpr unsigned short ChosenEvent = 5;

  VK_COLOR_DIALOG();
  explicit VK_COLOR_DIALOG(const VK_RGB& color, const char* title = "Color");
  VK_COLOR_DIALOG(const VK_COLOR_DIALOG& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Opens the dialog owned by the window (centred over it; over the desktop without one) and
  // waits for its end: the event (the caller's), or null.
  VK_EVENT* RunModal(VK_WINDOW* owner);
  // The colour it starts with, and after a run ended with OK the colour chosen.
  VK_RGB GetColor() const { return color; }
  void SetColor(const VK_RGB& c) { color = c; }

 private:
  VK_RGB color;
  VK_STRING title;
};
