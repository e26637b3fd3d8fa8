// Standard controls of our platform layer: push, check and radio buttons, static texts and
// frames, entry fields, list boxes, drop-down list boxes, notebooks, popup menus, the dialog
// keyboard interface, presentation parameters, the clipboard and the colour dialog.
//
// Names, message numbers, styles and records follow the platform API the components were
// written against; the declarations are our own, and so is everything marked "ours".
// Controls are window classes: create them with WinCreateWindow, talk to them with
// WinSendMsg. They tell their owner (or their parent when they have no owner) what happens:
// push buttons and menus post WM_COMMAND, the others send WM_CONTROL with their id and a
// notification code. Texts are code page 866 bytes, as everywhere in the system; typed
// characters arrive as code points (WM_CHAR) and are converted.
//
// Handles that controls keep for the caller (list box and menu item handles) are pointer
// wide, so that an item can carry a pointer.
#pragma once

#include <cstdint>

#include "pmdef.h"
#include "pmgpi.h"
#include "pmwin.h"

#ifndef MRFROM2SHORT
#define MRFROM2SHORT(s1, s2) ((MRESULT)MPFROM2SHORT(s1, s2))
#endif
#ifndef SHORT2FROMMR
#define SHORT2FROMMR(mr) ((USHORT)((uintptr_t)(mr) >> 16))
#endif

// ---------------------------------------------------------------------------------------
// Classes
#define WC_COMBOBOX "#2"
#define WC_BUTTON "#3"
#define WC_MENU "#4"
#define WC_STATIC "#5"
#define WC_ENTRYFIELD "#6"
#define WC_LISTBOX "#7"
#define WC_NOTEBOOK "#40"
// Ours: the client of the colour dialog.
#define WC_COLORDLG "#colordlg"

// ---------------------------------------------------------------------------------------
// Messages shared by the controls
#define WM_INITMENU 0x0031
#define WM_MENUSELECT 0x0034
#define WM_MENUEND 0x0035
#define WM_QUERYDLGCODE 0x003A
#define WM_PRESPARAMCHANGED 0x005E

// WM_COMMAND: mp1 = MPFROMSHORT(id), mp2 = MPFROM2SHORT(source, pointer used).
#define CMDSRC_OTHER 0
#define CMDSRC_PUSHBUTTON 1
#define CMDSRC_MENU 2

// WM_CONTROL: mp1 = MPFROM2SHORT(id, notification code), mp2 = the control's handle (or a
// record, as the code says).

// WM_QUERYDLGCODE answers: what kind of dialog item a window is.
#define DLGC_ENTRYFIELD 0x0001
#define DLGC_BUTTON 0x0002
#define DLGC_RADIOBUTTON 0x0004
#define DLGC_STATIC 0x0008
#define DLGC_DEFAULT 0x0010
#define DLGC_PUSHBUTTON 0x0020
#define DLGC_CHECKBOX 0x0040
#define DLGC_MENU 0x0100
#define DLGC_LISTBOX 0x1000  // ours
#define DLGC_NOTEBOOK 0x2000 // ours

// Dialog result of a cancel request (Esc).
#ifndef DID_CANCEL
#define DID_CANCEL 2
#endif

// ---------------------------------------------------------------------------------------
// Presentation parameters: colours (0x00RRGGBB, or colour indexes for the INDEX forms) a
// window is drawn with. The controls read them when they paint.
#define PP_FOREGROUNDCOLOR 1L
#define PP_FOREGROUNDCOLORINDEX 2L
#define PP_BACKGROUNDCOLOR 3L
#define PP_BACKGROUNDCOLORINDEX 4L
#define PP_HILITEFOREGROUNDCOLOR 5L
#define PP_HILITEFOREGROUNDCOLORINDEX 6L
#define PP_HILITEBACKGROUNDCOLOR 7L
#define PP_HILITEBACKGROUNDCOLORINDEX 8L
#define PP_DISABLEDFOREGROUNDCOLOR 9L
#define PP_DISABLEDFOREGROUNDCOLORINDEX 10L

#define QPF_NOINHERIT 0x0001
#define QPF_ID1COLORINDEX 0x0002
#define QPF_ID2COLORINDEX 0x0004
#define QPF_PURERGBCOLOR 0x0008

// Stores cbParam bytes of pbParam under id and sends WM_PRESPARAMCHANGED (mp1 = id).
PM_API BOOL WinSetPresParam(HWND hwnd, ULONG id, ULONG cbParam, const void* pbParam);
// Finds id1 or id2 on the window (or, without QPF_NOINHERIT, on its owners and parents);
// the QPF_ID?COLORINDEX flags say that id is an index form, to be answered as RGB. Returns
// the bytes copied (0 when none is set) and the id found in *pulId.
PM_API ULONG WinQueryPresParam(HWND hwnd, ULONG id1, ULONG id2, ULONG* pulId, ULONG cbBuf,
                               void* pbBuf, ULONG fs);
PM_API BOOL WinRemovePresParam(HWND hwnd, ULONG id);

// ---------------------------------------------------------------------------------------
// Drawing text into a rectangle (right and top exclusive), as the controls do.
#define DT_LEFT 0x0000
#define DT_QUERYEXTENT 0x0002
#define DT_UNDERSCORE 0x0010
#define DT_STRIKEOUT 0x0020
#define DT_CENTER 0x0100
#define DT_RIGHT 0x0200
#define DT_TOP 0x0000
#define DT_VCENTER 0x0400
#define DT_BOTTOM 0x0800
#define DT_HALFTONE 0x1000
#define DT_MNEMONIC 0x2000
#define DT_WORDBREAK 0x4000
#define DT_ERASERECT 0x8000

// Draws cchText bytes (-1: up to the terminating zero) in the rectangle, clipped to it, in
// clrFore over clrBack (the background only with DT_ERASERECT). DT_MNEMONIC underlines the
// character after a '~' and drops the '~'; DT_WORDBREAK breaks lines between words. With
// DT_QUERYEXTENT nothing is drawn and *prcl becomes the box of the text. Returns the number
// of characters drawn (with DT_WORDBREAK, those that fitted).
PM_API LONG WinDrawText(HPS hps, LONG cchText, const char* lpchText, PRECTL prcl, LONG clrFore,
                        LONG clrBack, ULONG flCmd);

// ---------------------------------------------------------------------------------------
// Buttons
#define BS_PUSHBUTTON 0L
#define BS_CHECKBOX 1L
#define BS_AUTOCHECKBOX 2L
#define BS_RADIOBUTTON 3L
#define BS_AUTORADIOBUTTON 4L
#define BS_3STATE 5L
#define BS_AUTO3STATE 6L
#define BS_PRIMARYSTYLES 0x000FL
#define BS_DEFAULT 0x0400L
#define BS_NOPOINTERFOCUS 0x0800L

#define BM_CLICK 0x0120       // mp1: TRUE up only, FALSE down and up (both click)
#define BM_QUERYCHECKINDEX 0x0121
#define BM_QUERYHILITE 0x0122
#define BM_SETHILITE 0x0123
#define BM_QUERYCHECK 0x0124  // 0 clear, 1 checked, 2 indeterminate
#define BM_SETCHECK 0x0125    // mp1 = state; answers the state before
#define BM_SETDEFAULT 0x0126

#define BN_CLICKED 1
#define BN_DBLCLICKED 2

// ---------------------------------------------------------------------------------------
// Static controls
#define SS_TEXT 0x0001L
#define SS_GROUPBOX 0x0002L
#define SS_BITMAP 0x0004L
#define SS_FGNDRECT 0x0005L
#define SS_HALFTONERECT 0x0006L
#define SS_BKGNDRECT 0x0007L
#define SS_FGNDFRAME 0x0008L
#define SS_HALFTONEFRAME 0x0009L
#define SS_BKGNDFRAME 0x000AL
// The DT_ alignment flags of SS_TEXT share the style word (DT_LEFT .. DT_WORDBREAK).

#define SM_SETHANDLE 0x0100  // SS_BITMAP: mp1 = HBITMAP (not owned)
#define SM_QUERYHANDLE 0x0101

// ---------------------------------------------------------------------------------------
// Entry fields: one line of text with a caret, a selection, a text limit (32 unless told)
// and the usual editing keys; Ctrl+X/C/V and Shift+Del, Ctrl+Ins, Shift+Ins use the clipboard.
#define ES_LEFT 0x0000L
#define ES_CENTER 0x0001L
#define ES_RIGHT 0x0002L
#define ES_AUTOSCROLL 0x0004L
#define ES_MARGIN 0x0008L     // a sunken border around the text
#define ES_READONLY 0x0020L
#define ES_UNREADABLE 0x0080L // shows '*' for every character

struct ENTRYFDATA {  // control data of WinCreateWindow
  USHORT cb;
  USHORT cchEditLimit;
  USHORT ichMinSel;
  USHORT ichMaxSel;
};

#define EM_QUERYCHANGED 0x0140   // answers TRUE when changed since the last query
#define EM_QUERYSEL 0x0141       // answers MRFROM2SHORT(first, last)
#define EM_SETSEL 0x0142         // mp1 = MPFROM2SHORT(anchor, caret)
#define EM_SETTEXTLIMIT 0x0143   // mp1 = limit; a longer text is cut
#define EM_CUT 0x0144
#define EM_COPY 0x0145
#define EM_CLEAR 0x0146
#define EM_PASTE 0x0147
#define EM_QUERYFIRSTCHAR 0x0148
#define EM_SETFIRSTCHAR 0x0149
#define EM_QUERYREADONLY 0x014A
#define EM_SETREADONLY 0x014B
#define EM_SETINSERTMODE 0x014C  // mp1 = TRUE insert, FALSE overtype; answers the old mode
#define EM_QUERYTEXTLIMIT 0x014D // ours

#define EN_SETFOCUS 0x0001
#define EN_KILLFOCUS 0x0002
#define EN_CHANGE 0x0004
#define EN_SCROLL 0x0008
#define EN_OVERFLOW 0x0020
#define EN_INSERTMODETOGGLE 0x0040

// The clipboard (ours, text only, within this process).
PM_API BOOL pmSetClipboardText(PCSZ text);
// Copies the text (at most cchMax - 1 bytes and a zero); answers the length copied, or the
// whole length when buf is null.
PM_API LONG pmQueryClipboardText(LONG cchMax, PCH buf);

// ---------------------------------------------------------------------------------------
// List boxes: single or multiple selection, a vertical scroll bar when the items do not fit,
// the arrow, Home, End and page keys, Space, Enter and typed first letters.
#define LS_MULTIPLESEL 0x0001L
#define LS_NOADJUSTPOS 0x0004L

#define LM_QUERYITEMCOUNT 0x0160
#define LM_INSERTITEM 0x0161       // mp1 = index or LIT_END / LIT_SORT*, mp2 = text; answers the index
#define LM_SETTOPINDEX 0x0162
#define LM_DELETEITEM 0x0163       // answers the items left
#define LM_SELECTITEM 0x0164       // mp1 = index (LIT_NONE: all off), mp2 = TRUE select, FALSE deselect
#define LM_QUERYSELECTION 0x0165   // mp1 = LIT_FIRST or the index to search after
#define LM_SETITEMTEXT 0x0166
#define LM_QUERYITEMTEXTLENGTH 0x0167
#define LM_QUERYITEMTEXT 0x0168    // mp1 = MPFROM2SHORT(index, buffer size), mp2 = buffer
#define LM_SETITEMHANDLE 0x0169    // mp1 = index, mp2 = handle (pointer wide)
#define LM_QUERYITEMHANDLE 0x016A
#define LM_SEARCHSTRING 0x016B     // mp1 = MPFROM2SHORT(LSS_ flags, index or LIT_FIRST), mp2 = text
#define LM_SETITEMHEIGHT 0x016C
#define LM_QUERYTOPINDEX 0x016D
#define LM_DELETEALL 0x016E

#define LIT_CURSOR (-4)
#define LIT_ERROR (-3)
#define LIT_MEMERROR (-2)
#define LIT_NONE (-1)
#define LIT_FIRST (-1)
#define LIT_END (-1)
#define LIT_SORTASCENDING (-2)
#define LIT_SORTDESCENDING (-3)

#define LSS_SUBSTRING 0x0001
#define LSS_PREFIX 0x0002
#define LSS_CASESENSITIVE 0x0004

#define LN_SELECT 1
#define LN_SETFOCUS 2
#define LN_KILLFOCUS 3
#define LN_SCROLL 4
#define LN_ENTER 5

// ---------------------------------------------------------------------------------------
// Drop-down list boxes (combination boxes). The window's rectangle at creation covers the
// field and the dropped-down list below it; the window itself then keeps only the field at
// the top of that rectangle, so that what lies below stays reachable, and the list drops
// down over everything when asked. LM_ messages go to the list. CBS_SIMPLE and CBS_DROPDOWN
// behave as CBS_DROPDOWNLIST here: the field shows the selection and is not edited.
#define CBS_SIMPLE 0x0001L
#define CBS_DROPDOWN 0x0002L
#define CBS_DROPDOWNLIST 0x0004L

#define CBM_SHOWLIST 0x0170    // mp1 = TRUE drop down, FALSE fold up
#define CBM_HILITE 0x0171
#define CBM_ISLISTSHOWING 0x0172

#define CBN_LBSELECT 4
#define CBN_LBSCROLL 5
#define CBN_SHOWLIST 6
#define CBN_ENTER 7

// ---------------------------------------------------------------------------------------
// Notebooks: major tabs along the top, the page of the selected tab below them and a status
// line under the page. Page windows become children of the notebook and are sized to the
// page area; only the selected one is shown.
#define BKS_TABBEDDIALOG 0x00000800L

#define BKA_SINGLE 0x0001  // delete one page
#define BKA_ALL 0x0004     // delete every page
#define BKA_LAST 0x0002
#define BKA_FIRST 0x0004
#define BKA_NEXT 0x0008
#define BKA_PREV 0x0010
#define BKA_TOP 0x0020     // the page shown
#define BKA_STATUSTEXTON 0x0001
#define BKA_MAJOR 0x0040
#define BKA_MINOR 0x0080
#define BKA_AUTOPAGESIZE 0x0100

#define BKA_MAJORTAB 0x0001  // BKM_SETDIMENSIONS: what is sized
#define BKA_MINORTAB 0x0002
#define BKA_PAGEBUTTON 0x0003

#define BKM_CALCPAGERECT 0x0353      // mp1 = PRECTL, mp2 = TRUE: notebook -> page rectangle
#define BKM_DELETEPAGE 0x0354        // mp1 = page id, mp2 = BKA_SINGLE or BKA_ALL
#define BKM_INSERTPAGE 0x0355        // mp1 = page id, mp2 = MPFROM2SHORT(BKA_ style, BKA_ order); answers the id
#define BKM_INVALIDATETABS 0x0356
#define BKM_TURNTOPAGE 0x0357        // mp1 = page id
#define BKM_QUERYPAGECOUNT 0x0358
#define BKM_QUERYPAGEID 0x0359       // mp1 = page id, mp2 = MPFROM2SHORT(BKA_ order, 0)
#define BKM_QUERYPAGEDATA 0x035A
#define BKM_QUERYPAGEWINDOWHWND 0x035B
#define BKM_QUERYTABTEXT 0x035D      // mp1 = page id, mp2 = PBOOKTEXT; answers the length
#define BKM_SETDIMENSIONS 0x035E     // mp1 = MPFROM2SHORT(cx, cy) (0, 0: fitted to the text), mp2 = BKA_MAJORTAB
#define BKM_SETPAGEDATA 0x035F
#define BKM_SETPAGEWINDOWHWND 0x0360 // mp1 = page id, mp2 = page window
#define BKM_SETSTATUSLINETEXT 0x0361 // mp1 = page id, mp2 = text
#define BKM_SETTABTEXT 0x0363        // mp1 = page id, mp2 = text
#define BKM_QUERYSTATUSLINETEXT 0x0366

#define BKN_PAGESELECTED 130         // mp2 = PPAGESELECTNOTIFY
#define BKN_PAGEDELETED 133
#define BKN_PAGESELECTEDPENDING 134  // mp2 = PPAGESELECTNOTIFY; set ulPageIdNew to 0 to refuse

struct BOOKTEXT {
  PSZ pString;
  ULONG textLen;  // buffer size
};
typedef BOOKTEXT* PBOOKTEXT;

struct PAGESELECTNOTIFY {
  HWND hwndBook;
  ULONG ulPageIdCur;
  ULONG ulPageIdNew;
};
typedef PAGESELECTNOTIFY* PPAGESELECTNOTIFY;

// ---------------------------------------------------------------------------------------
// Menus: popup menus made with WinCreateWindow(HWND_OBJECT, WC_MENU, ...) and filled with
// MM_INSERTITEM. An item is text, a bitmap, a separator or drawn by the owner; it may open a
// submenu (another WC_MENU window, which stays the caller's: inserting does not change its
// owner). WinPopupMenu shows a menu; the pointer, Up, Down, Home, End, Right (open a submenu),
// Left and Esc (close one), Enter and mnemonic letters choose. The choice is posted to the
// owner given to WinPopupMenu as WM_COMMAND with the item's id; measure and draw requests of
// owner-drawn items, WM_INITMENU, WM_MENUSELECT and WM_MENUEND go to that owner too, for the
// items of the submenus as well.
// Ours in part: a menu of style MS_ACTIONBAR is a menu bar, its items side by side, made
// inside a frame (FCF_MENU makes one under FID_MENU). Pressing an item opens its submenu below
// it (an item without one is chosen at once); while one is open the pointer moves from item to
// item, Left and Right go to the neighbours. F10 gives the keyboard to the bar, Alt with an
// item's mnemonic letter opens it. Choices go to the bar's owner, as a popup's go to the owner
// given to WinPopupMenu.
#define MS_ACTIONBAR 0x00000001L

#define MIT_END (-1)
#define MIT_NONE (-1)
#define MIT_ERROR (-1)
#define MIT_FIRST (-3)
#define MIT_LAST (-4)

#define MIS_TEXT 0x0001
#define MIS_BITMAP 0x0002      // hItem is the HBITMAP
#define MIS_SEPARATOR 0x0004
#define MIS_OWNERDRAW 0x0008
#define MIS_SUBMENU 0x0010
#define MIS_STATIC 0x0100      // shown, never highlighted or chosen

#define MIA_NODISMISS 0x0020
#define MIA_FRAMED 0x1000
#define MIA_CHECKED 0x2000
#define MIA_DISABLED 0x4000
#define MIA_HILITED 0x8000

struct MENUITEM {
  SHORT iPosition;
  USHORT afStyle;
  USHORT afAttribute;
  USHORT id;
  HWND hwndSubMenu;
  uintptr_t hItem;
};
typedef MENUITEM* PMENUITEM;

// Owner-drawn items. WM_MEASUREITEM (mp1 = menu id, mp2 = POWNERITEM): the owner answers the
// item's height and sets rclItem.xRight to its width. WM_DRAWITEM (mp1 = menu id, mp2 =
// POWNERITEM): the owner draws into hps within rclItem and answers TRUE; the menu then draws
// the emphasis for every attribute (MIA_HILITED, MIA_CHECKED) that still differs between
// fsAttribute and fsAttributeOld, so an owner that draws them itself clears them in both.
// Every request draws the whole item: the attributes set in fsAttribute come clear in
// fsAttributeOld, as if they had just been set.
struct OWNERITEM {
  HWND hwnd;            // the menu window holding the item
  HPS hps;
  ULONG fsState;
  ULONG fsAttribute;
  ULONG fsStateOld;
  ULONG fsAttributeOld;
  RECTL rclItem;        // menu window coordinates, right and top exclusive
  LONG idItem;
  uintptr_t hItem;
};
typedef OWNERITEM* POWNERITEM;

#define MM_INSERTITEM 0x0180         // mp1 = PMENUITEM, mp2 = text; answers the position
#define MM_DELETEITEM 0x0181         // mp1 = MPFROM2SHORT(id, include submenus); destroys its submenu
#define MM_QUERYITEM 0x0182          // mp1 = MPFROM2SHORT(id, include submenus), mp2 = PMENUITEM
#define MM_SETITEM 0x0183            // mp1 = MPFROM2SHORT(0, include submenus), mp2 = PMENUITEM
#define MM_QUERYITEMCOUNT 0x0184
#define MM_STARTMENUMODE 0x0185
#define MM_ENDMENUMODE 0x0186        // closes the menu (and the menus it was opened from)
#define MM_REMOVEITEM 0x0188         // as MM_DELETEITEM, but the submenu stays
#define MM_SELECTITEM 0x0189         // mp1 = MPFROM2SHORT(id, include submenus): highlights it
#define MM_QUERYSELITEMID 0x018A
#define MM_QUERYITEMTEXT 0x018B      // mp1 = MPFROM2SHORT(id, buffer size), mp2 = buffer
#define MM_QUERYITEMTEXTLENGTH 0x018C
#define MM_SETITEMHANDLE 0x018D      // mp1 = id, mp2 = handle
#define MM_SETITEMTEXT 0x018E        // mp1 = id, mp2 = text
#define MM_ITEMPOSITIONFROMID 0x018F
#define MM_ITEMIDFROMPOSITION 0x0190
#define MM_QUERYITEMATTR 0x0191      // mp1 = MPFROM2SHORT(id, include submenus), mp2 = mask
#define MM_SETITEMATTR 0x0192        // mp1 = MPFROM2SHORT(id, include submenus), mp2 = MPFROM2SHORT(mask, data)
#define MM_ISITEMVALID 0x0193
#define MM_QUERYITEMRECT 0x0194      // mp1 = MPFROM2SHORT(id, include submenus), mp2 = PRECTL (window coordinates)
#define MM_SETTOPSPACE 0x01A0        // ours: mp1 = pixels left empty above the first item
#define MM_QUERYNOTIFY 0x01A1        // ours: the window the menu reports to while it is shown

#define PU_NONE 0x0000
#define PU_POSITIONONITEM 0x0001  // the item idItem lies under the point
#define PU_HCONSTRAIN 0x0002      // kept inside the desktop (always done here)
#define PU_VCONSTRAIN 0x0004
#define PU_SELECTITEM 0x0020      // idItem starts highlighted
#define PU_MOUSEBUTTON1 0x0040
#define PU_MOUSEBUTTON2 0x0080
#define PU_MOUSEBUTTON3 0x0100
#define PU_KEYBOARD 0x0200

// Shows the menu with its upper-left corner at (x, y) of hwndParent (HWND_DESKTOP or a
// window: the point is mapped), kept inside the desktop. The menu takes the pointer and the
// keyboard until it closes.
PM_API BOOL WinPopupMenu(HWND hwndParent, HWND hwndOwner, HWND hwndMenu, LONG x, LONG y,
                         LONG idItem, ULONG fs);

// Ours, for input scripts and tests: chooses the item whose text is pszText in the innermost
// open popup menu, as a click on it would (an item with a submenu opens it). An item matches
// by the text it was inserted with (owner-drawn items too), or by that text as shown (without
// its '~' mark and without the part after a tab). Items of submenus that are not open are not
// looked at.
#define PMCHOOSE_DONE 0      // chosen (or its submenu opened)
#define PMCHOOSE_NOMENU 1    // no popup menu is open
#define PMCHOOSE_NOITEM 2    // the open menu has no such item
#define PMCHOOSE_DISABLED 3  // the item is disabled, a separator or static
PM_API ULONG pmChooseMenuItem(PCSZ pszText);
// Ours, for tests on a real display: the desktop point in the middle of the item that
// pmChooseMenuItem would choose for pszText (in the innermost open popup menu, or without one
// in the menu bar holding the keyboard); FALSE when there is none.
PM_API BOOL pmQueryMenuItemCenter(PCSZ pszText, PPOINTL pptl);

// ---------------------------------------------------------------------------------------
// Dialogs. WinDefDlgProc is the default of a dialog window's procedure: Tab and Shift+Tab
// move the focus through the children with WS_TABSTOP (in creation order), the arrow keys
// move it within a WS_GROUP group (choosing radio buttons), Enter clicks the focused or the
// default push button, Esc sends WM_COMMAND DID_CANCEL, and WM_COMMAND ends the dialog with
// the command's id (WinDismissDlg). Controls pass the keys they do not use to their owner.
PM_API MRESULT WinDefDlgProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
// The keyboard part alone, for window procedures that end their dialogs themselves: TRUE
// when the key was used.
PM_API BOOL pmDlgKeyboard(HWND hwndDlg, MPARAM mp1, MPARAM mp2);

// ---------------------------------------------------------------------------------------
// The colour dialog (ours): a dialog frame with a grid of colours to pick from, red, green
// and blue fields, the colour before and after, and the buttons OK (DID_OK) and Cancel
// (DID_CANCEL). Made hidden and owned by hwndOwner at (x, y) of the desktop (x < 0: centred
// over the owner); run it with WinProcessDlg, ask it for the colour, destroy it.
#define CDM_QUERYRGB 0x0500  // answers the colour chosen (0x00RRGGBB)
#define CDM_SETRGB 0x0501    // mp1 = colour
PM_API HWND pmCreateColorDlg(HWND hwndOwner, LONG x, LONG y, ULONG rgb, PCSZ pszTitle);
// Made, run and destroyed in one: DID_OK with *prgb changed, or DID_CANCEL.
PM_API ULONG pmColorDlg(HWND hwndOwner, ULONG* prgb);

// ---------------------------------------------------------------------------------------
// Message boxes: a dialog frame with a text, an optional sign and a row of buttons, centred
// over the owner (the desktop without one), modal. Enter presses the default button, Esc
// answers Cancel where there is a Cancel button (OK for a lone OK button, nothing otherwise),
// and the first letter of a button's text presses it. Texts are code page 866.
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_RETRYCANCEL 0x0002
#define MB_YESNO 0x0004
#define MB_YESNOCANCEL 0x0005
#define MB_NOICON 0x0000
#define MB_ICONQUESTION 0x0010
#define MB_ICONEXCLAMATION 0x0020
#define MB_WARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x0030
#define MB_INFORMATION MB_ICONASTERISK
#define MB_ICONHAND 0x0040
#define MB_ERROR MB_ICONHAND
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000

#define MBID_OK 1
#define MBID_CANCEL 2
#define MBID_RETRY 4
#define MBID_YES 6
#define MBID_NO 7
#define MBID_ERROR 0xFFFF

// Ours: the client class of message boxes and file dialogs.
#define WC_MSGBOX "#msgbox"
#define WC_FILEDLG "#filedlg"

// Shows the box and waits for the answer: the MBID_ of the button pressed, MBID_ERROR when
// the box could not be made (an unknown button set). idWindow is the box's frame id.
PM_API ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                           ULONG flStyle);
// Ours: the box made and hidden, for WinProcessDlg (which answers the MBID_); the caller
// destroys it.
PM_API HWND pmCreateMessageBox(HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow, ULONG flStyle);

// ---------------------------------------------------------------------------------------
// The file dialog (ours): the folder shown, its folders (".." first) and the files of the
// chosen kind, a field for the file's name, the kinds to choose from, OK and Cancel. A double
// click (or Enter) on a folder opens it; a click on a file puts its name into the field; OK
// takes the field: a folder's name (or a path to one) opens it, else it names the file, in
// the folder shown unless the name is a path. An Open dialog (FDS_OPEN_DIALOG) wants an
// existing file; a Save dialog (FDS_SAVEAS_DIALOG) adds the kind's extension to a name without
// one, refuses a folder that does not exist, and asks before replacing a file that exists;
// choosing another kind there changes a name's extension that is one of the kinds' to the new
// kind's. A name refused leaves the field's text selected, to be typed over.
// Paths are the file system's bytes (UTF-8); names are shown in code page 866, a character
// it lacks as '?'.
#define FDS_OPEN_DIALOG 0x0100
#define FDS_SAVEAS_DIALOG 0x0200
#define CCHMAXPATH 1024

struct FILEDLGKIND {
  PCSZ pszName;       // "Pictures (*.vkp)"
  PCSZ pszPatterns;   // "*.vkp" or "*.png;*.svg"; null or "*": every file
  PCSZ pszExtension;  // added to a typed name without one when saving ("vkp"), or null
};

struct FILEDLG {
  ULONG cbSize;
  ULONG fl;                    // FDS_OPEN_DIALOG or FDS_SAVEAS_DIALOG
  ULONG lReturn;               // DID_OK or DID_CANCEL when it ended
  PCSZ pszTitle;               // null: "Open" or "Save As"
  PCSZ pszOKButton;            // null: "OK"
  const FILEDLGKIND* paKinds;  // null: every file
  ULONG cKinds;
  ULONG iKind;                 // in and out: the kind shown
  // In: the folder to show (ending in '/'), or a file in it whose name starts in the field;
  // empty: the current folder. Out (DID_OK): the file chosen, a full path.
  CHAR szFullFile[CCHMAXPATH];
};
typedef FILEDLG* PFILEDLG;

// Runs the dialog over the owner: DID_OK (pfild->szFullFile set), DID_CANCEL, or DID_ERROR for
// a bad record. The record is the caller's, read and written while the dialog runs.
PM_API ULONG pmFileDlg(HWND hwndOwner, PFILEDLG pfild);
// The dialog made and hidden, for WinProcessDlg; the record must outlive it.
PM_API HWND pmCreateFileDlg(HWND hwndOwner, PFILEDLG pfild);

// ---------------------------------------------------------------------------------------
// The prompt dialog (ours): a line of text, one to four labelled fields, OK and Cancel. The
// first field has the keyboard with its text selected; Enter is OK, Esc is Cancel. OK takes
// the fields' texts into the record (code page 866, at most PROMPT_CCHVALUE - 1 characters);
// Cancel leaves the record as it was.
#define WC_PROMPTDLG "#promptdlg"
#define PROMPT_MAXFIELDS 4
#define PROMPT_CCHVALUE 64

struct PROMPTDLG {
  ULONG cbSize;
  PCSZ pszTitle;
  PCSZ pszText;                                       // the line above the fields, or null
  ULONG cFields;                                      // 1 to PROMPT_MAXFIELDS
  PCSZ apszLabels[PROMPT_MAXFIELDS];                  // each field's label, or null
  CHAR aszValues[PROMPT_MAXFIELDS][PROMPT_CCHVALUE];  // in: shown; out (DID_OK): typed
};
typedef PROMPTDLG* PPROMPTDLG;

// Runs the dialog over the owner: DID_OK, DID_CANCEL, or DID_ERROR for a bad record.
PM_API ULONG pmPromptDlg(HWND hwndOwner, PPROMPTDLG p);
// The dialog made and hidden, for WinProcessDlg; the record must outlive it.
PM_API HWND pmCreatePromptDlg(HWND hwndOwner, PPROMPTDLG p);
