// The editor window's colours, texture, palettes and help.
#include "VK_EVENT.h"
#include "VK_INT.h"
#include "vk_geint.h"
#include "VK_GELMN.h"
#include "vk_txtur.h"

void VK_GEDITOR_INTERFACE::ShowForeColorPalette() { colorPalette = ForeColorPalette; }
void VK_GEDITOR_INTERFACE::ShowBackColorPalette() { colorPalette = BackColorPalette; }
void VK_GEDITOR_INTERFACE::HideColorPalette() { colorPalette = NoPalette; }
void VK_GEDITOR_INTERFACE::ShowTexturePalette() { texturePaletteShown = true; }
void VK_GEDITOR_INTERFACE::HideTexturePalette() { texturePaletteShown = false; }

vk_boolean VK_GEDITOR_INTERFACE::SetForeColor(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (!data || !data->IsKindOf(4119)) return 1;
  SetDefaultForeColor(static_cast<uint32_t>(static_cast<VK_INT*>(data)->Value()) & 0xFFFFFF);
  if (descriptionSink) descriptionSink->ShowColor(GetDefaultForeColor());
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::SetBackColor(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (!data || !data->IsKindOf(4119)) return 1;
  SetDefaultBackColor(static_cast<uint32_t>(static_cast<VK_INT*>(data)->Value()) & 0xFFFFFF);
  if (descriptionSink) descriptionSink->ShowColor(GetDefaultBackColor());
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::SetTexture(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (!data || !data->IsKindOf(VK_TEXTURE::Id)) return 1;
  *defaultTexture = *static_cast<VK_TEXTURE*>(data);
  VK_GELEMENT::SetDefaultTexture(*defaultTexture);
  return 1;
}

vk_boolean VK_GEDITOR_INTERFACE::ShowHelp(VK_OBJECT*, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) { return 1; }
