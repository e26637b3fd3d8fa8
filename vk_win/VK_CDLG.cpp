/*
 * Runs the platform colour dialog over an owner window. The dialog is created from the stored
 * colour and title and run modally with WinProcessDlg. On OK the chosen colour is read back from
 * the dialog's client window. That colour is kept as the new starting colour and also handed out
 * in a new event holding a VK_INT. The frame is destroyed before returning, whatever the outcome.
 */
#include "VK_CDLG.h"

#include "VK_FACT.h"
#include "VK_INT.h"
#include "pmctl.h"

namespace {

const unsigned long colorDialogIds[] = {VK_COLOR_DIALOG::Id, 4096, 0};

VK_OBJECT* createColorDialog() { return new VK_COLOR_DIALOG(); }

[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_COLOR_DIALOG::Id, "VK_COLOR_DIALOG::", createColorDialog);

}  // namespace

VK_COLOR_DIALOG::VK_COLOR_DIALOG() : title("Color") {}
VK_COLOR_DIALOG::VK_COLOR_DIALOG(const VK_RGB& c, const char* t) : color(c), title(t ? t : "Color") {}
// The title is copied through VK_STRING::Copy, so the two dialogs do not share it.
VK_COLOR_DIALOG::VK_COLOR_DIALOG(const VK_COLOR_DIALOG& other)
    : VK_OBJECT(other), color(other.color), title(other.title.Copy()) {}

const char* VK_COLOR_DIALOG::ClassName() const { return "VK_COLOR_DIALOG::"; }
unsigned long VK_COLOR_DIALOG::ClassId() const { return Id; }
const unsigned long* VK_COLOR_DIALOG::IdArray() const { return colorDialogIds; }
VK_OBJECT* VK_COLOR_DIALOG::NewSpecies() const { return new VK_COLOR_DIALOG(); }
VK_OBJECT* VK_COLOR_DIALOG::Duplicate() const { return new VK_COLOR_DIALOG(*this); }

VK_EVENT* VK_COLOR_DIALOG::RunModal(VK_WINDOW* owner) {
  HWND ownerH = owner ? owner->GetHandle() : NULLHANDLE;
  HWND frame = pmCreateColorDlg(ownerH, -1, -1, color.Value(), title.Data());
  if (!frame) return nullptr;
  ULONG r = WinProcessDlg(frame);
  VK_EVENT* out = nullptr;
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  if (r == DID_OK && client) {
    // The colour is queried before the frame is destroyed, because the client window goes with it.
    color = VK_RGB(static_cast<uint32_t>(LONGFROMMR(WinSendMsg(client, CDM_QUERYRGB, MPVOID, MPVOID))));
    out = new VK_EVENT(ChosenEvent, new VK_INT(static_cast<int>(color.Value())));
  }
  // The WinIsWindow check keeps the code from destroying a frame that is no longer a window.
  if (WinIsWindow(1, frame)) WinDestroyWindow(frame);
  return out;
}
