// Describers of the window layer's frames, clients, controls and menus: windows store what
// a frozen call stores, menu items what a string stores.
#include "dump.h"

namespace vkdump {
namespace {

// Registers the window layer's frames, clients, controls and menus under describers that read no
// bytes of their own. describeWindow prints the fields of class 4864, and describeMenuItem prints
// those of class 4112.
bool describeWindow(Context& c, uint32_t) { return c.fieldsOf(4864); }
bool describeMenuItem(Context& c, uint32_t) { return c.fieldsOf(4112); }

// Every id shares describeWindow except 5131, which uses describeMenuItem. The && chain stops at
// the first registerClass that returns false, and any later ids stay unregistered.
const bool registered = registerClass(5130, "VK_FRAME::", describeWindow) &&
                        registerClass(5131, "VK_MENU_ITEM::", describeMenuItem) &&
                        registerClass(5132, "VK_FRAME_CLIENT::", describeWindow) &&
                        registerClass(5151, "VK_TOOL_BOX_CLIENT::", describeWindow) &&
                        registerClass(4643, "VK_NOTEBOOK_PAGE::", describeWindow) &&
                        registerClass(5133, "VK_CONTROL::", describeWindow) &&
                        registerClass(5134, "VK_PUSH_BUTTON::", describeWindow) &&
                        registerClass(5135, "VK_RADIO_BUTTON::", describeWindow) &&
                        registerClass(5136, "VK_ENTRY_FIELD::", describeWindow) &&
                        registerClass(5137, "VK_LIST_BOX::", describeWindow) &&
                        registerClass(5138, "VK_DROPDOWN_LIST::", describeWindow) &&
                        registerClass(5139, "VK_STATIC_TEXT::", describeWindow) &&
                        registerClass(5140, "VK_NOTEBOOK::", describeWindow) &&
                        registerClass(5142, "VK_VMENU::", describeWindow);

}  // namespace
}  // namespace vkdump
