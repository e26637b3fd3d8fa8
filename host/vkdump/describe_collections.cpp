// Describers of the containers: the element count, then every element as a whole object.
#include <string>

#include "dump.h"

namespace vkdump {
namespace {

bool describeCollection(Context& c, uint32_t) {
  uint32_t n;
  if (!c.fieldU32("count", &n)) return false;
  // Each element takes at least its header, so a count beyond the file ends at the damage.
  for (uint32_t i = 0; i < n; ++i) {
    std::string role = "element " + std::to_string(i);
    if (!c.object(role.c_str())) return false;
  }
  return true;
}

const bool registered = registerClass(4100, "VK_HASH_TABLE::", describeCollection) &&
                        registerClass(4103, "VK_SLIST::", describeCollection) &&
                        registerClass(4104, "VK_DLIST::", describeCollection) &&
                        registerClass(4105, "VK_CLIST::", describeCollection) &&
                        registerClass(4115, "VK_FACTORY::", describeCollection) &&
                        registerClass(4125, "VK_VECTOR::", describeCollection);

}  // namespace
}  // namespace vkdump
