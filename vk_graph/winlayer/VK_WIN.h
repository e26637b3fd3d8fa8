// What the editor uses of the window layer VK_WIN, in one include: points, rectangles and
// colours with the geometry helpers; presentation spaces with their drawing operations and
// exclusive-or switch; outline fonts; bitmaps and mouse pointers from the resource module;
// list items; window positions; the window classes; the application object.
//
// The library that includes this adds this folder to its include path and links VK_WIN.
#pragma once

#include "VK_APP.h"
#include "VK_BITMAP.h"
#include "VK_FONT.h"
#include "VK_GEOM.h"
#include "VK_LITEM.h"
#include "VK_PSPACE.h"
#include "VK_PTR.h"
#include "VK_VCOORD.h"
#include "VK_WINDOW.h"
#include "VK_WRES.h"
