/*
 * Registers the text element editor with the factory and turns off its two contour scenarios.
 * EditContains answers 0 to every code and BuildElement hands its code on to it, so neither
 * scenario ever starts on a text.
 */
#include "vk_gtedt.h"

#include "VK_FACT.h"
#include "vk_gtext.h"

namespace {
// The ids returned by IdArray: this editor's own first, then its bases', closed by 0.
const unsigned long ids[] = {VK_GTEXT_EDITOR::Id, VK_GELEMENT_EDITOR::Id, VK_GRAPHICAL_EDITOR::Id, 4864, 4096, 0};
VK_OBJECT* createTextEditor() { return new VK_GTEXT_EDITOR; }
[[maybe_unused]] const vk_boolean registered =
    AddCreatorToFactory(VK_GTEXT_EDITOR::Id, "VK_GTEXT_EDITOR::", createTextEditor);
}  // namespace

VK_GTEXT_EDITOR::VK_GTEXT_EDITOR(VK_GTEXT& text) : VK_GELEMENT_EDITOR(text) {}

const char* VK_GTEXT_EDITOR::ClassName() const { return "VK_GTEXT_EDITOR::"; }
unsigned long VK_GTEXT_EDITOR::ClassId() const { return Id; }
const unsigned long* VK_GTEXT_EDITOR::IdArray() const { return ids; }
VK_OBJECT* VK_GTEXT_EDITOR::NewSpecies() const { return new VK_GTEXT_EDITOR; }
VK_OBJECT* VK_GTEXT_EDITOR::Duplicate() const { return new VK_GTEXT_EDITOR(*this); }

unsigned long VK_GTEXT_EDITOR::EditContains(unsigned long, const VK_POINT&, const HIT_RESULT&) { return 0; }

// Routed through the virtual EditContains, so a subclass that overrides it changes both scenarios
// at once.
unsigned long VK_GTEXT_EDITOR::BuildElement(unsigned long code, const VK_POINT& point, const HIT_RESULT& hit) {
  return EditContains(code, point, hit);
}
