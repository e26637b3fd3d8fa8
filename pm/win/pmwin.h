// Windows, messages, input, timers, pointers and program start of our platform layer.
// Names, message numbers and flags follow the platform API the components were written
// against; the declarations are our own. Coordinates are pixels with the origin at a
// window's lower-left corner and y growing upwards; the desktop (HWND_DESKTOP) is the
// whole display surface.
#pragma once

#include "pmdef.h"

#ifndef PM_API
#define PM_API __attribute__((visibility("default")))
#endif

// ---------------------------------------------------------------------------------------
// Special window handles
#define NULLHANDLE ((LHANDLE)0)
#define HWND_DESKTOP ((HWND)1)
#define HWND_OBJECT ((HWND)2)
#define HWND_TOP ((HWND)3)
#define HWND_BOTTOM ((HWND)4)

// ---------------------------------------------------------------------------------------
// Window styles (the high word is shared by every window; the low word belongs to the class)
#define WS_VISIBLE 0x80000000UL
#define WS_DISABLED 0x40000000UL
#define WS_CLIPCHILDREN 0x20000000UL
#define WS_CLIPSIBLINGS 0x10000000UL
#define WS_PARENTCLIP 0x08000000UL
#define WS_SAVEBITS 0x04000000UL
#define WS_SYNCPAINT 0x02000000UL
#define WS_MINIMIZED 0x01000000UL
#define WS_MAXIMIZED 0x00800000UL
#define WS_GROUP 0x00010000UL
#define WS_TABSTOP 0x00020000UL

// Class styles
#define CS_MOVENOTIFY 0x00000001UL
#define CS_SIZEREDRAW 0x00000004UL
#define CS_SYNCPAINT 0x02000000UL

// ---------------------------------------------------------------------------------------
// Messages. The numbers the components test are the platform's; others are ours.
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_ENABLE 0x0004
#define WM_SHOW 0x0005
#define WM_MOVE 0x0006
#define WM_SIZE 0x0007
#define WM_ACTIVATE 0x000D
#define WM_SETFOCUS 0x000F
#define WM_SETWINDOWPARAMS 0x000B
#define WM_QUERYWINDOWPARAMS 0x000C
#define WM_COMMAND 0x0020
#define WM_PAINT 0x0023
#define WM_TIMER 0x0024
#define WM_CLOSE 0x0029
#define WM_QUIT 0x002A
#define WM_CONTROL 0x0030
#define WM_DRAWITEM 0x0036
#define WM_MEASUREITEM 0x0037
#define WM_MOUSEMOVE 0x0070
#define WM_BUTTON1DOWN 0x0071
#define WM_BUTTON1UP 0x0072
#define WM_BUTTON1DBLCLK 0x0073
#define WM_BUTTON2DOWN 0x0074
#define WM_BUTTON2UP 0x0075
#define WM_BUTTON2DBLCLK 0x0076
#define WM_BUTTON3DOWN 0x0077
#define WM_BUTTON3UP 0x0078
#define WM_BUTTON3DBLCLK 0x0079
#define WM_CHAR 0x007A
#define WM_BUTTON1CLICK 0x0413
#define WM_BUTTON2CLICK 0x0416
#define WM_BUTTON3CLICK 0x0419
// A program started with WinStartApp and SAF_STARTCHILDAPP has ended:
// mp1 = its HAPP, mp2 = its exit code (or 0x100 + signal number when killed).
#define WM_APPTERMINATENOTIFY 0x0C00
// Ours: the mouse wheel turned over the window (or the capture window).
// mp1 = MPFROM2SHORT(x, y) in the receiving window's coordinates, mp2 = MPFROM2SHORT(delta,
// key-control flags); delta is signed, WHEEL_DELTA a notch, positive turned away from the
// user (up). A window that does not handle it leaves it to WinDefWindowProc, which passes it
// to the parent window (the point mapped) up to the top-level window; the answer is TRUE when
// some window took it.
#define WM_MOUSEWHEEL 0x0C10
#define WHEEL_DELTA 120
#define WHEELDELTAFROMMP(mp2) ((SHORT)SHORT1FROMMP(mp2))
#define WM_USER 0x1000

// Mouse messages: mp1 = MPFROM2SHORT(x, y) in the receiving window's coordinates,
// mp2 = MPFROM2SHORT(hit-test result, key-control flags).
// WM_CHAR: mp1 = MPFROMSH2CH(flags, repeat, scan code), mp2 = MPFROM2SHORT(character, virtual key).
#define MPFROMSH2CH(s, uch1, uch2) \
  ((MPARAM)(uintptr_t)(((ULONG)(USHORT)(s)) | ((ULONG)(UCHAR)(uch1) << 16) | ((ULONG)(UCHAR)(uch2) << 24)))
#define CHAR3FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 16))
#define CHAR4FROMMP(mp) ((UCHAR)((uintptr_t)(mp) >> 24))
#define SHORT1FROMMR_SIGNED(mr) ((SHORT)(uintptr_t)(mr))
#define CHARMSG_FS(mp1) SHORT1FROMMP(mp1)
#define CHARMSG_CH(mp2) SHORT1FROMMP(mp2)
#define CHARMSG_VK(mp2) SHORT2FROMMP(mp2)

// Key-control flags, as WM_CHAR and the mouse messages carry them.
#define KC_NONE 0x0000
#define KC_CHAR 0x0001
#define KC_VIRTUALKEY 0x0002
#define KC_SCANCODE 0x0004
#define KC_SHIFT 0x0008
#define KC_CTRL 0x0010
#define KC_ALT 0x0020
#define KC_KEYUP 0x0040
#define KC_PREVDOWN 0x0080
#define KC_LONEKEY 0x0100

// Virtual keys. Left, up, right and down are the numbers the components test.
enum : USHORT {
  VK_BUTTON1 = 0x01, VK_BUTTON2 = 0x02, VK_BUTTON3 = 0x03, VK_BREAK = 0x04,
  VK_BACKSPACE = 0x05, VK_TAB = 0x06, VK_BACKTAB = 0x07, VK_NEWLINE = 0x08,
  VK_SHIFT = 0x09, VK_CTRL = 0x0A, VK_ALT = 0x0B, VK_ALTGRAF = 0x0C, VK_PAUSE = 0x0D,
  VK_CAPSLOCK = 0x0E, VK_ESC = 0x0F, VK_SPACE = 0x10, VK_PAGEUP = 0x11, VK_PAGEDOWN = 0x12,
  VK_END = 0x13, VK_HOME = 0x14, VK_LEFT = 0x15, VK_UP = 0x16, VK_RIGHT = 0x17, VK_DOWN = 0x18,
  VK_PRINTSCRN = 0x19, VK_INSERT = 0x1A, VK_DELETE = 0x1B, VK_SCRLLOCK = 0x1C,
  VK_NUMLOCK = 0x1D, VK_ENTER = 0x1E, VK_SYSRQ = 0x1F,
  VK_F1 = 0x20, VK_F2, VK_F3, VK_F4, VK_F5, VK_F6, VK_F7, VK_F8, VK_F9, VK_F10, VK_F11, VK_F12,
};

// ---------------------------------------------------------------------------------------
// Structures

struct QMSG {
  HWND hwnd;
  ULONG msg;
  MPARAM mp1;
  MPARAM mp2;
  ULONG time;   // milliseconds of the system clock
  POINTL ptl;   // pointer position in desktop coordinates when the message was made
  ULONG reserved;
};
typedef QMSG* PQMSG;

// Window position: WinQueryWindowPos fills it, WinSetMultWindowPos-style callers pass it.
struct SWP {
  ULONG fl;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  HWND hwndInsertBehind;
  HWND hwnd;
  ULONG ulReserved1;
  ULONG ulReserved2;
};
typedef SWP* PSWP;

#define SWP_SIZE 0x0001
#define SWP_MOVE 0x0002
#define SWP_ZORDER 0x0004
#define SWP_SHOW 0x0008
#define SWP_HIDE 0x0010
#define SWP_NOREDRAW 0x0020
#define SWP_NOADJUST 0x0040
#define SWP_ACTIVATE 0x0080
#define SWP_DEACTIVATE 0x0100
// Frames only: minimise (to the title bar at the bottom of the parent), maximise (filling
// the parent) and restore the size and place they had before.
#define SWP_MINIMIZE 0x0400
#define SWP_MAXIMIZE 0x0800
#define SWP_RESTORE 0x1000

// WM_CREATE's mp2 points at this.
struct CREATESTRUCT {
  void* pPresParams;
  void* pCtlData;
  ULONG id;
  HWND hwndInsertBehind;
  HWND hwndOwner;
  LONG cy;
  LONG cx;
  LONG y;
  LONG x;
  ULONG flStyle;
  PCSZ pszText;
  PCSZ pszClass;
  HWND hwndParent;
};
typedef CREATESTRUCT* PCREATESTRUCT;

// Window text travels through WM_SETWINDOWPARAMS / WM_QUERYWINDOWPARAMS (mp1 = PWNDPARAMS),
// so that a class may keep its text itself.
struct WNDPARAMS {
  ULONG fsStatus;   // WPM_ flags: what is set or asked
  ULONG cchText;    // length; on a query, the buffer size
  PSZ pszText;
  ULONG cbPresParams;
  void* pPresParams;
  ULONG cbCtlData;
  void* pCtlData;
};
typedef WNDPARAMS* PWNDPARAMS;
#define WPM_TEXT 0x0001
#define WPM_CCHTEXT 0x0008

// WinQueryWindow relations
#define QW_NEXT 0
#define QW_PREV 1
#define QW_TOP 2
#define QW_BOTTOM 3
#define QW_OWNER 4
#define QW_PARENT 5
#define QW_NEXTTOP 6
#define QW_PREVTOP 7
#define QW_FRAMEOWNER 8

// Window words: the class's bytes from 0; QWL_USER (offset 0) is always there, pointer wide.
#define QWL_USER 0
#define QWS_ID (-1)
#define QWL_STYLE (-2)
#define QWP_PFNWP (-3)

// Message queue
#define PM_REMOVE 0x0001
#define PM_NOREMOVE 0x0000

// Dialog results
#define DID_OK 1
#define DID_CANCEL 2
#define DID_ERROR 0xFFFF

// Pointers: system pointers for WinQuerySysPointer.
#define SPTR_ARROW 1
#define SPTR_TEXT 2
#define SPTR_WAIT 3
#define SPTR_MOVE 5
#define SPTR_SIZENWSE 6
#define SPTR_SIZENESW 7
#define SPTR_SIZEWE 8
#define SPTR_SIZENS 9

// Timer ids at or above this are handed out by the system (hwnd == NULLHANDLE).
#define TID_USERMAX 0x7FFF

// ---------------------------------------------------------------------------------------
// Frame windows: created with WinCreateStdWindow, drawn by this layer (border and title bar),
// moved by dragging the title bar. A sizing border (FCF_SIZEBORDER) resizes the frame when
// dragged (the client follows, and hears of it by WM_SIZE). The title bar buttons act as
// WinSetWindowPos with SWP_MINIMIZE, SWP_MAXIMIZE or SWP_RESTORE (a double click on the title
// bar of a frame with a maximise button too), and the close button posts WM_CLOSE to the
// frame, which hands it to its client (whose default ends the program's loop). With FCF_MENU
// the frame holds an empty menu bar under FID_MENU (a WC_MENU window of style MS_ACTIONBAR)
// between title bar and client; fill it with MM_INSERTITEM, items opening submenus. Its
// choices, and the commands of the frame's accelerator table, arrive at the client as
// WM_COMMAND (CMDSRC_MENU, CMDSRC_ACCELERATOR); WM_INITMENU, WM_MENUSELECT and WM_MENUEND
// of the bar go to the client too. With FCF_STATUSLINE (ours) the frame holds a status line
// under FID_STATUSLINE: a one-line strip SV_CYSTATUSLINE high along its bottom, under the
// client, whose text (WinSetWindowText, code page 866) is shown left-aligned; it keeps to the
// bottom as the frame is sized and takes no input.
#define WC_FRAME "#1"
#define FCF_TITLEBAR 0x00000001UL
#define FCF_SYSMENU 0x00000002UL
#define FCF_MENU 0x00000004UL
#define FCF_SIZEBORDER 0x00000008UL
#define FCF_MINBUTTON 0x00000010UL
#define FCF_MAXBUTTON 0x00000020UL
#define FCF_MINMAX 0x00000030UL
#define FCF_DLGBORDER 0x00000100UL
#define FCF_BORDER 0x00000200UL
#define FCF_NOBYTEALIGN 0x00001000UL
// Ours: a tool window (thin title bar, kept above its owner).
#define FCF_TOOLWINDOW 0x40000000UL
// Ours: a close button at the right end of the title bar.
#define FCF_CLOSEBUTTON 0x20000000UL
// Ours: a status line along the bottom, under the client.
#define FCF_STATUSLINE 0x08000000UL
#define FID_CLIENT 0x8008
#define FID_TITLEBAR 0x8002
#define FID_MENU 0x8005
#define FID_STATUSLINE 0x8010

// Accelerators: keys that become commands of a frame. A key stroke (key down) whose key and
// Shift, Ctrl and Alt state equal an entry's, made while the focus is inside the frame and no
// menu is open, posts WM_COMMAND (mp1 = the command, mp2 = MPFROM2SHORT(CMDSRC_ACCELERATOR,
// FALSE)) to the frame instead of reaching the focus window; a command that names a disabled
// item of the frame's menu bar is dropped with the key. AF_CHAR keys match the character
// without regard to case (Ctrl+Shift+S is 's' or 'S' with both held), AF_VIRTUALKEY keys the
// virtual key.
#define AF_CHAR 0x0001
#define AF_VIRTUALKEY 0x0002
#define AF_SHIFT 0x0008
#define AF_CONTROL 0x0010
#define AF_ALT 0x0020
#define CMDSRC_ACCELERATOR 3
struct ACCEL {
  USHORT fs;
  USHORT key;
  USHORT cmd;
};
typedef ACCEL* PACCEL;
typedef LHANDLE HACCEL;
// A table of cAccel entries (copied); 0 for a bad table.
PM_API HACCEL pmCreateAccelTable(const ACCEL* paccel, ULONG cAccel);
PM_API BOOL WinDestroyAccelTable(HACCEL haccel);
// Gives the frame its table (0: none); the table stays the caller's.
PM_API BOOL WinSetAccelTable(HAB hab, HACCEL haccel, HWND hwndFrame);
PM_API HACCEL WinQueryAccelTable(HAB hab, HWND hwndFrame);
// The entries of a table: how many; up to cMax of them copied to paccel.
PM_API ULONG pmQueryAccelTable(HACCEL haccel, ACCEL* paccel, ULONG cMax);

// ---------------------------------------------------------------------------------------
// Program start
#define PROG_DEFAULT 0
#define PROG_PM 3
#define SAF_INSTALLEDCMDLINE 0x0001
#define SAF_STARTCHILDAPP 0x0002
#define SAF_MAXIMIZED 0x0004
#define SAF_MINIMIZED 0x0008
#define SAF_BACKGROUND 0x0010

struct PROGTYPE {
  ULONG progc;
  ULONG fbVisible;
};

struct PROGDETAILS {
  ULONG Length;
  PROGTYPE progt;
  PCSZ pszTitle;
  PCSZ pszExecutable;   // looked up along PATH when it has no '/'
  PCSZ pszParameters;   // used when WinStartApp gets no parameter string of its own
  PCSZ pszStartupDir;   // empty or null: the current directory
  PCSZ pszIcon;
  PCSZ pszEnvironment;  // null or empty: the caller's environment; else NUL-separated, "\0\0" ending
  SWP swpInitial;
};
typedef PROGDETAILS* PPROGDETAILS;

// ---------------------------------------------------------------------------------------
// Error codes of WinGetLastError
#define PMERR_OK 0x0000
#define PMERR_INVALID_HWND 0x1001
#define PMERR_INVALID_HPTR 0x101B
#define PMERR_INVALID_PARAMETER 0x1208
#define PMERR_NOT_IN_A_PM_SESSION 0x1210
#define PMERR_WINDOW_NOT_LOCKED 0x1202
#define PMERR_INVALID_CLASS 0x1009
#define PMERR_START_FAILED 0x1640

// Anchor block and queue. WinInitialize starts the display (see pm_display.h for the choice
// of backend); WinTerminate destroys every window and closes the display.
PM_API HAB WinInitialize(ULONG flOptions);
PM_API BOOL WinTerminate(HAB hab);
PM_API HMQ WinCreateMsgQueue(HAB hab, LONG cmsg);
PM_API BOOL WinDestroyMsgQueue(HMQ hmq);
PM_API ULONG WinGetLastError(HAB hab);

// Classes and windows
PM_API BOOL WinRegisterClass(HAB hab, PCSZ pszClassName, PFNWP pfnWndProc, ULONG flStyle,
                             ULONG cbWindowData);
PM_API HWND WinCreateWindow(HWND hwndParent, PCSZ pszClass, PCSZ pszName, ULONG flStyle,
                            LONG x, LONG y, LONG cx, LONG cy, HWND hwndOwner,
                            HWND hwndInsertBehind, ULONG id, void* pCtlData, void* pPresParams);
PM_API HWND WinCreateStdWindow(HWND hwndParent, ULONG flStyle, ULONG* pflCreateFlags,
                               PCSZ pszClientClass, PCSZ pszTitle, ULONG flClientStyle,
                               HMODULE hmod, ULONG idResources, HWND* phwndClient);
PM_API BOOL WinDestroyWindow(HWND hwnd);
PM_API BOOL WinIsWindow(HAB hab, HWND hwnd);
PM_API MRESULT WinDefWindowProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PM_API PFNWP WinSubclassWindow(HWND hwnd, PFNWP pfnwp);
struct CLASSINFO {
  ULONG flClassStyle;
  PFNWP pfnWindowProc;
  ULONG cbWindowData;
};
// What a registered class is: its style, procedure and window words.
PM_API BOOL WinQueryClassInfo(HAB hab, PCSZ pszClassName, CLASSINFO* pClassInfo);
PM_API LONG WinQueryClassName(HWND hwnd, LONG cchMax, PCH pch);

// Tree, ids, owners, z-order
PM_API HWND WinQueryWindow(HWND hwnd, LONG cmd);
PM_API HWND WinWindowFromID(HWND hwndParent, ULONG id);
PM_API HWND WinWindowFromPoint(HWND hwnd, const POINTL* pptl, BOOL fChildren);
PM_API BOOL WinSetParent(HWND hwnd, HWND hwndNewParent, BOOL fRedraw);
PM_API BOOL WinSetOwner(HWND hwnd, HWND hwndNewOwner);
PM_API BOOL WinIsChild(HWND hwnd, HWND hwndParent);

// Position, size, visibility
PM_API BOOL WinSetWindowPos(HWND hwnd, HWND hwndInsertBehind, LONG x, LONG y, LONG cx, LONG cy,
                            ULONG fl);
PM_API BOOL WinQueryWindowPos(HWND hwnd, PSWP pswp);
PM_API BOOL WinQueryWindowRect(HWND hwnd, PRECTL prclDest);
PM_API BOOL WinShowWindow(HWND hwnd, BOOL fShow);
PM_API BOOL WinIsWindowVisible(HWND hwnd);
PM_API BOOL WinIsWindowShowing(HWND hwnd);
PM_API BOOL WinEnableWindow(HWND hwnd, BOOL fEnable);
PM_API BOOL WinIsWindowEnabled(HWND hwnd);
PM_API BOOL WinMapWindowPoints(HWND hwndFrom, HWND hwndTo, PPOINTL prgptl, LONG cwpt);
PM_API BOOL WinCalcFrameRect(HWND hwndFrame, PRECTL prcl, BOOL fClient);

// Text and window words
PM_API BOOL WinSetWindowText(HWND hwnd, PCSZ pszText);
PM_API LONG WinQueryWindowText(HWND hwnd, LONG cchBufferMax, PCH pchBuffer);
PM_API LONG WinQueryWindowTextLength(HWND hwnd);
PM_API ULONG WinQueryWindowULong(HWND hwnd, LONG index);
PM_API BOOL WinSetWindowULong(HWND hwnd, LONG index, ULONG ul);
PM_API USHORT WinQueryWindowUShort(HWND hwnd, LONG index);
PM_API BOOL WinSetWindowUShort(HWND hwnd, LONG index, USHORT us);
PM_API void* WinQueryWindowPtr(HWND hwnd, LONG index);
PM_API BOOL WinSetWindowPtr(HWND hwnd, LONG index, void* p);
PM_API BOOL WinSetWindowBits(HWND hwnd, LONG index, ULONG flData, ULONG flMask);

// Messages
PM_API MRESULT WinSendMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// May be called from any thread.
PM_API BOOL WinPostMsg(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
PM_API BOOL WinGetMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                      ULONG msgFilterLast);
PM_API BOOL WinPeekMsg(HAB hab, PQMSG pqmsg, HWND hwndFilter, ULONG msgFilterFirst,
                       ULONG msgFilterLast, ULONG fl);
PM_API MRESULT WinDispatchMsg(HAB hab, PQMSG pqmsg);
PM_API ULONG WinQueryMsgTime(HAB hab);
// Modal loop: shows hwndDlg, disables its owner, and dispatches messages until
// WinDismissDlg(hwndDlg, result) or the window is destroyed (DID_ERROR). A WM_QUIT ends the
// loop too and is posted again for the enclosing loop.
PM_API ULONG WinProcessDlg(HWND hwndDlg);
PM_API BOOL WinDismissDlg(HWND hwndDlg, ULONG usResult);

// Painting
PM_API BOOL WinInvalidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
PM_API BOOL WinValidateRect(HWND hwnd, const RECTL* prcl, BOOL fIncludeChildren);
PM_API BOOL WinQueryUpdateRect(HWND hwnd, PRECTL prcl);
PM_API BOOL WinUpdateWindow(HWND hwnd);
// hps: NULLHANDLE for a presentation space of its own, or a space from WinGetPS for this
// window, which is then clipped to the update area until WinEndPaint.
PM_API HPS WinBeginPaint(HWND hwnd, HPS hps, PRECTL prclPaint);
PM_API BOOL WinEndPaint(HPS hps);
// A presentation space for drawing outside WM_PAINT, clipped to the window's visible area.
// It may be kept: its origin and clip follow the window until WinReleasePS.
PM_API HPS WinGetPS(HWND hwnd);
PM_API BOOL WinReleasePS(HPS hps);

// Input
PM_API BOOL WinSetCapture(HWND hwndDesktop, HWND hwnd);
PM_API HWND WinQueryCapture(HWND hwndDesktop);
PM_API BOOL WinSetFocus(HWND hwndDesktop, HWND hwndSetFocus);
PM_API HWND WinQueryFocus(HWND hwndDesktop);
PM_API HWND WinQueryActiveWindow(HWND hwndDesktop);
PM_API BOOL WinSetActiveWindow(HWND hwndDesktop, HWND hwnd);
// Key state of the moment, as input events ordered it: 0x8000 set when down.
PM_API LONG WinGetKeyState(HWND hwndDesktop, LONG vkey);

// Timers
PM_API ULONG WinStartTimer(HAB hab, HWND hwnd, ULONG idTimer, ULONG dtTimeout);
PM_API BOOL WinStopTimer(HAB hab, HWND hwnd, ULONG idTimer);

// The pointer, in desktop coordinates. Setting the position makes the system send a fresh
// WM_MOUSEMOVE to the window under the pointer (or the capture window).
PM_API BOOL WinQueryPointerPos(HWND hwndDesktop, PPOINTL pptl);
PM_API BOOL WinSetPointerPos(HWND hwndDesktop, LONG x, LONG y);
PM_API BOOL WinSetPointer(HWND hwndDesktop, HPOINTER hptrNew);
PM_API HPOINTER WinQueryPointer(HWND hwndDesktop);
PM_API HPOINTER WinQuerySysPointer(HWND hwndDesktop, LONG iptr, BOOL fCopy);
PM_API BOOL WinDestroyPointer(HPOINTER hptr);
// A pointer shape from a picture: cx by cy pixels, 0xAARRGGBB (not premultiplied), rows from
// the top; the hot spot is counted from the lower-left corner, y up.
PM_API HPOINTER pmCreatePointer(const ULONG* argb, LONG cx, LONG cy, LONG xHot, LONG yHot);
// What a pointer shape is. The hot spot counts from the lower-left corner, y up. Pointers are
// kept as pictures here, not as bitmaps: the bitmap handles are always 0.
struct POINTERINFO {
  ULONG fPointer;
  LONG xHotspot;
  LONG yHotspot;
  HBITMAP hbmPointer;
  HBITMAP hbmColor;
  HBITMAP hbmMiniPointer;
  HBITMAP hbmMiniColor;
};
PM_API BOOL WinQueryPointerInfo(HPOINTER hptr, POINTERINFO* pptriPointerInfo);
// The picture of a pointer shape: its size, and, when argb is given, up to `count` of its
// pixels (0xAARRGGBB, not premultiplied, rows from the top).
PM_API BOOL pmQueryPointerPicture(HPOINTER hptr, LONG* cx, LONG* cy, ULONG* argb, ULONG count);

// Programs
// Starts pszExecutable as a child process with the argument vector split from the parameter
// string (blanks separate, double quotes group, backslash escapes a quote); no shell is
// involved. Returns 0 and sets PMERR_START_FAILED when the program cannot be started.
// "VIEW.EXE" (any case) is the platform's help viewer, ours, never looked up along PATH: the
// program PM_HELP_VIEWER names (a full path), else vkview installed with the libraries
// (<libdir>/vk/vkview), else the one of the build tree; when there is none the start fails.
// The viewer takes a help file and, optionally, a topic to open at.
PM_API HAPP WinStartApp(HWND hwndNotify, PPROGDETAILS pDetails, PCSZ pszParams, void* pReserved,
                        ULONG fbOptions);
PM_API BOOL WinTerminateApp(HAPP happ);

// Sleeps msec milliseconds (under the headless display, the system clock advances instead).
PM_API APIRET DosSleep(ULONG msec);
