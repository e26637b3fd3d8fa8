// Fixture of the control tests: a recording window fills the desktop and owns the controls
// made in it, so that their notifications land in the log.
#pragma once

#include <string>

#include "pm_surface.h"
#include "pmctl.h"
#include "win_fixture.h"

namespace ctltest {

using wintest::Rec;

class CtlTest : public wintest::WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    dlg_ = make(HWND_DESKTOP, 0, 0, 400, 300, 0xCCCCCC);
    WinSetFocus(HWND_DESKTOP, dlg_);
    run();
  }

  HWND ctl(PCSZ cls, PCSZ text, ULONG style, LONG x, LONG y, LONG cx, LONG cy, ULONG id, void* data = nullptr) {
    return WinCreateWindow(dlg_, cls, text, style | WS_VISIBLE, x, y, cx, cy, dlg_, HWND_TOP, id, data, nullptr);
  }

  // The notifications the dialog got: "code id" for WM_CONTROL, "cmd id" for WM_COMMAND.
  std::vector<std::string> notes() const {
    std::vector<std::string> out;
    for (const Rec& r : wintest::log().of(dlg_)) {
      if (r.msg == WM_CONTROL)
        out.push_back("ctl " + std::to_string(SHORT1FROMMP(r.mp1)) + " " + std::to_string(SHORT2FROMMP(r.mp1)));
      if (r.msg == WM_COMMAND)
        out.push_back("cmd " + std::to_string(SHORT1FROMMP(r.mp1)) + " src " + std::to_string(SHORT1FROMMP(r.mp2)));
    }
    return out;
  }
  void clearLog() { wintest::log().recs.clear(); }
  // The dialog window answers keys as a dialog does.
  void dialogKeys() {
    HWND dlg = dlg_;
    wintest::log().hook = [dlg](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2, bool* handled) -> MRESULT {
      if (h != dlg || msg != WM_CHAR) return nullptr;
      *handled = true;
      return MRFROMLONG(pmDlgKeyboard(dlg, mp1, mp2));
    };
  }

  static std::string text(HWND h) {
    char buf[256];
    WinQueryWindowText(h, sizeof buf, buf);
    return buf;
  }
  static SHORT sel(HWND list) {
    return static_cast<SHORT>(SHORT1FROMMR(WinSendMsg(list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), MPVOID)));
  }

  // Sizes of the controls' text (character box 12).
  static FONTMETRICS fontMetrics() {
    FONTMETRICS fm;
    HPS hps = pmCreateMemoryPS(4, 4);
    SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
    GpiSetCharBox(hps, &box);
    GpiQueryFontMetrics(hps, sizeof fm, &fm);
    pmDestroySurfacePS(hps);
    return fm;
  }
  static LONG rowHeight() {
    FONTMETRICS fm = fontMetrics();
    return fm.lMaxAscender + fm.lMaxDescender + 3;
  }
  static LONG textWidth(const std::string& s) {
    HPS hps = pmCreateMemoryPS(4, 4);
    SIZEF box{MAKEFIXED(12, 0), MAKEFIXED(12, 0)};
    GpiSetCharBox(hps, &box);
    std::vector<POINTL> pos(s.size() + 1);
    POINTL o{0, 0};
    GpiQueryCharStringPosAt(hps, &o, 0, static_cast<LONG>(s.size()), s.data(), nullptr, pos.data());
    pmDestroySurfacePS(hps);
    return pos.back().x;
  }

  HWND dlg_ = 0;
};

}  // namespace ctltest
