// Controls of the window layer: window objects over the platform's standard controls (push
// and radio buttons, entry fields, static texts; list boxes, notebooks and menus have pairs of
// their own). A control is made inside its parent window; what it reports to that window
// (a push button's command, a selection, a change) comes back to the control's object, which
// turns it into an event for its receiver, or for the window it is in when it has none.
//
// Class ids (ours): VK_CONTROL 5133, VK_PUSH_BUTTON 5134, VK_RADIO_BUTTON 5135,
// VK_ENTRY_FIELD 5136, VK_STATIC_TEXT 5139.
#pragma once

#include "VK_WINDOW.h"
#include "pmctl.h"

class VK_WIN_API VK_CONTROL : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 5133;

  VK_CONTROL();
  VK_CONTROL(const VK_CONTROL& other);
  // A control of a platform class at a position, with a text.
  VK_CONTROL(const char* controlClass, const VK_VCOORD& position, const char* text = "");
  // The control's own procedure takes its window back, so that it hears of its end.
  ~VK_CONTROL() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Makes the platform control inside the parent window (false while the parent has none)
  // and lets it hand its messages to this object; then FinishCreate.
  vk_boolean SystemCreate() override;
  // The control paints itself; Paint then draws over it (in a space clipped to the update).
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;

  // What the control reported to its window (WM_COMMAND with the source, or WM_CONTROL with
  // the notification code); true when it was used. Here: nothing.
  virtual vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2);

  // Sends an event of this control's event id (its window id when that is 0) carrying data
  // (held by the event) to the receiver, or to the window the control is in.
  vk_boolean Fire(VK_OBJECT* data = nullptr);
  VK_FROZEN_CALL* EventTarget() const;
  vk_boolean Focus();
  vk_boolean Enable(vk_boolean on);
  // Colours the control is drawn with (presentation parameters), also before it is made.
  void SetBackground(const VK_RGB& color);
  void SetForeground(const VK_RGB& color);
  const char* GetControlClass() const { return controlClass; }
  // WM_PAINT of a window whose platform class paints it: the class procedure paints, then
  // the window's Paint draws over it in a space clipped to what was to be painted.
  static MRESULT PaintAfterClass(VK_WINDOW& window, MPARAM mp1, MPARAM mp2, PFNWP classProc);

 protected:
  // Creation data handed to the platform control (null: none); the derived class owns it.
  void* controlData;

 private:
  const char* controlClass;
  bool hasBackground;
  bool hasForeground;
  VK_RGB background;
  VK_RGB foreground;
};

// Sends its event when clicked with the mouse or pressed from the keyboard.
class VK_WIN_API VK_PUSH_BUTTON : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5134;

  VK_PUSH_BUTTON();
  VK_PUSH_BUTTON(const VK_PUSH_BUTTON& other);
  // isDefault: Enter in the dialog presses it.
  VK_PUSH_BUTTON(const VK_VCOORD& position, const char* text, unsigned short event, vk_boolean isDefault = 0);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  // As a click.
  vk_boolean Click();
};

// One of a group: choosing it clears the others of its group (a group starts at a button
// made with groupStart and runs to the next one). Sends its event, when it has one, when
// the user chooses it.
class VK_WIN_API VK_RADIO_BUTTON : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5135;

  VK_RADIO_BUTTON();
  VK_RADIO_BUTTON(const VK_RADIO_BUTTON& other);
  VK_RADIO_BUTTON(const VK_VCOORD& position, const char* text, vk_boolean groupStart = 0, unsigned short event = 0);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  vk_boolean FinishCreate() override;
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  // Checks (or clears) this button alone; the others of the group are left as they are.
  void SetCheck(vk_boolean on);
  vk_boolean IsChecked() const;

 private:
  vk_boolean checked;  // before the control is made
};

// One line of text to edit, at most `limit` characters. Sends its event, when it has one, on
// every change of the text.
class VK_WIN_API VK_ENTRY_FIELD : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5136;

  VK_ENTRY_FIELD();
  VK_ENTRY_FIELD(const VK_ENTRY_FIELD& other);
  // framed: a sunken border of its own.
  VK_ENTRY_FIELD(const VK_VCOORD& position, const char* text, unsigned short limit = 32, vk_boolean framed = 0);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  void SetText(const char* text);
  // The text, at most size - 1 characters and a zero; answers the length copied.
  unsigned long GetText(char* buffer, unsigned long size) const;
  VK_STRING GetText() const;
  unsigned long TextLength() const;
  void SetTextLimit(unsigned short limit);
  unsigned short GetTextLimit() const { return data.cchEditLimit; }
  // Selects the characters from..to (the caret at to).
  void SetSelection(unsigned short from, unsigned short to);

 private:
  ENTRYFDATA data;
};

// A text (aligned by the DT_ flags) that takes no input.
class VK_WIN_API VK_STATIC_TEXT : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5139;

  VK_STATIC_TEXT();
  VK_STATIC_TEXT(const VK_STATIC_TEXT& other);
  VK_STATIC_TEXT(const VK_VCOORD& position, const char* text, unsigned long alignment = DT_LEFT | DT_VCENTER);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
};

// Called by the window dispatch for WM_COMMAND and WM_CONTROL: hands a control's report to
// the control's object (found by its id in the window `hwnd`); true with *result when used.
VK_WIN_API vk_boolean VkControlReport(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2, MRESULT* result);
