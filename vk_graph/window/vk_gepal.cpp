// The editor window's colours, texture, palettes and help.
#include <string>

#include "VK_EVENT.h"
#include "VK_FRAME.h"
#include "VK_GELMN.h"
#include "VK_INT.h"
#include "VK_MISC.h"
#include "VK_VCOORD.h"
#include "vk_cpal.h"
#include "vk_geint.h"
#include "vk_tpal.h"
#include "vk_txtur.h"

namespace {

const unsigned short kSetTexture = 217;
const unsigned short kForeColor = 208, kBackColor = 226;
const unsigned short kProductInformation = 224;

}  // namespace

// The colour palette is made on the first request and kept as child 306; its event number
// says which colour a pick sets.
static void showColorPalette(VK_GEDITOR_INTERFACE* w, VK_COLOR_PALETTE*& palette, unsigned short number) {
  if (!palette) {
    palette = new VK_COLOR_PALETTE;
    w->AddChild(VK_GEDITOR_INTERFACE::ColorPaletteId, palette);
    palette->ChangeResiver(w);
  } else {
    palette->BringBack();
  }
  palette->eventId = number;
  palette->Show();
}

void VK_GEDITOR_INTERFACE::ShowForeColorPalette() {
  showColorPalette(this, colorPaletteWindow, kForeColor);
  colorPalette = ForeColorPalette;
}

void VK_GEDITOR_INTERFACE::ShowBackColorPalette() {
  showColorPalette(this, colorPaletteWindow, kBackColor);
  colorPalette = BackColorPalette;
}

void VK_GEDITOR_INTERFACE::HideColorPalette() {
  if (colorPaletteWindow) colorPaletteWindow->Hide();
  colorPalette = NoPalette;
}

void VK_GEDITOR_INTERFACE::ShowTexturePalette() {
  if (!textureFrame) {
    textureClient = new VK_TEXTURE_CLIENT;
    textureFrame = new VK_FRAME(VK_VCOORD(VK_RECTANGLE(300, 20, 508, 145)), "Texture", textureClient,
                                FCF_TITLEBAR | FCF_TOOLWINDOW);
    AddChild(TexturePaletteId, textureFrame);
    textureClient->ChangeResiver(this);
    textureClient->eventId = kSetTexture;
  } else {
    textureFrame->BringBack();
  }
  textureFrame->Show();
  texturePaletteShown = true;
}

void VK_GEDITOR_INTERFACE::HideTexturePalette() {
  if (textureFrame) textureFrame->Hide();
  texturePaletteShown = false;
}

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

// The sample's pattern, bitmap, mode and lines become those of new elements; the colours
// stay those the user chose in the colour palette (the sample carries the colours it was
// shown in, which are the palette's, not the user's).
vk_boolean VK_GEDITOR_INTERFACE::SetTexture(VK_OBJECT* data, VK_EVENT*, unsigned short, VK_FROZEN_CALL*) {
  if (!data || !data->IsKindOf(VK_TEXTURE::Id)) return 1;
  const uint32_t fore = GetDefaultForeColor(), back = GetDefaultBackColor();
  *defaultTexture = *static_cast<VK_TEXTURE*>(data);
  defaultTexture->SetForeColor(fore);
  defaultTexture->SetBackColor(back);
  VK_GELEMENT::SetDefaultTexture(*defaultTexture);
  return 1;
}

// The help viewer of the platform, on the user's guide; "Product information" opens it at the
// product's topic. Its end comes back to this window as WM_APPTERMINATENOTIFY.
vk_boolean VK_GEDITOR_INTERFACE::ShowHelp(VK_OBJECT*, VK_EVENT* event, unsigned short, VK_FROZEN_CALL*) {
  PROGDETAILS details{};
  details.Length = sizeof details;
  details.progt.progc = PROG_PM;
  details.progt.fbVisible = 0;
  details.pszTitle = "";
  details.pszExecutable = "VIEW.EXE";
  details.pszParameters = nullptr;
  details.pszStartupDir = "";
  details.pszIcon = "";
  details.pszEnvironment = nullptr;
  details.swpInitial.fl = SWP_SHOW | SWP_ACTIVATE;
  details.swpInitial.x = 0;
  details.swpInitial.y = 0;
  details.swpInitial.cx = 640;
  details.swpInitial.cy = 480;
  details.swpInitial.hwndInsertBehind = HWND_TOP;
  const bool product = event && event->id == kProductInformation;
  const std::string params = product ? "velkora.inf \"velkora project\"" : "velkora.inf";
  lastHelpParameters = params;
  helpApp = WinStartApp(GetHandle(), &details, params.c_str(), nullptr, SAF_STARTCHILDAPP);
  if (!helpApp) {
    SystemMessage(VK_MSG_LOG, "VK_GEDITOR_INTERFACE", __LINE__, 0, "The help viewer cannot be started");
    ShowDescription(VK_STRING("The help viewer cannot be started"));
  }
  return 1;
}
