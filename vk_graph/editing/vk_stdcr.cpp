#include "vk_stdcr.h"

namespace {
const unsigned long correctorIds[] = {VK_CORRECTOR::Id, VK_LISTITEM::Id, 4112, 4096, 0};
}

const char* VK_CORRECTOR::ClassName() const { return "VK_CORRECTOR::"; }
unsigned long VK_CORRECTOR::ClassId() const { return Id; }
const unsigned long* VK_CORRECTOR::IdArray() const { return correctorIds; }
