// vkrender: paints a picture file headless into a PNG, SVG or PDF file, the way the editor
// window paints: the objects are filed into the z-order index and the elements of the view
// are painted from it in z-order.
//
//   vkrender FILE OUT.png|svg|pdf [width height]
//
// The view is the editor's paper (0, 0)–(2599, 2199) grown to take in the whole picture. Without
// a size the output has one pixel per paper unit (at most 8192 on a side); with one the view is
// scaled to fit it, keeping its proportions, and centred.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "VK_GOBJ.h"
#include "host_cli.h"
#include "VK_PSPACE.h"
#include "pm_surface.h"
#include "vk_pictf.h"
#include "vk_zord.h"

namespace {

const long kMaxSide = 8192;

const hostcli::Program kProgram{
    "vkrender",
    "usage: vkrender FILE OUT.png|svg|pdf [width height]\n"
    "Paints a picture file; the output kind follows the extension. Without a size one pixel\n"
    "stands for one paper unit; width and height are whole numbers from 1 to 8192. Exits 1\n"
    "when the picture cannot be read or the output written, 2 on a usage error.\n"};

bool kindOf(const std::string& path, PMEXPORT& kind) {
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = path.substr(dot + 1);
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (ext == "png") kind = PMEXPORT_PNG;
  else if (ext == "svg") kind = PMEXPORT_SVG;
  else if (ext == "pdf") kind = PMEXPORT_PDF;
  else return false;
  return true;
}

bool parseSide(const char* text, long& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > kMaxSide) return false;
  out = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<const char*> args;
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    if (options && !std::strcmp(argv[i], "--")) options = false;
    else if (options && hostcli::isHelp(argv[i])) return hostcli::help(kProgram);
    else if (options && hostcli::isOption(argv[i]) && !std::isdigit(static_cast<unsigned char>(argv[i][1])))
      return hostcli::usageError(kProgram, std::string("unknown option ") + argv[i]);
    else args.push_back(argv[i]);
  }
  if (args.size() != 2 && args.size() != 4)
    return hostcli::usageError(kProgram, args.size() < 2   ? "a picture file and an output file are needed"
                                         : args.size() == 3 ? "a size needs both a width and a height"
                                                            : "too many arguments");
  const char* in = args[0];
  const std::string out = args[1];
  PMEXPORT kind;
  if (!hostcli::checkOutputName(kProgram, out.c_str(), {}) ) return hostcli::kUsage;
  if (!kindOf(out, kind)) {
    std::fprintf(stderr, "vkrender: %s: the output must end in .png, .svg or .pdf\n", out.c_str());
    return 2;
  }
  long width = 0, height = 0;
  if (args.size() == 4 && (!parseSide(args[2], width) || !parseSide(args[3], height))) {
    std::fprintf(stderr, "vkrender: width and height must be whole numbers from 1 to %ld\n", kMaxSide);
    return 2;
  }

  if (!hostcli::checkInputFile(kProgram, in)) return hostcli::kFailed;
  VK_SLIST objects;
  const VK_PICTURE_STATUS status = VkLoadPicture(in, objects);
  if (status != VK_PICTURE_OK) {
    std::fprintf(stderr, "vkrender: %s: %s\n", in, VkPictureStatusText(status));
    return 1;
  }

  VK_RECTANGLE view(0, 0, 2599, 2199);
  {
    VK_SLIST_ITERATOR it(objects);
    while (VK_OBJECT* o = it()) view.Include(static_cast<VK_GOBJECT*>(o)->FullCover());
  }
  const double vw = (double)view.x2 - view.x1 + 1, vh = (double)view.y2 - view.y1 + 1;
  double scale;
  if (width) {
    scale = std::min(width / vw, height / vh);
  } else {
    scale = std::min(1.0, std::min(kMaxSide / vw, kMaxSide / vh));
    width = std::max(1L, (long)(vw * scale));
    height = std::max(1L, (long)(vh * scale));
  }
  if (!(scale > 0) || scale * 65536 < 1) {
    std::fprintf(stderr, "vkrender: %s: the picture is too large to be painted at this size\n", in);
    return 1;
  }

  HPS hps = pmCreateExportPS(kind, out.c_str(), width, height);
  if (!hps) {
    std::fprintf(stderr, "vkrender: cannot create %s\n", out.c_str());
    return 1;
  }
  VK_PSPACE ps(hps);
  ps.SetRGBMode();
  const RECTL all{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
  WinFillRect(hps, &all, 0xFFFFFF);
  // Paper to device: scaled about the view's lower-left corner, centred in the output.
  MATRIXLF m{};
  m.fxM11 = m.fxM22 = static_cast<FIXED>(scale * 65536.0);
  m.lM31 = static_cast<LONG>((width - vw * scale) / 2 - view.x1 * scale);
  m.lM32 = static_cast<LONG>((height - vh * scale) / 2 - view.y1 * scale);
  m.lM33 = 1;
  if (!GpiSetDefaultViewMatrix(hps, 9, &m, TRANSFORM_REPLACE)) {
    std::fprintf(stderr, "vkrender: %s: the picture cannot be mapped to the output\n", in);
    pmDestroySurfacePS(hps);
    return 1;
  }

  VK_QTREE index(view, 4);
  VK_SLIST_ITERATOR it(objects);
  while (VK_OBJECT* o = it()) index.InsertAfter(nullptr, static_cast<VK_GOBJECT*>(o), 0);
  VK_ZSELECT_TREE visible;
  index.Select(view, visible);
  visible.PaintContains(ps);

  if (!pmDestroySurfacePS(hps)) {
    std::fprintf(stderr, "vkrender: cannot write %s\n", out.c_str());
    return 1;
  }
  return 0;
}
