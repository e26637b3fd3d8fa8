/*
 * Registers the scenario item with the object factory during static initialisation, and supplies
 * the item's class identity, its construction and its copying.
 */
#include "vk_sitem.h"

#include "VK_FACT.h"
#include "VK_GEDIT.h"

namespace {

// The ids the item answers to, most specific first, ended by 0.
const unsigned long ids[] = {VK_SCENARIO_ITEM::Id, VK_MAGIC_ITEM::Id, VK_MENU_ITEM::Id, 4096, 0};
VK_OBJECT* createItem() { return new VK_SCENARIO_ITEM; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_SCENARIO_ITEM::Id, "VK_SCENARIO_ITEM::", createItem);

// A null row and a row without a name both give an empty text.
VK_STRING nameOf(const SCENARIO_DEF* row) { return VK_STRING(row && row->name ? row->name : ""); }

}  // namespace

VK_SCENARIO_ITEM::VK_SCENARIO_ITEM() : row(nullptr), editor(nullptr) {}

VK_SCENARIO_ITEM::VK_SCENARIO_ITEM(SCENARIO_DEF* r, unsigned short id, VK_BITMAP* picture, VK_BITMAP* picture2)
    : VK_MAGIC_ITEM(nameOf(r), id, picture, picture2), row(r), editor(nullptr) {}

VK_SCENARIO_ITEM::VK_SCENARIO_ITEM(const VK_SCENARIO_ITEM& other)
    : VK_MAGIC_ITEM(other), row(other.row), editor(other.editor) {}

const char* VK_SCENARIO_ITEM::ClassName() const { return "VK_SCENARIO_ITEM::"; }
unsigned long VK_SCENARIO_ITEM::ClassId() const { return Id; }
const unsigned long* VK_SCENARIO_ITEM::IdArray() const { return ids; }
VK_OBJECT* VK_SCENARIO_ITEM::NewSpecies() const { return new VK_SCENARIO_ITEM; }
// The duplicate points at the same row and editor as the original.
VK_OBJECT* VK_SCENARIO_ITEM::Duplicate() const { return new VK_SCENARIO_ITEM(*this); }
