// The editor hosted the other way from vkdraw: the host makes a plain platform window of its
// own and hands it to the editor window, which takes it over (stand-alone mode). Built against
// the installed libraries only.
//
//   standalone_editor [--script FILE --snapshot OUT.png] [PICTURE]
//
// With a script it runs headless and writes the screen at the end.
#include <cstdio>
#include <cstring>
#include <string>

#include "VK_APP.h"
#include "pm_display.h"
#include "vk_geint.h"
#include "vk_oview.h"
#include "vk_pictf.h"

int main(int argc, char** argv) {
  const char* script = nullptr;
  const char* snapshot = nullptr;
  const char* picture = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--script") && i + 1 < argc) script = argv[++i];
    else if (!std::strcmp(argv[i], "--snapshot") && i + 1 < argc) snapshot = argv[++i];
    else picture = argv[i];
  }
  VK_SLIST objects;
  if (picture && VkLoadPicture(picture, objects) != VK_PICTURE_OK) {
    std::fprintf(stderr, "standalone_editor: %s cannot be read\n", picture);
    return 1;
  }
  PMDISPLAYCONFIG cfg{script ? PMDISPLAY_HEADLESS : PMDISPLAY_AUTO, 800, 600, "standalone_editor"};
  pmConfigureDisplay(&cfg);
  VK_APPLICATION app;
  if (!app.IsValid()) return 1;
  // The host's own window: a client inside a standard frame.
  WinRegisterClass(VK_APPLICATION::AnchorBlock(), "HostClient", WinDefWindowProc, 0, 0);
  ULONG flags = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = NULLHANDLE;
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, "HostClient", "Host", 0, 0, 0, &client);
  if (!frame || !client) return 1;
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 800, 600, SWP_MOVE | SWP_SIZE | SWP_SHOW);
  {
    // The editor takes the client window over: it paints and edits in it from now on.
    VK_GEDITOR_INTERFACE editor(client);
    if (picture) editor.TakePicture(objects);
    editor.Invalidate();
    if (script) {
      std::string errors;
      if (!pmRunInputScriptFile(script, PMSCRIPT_QUITATEND, &errors)) {
        std::fprintf(stderr, "%s", errors.c_str());
        return 2;
      }
    }
    app.Run();
    if (snapshot && !pmWriteSnapshot(snapshot, nullptr)) return 1;
    std::printf("the editor painted %u object(s) in the host's window\n", editor.GetPaper()->Entries());
  }
  WinDestroyWindow(frame);
  return 0;
}
