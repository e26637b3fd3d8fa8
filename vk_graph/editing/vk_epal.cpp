#include "vk_epal.h"

namespace {

// All feedback is drawn in exclusive-or mode, so these are the bits each figure inverts.
const int32_t palette[VK_EDIT_PALETTE_ROWS][3] = {
    {0xFFFFFF, 0xFFFFFF, 7},  // 0
    {0xFF00FF, 0xFFFFFF, 8},  // 1
    {0xFFFF00, 0xFFFFFF, 7},  // 2
    {0x00FFFF, 0xFFFFFF, 7},  // 3
    {0xFFF0F0, 0xFFFFFF, 7},  // 4
    {0xFF0000, 0xFFFFFF, 7},  // 5
    {0x00FF00, 0xFFFFFF, 7},  // 6
    {0x0000FF, 0xFFFFFF, 7},  // 7
    {0xFFF0FF, 0xFFFFFF, 7},  // 8
    {0xFF0FF0, 0xFFFFFF, 3},  // 9
    {0xF0F0F0, 0xFFFFFF, 3},  // 10
    {-2, -1, 3},              // 11: colour indexes white, black
    {-2, -1, 3},              // 12
};

}  // namespace

// A row past the end would be read from whatever lies behind the table; null instead, which the
// presentation space's SetStyle refuses.
const int32_t* GetEditPalette(unsigned long n) { return n < VK_EDIT_PALETTE_ROWS ? palette[n] : nullptr; }
