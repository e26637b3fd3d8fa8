/*
 * Carries out the texture declared in the header: it registers a creator with the factory so that
 * a stored texture can be rebuilt from its id, keeps its bitmap by counted holding, drives the
 * painting phases on the presentation space's handle, and writes and reads its stored form. Every
 * change of the bitmap pointer goes through holdBitmap and releaseBitmap, which the copy
 * constructor, assignment, destructor and ReadFrom all use. FirstPhase opens a path. NextPhase
 * closes and draws it and may open a second one for LastPhase, unless FillThenStroke ends the
 * single path instead. StoreTo and ReadFrom use the same field order.
 */
#include "vk_txtur.h"

#include <ios>
#include <ostream>

#include "VK_BITMAP.h"
#include "VK_FACT.h"
#include "VK_PSPACE.h"
#include "VK_STOR.h"

namespace {

// The zero-terminated id list that IdArray answers with: 4096, then the texture's own id.
const unsigned long textureIds[] = {4096, VK_TEXTURE::Id, 0};

VK_OBJECT* createTexture() { return new VK_TEXTURE(); }

// Runs during static initialisation; the flag is kept only so that the call is made.
[[maybe_unused]] const vk_boolean registered = AddCreatorToFactory(VK_TEXTURE::Id, "VK_TEXTURE::", createTexture);

// Bytes of the texture's own fields after the header.
const unsigned long kFieldBytes = 28;

void holdBitmap(VK_BITMAP* b) { VkHold(b); }

// A null bitmap is allowed. The release comes before SmartDestroy, so that the bitmap goes only
// when no other holder still counts itself.
void releaseBitmap(VK_BITMAP* b) {
  if (!b) return;
  VkRelease(b);
  SmartDestroy(b);
}

}  // namespace

VK_TEXTURE::VK_TEXTURE()
    : mode(FillAndStroke), foreColor(0x00FF00), backColor(0x0000A0), bitmap(nullptr), lineWidth(1),
      lineEnd(LINEEND_DEFAULT), lineJoin(LINEJOIN_DEFAULT), outline(1), pattern(PATSYM_DIAG1) {}

VK_TEXTURE::VK_TEXTURE(const VK_TEXTURE& other)
    : VK_OBJECT(other), mode(other.mode), foreColor(other.foreColor), backColor(other.backColor),
      bitmap(other.bitmap), lineWidth(other.lineWidth), lineEnd(other.lineEnd), lineJoin(other.lineJoin),
      outline(other.outline), pattern(other.pattern) {
  // The copy shares the source's bitmap pointer, so it takes a hold of its own; without it,
  // destroying either texture would drop the other's count.
  holdBitmap(bitmap);
}

VK_TEXTURE& VK_TEXTURE::operator=(const VK_TEXTURE& other) {
  if (this == &other) return *this;
  mode = other.mode;
  foreColor = other.foreColor;
  backColor = other.backColor;
  // SetBitmap, not plain assignment, so that this texture holds the new bitmap and lets go of its
  // old one.
  SetBitmap(other.bitmap);
  lineWidth = other.lineWidth;
  lineEnd = other.lineEnd;
  lineJoin = other.lineJoin;
  outline = other.outline;
  pattern = other.pattern;
  return *this;
}

VK_TEXTURE::~VK_TEXTURE() { releaseBitmap(bitmap); }

const char* VK_TEXTURE::ClassName() const { return "VK_TEXTURE::"; }
unsigned long VK_TEXTURE::ClassId() const { return Id; }
const unsigned long* VK_TEXTURE::IdArray() const { return textureIds; }

vk_boolean VK_TEXTURE::IsEqual(const VK_OBJECT* other) const {
  if (!other || !other->IsKindOf(Id)) return 0;
  const VK_TEXTURE* t = static_cast<const VK_TEXTURE*>(other);
  if (mode != t->mode || foreColor != t->foreColor || backColor != t->backColor || lineWidth != t->lineWidth ||
      lineEnd != t->lineEnd || lineJoin != t->lineJoin || outline != t->outline || pattern != t->pattern)
    return 0;
  // When either texture has no bitmap, they are equal only when neither has one.
  if (!bitmap || !t->bitmap) return bitmap == t->bitmap ? 1 : 0;
  return bitmap->IsEqual(t->bitmap);
}

VK_OBJECT* VK_TEXTURE::NewSpecies() const { return new VK_TEXTURE(); }
VK_OBJECT* VK_TEXTURE::Duplicate() const { return new VK_TEXTURE(*this); }

void VK_TEXTURE::SetBitmap(VK_BITMAP* b) {
  if (b == bitmap) return;
  // The new bitmap is held before the old one is released. The early return makes setting the
  // current bitmap again a no-op.
  holdBitmap(b);
  VK_BITMAP* old = bitmap;
  bitmap = b;
  releaseBitmap(old);
}

// ---------------------------------------------------------------------------------------------
// Painting

vk_boolean VK_TEXTURE::FirstPhase(VK_PSPACE& ps) {
  const HPS hps = ps.GetHandle();
  GpiSetPatternSet(hps, LCID_DEFAULT);
  // Only the value 1 sets the attributes. ReadFrom accepts any byte here, and a stored 2 skips
  // them just as 0 does, but the path is opened in every case.
  if (outline == 1) {
    GpiSetLineWidthGeom(hps, lineWidth);
    GpiSetLineJoin(hps, lineJoin);
    GpiSetLineEnd(hps, lineEnd);
    if (pattern != 0) GpiSetPattern(hps, pattern);
    // A solid pattern paints in the back colour. Any other pattern uses the fore colour over the
    // back colour, with the pattern's background left as it is.
    if (pattern == PATSYM_SOLID) {
      GpiSetColor(hps, static_cast<LONG>(backColor));
    } else {
      GpiSetColor(hps, static_cast<LONG>(foreColor));
      GpiSetBackColor(hps, static_cast<LONG>(backColor));
      GpiSetBackMix(hps, BM_LEAVEALONE);
    }
    if (bitmap) ps.SetAreaBitmap(bitmap);
  }
  GpiBeginPath(hps, 1);
  return 1;
}

vk_boolean VK_TEXTURE::NextPhase(VK_PSPACE& ps) {
  const HPS hps = ps.GetHandle();
  if (outline == 1) GpiCloseFigure(hps);
  GpiEndPath(hps);
  // The return value tells the caller whether to draw the outline again. Fill-and-stroke (the
  // default case) fills, then sets a solid pattern in the fore colour and opens the path that
  // LastPhase strokes.
  switch (mode) {
    case StrokeOnly:
      GpiStrokePath(hps, 1, 0);
      return 0;
    case FillOnly:
      GpiFillPath(hps, 1, FPATH_ALTERNATE);
      return 0;
    default:
      GpiFillPath(hps, 1, FPATH_ALTERNATE);
      GpiSetPattern(hps, PATSYM_SOLID);
      GpiSetPatternSet(hps, LCID_DEFAULT);
      GpiSetColor(hps, static_cast<LONG>(foreColor));
      GpiBeginPath(hps, 1);
      return 1;
  }
}

vk_boolean VK_TEXTURE::LastPhase(VK_PSPACE& ps) {
  const HPS hps = ps.GetHandle();
  GpiCloseFigure(hps);
  GpiEndPath(hps);
  GpiStrokePath(hps, 1, 0);
  return 1;
}

vk_boolean VK_TEXTURE::FillThenStroke(VK_PSPACE& ps) {
  const HPS hps = ps.GetHandle();
  // The stroke's path is closed; a closed figure fills as an open one does.
  GpiCloseFigure(hps);
  GpiEndPath(hps);
  GpiFillStrokePath(hps, 1, FPATH_ALTERNATE, static_cast<LONG>(foreColor));
  return 1;
}

vk_boolean VK_TEXTURE::Apply(VK_PSPACE& ps) {
  const HPS hps = ps.GetHandle();
  // Each call sits before its "&& ok", so every setter still runs after an earlier one has failed.
  vk_boolean ok = GpiSetColor(hps, static_cast<LONG>(foreColor)) ? 1 : 0;
  ok = GpiSetBackColor(hps, static_cast<LONG>(backColor)) && ok;
  ok = GpiSetLineWidthGeom(hps, lineWidth) && ok;
  ok = GpiSetLineJoin(hps, lineJoin) && ok;
  ok = GpiSetLineEnd(hps, lineEnd) && ok;
  if (pattern != 0) GpiSetPattern(hps, pattern);
  if (bitmap) ps.SetAreaBitmap(bitmap);
  return ok ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Persistence

unsigned long VK_TEXTURE::BinaryStoreSize() const {
  // 28 is six 4-byte words (24), plus the outline byte, the presence byte and the 2-byte pattern.
  return VK_OBJECT::BinaryStoreSize() + kFieldBytes + (bitmap ? bitmap->BinaryStoreSize() : 0);
}

vk_boolean VK_TEXTURE::StoreTo(VK_STORAGE* s) const {
  if (!VK_OBJECT::StoreTo(s)) return 0;
  // Stored as four-byte words, as unsigned values.
  const long words[6] = {static_cast<long>(foreColor),
                         static_cast<long>(backColor),
                         static_cast<long>(static_cast<uint32_t>(mode)),
                         static_cast<long>(static_cast<uint32_t>(lineWidth)),
                         static_cast<long>(static_cast<uint32_t>(lineEnd)),
                         static_cast<long>(static_cast<uint32_t>(lineJoin))};
  if (!s->Write(words, 6)) return 0;
  if (!s->Write(static_cast<unsigned char>(outline))) return 0;
  if (!s->Write(static_cast<unsigned char>(bitmap ? 1 : 0))) return 0;
  if (!s->Write(static_cast<unsigned short>(pattern))) return 0;
  return bitmap ? bitmap->StoreTo(s) : 1;
}

// Everything is read into locals first, so that a damaged form changes no attribute; only the
// bitmap is let go, as the stored form promised one that could not be had.
vk_boolean VK_TEXTURE::ReadFrom(VK_STORAGE* s) {
  // A failed header still drops the bitmap, as the header promises: false and no bitmap.
  if (!VK_OBJECT::ReadFrom(s)) {
    SetBitmap(nullptr);
    return 0;
  }
  unsigned long words[6];
  unsigned char flag = 0, present = 0;
  unsigned short pat = 0;
  bool ok = true;
  // The reads stop at the first failure, because ok short-circuits them.
  for (unsigned long& w : words) ok = ok && s->Read(w);
  ok = ok && s->Read(flag) && s->Read(present) && s->Read(pat);
  // The presence byte is 0 or 1; anything else is damage, not a bitmap.
  ok = ok && present <= 1;
  VK_BITMAP* b = nullptr;
  // Nobody holds the new bitmap yet, so on failure it is deleted directly rather than released.
  if (ok && present) {
    b = new VK_BITMAP();
    if (!b->ReadFrom(s)) {
      delete b;
      b = nullptr;
      ok = false;
    }
  }
  if (!ok) {
    SetBitmap(nullptr);
    return 0;
  }
  foreColor = static_cast<uint32_t>(words[0]);
  backColor = static_cast<uint32_t>(words[1]);
  // Going through uint32_t restores negative values. A line width stored as 0xFFFFFFFF comes back
  // as -1.
  mode = static_cast<int32_t>(static_cast<uint32_t>(words[2]));
  lineWidth = static_cast<int32_t>(static_cast<uint32_t>(words[3]));
  lineEnd = static_cast<int32_t>(static_cast<uint32_t>(words[4]));
  lineJoin = static_cast<int32_t>(static_cast<uint32_t>(words[5]));
  outline = flag;
  pattern = pat;
  // This takes the texture's hold on the bitmap that was read. When none was stored, b is null and
  // the previous bitmap is released.
  SetBitmap(b);
  return 1;
}

std::ostream& VK_TEXTURE::PrintTo(std::ostream& os) const {
  // The flags are saved and restored so that std::hex does not stay on the caller's stream.
  std::ios_base::fmtflags flags = os.flags();
  os << "Texture mode " << std::dec << mode << " fore 0x" << std::hex << foreColor << " back 0x" << backColor
     << std::dec << " width " << lineWidth << " end " << lineEnd << " join " << lineJoin << " outline "
     << (int)outline << " pattern " << pattern << (bitmap ? " bitmap" : "");
  os.flags(flags);
  return os;
}
