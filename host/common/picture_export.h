// Painting a picture into a PNG, SVG or PDF file, the way the editor window paints it: the
// objects are filed into a z-order index and those in view are painted from it in z-order.
#pragma once

#include <string>

#include "VK_SLIST.h"

namespace hostexport {

enum Kind { None = 0, Png = 1, Svg = 2, Pdf = 3 };
// The kind an output name asks for by its extension (case ignored), or None.
Kind kindOf(const std::string& path);

const long kMaxSide = 8192;

// Paints the picture's top-level objects. The view is the paper (0, 0)–(2599, 2199) grown to
// take in the whole picture. With width and height 0 the output has one pixel per paper unit
// (at most kMaxSide on a side); otherwise the view is scaled to fit, keeping its proportions,
// and centred. False with the reason in `why`; a failed export leaves no file behind.
bool exportPicture(const VK_SLIST& objects, const std::string& path, long width, long height, std::string& why);

}  // namespace hostexport
