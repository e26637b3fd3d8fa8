// Arbitrary bytes as a sequence of drawing calls with arbitrary arguments on a small memory
// space: every call must fail cleanly or draw, never crash or hang.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pm_surface.h"
#include "pmgpi.h"

namespace {

// A cursor over the fuzz bytes that cannot run out: once n reaches zero every read yields zero, so
// a call whose arguments are cut short still runs with zero values instead of reading past the
// buffer.
struct Input {
  const uint8_t* p;
  size_t n;
  uint8_t byte() {
    if (!n) return 0;
    --n;
    return *p++;
  }
  int32_t i32() {
    uint32_t v = 0;
    // Little-endian, first byte lowest: bytes 01 02 00 00 give 0x0201 = 513.
    for (int k = 0; k < 4; ++k) v |= (uint32_t)byte() << (8 * k);
    return (int32_t)v;
  }
  // Mostly small coordinates, sometimes anything at all.
  int32_t coord() {
    uint8_t kind = byte();
    // A kind below 200 (200 of the 256 values) takes one more byte as signed, -128..127; kind 5
    // then 0xFF gives -1. Any other kind reads four bytes.
    if (kind < 200) return (int32_t)(int8_t)byte();
    return i32();
  }
  // A braced initializer evaluates left to right, so x is always read before y.
  POINTL point() { return POINTL{coord(), coord()}; }
  // A 16.16 value from a coordinate (wrapping, as the bits fall).
  int32_t fixed() { return (int32_t)((uint32_t)coord() << 16); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A 48 by 40 space keeps each drawing call cheap; it is destroyed after the loop.
  HPS ps = pmCreateMemoryPS(48, 40);
  Input in{data, size};
  char text[16];
  POINTL pts[8];
  // At most 200 calls per input bound the run time; the loop also stops when the bytes run out.
  for (int step = 0; step < 200 && in.n; ++step) {
    uint8_t op = in.byte();
    // Taking op modulo 26 sends every byte to one of the cases, so no byte is skipped.
    switch (op % 26) {
      case 0: { POINTL p = in.point(); GpiMove(ps, &p); break; }
      case 1: { POINTL p = in.point(); GpiLine(ps, &p); break; }
      // n stays below 8, the size of pts, and may be 0.
      case 2: { int n = in.byte() % 8; for (int i = 0; i < n; ++i) pts[i] = in.point(); GpiPolyLine(ps, n, pts); break; }
      case 3: { int n = in.byte() % 8; for (int i = 0; i < n; ++i) pts[i] = in.point(); GpiPolyFillet(ps, n, pts); break; }
      case 4: { pts[0] = in.point(); pts[1] = in.point(); GpiPointArc(ps, pts); break; }
      case 5: { ARCPARAMS a{in.coord(), in.coord(), in.coord(), in.coord()}; GpiSetArcParams(ps, &a); break; }
      case 6: { POINTL p = in.point(); GpiBox(ps, in.byte() % 5, &p, in.coord(), in.coord()); break; }
      case 7: { GpiSetMix(ps, in.byte() % 14); break; }
      case 8: { GpiSetColor(ps, in.i32()); break; }
      case 9: { GpiSetPattern(ps, in.byte() % 70); break; }
      case 10: { GpiSetLineType(ps, in.byte() % 10); break; }
      case 11: { GpiSetLineWidthGeom(ps, in.coord()); GpiSetLineEnd(ps, in.byte() % 5); GpiSetLineJoin(ps, in.byte() % 5); break; }
      case 12: { GpiBeginPath(ps, in.byte() % 3); break; }
      case 13: { GpiCloseFigure(ps); GpiEndPath(ps); break; }
      case 14: { GpiFillPath(ps, 1, in.byte() % 3); break; }
      case 15: { GpiStrokePath(ps, 1, 0); break; }
      case 16: {
        MATRIXLF m;
        // The matrix is filled as nine LONGs. One byte picks each element's form: below 128 it is
        // a coordinate shifted left by 12, otherwise any 32-bit value.
        for (int i = 0; i < 9; ++i) reinterpret_cast<LONG*>(&m)[i] = in.byte() < 128 ? (int32_t)((uint32_t)in.coord() << 12) : in.i32();
        GpiSetDefaultViewMatrix(ps, in.byte() % 10, &m, in.byte() % 3);
        break;
      }
      case 17: { RECTL r{in.coord(), in.coord(), in.coord(), in.coord()}; GpiSetViewingLimits(ps, in.byte() & 1 ? &r : nullptr); break; }
      case 18: { SIZEF b{in.fixed(), in.fixed()}; GpiSetCharBox(ps, &b); break; }
      case 19: { GRADIENTL g{in.coord(), in.coord()}; GpiSetCharAngle(ps, &g); POINTL s = in.point(); GpiSetCharShear(ps, &s); break; }
      case 20: {
        // n stays below 16, the size of text. The text is not terminated; its length goes along as
        // the count.
        int n = in.byte() % 16;
        for (int i = 0; i < n; ++i) text[i] = (char)in.byte();
        POINTL box[5];
        GpiQueryTextBox(ps, n, text, 5, box);
        GpiCharString(ps, n, text);
        break;
      }
      case 21: { RECTL r{in.coord(), in.coord(), in.coord(), in.coord()}; WinFillRect(ps, &r, in.i32()); break; }
      case 22: { POINTL p = in.point(); GpiSetMarker(ps, in.byte() % 12); GpiMarker(ps, &p); break; }
      case 23: { GpiBeginArea(ps, in.byte() % 4); break; }
      case 24: { GpiEndArea(ps); break; }
      case 25: {
        POINTL p = in.point();
        GpiConvert(ps, CVTC_WORLD, CVTC_DEVICE, 1, &p);
        GpiConvert(ps, CVTC_DEVICE, CVTC_WORLD, 1, &p);
        GpiCreateLogColorTable(ps, LCOL_RESET, in.byte() & 1 ? LCOLF_RGB : LCOLF_DEFAULT, 0, 0, nullptr);
        GpiSetBackMix(ps, in.byte() % 6);
        break;
      }
    }
  }
  // The surface is released on every run, so runs share no drawing state.
  pmDestroySurfacePS(ps);
  return 0;
}

// fontconfig keeps part of its configuration unreachable after loading it, once per process.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}
