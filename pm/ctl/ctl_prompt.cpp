// The prompt dialog: a line of text, a few labelled fields to type into, OK and Cancel.
#include <algorithm>
#include <cstring>
#include <string>

#include "impl/ctl_impl.h"

namespace pmctl {

namespace {

constexpr LONG kPromptCx = 340, kRowCy = 30, kLabelCx = 110, kButtonCx = 76, kButtonCy = 28;
// Field i has id kIdField + i, so these ids take the range kIdField to kIdField + PROMPT_MAXFIELDS
// - 1, which WM_CONTROL relies on.
constexpr USHORT kIdText = 400, kIdField = 401;  // fields kIdField + i

struct PromptDlg {
  // The caller's record, set by WM_PRIV_PROMPTDLG_INIT. OK writes the values back into it, so it
  // must outlive the dialog.
  PPROMPTDLG rec = nullptr;
};

HWND promptChild(HWND parent, PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, USHORT id,
                 void* data = nullptr) {
  // Every child is visible and owned by its parent, so notices such as EN_SETFOCUS reach the
  // dialog procedure.
  return WinCreateWindow(parent, cls, text, style | WS_VISIBLE, x, y, cx, cy, parent, HWND_TOP, id, data, nullptr);
}

// Height is the bottom margin 12, the button row, a 14 gap, one 30-pixel row per field and 30 for
// the text line. Two fields give 12 + 28 + 14 + 60 + 30 = 144.
LONG promptCy(ULONG fields) { return 12 + kButtonCy + 14 + static_cast<LONG>(fields) * kRowCy + 30; }

}  // namespace

MRESULT promptDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  PromptDlg* d = stateOf<PromptDlg>(hwnd);
  if (!d && msg != WM_CREATE) return WinDefDlgProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE:
      WinSetWindowPtr(hwnd, QWP_CTLSTATE, new PromptDlg());
      return 0;
    case WM_DESTROY:
      dropState<PromptDlg>(hwnd);
      return 0;
    case WM_PAINT: {
      Canvas c(hwnd);
      if (c.ok()) {
        RECTL rc;
        WinQueryWindowRect(hwnd, &rc);
        fill(c.hps(), rc, kFace);
      }
      return 0;
    }
    case WM_SETFOCUS:
      // mp2 is nonzero when the dialog gains the focus, which is then passed on to the first
      // field.
      if (LONGFROMMP(mp2)) WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, kIdField));
      return 0;
    case WM_CONTROL:
      // A field taking the keyboard has its text selected, so that typing replaces it.
      if (SHORT2FROMMP(mp1) == EN_SETFOCUS && SHORT1FROMMP(mp1) >= kIdField &&
          SHORT1FROMMP(mp1) < kIdField + PROMPT_MAXFIELDS)
        WinSendMsg(HWNDFROMMP(mp2), EM_SETSEL, MPFROM2SHORT(0, PROMPT_CCHVALUE), MPVOID);
      return 0;
    case WM_COMMAND: {
      const USHORT id = SHORT1FROMMP(mp1);
      // Values are copied back only on OK, each limited to PROMPT_CCHVALUE bytes, so Cancel leaves
      // the caller's record as it was.
      if (id == DID_OK && d->rec) {
        for (ULONG i = 0; i < d->rec->cFields; ++i)
          WinQueryWindowText(WinWindowFromID(hwnd, static_cast<USHORT>(kIdField + i)), PROMPT_CCHVALUE,
                             d->rec->aszValues[i]);
      }
      // The dismissal goes to the parent window, which pmCreatePromptDlg returns as the frame;
      // that is where WinProcessDlg waits.
      if (id == DID_OK || id == DID_CANCEL) WinDismissDlg(WinQueryWindow(hwnd, QW_PARENT), id);
      return 0;
    }
    case WM_PRIV_PROMPTDLG_INIT: {
      d->rec = static_cast<PPROMPTDLG>(PVOIDFROMMP(mp1));
      RECTL rc;
      WinQueryWindowRect(hwnd, &rc);
      // Rows are laid out top down: the text line sits 30 below the top, and each field row kRowCy
      // lower.
      LONG y = rc.yTop - 30;
      promptChild(hwnd, WC_STATIC, d->rec->pszText ? d->rec->pszText : "", SS_TEXT | DT_VCENTER, 10, y, kPromptCx - 20,
                  22, kIdText);
      // The entry limit of PROMPT_CCHVALUE - 1 leaves room for the terminator when the value is
      // read back into aszValues.
      ENTRYFDATA ef{sizeof(ENTRYFDATA), PROMPT_CCHVALUE - 1, 0, 0};
      for (ULONG i = 0; i < d->rec->cFields; ++i) {
        y -= kRowCy;
        const USHORT field = static_cast<USHORT>(kIdField + i);
        promptChild(hwnd, WC_STATIC, d->rec->apszLabels[i] ? d->rec->apszLabels[i] : "", SS_TEXT | DT_VCENTER, 10, y,
                    kLabelCx, 22, 0);
        // The caller's buffer is terminated at its last byte before it becomes the field's
        // starting text.
        d->rec->aszValues[i][PROMPT_CCHVALUE - 1] = '\0';
        promptChild(hwnd, WC_ENTRYFIELD, d->rec->aszValues[i], ES_MARGIN | ES_AUTOSCROLL | WS_TABSTOP | WS_GROUP,
                    10 + kLabelCx, y, kPromptCx - 20 - kLabelCx, 22, field, &ef);
      }
      promptChild(hwnd, WC_BUTTON, "OK", BS_PUSHBUTTON | BS_DEFAULT | WS_TABSTOP | WS_GROUP,
                  kPromptCx - 2 * kButtonCx - 18, 12, kButtonCx, kButtonCy, DID_OK);
      promptChild(hwnd, WC_BUTTON, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, kPromptCx - kButtonCx - 10, 12, kButtonCx,
                  kButtonCy, DID_CANCEL);
      WinSendMsg(WinWindowFromID(hwnd, kIdField), EM_SETSEL, MPFROM2SHORT(0, PROMPT_CCHVALUE), MPVOID);
      return MRFROMLONG(TRUE);
    }
    default:
      return WinDefDlgProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace pmctl

using namespace pmctl;

HWND pmCreatePromptDlg(HWND hwndOwner, PPROMPTDLG p) {
  // A wrong cbSize, or a field count outside 1..PROMPT_MAXFIELDS, is refused with
  // PMERR_INVALID_PARAMETER before any window exists.
  if (!p || p->cbSize != sizeof(PROMPTDLG) || p->cFields < 1 || p->cFields > PROMPT_MAXFIELDS) {
    pmwin::setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  HWND frame = makeDialogFrame(hwndOwner, WC_PROMPTDLG, p->pszTitle, kPromptCx, promptCy(p->cFields));
  if (!frame) return 0;
  // The init message is sent, not posted, so the controls exist by the time the frame is returned.
  WinSendMsg(WinWindowFromID(frame, FID_CLIENT), WM_PRIV_PROMPTDLG_INIT, MPFROMP(p), MPVOID);
  return frame;
}

// Runs the dialog modally and destroys the frame if it still exists. Creation failure gives
// DID_ERROR, and any ending other than OK is reported as DID_CANCEL.
ULONG pmPromptDlg(HWND hwndOwner, PPROMPTDLG p) {
  HWND frame = pmCreatePromptDlg(hwndOwner, p);
  if (!frame) return DID_ERROR;
  const ULONG r = WinProcessDlg(frame);
  if (WinIsWindow(1, frame)) WinDestroyWindow(frame);
  return r == DID_OK ? DID_OK : DID_CANCEL;
}
