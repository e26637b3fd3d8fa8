// The message queue: sending, posting, getting and dispatching; paint and timer messages
// made when the queue is empty; modal loops; the default window procedure.
//
// Order of what WinGetMsg hands out: posted messages (input is turned into posted messages
// one raw event at a time, so that what the handler of one event does, such as taking the
// capture, decides where the next one goes), then WM_PAINT for the first window that needs
// it (parents before children), then WM_TIMER for the timer due first.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "impl/pm_backend.h"

namespace pmwin {

static bool matches(const QMSG& q, HWND filter, ULONG first, ULONG last) {
  if (filter && q.hwnd != filter && !isDescendant(q.hwnd, filter)) return false;
  if (first == 0 && last == 0) return true;
  return q.msg >= first && q.msg <= last;
}

void postQueue(const QMSG& q) {
  System& s = sys();
  {
    std::lock_guard<std::mutex> lock(s.postMutex);
    s.posted.push_back(q);
  }
  if (!onMainThread() && s.backend) s.backend->wake();
}

static bool takePosted(PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  System& s = sys();
  std::lock_guard<std::mutex> lock(s.postMutex);
  for (auto it = s.posted.begin(); it != s.posted.end(); ++it) {
    if (!matches(*it, filter, first, last)) continue;
    *out = *it;
    if (remove) s.posted.erase(it);
    return true;
  }
  return false;
}

static bool anyPosted() {
  System& s = sys();
  std::lock_guard<std::mutex> lock(s.postMutex);
  return !s.posted.empty();
}

static bool dueTimer(PQMSG out, HWND filter, ULONG first, ULONG last, bool remove) {
  System& s = sys();
  uint64_t t = now();
  Timer* best = nullptr;
  for (Timer& tm : s.timers) {
    if (tm.due > t) continue;
    QMSG probe{tm.hwnd, WM_TIMER, MPVOID, MPVOID, 0, POINTL{0, 0}, 0};
    if (!matches(probe, filter, first, last)) continue;
    if (!best || tm.due < best->due) best = &tm;
  }
  if (!best) return false;
  *out = QMSG{best->hwnd, WM_TIMER, MPFROMSHORT(best->id), MPVOID, static_cast<ULONG>(t), s.pointer, 0};
  if (remove) {
    // One WM_TIMER at a time: a late timer does not make up for the ticks it missed.
    uint64_t next = best->due + best->period;
    best->due = next > t ? next : t + best->period;
  }
  return true;
}

static bool nextDeadline(uint64_t* when) {
  System& s = sys();
  uint64_t best = UINT64_MAX;
  for (const Timer& tm : s.timers) best = std::min(best, tm.due);
  uint64_t sd;
  if (scriptDeadline(&sd)) best = std::min(best, sd);
  if (best == UINT64_MAX) return false;
  *when = best;
  return true;
}

// Waits for something to do. Under a virtual clock time simply jumps to the next deadline.
static void waitForWork(uint64_t limit) {
  System& s = sys();
  uint64_t deadline = limit;
  uint64_t d;
  if (nextDeadline(&d)) deadline = std::min(deadline, d);
  uint64_t t = now();
  if (s.virtualClock && deadline != UINT64_MAX) {
    if (deadline > t) s.virtualNow = deadline;
    return;
  }
  long timeout = -1;
  if (deadline != UINT64_MAX) timeout = deadline > t ? static_cast<long>(std::min<uint64_t>(deadline - t, LONG_MAX)) : 0;
  // Children that end are noticed by polling.
  if (!s.apps.empty() && (timeout < 0 || timeout > 50)) timeout = 50;
  s.backend->wait(timeout);
}

// With PM_REPORT_IDLE set (tests that drive a program on a real display from outside), the
// program says on standard output when it has nothing left to do after button input:
// "pm idle N", N the button presses and releases handled so far, once for each new N. Such a
// test waits for it before the next input, since what a click does may move the pointer.
static void reportIdle() {
  static const bool on = [] {
    const char* e = std::getenv("PM_REPORT_IDLE");
    return e && *e && std::strcmp(e, "0") != 0;
  }();
  static unsigned long said = 0;
  if (!on || buttonInputsTranslated() == said) return;
  said = buttonInputsTranslated();
  std::printf("pm idle %lu\n", said);
  std::fflush(stdout);
}

bool getMessage(PQMSG pqmsg, HWND filter, ULONG first, ULONG last, bool remove, bool block) {
  System& s = sys();
  for (;;) {
    s.backend->poll();
    pollChildren();
    if (takePosted(pqmsg, filter, first, last, remove)) {
      if (remove) s.msgTime = pqmsg->time;
      return true;
    }
    if (!anyPosted()) {
      if (!s.input.empty() || scriptFeed()) {
        translateOneInput();
        continue;
      }
    }
    HWND target = findPaintTarget(filter);
    if (target && ((first == 0 && last == 0) || (WM_PAINT >= first && WM_PAINT <= last))) {
      *pqmsg = QMSG{target, WM_PAINT, MPVOID, MPVOID, static_cast<ULONG>(now()), s.pointer, 0};
      return true;
    }
    if (dueTimer(pqmsg, filter, first, last, remove)) {
      if (remove) s.msgTime = pqmsg->time;
      return true;
    }
    flushDisplay();
    if (anyPosted() || !s.input.empty() || target) {
      // Only messages outside the filter are left: waiting would not change that.
      if (!block) return false;
      waitForWork(now() + 10);
      continue;
    }
    if (scriptIdleAction()) continue;
    if (!block) return false;
    reportIdle();
    waitForWork(UINT64_MAX);
  }
}

MRESULT dispatchMessage(PQMSG q) {
  System& s = sys();
  if (!q || !q->hwnd) return 0;
  Window* w = win(q->hwnd);
  if (!w || w->destroying) return 0;
  HWND hwnd = q->hwnd;
  s.dirty = true;
  if (q->msg == WM_PAINT) {
    // A procedure that neither paints nor validates must not get WM_PAINT for ever.
    Region before = w->update;
    w->paintValidated = false;
    MRESULT r = w->proc(hwnd, q->msg, q->mp1, q->mp2);
    if ((w = win(hwnd)) && !w->paintValidated) w->update.subtract(before);
    return r;
  }
  if (q->msg == WM_MOUSEMOVE) s.pointerSetInMove = false;
  return w->proc(hwnd, q->msg, q->mp1, q->mp2);
}

MRESULT desktopProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == WM_PAINT && hwnd == HWND_DESKTOP) {
    Window* w = win(hwnd);
    Region clip = w->update;
    clip.intersect(visibleRegion(w));
    w->update.clear();
    w->paintValidated = true;
    fillDesktop(clip, 0x3A6EA5);
    return 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

}  // namespace pmwin

using namespace pmwin;

MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (!onMainThread()) return 0;
  Window* w = win(hwnd);
  if (!w || !w->proc) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  sys().dirty = true;
  return w->proc(hwnd, msg, mp1, mp2);
}

BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  System& s = sys();
  if (!s.started) return FALSE;
  QMSG q{hwnd, msg, mp1, mp2, 0, POINTL{0, 0}, 0};
  if (onMainThread()) {
    // Other threads cannot look at the window table; their messages are checked on dispatch.
    if (hwnd && !win(hwnd)) {
      setError(PMERR_INVALID_HWND);
      return FALSE;
    }
    q.time = static_cast<ULONG>(now());
    q.ptl = s.pointer;
  }
  postQueue(q);
  return TRUE;
}

BOOL WinGetMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast) {
  System& s = sys();
  if (!s.started || !pqmsg || !onMainThread()) {
    setError(PMERR_NOT_IN_A_PM_SESSION);
    if (pqmsg) memset(pqmsg, 0, sizeof(*pqmsg));
    return FALSE;
  }
  getMessage(pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, true, true);
  return pqmsg->msg == WM_QUIT ? FALSE : TRUE;
}

BOOL WinPeekMsg(HAB, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst, ULONG msgFilterLast, ULONG fl) {
  System& s = sys();
  if (!s.started || !pqmsg || !onMainThread()) return FALSE;
  return getMessage(pqmsg, hwndFilter, msgFilterFirst, msgFilterLast, (fl & PM_REMOVE) != 0, false) ? TRUE
                                                                                                   : FALSE;
}

MRESULT WinDispatchMsg(HAB, PQMSG pqmsg) {
  if (!sys().started || !onMainThread()) return 0;
  return dispatchMessage(pqmsg);
}

ULONG WinQueryMsgTime(HAB) { return sys().msgTime; }

MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  System& s = sys();
  Window* w = win(hwnd);
  if (!w) return 0;
  switch (msg) {
    case WM_PAINT:
      w->update.clear();
      w->paintValidated = true;
      return 0;
    case WM_CLOSE:
      WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
      return 0;
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (!wp) return 0;
      if (wp->fsStatus & WPM_TEXT) {
        const char* t = wp->pszText ? wp->pszText : "";
        w->text.assign(t, strnlen(t, wp->cchText));
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(PVOIDFROMMP(mp1));
      if (!wp) return 0;
      if (wp->fsStatus & WPM_TEXT) {
        if (!wp->pszText || wp->cchText == 0) return 0;
        size_t n = std::min<size_t>(w->text.size(), wp->cchText - 1);
        memcpy(wp->pszText, w->text.data(), n);
        wp->pszText[n] = 0;
        wp->cchText = static_cast<ULONG>(n);
      } else if (wp->fsStatus & WPM_CCHTEXT) {
        wp->cchText = static_cast<ULONG>(w->text.size());
      }
      return MRFROMLONG(TRUE);
    }
    case WM_MOUSEWHEEL: {
      // Up to the window that holds this one, until a top-level window.
      if (w->parent == HWND_DESKTOP || w->parent == HWND_OBJECT || !win(w->parent)) return MRFROMLONG(FALSE);
      POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
      p.x += w->x;
      p.y += w->y;
      return WinSendMsg(w->parent, WM_MOUSEWHEEL, MPFROM2SHORT(p.x, p.y), mp2);
    }
    case WM_MOUSEMOVE:
      // The arrow, unless the window chose a pointer while handling this move.
      if (!s.pointerSetInMove) WinSetPointer(HWND_DESKTOP, WinQuerySysPointer(HWND_DESKTOP, SPTR_ARROW, FALSE));
      return MRFROMLONG(TRUE);
    default:
      return 0;
  }
}

// ---------------------------------------------------------------------------------------
// Modal loops

ULONG WinProcessDlg(HWND hwndDlg) {
  System& s = sys();
  Window* w = win(hwndDlg);
  if (!w || !s.started || hwndDlg == HWND_DESKTOP || hwndDlg == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return DID_ERROR;
  }
  HWND owner = w->owner;
  bool disabledOwner = false;
  if (owner && win(owner) && WinIsWindowEnabled(owner)) {
    WinEnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  if (!w->dismissed) {
    WinShowWindow(hwndDlg, TRUE);
    if (win(hwndDlg) && !isDescendant(s.focus, hwndDlg)) WinSetFocus(HWND_DESKTOP, hwndDlg);
  }
  ULONG result = DID_ERROR;
  for (;;) {
    w = win(hwndDlg);
    if (!w || w->destroying) break;
    if (w->dismissed) {
      result = w->dlgResult;
      w->dismissed = false;
      break;
    }
    QMSG q;
    if (!WinGetMsg(1, &q, 0, 0, 0)) {
      // The application is ending: the enclosing loop must see the quit too.
      WinPostMsg(0, WM_QUIT, q.mp1, q.mp2);
      break;
    }
    WinDispatchMsg(1, &q);
  }
  if (disabledOwner && win(owner)) WinEnableWindow(owner, TRUE);
  w = win(hwndDlg);
  if (owner && win(owner) && (!s.focus || (w && isDescendant(s.focus, hwndDlg)))) {
    WinSetFocus(HWND_DESKTOP, owner);
  }
  return result;
}

BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult) {
  Window* w = win(hwndDlg);
  if (!w || hwndDlg == HWND_DESKTOP || hwndDlg == HWND_OBJECT) {
    setError(PMERR_INVALID_HWND);
    return FALSE;
  }
  w->dismissed = true;
  w->dlgResult = usResult;
  WinShowWindow(hwndDlg, FALSE);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Timers

ULONG WinStartTimer(HAB, HWND hwnd, ULONG idTimer, ULONG dtTimeout) {
  System& s = sys();
  if (!s.started) return 0;
  if (hwnd && !win(hwnd)) {
    setError(PMERR_INVALID_HWND);
    return 0;
  }
  if (hwnd && (idTimer == 0 || idTimer > TID_USERMAX)) {
    setError(PMERR_INVALID_PARAMETER);
    return 0;
  }
  if (!hwnd) {
    if (s.nextSysTimer > 0xFFFF) s.nextSysTimer = TID_USERMAX + 1;
    idTimer = s.nextSysTimer++;
  }
  // A timer ticks at least a millisecond apart, so that it cannot keep the queue busy.
  ULONG period = std::max<ULONG>(dtTimeout, 1);
  uint64_t due = now() + period;
  for (Timer& t : s.timers) {
    if (t.hwnd == hwnd && t.id == idTimer) {
      t.period = period;
      t.due = due;
      return idTimer;
    }
  }
  s.timers.push_back(Timer{hwnd, idTimer, period, due});
  return idTimer;
}

BOOL WinStopTimer(HAB, HWND hwnd, ULONG idTimer) {
  auto& t = sys().timers;
  auto it = std::find_if(t.begin(), t.end(), [&](const Timer& tm) { return tm.hwnd == hwnd && tm.id == idTimer; });
  if (it == t.end()) {
    setError(PMERR_INVALID_PARAMETER);
    return FALSE;
  }
  t.erase(it);
  return TRUE;
}

// ---------------------------------------------------------------------------------------
// Driving the loop from tests and tools

LONG pmProcessPending() {
  System& s = sys();
  if (!s.started || !onMainThread()) return 0;
  LONG n = 0;
  QMSG q;
  while (getMessage(&q, 0, 0, 0, true, false)) {
    if (q.msg == WM_QUIT) {
      flushDisplay();
      return -1;
    }
    dispatchMessage(&q);
    ++n;
  }
  flushDisplay();
  return n;
}

BOOL pmAdvanceClock(ULONG msec) {
  System& s = sys();
  if (!s.started || !onMainThread()) return FALSE;
  uint64_t target = now() + msec;
  for (;;) {
    if (pmProcessPending() < 0) {
      WinPostMsg(0, WM_QUIT, MPVOID, MPVOID);
      return FALSE;
    }
    if (now() >= target) break;
    waitForWork(target);
  }
  return TRUE;
}
