// The standard dialogs: message boxes (answers by keys, letters and the pointer) and the file
// dialog (folders, files of a kind, names typed, the questions before replacing a file or
// when a file is missing), run modally from input scripts.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "ctl_fixture.h"

using namespace ctltest;

namespace {

// Key strokes (downs) that reached a window: after a dialog that ended on its last key, only
// that key's release may go on to the owner.
int keysDown(HWND h) {
  int n = 0;
  // Adds one for each WM_CHAR without KC_KEYUP, so only the downs are counted; a release left over
  // from the key that ended a box is allowed to reach the owner.
  for (const Rec& r : wintest::log().of(h)) n += r.msg == WM_CHAR && !(SHORT1FROMMP(r.mp1) & KC_KEYUP);
  return n;
}

class MessageBox : public CtlTest {};

TEST_F(MessageBox, Answers) {
  struct Case {
    ULONG style;
    const char* script;
    ULONG answer;
  };
  // Each case pairs a style with the keys that answer it; for MB_YESNO the Esc and the x must be
  // ignored, so the answer comes only from the y.
  const std::vector<Case> cases = {
      {MB_YESNOCANCEL, "key enter", MBID_YES},
      {MB_YESNOCANCEL | MB_DEFBUTTON2, "key enter", MBID_NO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3 | MB_ICONQUESTION, "key enter", MBID_CANCEL},
      {MB_YESNOCANCEL, "key esc", MBID_CANCEL},
      {MB_YESNOCANCEL, "key tab\nkey space", MBID_NO},
      {MB_YESNOCANCEL, "key right\nkey right\nkey enter", MBID_CANCEL},
      {MB_YESNOCANCEL, "key n", MBID_NO},
      {MB_YESNOCANCEL, "key C", MBID_CANCEL},
      {MB_YESNO, "key esc\nkey x\nkey y", MBID_YES},  // no Cancel: Esc and other letters do nothing
      {MB_OK | MB_ICONHAND, "key esc", MBID_OK},
      {MB_OKCANCEL | MB_ICONASTERISK, "key o", MBID_OK},
      {MB_RETRYCANCEL | MB_ICONEXCLAMATION, "key r", MBID_RETRY},
  };
  for (const Case& c : cases) {
    clearLog();
    // The script is queued before WinMessageBox, which returns only once the box has its answer,
    // so the box itself takes these keys.
    script(c.script);
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, dlg_, "Save the changes to \"picture.vkp\"?", "vkdraw", 0, c.style), c.answer)
        << c.style << ": " << c.script;
    run();
    // Zero downs at the owner means the box used up every key of the script and did not end early.
    EXPECT_EQ(keysDown(dlg_), 0) << c.script << ": the box ended before the script did";
    EXPECT_TRUE(WinIsWindowEnabled(dlg_));
  }
  // Each of these styles must return MBID_ERROR; the second asks for a third button as default in
  // a box that has only two.
  for (ULONG bad : {ULONG(3), ULONG(MB_YESNO | MB_DEFBUTTON3), ULONG(MB_OK | 0x0070)}) {
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, dlg_, "x", "x", 0, bad), (ULONG)MBID_ERROR) << bad;
  }
}

TEST_F(MessageBox, LaidOutAndClicked) {
  const std::string text = "A long text that does not fit one line of the box is broken between its words, "
                           "and a line of its own\nstarts where the text says so.";
  // Only builds the box, with 77 as its window id; it runs later, under WinProcessDlg.
  HWND frame = pmCreateMessageBox(dlg_, text.c_str(), "Question", 77, MB_YESNOCANCEL | MB_ICONQUESTION);
  ASSERT_NE(frame, 0u);
  EXPECT_EQ(WinQueryWindowUShort(frame, QWS_ID), 77);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  SWP f, d;
  WinQueryWindowPos(frame, &f);
  WinQueryWindowPos(dlg_, &d);
  // Centred over the owner, no wider than its text allows, buttons in a row.
  EXPECT_LE(std::abs((f.x + f.cx / 2) - (d.x + d.cx / 2)), 1);
  EXPECT_LE(f.cx, 400);
  EXPECT_GE(f.cy, 100);  // four lines and the buttons
  HWND yes = WinWindowFromID(client, MBID_YES), no = WinWindowFromID(client, MBID_NO),
       cancel = WinWindowFromID(client, MBID_CANCEL);
  ASSERT_TRUE(yes && no && cancel);
  SWP by, bn, bc;
  WinQueryWindowPos(yes, &by);
  WinQueryWindowPos(no, &bn);
  WinQueryWindowPos(cancel, &bc);
  EXPECT_EQ(by.y, bn.y);
  EXPECT_LT(by.x, bn.x);
  EXPECT_LT(bn.x, bc.x);
  // The middle of No in its own coordinates, mapped to the desktop so the script's click lands on
  // it.
  POINTL p{bn.cx / 2, bn.cy / 2};
  WinMapWindowPoints(no, HWND_DESKTOP, &p, 1);
  script("snapshot " + ::testing::TempDir() + "msgbox.png\nclick 1 " + std::to_string(p.x) + " " + std::to_string(p.y));
  // The modal loop plays the snapshot and the click, and returns the id of the button that was
  // pressed.
  EXPECT_EQ(WinProcessDlg(frame), (ULONG)MBID_NO);
  WinDestroyWindow(frame);
}

// ---------------------------------------------------------------------------------------

class FileDialog : public CtlTest {
 protected:
  void SetUp() override {
    CtlTest::SetUp();
    // mkdtemp fills in the XXXXXX in place, so tmpl then holds the new folder's name.
    char tmpl[] = "/tmp/vkfiledlgXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    // Two of these names are UTF-8 bytes outside ASCII, one is hidden and one lies in a subfolder,
    // which is made on the spot because an ofstream does not create folders.
    for (const char* f : {"a.vkp", "b.VKP", "c.png", "\xd0\x9f\xd0\xb8\xd1\x80.vkp", "\xe6\x97\xa5.vkp", ".hidden.vkp",
                          "pictures/inner.vkp"}) {
      if (strchr(f, '/')) mkdir((dir_ + "/pictures").c_str(), 0755);
      std::ofstream(dir_ + "/" + f) << "x";
    }
    // An empty folder, so the folder list holds more than one entry besides "..".
    mkdir((dir_ + "/Zoo").c_str(), 0755);
    rec_ = FILEDLG();
    rec_.cbSize = sizeof(FILEDLG);
    rec_.fl = FDS_OPEN_DIALOG;
    rec_.paKinds = kinds_;
    rec_.cKinds = 2;
    // A path that ends in a slash names only a folder, so the dialog opens there with no file
    // name.
    snprintf(rec_.szFullFile, sizeof rec_.szFullFile, "%s/", dir_.c_str());
  }
  void TearDown() override {
    CtlTest::TearDown();
    // The single quotes keep the temporary path together as one shell word.
    std::string cmd = "rm -rf '" + dir_ + "'";
    EXPECT_EQ(system(cmd.c_str()), 0);
  }
  static std::vector<std::string> items(HWND list) {
    std::vector<std::string> out;
    LONG n = SHORT1FROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, MPVOID, MPVOID));
    for (LONG i = 0; i < n; ++i) {
      char buf[64];
      // Each text is read into a 64-byte buffer, which is long enough for every name made in
      // SetUp.
      WinSendMsg(list, LM_QUERYITEMTEXT, MPFROM2SHORT(i, sizeof buf), MPFROMP(buf));
      out.push_back(buf);
    }
    return out;
  }
  // Runs the dialog from the script; the answer and the file.
  std::string run(const std::string& lines, ULONG fl = FDS_OPEN_DIALOG) {
    rec_.fl = fl;
    clearLog();
    script(lines);
    // Runs modally and plays the queued script; CtlTest::run afterwards passes on anything the
    // dialog did not consume.
    ULONG r = pmFileDlg(dlg_, &rec_);
    CtlTest::run();
    EXPECT_EQ(keysDown(dlg_), 0) << lines << ": the dialog ended before the script did";
    EXPECT_EQ(rec_.lReturn, r);
    // On DID_OK the answer is the full path the dialog wrote back; otherwise it is "cancel" or
    // "error".
    return r == DID_OK ? std::string(rec_.szFullFile) : r == DID_CANCEL ? "cancel" : "error";
  }
  // The first kind's extension has no dot, and the second kind has no filter, so it shows every
  // file.
  const FILEDLGKIND kinds_[2] = {{"Pictures (*.vkp)", "*.vkp", "vkp"}, {"All files", nullptr, nullptr}};
  std::string dir_;
  FILEDLG rec_;
};

TEST_F(FileDialog, FoldersAndFilesOfTheKind) {
  HWND frame = pmCreateFileDlg(dlg_, &rec_);
  ASSERT_NE(frame, 0u);
  HWND client = WinWindowFromID(frame, FID_CLIENT);
  HWND dirs = WinWindowFromID(client, 304), files = WinWindowFromID(client, 305);
  EXPECT_EQ(items(dirs), (std::vector<std::string>{"..", "pictures", "Zoo"}));
  // The case of the extension does not matter; hidden files stay hidden; a name is shown in
  // code page 866, '?' for what it lacks.
  EXPECT_EQ(items(files), (std::vector<std::string>{"a.vkp", "b.VKP", "\x8f\xa8\xe0.vkp", "?.vkp"}));
  // Choosing "All files" in the drop-down list: every file.
  HWND kind = WinWindowFromID(client, 302);
  // A point inside the drop-down's field in its own coordinates; the click opens the list, Down
  // moves to "All files", Enter takes it, and Esc then cancels the dialog.
  POINTL field{30, 11};
  WinMapWindowPoints(kind, HWND_DESKTOP, &field, 1);
  script("snapshot " + ::testing::TempDir() + "filedlg.png\nclick 1 " + std::to_string(field.x) + " " +
         std::to_string(field.y) + "\nkey down\nkey enter\nkey esc");
  EXPECT_EQ(WinProcessDlg(frame), (ULONG)DID_CANCEL);
  // The kind that was chosen stays in the record even though the dialog was cancelled.
  EXPECT_EQ(rec_.iKind, 1u);
  // Five files: the hidden one is left out, and so is the one inside pictures.
  EXPECT_EQ(items(files).size(), 5u);
  WinDestroyWindow(frame);
  // A bad record is refused.
  FILEDLG bad = rec_;
  // A record that sets both the open and the save flag, or that has no kinds at all, is refused
  // before any window is made.
  bad.fl = FDS_OPEN_DIALOG | FDS_SAVEAS_DIALOG;
  EXPECT_EQ(pmFileDlg(dlg_, &bad), (ULONG)DID_ERROR);
  bad = rec_;
  bad.cKinds = 0;
  EXPECT_EQ(pmFileDlg(dlg_, &bad), (ULONG)DID_ERROR);
}

TEST_F(FileDialog, Choosing) {
  const std::string d = dir_ + "/";
  struct Case {
    const char* what;
    std::string script;
    ULONG fl;
    std::string expect;
  };
  const ULONG open = FDS_OPEN_DIALOG, save = FDS_SAVEAS_DIALOG;
  // From the name field, three Tabs reach the file list and two reach the folder list. The first
  // Down selects the first entry, so two Downs give b.VKP. In the missing-file case the second
  // Enter closes the message, and six Backspaces after End erase "zz.vkp". After a No to
  // replacing, the field still holds what was typed: End then "2" gives a2.vkp, while typing at
  // once replaces it with q.
  const std::vector<Case> cases = {
      {"a typed name", "char b.VKP\nkey enter", open, d + "b.VKP"},
      {"a name from the list, by keys", "key tab\nkey tab\nkey tab\nkey down\nkey down\nkey enter", open, d + "b.VKP"},
      {"a name not representable is opened by its own name",
       "key tab\nkey tab\nkey tab\nkey down\nkey down\nkey down\nkey down\nkey enter",
       open, d + "\xe6\x97\xa5.vkp"},
      {"a folder by its list, then a file in it", "key tab\nkey tab\nkey down\nkey down\nkey enter\nkey tab\nkey down\nkey enter",
       open, d + "pictures/inner.vkp"},
      {"a folder typed, then up again", "char pictures\nkey enter\nchar ..\nkey enter\nchar a.vkp\nkey enter", open,
       d + "a.vkp"},
      {"a path typed", "char " + d + "pictures/inner.vkp\nkey enter", open, d + "pictures/inner.vkp"},
      {"a missing file is refused with a message", "char zz.vkp\nkey enter\nkey enter\nkey end\nkey backspace\nkey backspace"
       "\nkey backspace\nkey backspace\nkey backspace\nkey backspace\nchar a.vkp\nkey enter", open, d + "a.vkp"},
      {"a name typed without its extension opens the file of the kind", "char a\nkey enter", open, d + "a.vkp"},
      {"without its extension, a name no file of the kind has is refused", "char zz\nkey enter\nkey enter\nkey esc", open,
       "cancel"},
      {"cancel", "char a.vkp\nkey esc", open, "cancel"},
      {"saving adds the kind's extension", "char drawing\nkey enter", save, d + "drawing.vkp"},
      {"an extension typed stays", "char drawing.png\nkey enter", save, d + "drawing.png"},
      {"replacing asks: no keeps the dialog", "char a\nkey enter\nkey n\nkey end\nchar 2\nkey enter", save, d + "a2.vkp"},
      {"replacing asks: yes takes it", "char a\nkey enter\nkey y", save, d + "a.vkp"},
      {"replacing asks: Enter is No", "char a\nkey enter\nkey enter\nkey esc", save, "cancel"},
      {"a missing folder is refused", "char nowhere/x\nkey enter\nkey enter\nkey esc", save, "cancel"},
      {"a name refused is typed over", "char a\nkey enter\nkey n\nchar q\nkey enter", save, d + "q.vkp"},
  };
  for (const Case& c : cases) {
    rec_.szFullFile[0] = 0;
    // Reset before each case, because a finished dialog writes its chosen path back into
    // szFullFile.
    snprintf(rec_.szFullFile, sizeof rec_.szFullFile, "%s/", dir_.c_str());
    EXPECT_EQ(run(c.script, c.fl), c.expect) << c.what;
  }
  // The dialog starts on a file: its folder shown, its name in the field.
  snprintf(rec_.szFullFile, sizeof rec_.szFullFile, "%s/pictures/inner.vkp", dir_.c_str());
  // Enter accepts the name already in the field, which proves that the starting file was loaded.
  EXPECT_EQ(run("key enter"), d + "pictures/inner.vkp");
}

TEST_F(FileDialog, AnotherKindChangesTheExtensionOfTheNameWhenSaving) {
  // The PNG extension is written with a dot and the SVG one without, and both produce the same
  // renaming.
  const FILEDLGKIND kinds[3] = {{"PNG (*.png)", "*.png", ".png"}, {"SVG (*.svg)", "*.svg", "svg"}, {"All files", nullptr, nullptr}};
  rec_.paKinds = kinds;
  rec_.cKinds = 3;
  const std::string d = dir_ + "/";
  const struct {
    const char* start;
    const char* keys;  // after Tab to the kinds
    std::string expect;
  } cases[] = {
      {"pic.png", "key down", d + "pic.svg"},
      {"pic.PNG", "key down", d + "pic.svg"},
      {"pic.png", "key down\nkey up", d + "pic.png"},
      {"pic.png", "key down\nkey down", d + "pic.svg"},  // all files: as it was
      {"notes.txt", "key down", d + "notes.txt"},        // not a kind's extension
  };
  for (const auto& c : cases) {
    snprintf(rec_.szFullFile, sizeof rec_.szFullFile, "%s%s", d.c_str(), c.start);
    // Starting on PNG means one Tab and one Down move to SVG. Down then Up goes back to .png,
    // while going on to "All files" keeps the .svg given at the step before. A .txt name matches
    // no kind, so it is left as it is.
    rec_.iKind = 0;
    EXPECT_EQ(run(std::string("key tab\n") + c.keys + "\nkey enter", FDS_SAVEAS_DIALOG), c.expect) << c.start << " " << c.keys;
  }
}

}  // namespace
