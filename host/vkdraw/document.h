// The picture file the editor window shows: its name, whether it has unsaved changes, saving
// (never over a good file with a half-written one), export, and the recovery copy kept beside
// it while changes are unsaved.
#pragma once

#include <string>

class VK_FRAME;
class VK_GEDITOR_INTERFACE;

namespace vkdraw {

class Document {
 public:
  // At most this often the recovery copy is written.
  static constexpr unsigned long RecoveryPeriodMs = 30000;

  explicit Document(const std::string& path) : path(path) {}
  void Attach(VK_GEDITOR_INTERFACE* window, VK_FRAME* frame);

  const std::string& Path() const { return path; }
  bool Untitled() const { return path.empty(); }
  bool Modified() const;
  // The picture as it is now counts as saved.
  void Saved();
  // The frame's title (code page 866): the file's name, a mark while there are unsaved changes.
  std::string Title() const;
  void UpdateTitle();

  // An empty picture, untitled.
  void New();
  // The picture of a file; on failure the shown picture stays and `why` says what was wrong.
  bool Open(const std::string& file, std::string& why);
  // Stores the picture and makes the file the document's.
  bool Save(const std::string& file, std::string& why);
  // Stores the picture into a file without making it the document's.
  bool SaveCopy(const std::string& file, std::string& why) const;
  // Paints the picture into a PNG, SVG or PDF file (0, 0: one pixel per paper unit).
  bool Export(const std::string& file, long width, long height, std::string& why) const;

  // Writes the recovery copy when there are changes it does not hold yet.
  void KeepRecovery();
  // Removes the recovery copy.
  void DropRecovery();
  // Where the recovery copy of a picture file (empty: of an untitled picture) is kept.
  static std::string RecoveryPathOf(const std::string& file);
  // A recovery copy of the file left by a run that did not end normally, newer than the file.
  static bool HasRecovery(const std::string& file);
  // The recovery copy replaces the picture shown (the document keeps its name and counts as
  // changed).
  bool OpenRecovery(std::string& why);

 private:
  std::string path;
  VK_GEDITOR_INTERFACE* window = nullptr;
  VK_FRAME* frame = nullptr;
  unsigned long savedRevision = 0;
  unsigned long recoveryRevision = 0;
  std::string titleShown;
};

}  // namespace vkdraw
