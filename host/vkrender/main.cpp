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
#include "picture_export.h"
#include "vk_pictf.h"

namespace {

const hostcli::Program kProgram{
    "vkrender",
    "usage: vkrender FILE OUT.png|svg|pdf [width height]\n"
    "Paints a picture file; the output kind follows the extension. Without a size one pixel\n"
    "stands for one paper unit; width and height are whole numbers from 1 to 8192. Exits 1\n"
    "when the picture cannot be read or the output written, 2 on a usage error.\n"};

bool parseSide(const char* text, long& out) {
  char* end = nullptr;
  long v = std::strtol(text, &end, 10);
  if (!end || *end || v < 1 || v > hostexport::kMaxSide) return false;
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
  if (!hostcli::checkOutputName(kProgram, out.c_str(), {})) return hostcli::kUsage;
  if (hostexport::kindOf(out) == hostexport::None) {
    std::fprintf(stderr, "vkrender: %s: the output must end in .png, .svg or .pdf\n", out.c_str());
    return 2;
  }
  long width = 0, height = 0;
  if (args.size() == 4 && (!parseSide(args[2], width) || !parseSide(args[3], height))) {
    std::fprintf(stderr, "vkrender: width and height must be whole numbers from 1 to %ld\n", hostexport::kMaxSide);
    return 2;
  }

  if (!hostcli::checkInputFile(kProgram, in)) return hostcli::kFailed;
  VK_SLIST objects;
  const VK_PICTURE_STATUS status = VkLoadPicture(in, objects);
  if (status != VK_PICTURE_OK) {
    std::fprintf(stderr, "vkrender: %s: %s\n", in, VkPictureStatusText(status));
    return 1;
  }

  std::string why;
  if (!hostexport::exportPicture(objects, out, width, height, why)) {
    std::fprintf(stderr, "vkrender: %s: %s\n", out.c_str(), why.c_str());
    return 1;
  }
  return 0;
}
