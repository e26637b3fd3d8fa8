/*
 * Registers VK_LISTITEM with the object factory during static initialization, and answers its
 * class name, id, id list, a blank instance and a copy.
 */
#include "VK_LITEM.h"

#include "VK_FACT.h"

namespace {

// Zero-terminated id list for IdArray, starting with the class's own id.
const unsigned long listItemIds[] = {VK_LISTITEM::Id, 4112, 4096, 0};

VK_OBJECT* createListItem() { return new VK_LISTITEM(); }

[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_LISTITEM::Id, "VK_LISTITEM::", createListItem);

}  // namespace

const char* VK_LISTITEM::ClassName() const { return "VK_LISTITEM::"; }
unsigned long VK_LISTITEM::ClassId() const { return Id; }
const unsigned long* VK_LISTITEM::IdArray() const { return listItemIds; }
VK_OBJECT* VK_LISTITEM::NewSpecies() const { return new VK_LISTITEM(); }
VK_OBJECT* VK_LISTITEM::Duplicate() const { return new VK_LISTITEM(*this); }
