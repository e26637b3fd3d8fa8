/*
 * Hosts pages in the platform notebook control: each page is a child window under ids 1 to added,
 * and list collects them in that order. Before its window exists, insertPage gives a page a
 * platform page id, its tab and status text and a position; placePage attaches the page once its
 * window does exist. FinishCreate runs this for pages added before the notebook was made, and
 * AddPage for later ones. Texts and tab size are stored first and sent on only when the windows
 * exist.
 */
#include "VK_NBOOK.h"

#include "VK_FACT.h"

namespace {

// Zero-terminated id lists for IdArray, each starting with its class's own id.
const unsigned long pageIds[] = {VK_NOTEBOOK_PAGE::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};
const unsigned long bookIds[] = {VK_NOTEBOOK::Id, VK_CONTROL::Id, VK_VWINDOW::Id, VK_WINDOW::Id, 4864, 4096, 0};

VK_OBJECT* createPage() { return new VK_NOTEBOOK_PAGE(); }
VK_OBJECT* createBook() { return new VK_NOTEBOOK(); }

[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_NOTEBOOK_PAGE::Id, "VK_NOTEBOOK_PAGE::", createPage) &&
    AddCreatorToFactory(VK_NOTEBOOK::Id, "VK_NOTEBOOK::", createBook);

}  // namespace

// ---- VK_NOTEBOOK_PAGE

VK_NOTEBOOK_PAGE::VK_NOTEBOOK_PAGE() : pageId(0) {}

// A copy belongs to no notebook yet, so its page id starts at 0; the texts are copied.
VK_NOTEBOOK_PAGE::VK_NOTEBOOK_PAGE(const VK_NOTEBOOK_PAGE& other)
    : VK_VWINDOW(other), tabText(other.tabText.Copy()), statusText(other.statusText.Copy()), pageId(0) {}

VK_NOTEBOOK_PAGE::VK_NOTEBOOK_PAGE(const char* tab, const char* status)
    : tabText(tab ? tab : ""), statusText(status ? status : ""), pageId(0) {}

const char* VK_NOTEBOOK_PAGE::ClassName() const { return "VK_NOTEBOOK_PAGE::"; }
unsigned long VK_NOTEBOOK_PAGE::ClassId() const { return Id; }
const unsigned long* VK_NOTEBOOK_PAGE::IdArray() const { return pageIds; }
VK_OBJECT* VK_NOTEBOOK_PAGE::NewSpecies() const { return new VK_NOTEBOOK_PAGE(); }
VK_OBJECT* VK_NOTEBOOK_PAGE::Duplicate() const { return new VK_NOTEBOOK_PAGE(*this); }

VK_NOTEBOOK* VK_NOTEBOOK_PAGE::notebook() const {
  VK_WINDOW* p = GetParentWindow();
  return p && p->IsKindOf(VK_NOTEBOOK::Id) ? static_cast<VK_NOTEBOOK*>(p) : nullptr;
}

MRESULT VK_NOTEBOOK_PAGE::SystemEventHandle(ULONG msg, MPARAM mp1, MPARAM mp2, PFNWP def) {
  if (msg == WM_CHAR) {
    // Keys that the page's own KeyboardEvent does not take go on to its platform parent window;
    // the base handles them only when there is no such parent.
    if (KeyboardEvent(CHARMSG_FS(mp1), CHAR3FROMMP(mp1), CHAR4FROMMP(mp1), CHARMSG_CH(mp2), CHARMSG_VK(mp2)))
      return MRFROMLONG(TRUE);
    HWND up = WinQueryWindow(GetHandle(), QW_PARENT);
    if (up && up != HWND_DESKTOP && up != HWND_OBJECT) return WinSendMsg(up, WM_CHAR, mp1, mp2);
  }
  return VK_VWINDOW::SystemEventHandle(msg, mp1, mp2, def);
}

void VK_NOTEBOOK_PAGE::SetTabText(const char* text) {
  tabText = VK_STRING(text ? text : "");
  VK_NOTEBOOK* nb = notebook();
  // Sent only once the notebook window exists and the page is in it (nonzero pageId); otherwise
  // insertPage sends the stored text later.
  if (nb && nb->GetHandle() && pageId)
    WinSendMsg(nb->GetHandle(), BKM_SETTABTEXT, MPFROMLONG(pageId), MPFROMP(tabText.Data()));
}

void VK_NOTEBOOK_PAGE::SetStatusText(const char* text) {
  statusText = VK_STRING(text ? text : "");
  VK_NOTEBOOK* nb = notebook();
  if (nb && nb->GetHandle() && pageId)
    WinSendMsg(nb->GetHandle(), BKM_SETSTATUSLINETEXT, MPFROMLONG(pageId), MPFROMP(statusText.Data()));
}

// ---- VK_NOTEBOOK

VK_NOTEBOOK::VK_NOTEBOOK() : VK_NOTEBOOK(VK_VCOORD()) {}

VK_NOTEBOOK::VK_NOTEBOOK(const VK_NOTEBOOK& other)
    : VK_CONTROL(other), added(0), kind(other.kind), tabSize(other.tabSize) {}

VK_NOTEBOOK::VK_NOTEBOOK(const VK_VCOORD& position, unsigned long k)
    : VK_CONTROL(WC_NOTEBOOK, position, ""), added(0), kind(k) {
  AddStyle(WS_TABSTOP | WS_CLIPCHILDREN | BKS_TABBEDDIALOG);
}

const char* VK_NOTEBOOK::ClassName() const { return "VK_NOTEBOOK::"; }
unsigned long VK_NOTEBOOK::ClassId() const { return Id; }
const unsigned long* VK_NOTEBOOK::IdArray() const { return bookIds; }
VK_OBJECT* VK_NOTEBOOK::NewSpecies() const { return new VK_NOTEBOOK(); }
VK_OBJECT* VK_NOTEBOOK::Duplicate() const { return new VK_NOTEBOOK(*this); }

// Before the page window is made: it goes into the page area.
void VK_NOTEBOOK::insertPage(VK_NOTEBOOK_PAGE* page) {
  const HWND h = GetHandle();
  // Appends the page as the last major page, with a status line.
  page->pageId = LONGFROMMR(WinSendMsg(h, BKM_INSERTPAGE, MPVOID, MPFROM2SHORT(BKA_MAJOR | BKA_STATUSTEXTON, BKA_LAST)));
  WinSendMsg(h, BKM_SETTABTEXT, MPFROMLONG(page->pageId), MPFROMP(page->tabText.Data()));
  WinSendMsg(h, BKM_SETSTATUSLINETEXT, MPFROMLONG(page->pageId), MPFROMP(page->statusText.Data()));
  RECTL r;
  WinQueryWindowRect(h, &r);
  // TRUE turns the notebook's window rectangle into the page area, which becomes the page's
  // position.
  WinSendMsg(h, BKM_CALCPAGERECT, MPFROMP(&r), MPFROMLONG(TRUE));
  page->SetPosition(new VK_VCOORD(r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom));
}

// After it is made: the notebook takes it.
void VK_NOTEBOOK::placePage(VK_NOTEBOOK_PAGE* page) {
  if (page->GetHandle())
    WinSendMsg(GetHandle(), BKM_SETPAGEWINDOWHWND, MPFROMLONG(page->pageId), MPFROMHWND(page->GetHandle()));
}

std::vector<VK_NOTEBOOK_PAGE*> VK_NOTEBOOK::list() const {
  std::vector<VK_NOTEBOOK_PAGE*> out;
  // Pages hold the child ids 1 to added; ids whose child is missing or is not a page are skipped.
  for (unsigned long id = 1; id <= added; ++id) {
    VK_WINDOW* w = GetChild(id);
    if (w && w->IsKindOf(VK_NOTEBOOK_PAGE::Id)) out.push_back(static_cast<VK_NOTEBOOK_PAGE*>(w));
  }
  return out;
}

vk_boolean VK_NOTEBOOK::FinishCreate() {
  std::vector<VK_NOTEBOOK_PAGE*> pages = list();
  // Pages are inserted before the base FinishCreate makes their windows, so each one has its
  // position; after that, each window that was made is attached.
  if (GetHandle()) {
    if (tabSize.x || tabSize.y)
      WinSendMsg(GetHandle(), BKM_SETDIMENSIONS, MPFROM2SHORT(tabSize.x, tabSize.y), MPFROMSHORT(BKA_MAJORTAB));
    for (VK_NOTEBOOK_PAGE* p : pages) insertPage(p);
  }
  vk_boolean ok = VK_CONTROL::FinishCreate();  // makes the pages
  if (GetHandle())
    for (VK_NOTEBOOK_PAGE* p : list()) placePage(p);
  return ok;
}

vk_boolean VK_NOTEBOOK::Report(ULONG msg, unsigned short code, MPARAM) {
  // Only the page-selected notice is handled; the event, carrying the top page, is fired only when
  // an event id is set.
  if (msg != WM_CONTROL || code != BKN_PAGESELECTED) return 0;
  if (eventId) Fire(GetTopPage());
  return 1;
}

vk_boolean VK_NOTEBOOK::AddPage(VK_NOTEBOOK_PAGE* page) {
  // Refuses a null page or one already in this notebook; added grows only when AddChild succeeds,
  // so the next page takes the next id.
  if (!page || page->GetParentWindow() == this) return 0;
  if (GetHandle()) insertPage(page);
  if (!AddChild(added + 1, page)) return 0;
  ++added;
  if (GetHandle()) placePage(page);
  return 1;
}

VK_NOTEBOOK_PAGE* VK_NOTEBOOK::GetPage(unsigned long index) const {
  std::vector<VK_NOTEBOOK_PAGE*> pages = list();
  return index < pages.size() ? pages[index] : nullptr;
}

vk_boolean VK_NOTEBOOK::TurnToPage(const VK_NOTEBOOK_PAGE* page) {
  // Needs the notebook's window and a page it has inserted (nonzero pageId).
  if (!page || !GetHandle() || !page->pageId) return 0;
  return WinSendMsg(GetHandle(), BKM_TURNTOPAGE, MPFROMLONG(page->pageId), MPVOID) ? 1 : 0;
}

VK_NOTEBOOK_PAGE* VK_NOTEBOOK::GetTopPage() const {
  std::vector<VK_NOTEBOOK_PAGE*> pages = list();
  // Before the window exists, the first page counts as on top; afterwards the platform's top page
  // id is matched, and the answer is null if no page has it.
  if (!GetHandle()) return pages.empty() ? nullptr : pages.front();
  ULONG top = LONGFROMMR(WinSendMsg(GetHandle(), BKM_QUERYPAGEID, MPVOID, MPFROM2SHORT(BKA_TOP, 0)));
  for (VK_NOTEBOOK_PAGE* p : pages)
    if (p->pageId == top) return p;
  return nullptr;
}

vk_boolean VK_NOTEBOOK::SetTabSize(const VK_POINT& size) {
  tabSize = size;
  // Stored for FinishCreate, which sends it only when a coordinate is nonzero; sent at once when
  // the window exists.
  if (!GetHandle()) return 1;
  WinSendMsg(GetHandle(), BKM_SETDIMENSIONS, MPFROM2SHORT(size.x, size.y), MPFROMSHORT(BKA_MAJORTAB));
  return 1;
}
