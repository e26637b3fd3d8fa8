// List boxes and drop-down list boxes of the window layer. Their entries are objects, held the
// way a collection holds its elements: inserting raises an entry's refCount, removing lowers
// it and hands the entry back, and a list that is destroyed (or ClearAndDestroy) passes its
// entries to SmartDestroy, so that an entry another holder keeps survives. The text shown
// for an entry is its own when it is a string (a VK_LISTITEM, say), else what PrintTo writes.
// Entries can be added before the control is made; they appear when it is.
//
// Class ids (ours): VK_LIST_BOX 5137, VK_DROPDOWN_LIST 5138.
#pragma once

#include <vector>

#include "VK_CTL.h"

class VK_COLLECTION;

class VK_WIN_API VK_LIST_BOX : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5137;
  static constexpr unsigned long NotFound = 0xFFFFFFFFul;

  VK_LIST_BOX();
  // The entries are not copied (a window copy takes the attributes only).
  VK_LIST_BOX(const VK_LIST_BOX& other);
  VK_LIST_BOX(const VK_VCOORD& position, vk_boolean multipleSelection = 0);
  // Lets every entry go (SmartDestroy).
  ~VK_LIST_BOX() override;

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // Puts the entries (and the selection) into the control just made.
  vk_boolean FinishCreate() override;
  // A selection made by the user sends this list's event (when it has an event id) with the
  // selected entry as data.
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  // ---- Entries
  unsigned long Entries() const { return static_cast<unsigned long>(entries.size()); }
  VK_OBJECT* At(unsigned long index) const;
  // The index of this very object, or NotFound.
  unsigned long IndexOf(const VK_OBJECT* entry) const;
  // The first entry equal to `like` (IsEqual), or null.
  VK_OBJECT* FindEqual(const VK_OBJECT* like) const;
  // Appends; answers the entry (null for a null entry).
  VK_OBJECT* Insert(VK_OBJECT* entry);
  VK_OBJECT* InsertAt(unsigned long index, VK_OBJECT* entry);
  // Takes this very object out and hands it back (not destroyed), or null.
  VK_OBJECT* Remove(const VK_OBJECT* entry);
  VK_OBJECT* RemoveAt(unsigned long index);
  // Takes every entry out (not destroyed) / and passes each to SmartDestroy.
  void Clear();
  void ClearAndDestroy();
  // Adds the entries, in list order, to a collection (which holds them too).
  void AddContainsTo(VK_COLLECTION* other) const;

  // ---- Selection
  vk_boolean Select(unsigned long index);
  vk_boolean SelectEntry(const VK_OBJECT* entry);
  vk_boolean DeselectAll();
  // The (first) selected index, or NotFound.
  unsigned long GetSelectedIndex() const;
  VK_OBJECT* GetSelected() const;
  vk_boolean IsSelected(unsigned long index) const;

  // The text shown for an entry.
  static std::string TextOf(const VK_OBJECT* entry);

 protected:
  VK_LIST_BOX(const char* controlClass, const VK_VCOORD& position);
  // The platform list the LM_ messages go to.
  HWND ListHandle() const { return GetHandle(); }
  // True while the control just made is being filled.
  bool Filling() const { return filling; }

 private:
  void release(VK_OBJECT* entry, bool destroy);
  std::vector<VK_OBJECT*> entries;
  std::vector<bool> selected;  // before the control is made
  bool filling;
};

// A field showing the selected entry, whose list drops down when clicked (Alt+Down, F4).
// The position covers the field and the dropped-down list below it.
class VK_WIN_API VK_DROPDOWN_LIST : public VK_LIST_BOX {
 public:
  static constexpr unsigned long Id = 5138;

  VK_DROPDOWN_LIST();
  VK_DROPDOWN_LIST(const VK_DROPDOWN_LIST& other);
  explicit VK_DROPDOWN_LIST(const VK_VCOORD& position);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  vk_boolean DropDown(vk_boolean open);
  vk_boolean IsDroppedDown() const;
};
