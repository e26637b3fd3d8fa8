// vkwindemo: a window of the window layer that shows its drawing operations and echoes the
// virtual calls it receives.
//
//   vkwindemo [--headless | --sdl] [--script FILE] [--snapshot FILE]
//
// Dragging with button 1 draws a rubber band in exclusive-or feedback; the right-hand pad has
// a pointer of its own (the floppy disk, acting at its upper-left corner) and names the button
// last clicked in it; q quits. Every input, paint, size and timer operation the window gets is
// printed on standard output, and the pad's mouse moves and clicks prefixed "pad: " (points in
// the receiving window's pixels); "ready" follows once the message loop runs. With --script
// the input comes from an input script (headless unless --sdl is given) and the program ends
// after its last line; --snapshot writes the desktop as a PNG file at the end.
#include <cstdio>
#include <cstring>
#include <string>

#include "VK_APP.h"
#include "VK_BITMAP.h"
#include "VK_FONT.h"
#include "VK_MISC.h"
#include "VK_WINDOW.h"
#include "host_cli.h"
#include "pm_display.h"

namespace {

// Texts are code page 866 bytes: a terminal gets them as UTF-8, a pipe or file unchanged.
void echo(const std::string& s) {
  VkPutConsoleText((s + "\n").c_str(), stdout);
  std::fflush(stdout);
}

std::string pt(const VK_POINT& p) { return std::to_string(p.x) + "," + std::to_string(p.y); }

// The pad: a child with a pointer of its own that reports clicks as descriptions.
class Pad : public VK_WINDOW {
 public:
  Pad() : VK_WINDOW(VK_VCOORD(250, 20, 100, 100), "") {
    SetMousePointer(102);
    SetBackgroundColor(0xFFFFCC);
  }
  vk_boolean MouseMove(const VK_POINT& p, unsigned short hit, unsigned short kc) override {
    echo("pad: MouseMove at " + pt(p));
    return VK_WINDOW::MouseMove(p, hit, kc);
  }
  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short, unsigned short) override {
    echo("pad: MouseButtonClick " + std::to_string(b) + " at " + pt(p));
    ShowDescription(VK_STRING(("button " + std::to_string(b) + " in the pad").c_str()));
    return 1;
  }
};

class Demo : public VK_VWINDOW {
 public:
  Demo() : VK_VWINDOW(VK_VCOORD(20, 20, 360, 260), "vkwindemo"), bitmap((unsigned short)303), tile("t1.bmp") {
    SetFlag(VK_WF_OWNPAINT);
    SetMousePointer(114);
    AddChild(1, new Pad());
  }

  vk_boolean FinishCreate() override {
    if (!VK_VWINDOW::FinishCreate()) return 0;
    // Feedback is drawn outside WM_PAINT through a space kept for the window.
    if (!BindPresentationSpace(space)) return 0;
    space.SetRGBMode();
    // The first tick comes once the loop runs and the window is up: the moment to say so.
    StartTimer(kReadyTimer, 1);
    return 1;
  }

  vk_boolean Timer(unsigned long id) override {
    echo("Timer " + std::to_string(id));
    if (id != kReadyTimer) return 0;
    StopTimer(kReadyTimer);
    echo("ready");
    return 1;
  }

  vk_boolean SizeChanged(const VK_POINT& oldSize, const VK_POINT& newSize) override {
    echo("SizeChanged " + pt(oldSize) + " to " + pt(newSize));
    return VK_VWINDOW::SizeChanged(oldSize, newSize);
  }

  void ShowDescription(const VK_STRING& text) override {
    VK_VWINDOW::ShowDescription(text);
    echo(std::string("ShowDescription \"") + text.Data() + "\"");
    Invalidate();
  }

  vk_boolean Paint(VK_PSPACE& ps, VK_RECTANGLE& update) override {
    echo("Paint " + pt(update.LowerLeft()) + " - " + pt(update.UpperRight()));
    const bool xorOn = ps.IsXORDrawing();
    ps.XORDrawingOff();
    ps.SetColor(0xFFFFFF);
    ps.Box(GetRectangle(), DRO_FILL);
    ps.BevelFrame(VK_RECTANGLE(4, 4, 240, 255), 0x808080, 0xFFFFFF);
    const VK_STYLE rows[] = {{0xFF00FF, 0xFFFFFF, LINETYPE_ALTERNATE}, {0x0000FF, 0xFFFFFF, LINETYPE_SOLID}};
    ps.SetStyle(rows[0]);
    ps.Box(VK_RECTANGLE(12, 12, 100, 60), DRO_OUTLINE);
    ps.SetStyle(rows[1]);
    ps.Move(VK_POINT(20, 80));
    ps.PointArc(VK_POINT(60, 120), VK_POINT(100, 80));
    const VK_POINT fillet[] = {{140, 120}, {180, 70}, {220, 120}};
    ps.SetColor(0xC00000);
    ps.Move(VK_POINT(110, 70));
    ps.PolyFillet(fillet, 3);
    ps.PolyMarker(fillet, 3);
    ps.DrawBitmap(bitmap, VK_POINT(12, 140));
    if (!tile.IsEmpty() && ps.SetAreaBitmap(&tile)) {
      ps.Box(VK_RECTANGLE(40, 140, 120, 180), DRO_FILL);
      ps.SetAreaBitmap(nullptr);
    }
    ps.SelectFont(VK_FONT("DejaVu Sans", VK_FONT_BOLD));
    SIZEF box{MAKEFIXED(16, 0), MAKEFIXED(16, 0)};
    GpiSetCharBox(ps, &box);
    ps.SetColor(0x000080);
    ps.Move(VK_POINT(12, 200));
    ps.CharString(GetDescription().Length() ? GetDescription() : VK_STRING("Drag with button 1"));
    if (dragging) drawBand(ps);  // the feedback stays on the screen across paints
    if (xorOn) ps.XORDrawingOn();
    return 1;
  }

  vk_boolean MouseMove(const VK_POINT& p, unsigned short hit, unsigned short kc) override {
    echo("MouseMove at " + pt(p));
    if (dragging) {
      drawBand(space);  // erase
      end = p;
      drawBand(space);  // draw again
    }
    return VK_VWINDOW::MouseMove(p, hit, kc);
  }
  vk_boolean MouseButtonPress(unsigned short b, const VK_POINT& p, unsigned short, unsigned short) override {
    echo("MouseButtonPress " + std::to_string(b) + " at " + pt(p));
    if (b != 1) return 0;
    dragging = true;
    start = end = p;
    WinSetCapture(HWND_DESKTOP, GetHandle());
    drawBand(space);
    return 1;
  }
  vk_boolean MouseButtonRelease(unsigned short b, const VK_POINT& p, unsigned short, unsigned short) override {
    echo("MouseButtonRelease " + std::to_string(b) + " at " + pt(p));
    if (b != 1 || !dragging) return 0;
    drawBand(space);
    dragging = false;
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    echo("band " + pt(start) + " - " + pt(p));
    return 1;
  }
  vk_boolean MouseButtonClick(unsigned short b, const VK_POINT& p, unsigned short, unsigned short) override {
    echo("MouseButtonClick " + std::to_string(b) + " at " + pt(p));
    return 0;
  }
  vk_boolean MouseButtonDClick(unsigned short b, const VK_POINT& p, unsigned short, unsigned short) override {
    echo("MouseButtonDClick " + std::to_string(b) + " at " + pt(p));
    return 0;
  }
  vk_boolean KeyboardEvent(unsigned short kc, unsigned char, unsigned char, unsigned short ch,
                           unsigned short vk) override {
    if (kc & KC_KEYUP) return 0;
    echo("KeyboardEvent char " + std::to_string(ch) + " vk " + std::to_string(vk));
    if ((kc & KC_CHAR) && ch == 'q') VK_APPLICATION::Current()->Quit();
    return 1;
  }

 private:
  static constexpr ULONG kReadyTimer = 1;

  void drawBand(VK_PSPACE& ps) {
    const bool xorOn = ps.IsXORDrawing();
    ps.XORDrawingOn();
    ps.SetStyle(VK_STYLE{0xFFFFFF, 0xFFFFFF, LINETYPE_SOLID});
    ps.Box(VK_RECTANGLE(start, end), DRO_OUTLINE);
    if (!xorOn) ps.XORDrawingOff();
  }

  VK_PSPACE space;
  VK_BITMAP bitmap;
  VK_BITMAP tile;
  bool dragging = false;
  VK_POINT start, end;
};

}  // namespace

namespace {

const hostcli::Program kProgram{
    "vkwindemo",
    "usage: vkwindemo [--headless | --sdl] [--script FILE] [--snapshot OUT.png]\n"
    "A window of the window layer that shows its drawing operations and prints the calls it\n"
    "gets. On the display by default; with --script the input comes from an input script,\n"
    "headless unless --sdl is given, and --snapshot writes the desktop as a PNG at the end.\n"};

}  // namespace

int main(int argc, char** argv) {
  hostcli::WindowOptions opt;
  const int parsed = hostcli::parseWindowOptions(kProgram, argc, argv, false, opt);
  if (parsed >= 0) return parsed;
  PMDISPLAY kind = opt.headless ? PMDISPLAY_HEADLESS : opt.sdl ? PMDISPLAY_SDL : PMDISPLAY_AUTO;
  const char* script = opt.script;
  const char* snapshot = opt.snapshot;
  if (script && kind == PMDISPLAY_AUTO) kind = PMDISPLAY_HEADLESS;
  PMDISPLAYCONFIG cfg{kind, 400, 300, "vkwindemo"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) {
    std::fprintf(stderr, "vkwindemo: the display cannot be started\n");
    return 1;
  }
  if (!hostcli::checkInteractiveDisplay(kProgram, pmQueryDisplay() == PMDISPLAY_HEADLESS, opt.headless, script))
    return hostcli::kFailed;
  int rc = 0;
  {
    Demo demo;
    if (!demo.SystemCreate()) {
      std::fprintf(stderr, "vkwindemo: the window cannot be made\n");
      return 1;
    }
    if (script) {
      std::string errors;
      if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
        std::fprintf(stderr, "%s", errors.c_str());
        return 2;
      }
    }
    app.Run();
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) {
      std::fprintf(stderr, "vkwindemo: %s could not be written\n", snapshot);
      rc = 1;
    }
  }
  return rc;
}
