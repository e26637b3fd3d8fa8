// Describers of the root object and the storage stream.
#include "dump.h"

namespace vkdump {
namespace {

bool describeObject(Context&, uint32_t) { return true; }

bool describeStorage(Context& c, uint32_t) { return c.fieldCStr("file name", nullptr, 199); }

const bool registered = registerClass(4096, "VK_OBJECT::", describeObject) &&
                        registerClass(4116, "VK_STORAGE::", describeStorage);

}  // namespace
}  // namespace vkdump
