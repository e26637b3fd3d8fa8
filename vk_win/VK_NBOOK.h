// Notebooks of the window layer: VK_NOTEBOOK (ours: 5140), a control with tabbed pages and a
// status line, and VK_NOTEBOOK_PAGE (4643), a window that is one page, with its tab text and
// status text. Pages are the notebook's children (ids 1, 2, ... in the order added), made
// inside it and sized to its page area; the notebook shows one at a time. Turning to a page
// sends the notebook's event (when it has an event id) with the page as data.
#pragma once

#include <vector>

#include "VK_CTL.h"

class VK_NOTEBOOK;

class VK_WIN_API VK_NOTEBOOK_PAGE : public VK_VWINDOW {
 public:
  static constexpr unsigned long Id = 4643;

  VK_NOTEBOOK_PAGE();
  VK_NOTEBOOK_PAGE(const VK_NOTEBOOK_PAGE& other);
  VK_NOTEBOOK_PAGE(const char* tabText, const char* statusText = "");

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // Keys the page leaves go on to the notebook (and from it to the dialog).
  MRESULT SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP defaultProc) override;

  void SetTabText(const char* text);
  void SetStatusText(const char* text);
  const VK_STRING& GetTabText() const { return tabText; }
  const VK_STRING& GetStatusText() const { return statusText; }
  // The platform notebook's id of the page (0 before it is in a notebook).
  ULONG GetPageId() const { return pageId; }

 private:
  friend class VK_NOTEBOOK;
  VK_NOTEBOOK* notebook() const;
  VK_STRING tabText;
  VK_STRING statusText;
  ULONG pageId;
};

class VK_WIN_API VK_NOTEBOOK : public VK_CONTROL {
 public:
  static constexpr unsigned long Id = 5140;

  VK_NOTEBOOK();
  // Pages are not copied.
  VK_NOTEBOOK(const VK_NOTEBOOK& other);
  // kind: how the tabs are arranged; 2 (the only one here) puts major tabs along the top.
  explicit VK_NOTEBOOK(const VK_VCOORD& position, unsigned long kind = 2);

  const char* ClassName() const override;
  unsigned long ClassId() const override;
  const unsigned long* IdArray() const override;
  VK_OBJECT* NewSpecies() const override;
  VK_OBJECT* Duplicate() const override;
  // Puts the pages into the notebook just made.
  vk_boolean FinishCreate() override;
  vk_boolean Report(ULONG msg, unsigned short code, MPARAM mp2) override;

  // Takes a page (destroyed with the notebook) as the last one.
  vk_boolean AddPage(VK_NOTEBOOK_PAGE* page);
  unsigned long PageCount() const { return static_cast<unsigned long>(list().size()); }
  // Pages in the order added, from 0; null past the end.
  VK_NOTEBOOK_PAGE* GetPage(unsigned long index) const;
  vk_boolean TurnToPage(const VK_NOTEBOOK_PAGE* page);
  VK_NOTEBOOK_PAGE* GetTopPage() const;
  // Size of the tabs; (0, 0) fits them to their texts.
  vk_boolean SetTabSize(const VK_POINT& size);
  unsigned long GetKind() const { return kind; }

 private:
  friend class VK_NOTEBOOK_PAGE;
  void insertPage(VK_NOTEBOOK_PAGE* page);
  void placePage(VK_NOTEBOOK_PAGE* page);
  // The pages still there, in the order added (children 1 .. added).
  std::vector<VK_NOTEBOOK_PAGE*> list() const;
  unsigned long added;
  unsigned long kind;
  VK_POINT tabSize;
};
