// The window layer's standard dialogs over the platform's: VK_MESSAGE_BOX (ours: class id
// 5145), a question with its buttons, and VK_FILE_DIALOG (ours: 5146), a file to open or to
// save. Both run modally over a window (disabled meanwhile) and answer when they end; input
// scripts drive them as a user would (keys, letters, clicks).
#pragma once

#include <string>
#include <vector>

#include "VK_EVENT.h"
#include "VK_WINDOW.h"
#include "pmctl.h"

class VK_WIN_API VK_MESSAGE_BOX : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5145;

  VK_MESSAGE_BOX();
  // style: the buttons (MB_OK, MB_OKCANCEL, MB_YESNO, MB_YESNOCANCEL, MB_RETRYCANCEL), a sign
  // (MB_ICONQUESTION, MB_WARNING, MB_INFORMATION, MB_ERROR) and the default button
  // (MB_DEFBUTTON1..3). Texts are code page 866; '\n' starts a line, long lines break at blanks.
  VK_MESSAGE_BOX(const char* text, const char* title, unsigned long style = MB_OK);
  VK_MESSAGE_BOX(const VK_MESSAGE_BOX& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // Shows the box centred over the owner (the desktop without one) and waits: the button
  // pressed (MBID_OK, MBID_CANCEL, MBID_YES, MBID_NO, MBID_RETRY); MBID_ERROR when the style
  // names no button set or default button that exists.
  unsigned long Run(VK_WINDOW* owner);
  // The same in one call.
  static unsigned long Ask(VK_WINDOW* owner, const char* text, const char* title, unsigned long style);

  unsigned long GetAnswer() const { return answer; }

 private:
  VK_STRING text;
  VK_STRING title;
  unsigned long style;
  unsigned long answer;
};

class VK_WIN_API VK_FILE_DIALOG : public VK_OBJECT {
 public:
  static constexpr unsigned long Id = 5146;
  static constexpr unsigned short ChosenEvent = 6;
  enum Mode { Open, Save };

  VK_FILE_DIALOG();
  // title null: "Open" or "Save As".
  explicit VK_FILE_DIALOG(Mode mode, const char* title = nullptr);
  VK_FILE_DIALOG(const VK_FILE_DIALOG& other);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;

  // A kind of file to show: its name ("Pictures (*.vkp)"), patterns ("*.vkp", "*.png;*.svg";
  // null or "" for every file) and the extension a Save dialog adds to a name without one
  // (null: none). Kinds are offered in the order added; without any, every file is shown.
  void AddKind(const char* name, const char* patterns, const char* extension = nullptr);
  unsigned long Kinds() const { return (unsigned long)kinds.size(); }
  // The kind shown first, and after a run the kind shown last.
  void SetKind(unsigned long index) { kind = index; }
  unsigned long GetKind() const { return kind; }
  // Where it starts: a folder (ending in '/') or a file, whose name starts in the field;
  // empty: the current folder. After a run that ended with OK: the file chosen, a full path
  // (the file system's bytes, UTF-8).
  void SetFile(const char* path) { file = path ? path : ""; }
  const std::string& GetFile() const { return file; }
  Mode GetMode() const { return mode; }

  // Runs the dialog over the owner: true with the file chosen (GetFile), false when cancelled
  // or when it could not be made (a path too long to start with).
  vk_boolean Run(VK_WINDOW* owner);
  // The same as an event: ChosenEvent with a VK_STRING of the path (the caller's), or null.
  VK_EVENT* RunModal(VK_WINDOW* owner);

 private:
  struct Kind {
    std::string name, patterns, extension;
  };
  Mode mode;
  std::string title;
  std::vector<Kind> kinds;
  unsigned long kind;
  std::string file;
};
