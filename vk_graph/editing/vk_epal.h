// The edit palette: the fixed pens of everything the editor draws as feedback while the user
// edits (marks, cover frames, outlines, rubber bands), as opposed to the picture itself.
//
// Rows by drawer: 0 an object's outline while dragged, 1 cover frames, 2 polyline and element
// rubber bands, 3 an element's cover, 5 the fillet curve, 6 an element's marked edges, 7 an
// arc's construction lines and points, 8 chained and special marks of edges.
#pragma once

#include <cstdint>

#include "vk_graph_export.h"

// Rows in the palette: 0 to 12.
const unsigned long VK_EDIT_PALETTE_ROWS = 13;

// Row n: colour, background colour, line type, as three consecutive 32-bit values (what
// VK_PSPACE::SetStyle takes). Colours are 0x00RRGGBB, except rows 11 and 12, which hold the
// platform's colour indexes -2 (white) and -1 (black). Valid for the whole run. Callers use 0
// to 12; any other n gives null.
VK_GRAPH_API const int32_t* GetEditPalette(unsigned long n);
