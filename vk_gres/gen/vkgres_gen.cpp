// Build step of the resource module: turns the text sources of the pictures into the module's
// data (a C++ source with the resource table) and into the bitmap files read by name.
//
//   vkgres_gen module PICTURE_DIR OUT.cpp     every *.pix, *.tex, *.menu of the directory
//   vkgres_gen files SOURCE_DIR OUT_DIR       NAME.pix / NAME.tex -> OUT_DIR/NAME (a BMP file)
//
// Source forms (see pictures/README.md): a pixel map (.pix) lists its rows top row first, one
// character a pixel; a texture (.tex) names the parameters of a generated stone pattern; a menu
// (.menu) names its code page.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// These values are written as plain numbers into the generated table and also order it, since
// buildModule sorts by kind, then id. KIND_FILE pictures are accepted only in files mode.
enum Kind { KIND_POINTER = 1, KIND_BITMAP = 2, KIND_MENU = 3, KIND_FILE = 100 };

// The common 16-colour palette of the pictures, with the symbol that stands for each colour
// in the pixel maps: upper case bright, lower case dark.
struct StdColor {
  char symbol;
  uint32_t rgb;
};
// The position in this array is the pixel value. settlePalette maps each symbol to its position,
// kStdBackground indexes it, and buildModule emits it as kStd16, the palette that other pictures
// share when their palette is identical.
const StdColor kStd16[16] = {
    {'K', 0x000000}, {'r', 0x800000}, {'g', 0x008000}, {'o', 0x996633},
    {'b', 0x000080}, {'m', 0x800080}, {'c', 0x008080}, {'s', 0xCCCCCC},
    {'k', 0x808080}, {'R', 0xFF0000}, {'G', 0x00FF00}, {'Y', 0xFFFF00},
    {'B', 0x0000FF}, {'M', 0xFF00FF}, {'C', 0x00FFFF}, {'W', 0xFFFFFF},
};
const char kTransparent = '.';
const char kInvert = '~';
// Index 7 is the 's' entry. It is used only for bitmaps whose own colours do not define '.'.
const unsigned kStdBackground = 7;  // '.' in a bitmap: the pale grey of menus and buttons

// Filled by readSource and read by the encoders. For pixel maps, `index` holds the final palette
// positions only after settlePalette has run.
struct Picture {
  std::string source;  // file name, for messages
  int kind = 0;
  unsigned id = 0;
  std::string fileName;  // KIND_FILE: the output name
  unsigned width = 0, height = 0, depth = 0;
  bool hasHot = false;
  int hotX = 0, hotY = 0;
  std::string subject;
  std::vector<uint32_t> palette;
  // Pixels top row first: palette index, or -1 transparent, -2 inverted (pointers only).
  // 24-bit pictures keep RGB values in `rgb` instead.
  std::vector<int> index;
  std::vector<uint32_t> rgb;
  std::vector<uint8_t> data;  // menus: the template
};

// Every error ends the whole run with status 1. Module mode writes its output only at the end, so
// nothing is written, but in files mode the files already written stay.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  std::exit(1);
}

// Only spaces, tabs and CR count as blank. A line made only of them gives "".
std::string trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// The whole string must be consumed, so "12x" or "" fails, and out is left untouched on failure.
bool parseUnsigned(const std::string& s, unsigned long* out, int base = 10) {
  if (s.empty()) return false;
  char* end = nullptr;
  unsigned long v = std::strtoul(s.c_str(), &end, base);
  if (*end != '\0') return false;
  *out = v;
  return true;
}

// Reads the next word and fails unless it is a number no greater than max. Example: "depth 32"
// fails here with "bad depth" before the 1/4/8/24 check.
unsigned wantNumber(std::istringstream& in, const std::string& where, const char* what,
                    unsigned long max) {
  std::string w;
  unsigned long v = 0;
  if (!(in >> w) || !parseUnsigned(w, &v) || v > max) fail(where, std::string("bad ") + what);
  return static_cast<unsigned>(v);
}

// Exactly six hex digits. Example: "FF8000" gives 0xFF8000, red in the high byte as everywhere in
// this tool.
uint32_t wantColor(std::istringstream& in, const std::string& where) {
  std::string w;
  unsigned long v = 0;
  if (!(in >> w) || w.size() != 6 || !parseUnsigned(w, &v, 16)) fail(where, "bad colour (RRGGBB)");
  return static_cast<uint32_t>(v);
}

// ---------------------------------------------------------------------------------------------
// Generated stone textures. Everything is periodic over the picture, so the result tiles
// without seams when it is used as a fill pattern.

struct Rng {
  uint64_t s;
  // Purely a function of the seed, so the same source gives the same texture on every build.
  uint64_t next() {
    uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits and scales them, so the result lies in [0, 1).
  double unit() { return (next() >> 11) * (1.0 / 9007199254740992.0); }
};

struct StoneParams {
  unsigned seed = 1, cellsX = 4, cellsY = 4;
  double mortar = 1.2, bevel = 3.0, grain = 0.10;
  uint32_t mortarColor = 0x404040, dark = 0x707070, light = 0xD0D0D0;
};

// Blends each channel separately, blue at shift 0, then green, then red. Example: halfway from
// 0x000000 to 0xFFFFFF gives lround(127.5) = 128 per channel, so 0x808080.
uint32_t lerpColor(uint32_t a, uint32_t b, double t) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    int c = static_cast<int>(std::lround(ca + (cb - ca) * t));
    out |= static_cast<uint32_t>(std::clamp(c, 0, 255)) << shift;
  }
  return out;
}

// Tone 0 is the mortar, 0.25 the darkest stone, 1 the lightest.
uint32_t stoneColor(const StoneParams& p, double t) {
  // Example: t = 0.125 is halfway from the mortar colour to `dark`, and t = 0.625 is halfway from
  // `dark` to `light`.
  if (t <= 0.25) return lerpColor(p.mortarColor, p.dark, t / 0.25);
  return lerpColor(p.dark, p.light, (t - 0.25) / 0.75);
}

class PeriodicNoise {
 public:
  // An n by n grid of values in [-1, 1), stored row-major. Building it consumes draws from the
  // shared Rng, so the order in which the noise is built changes the texture.
  PeriodicNoise(Rng& rng, unsigned lattice) : n_(lattice), v_(lattice * lattice) {
    for (double& x : v_) x = rng.unit() * 2.0 - 1.0;
  }
  // u, v in lattice units; wraps at the lattice size.
  double at(double u, double v) const {
    int iu = static_cast<int>(std::floor(u)), iv = static_cast<int>(std::floor(v));
    double fu = u - iu, fv = v - iv;
    // Smoothstep weights make the slope vanish at lattice points, so no creases show between
    // cells.
    fu = fu * fu * (3 - 2 * fu);
    fv = fv * fv * (3 - 2 * fv);
    auto g = [&](int a, int b) {
      // This double modulo wraps negative indexes too. Example: with n = 8, -1 gives ((-1 % 8) +
      // 8) % 8 = 7.
      a = ((a % n_) + n_) % n_;
      b = ((b % n_) + n_) % n_;
      return v_[b * n_ + a];
    };
    double top = g(iu, iv) + (g(iu + 1, iv) - g(iu, iv)) * fu;
    double bottom = g(iu, iv + 1) + (g(iu + 1, iv + 1) - g(iu, iv + 1)) * fu;
    return top + (bottom - top) * fv;
  }

 private:
  int n_;
  std::vector<double> v_;
};

// Tone of every pixel, top row first.
std::vector<double> stoneTones(const StoneParams& p, unsigned w, unsigned h) {
  // Different seeds give different streams, and the +1 keeps seed 0 from starting at state 0.
  Rng rng{p.seed * 0x2545F4914F6CDD1Dull + 1};
  struct Cell {
    double x, y, tone;
  };
  std::vector<Cell> cells;
  // Example: a 64-pixel-wide picture with 4 cells across gives cw = 16.
  const double cw = double(w) / p.cellsX, ch = double(h) / p.cellsY;
  for (unsigned j = 0; j < p.cellsY; ++j) {
    for (unsigned i = 0; i < p.cellsX; ++i) {
      // Alternate rows shift by half a cell so that the stones lie in a wall-like bond.
      double ox = (j % 2) ? 0.5 : 0.0;
      // Each centre is jittered by up to 0.275 of a cell sideways and 0.225 up or down. The
      // half-cell shift of odd rows can push a centre past the right edge.
      double x = (i + ox + 0.5 + (rng.unit() - 0.5) * 0.55) * cw;
      double y = (j + 0.5 + (rng.unit() - 0.5) * 0.45) * ch;
      // The fmod wraps centres back into the picture, so the cells tile. Stone tones lie between
      // 0.50 and 0.85.
      cells.push_back({std::fmod(x + w, double(w)), std::fmod(y + h, double(h)), 0.50 + rng.unit() * 0.35});
    }
  }
  // Sampling below at u * 8 and u * 32 spans exactly one lattice period across the picture, so the
  // grain wraps at the edges as well.
  PeriodicNoise coarse(rng, 8), fine(rng, 32);
  std::vector<double> tones(size_t(w) * h);
  const double W = w, H = h;
  const double lx = -0.7071, ly = -0.7071;  // light from the upper left (image rows go down)
  for (unsigned y = 0; y < h; ++y) {
    for (unsigned x = 0; x < w; ++x) {
      // d1 and d2 track the distances to the nearest and second-nearest centre, and vx, vy the
      // offset from the nearest.
      double d1 = 1e30, d2 = 1e30;
      double vx = 0, vy = 0;
      size_t nearest = 0;
      for (size_t k = 0; k < cells.size(); ++k) {
        double dx = x + 0.5 - cells[k].x, dy = y + 0.5 - cells[k].y;
        // Nearest copy on the torus.
        if (dx > W / 2) dx -= W;
        if (dx < -W / 2) dx += W;
        if (dy > H / 2) dy -= H;
        if (dy < -H / 2) dy += H;
        // Stretched sideways: stones are wider than tall.
        double d = std::sqrt(dx * dx * 0.55 + dy * dy);
        if (d < d1) {
          d2 = d1;
          d1 = d;
          nearest = k;
          vx = dx;
          vy = dy;
        } else if (d < d2) {
          d2 = d;
        }
      }
      // Half the gap between the two distances is zero on the border between two stones and grows
      // inward. Example: d1 = 5, d2 = 7 gives 1, below the default joint of 1.2, so mortar.
      double edge = (d2 - d1) / 2.0;
      double u = double(x) / w, v = double(y) / h;
      double grain = coarse.at(u * 8, v * 8) * 0.6 + fine.at(u * 32, v * 32) * 0.4;
      double t;
      if (edge < p.mortar) {
        // Mortar sits near tone 0.06, close to the mortar colour, with only a faint grain.
        t = 0.06 + grain * 0.05;
      } else {
        t = cells[nearest].tone + grain * p.grain;
        if (edge < p.mortar + p.bevel) {
          double len = std::sqrt(vx * vx + vy * vy);
          // The cosine between the pixel's offset from its stone centre and the light direction:
          // positive on the upper-left side of a stone, which brightens, and negative on the lower
          // right, which darkens.
          double facing = len > 0 ? (vx * lx + vy * ly) / len : 0;
          // The weight is 1 at the mortar's edge and falls to 0 at mortar + bevel, so the shading
          // fades into the flat face by up to 0.30 in tone.
          double weight = 1.0 - (edge - p.mortar) / p.bevel;
          t += facing * 0.30 * weight;
        }
      }
      // Clamped because grain and bevel can push the tone outside [0, 1], and both stoneColor and
      // the dither expect that range.
      tones[size_t(y) * w + x] = std::clamp(t, 0.0, 1.0);
    }
  }
  return tones;
}

void makeStone(Picture& pic, const StoneParams& p) {
  std::vector<double> tones = stoneTones(p, pic.width, pic.height);
  if (pic.depth == 24) {
    for (double t : tones) pic.rgb.push_back(stoneColor(p, t));
    return;
  }
  // A ramp of 2^depth colours from the mortar (index 0) to the lightest stone (index n - 1). Depth
  // 1 gives just those two ends.
  const unsigned n = 1u << pic.depth;
  for (unsigned i = 0; i < n; ++i) pic.palette.push_back(stoneColor(p, double(i) / (n - 1)));
  // A 4 x 4 ordered dither hides the steps of a short ramp.
  static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  for (unsigned y = 0; y < pic.height; ++y) {
    for (unsigned x = 0; x < pic.width; ++x) {
      double level = tones[size_t(y) * pic.width + x] * (n - 1);
      double threshold = (bayer[y % 4][x % 4] + 0.5) / 16.0;
      // Example: depth 4, so n = 16, and tone 0.5 gives level 7.5. At x = y = 0 the threshold is
      // 0.03125, so index 8; where the table holds 15 the threshold is 0.96875, so index 7.
      int idx = static_cast<int>(std::floor(level)) + ((level - std::floor(level)) > threshold ? 1 : 0);
      pic.index.push_back(std::clamp(idx, 0, int(n) - 1));
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Reading the sources.

void readHeaderLine(Picture& pic, const std::string& key, std::istringstream& in, const std::string& where,
                    std::map<char, int>& symbols, bool& ownPalette, StoneParams* stone) {
  if (key == "pointer" || key == "bitmap" || key == "menu") {
    if (pic.kind) fail(where, "second kind line");
    // Only one kind line is allowed per source, and ids must fit in 16 bits.
    pic.kind = key == "pointer" ? KIND_POINTER : key == "bitmap" ? KIND_BITMAP : KIND_MENU;
    pic.id = wantNumber(in, where, "resource id", 0xFFFF);
  } else if (key == "file") {
    if (pic.kind) fail(where, "second kind line");
    pic.kind = KIND_FILE;
    // The name is a single word; anything after it on the line is ignored.
    if (!(in >> pic.fileName)) fail(where, "file needs a name");
  } else if (key == "depth") {
    pic.depth = wantNumber(in, where, "depth", 24);
    if (pic.depth != 1 && pic.depth != 4 && pic.depth != 8 && pic.depth != 24) fail(where, "depth must be 1, 4, 8 or 24");
  } else if (key == "hotspot") {
    pic.hotX = static_cast<int>(wantNumber(in, where, "hot spot x", 1000));
    pic.hotY = static_cast<int>(wantNumber(in, where, "hot spot y", 1000));
    pic.hasHot = true;
  } else if (key == "subject") {
    std::getline(in, pic.subject);
    pic.subject = trim(pic.subject);
    // The subject is written inside a C++ string literal in the generated table, so quotes and
    // backslashes would break that source.
    if (pic.subject.find_first_of("\"\\") != std::string::npos) fail(where, "no quotes or backslashes in a subject");
  } else if (key == "palette") {
    std::string w;
    in >> w;
    if (w != "own") fail(where, "only 'palette own' is known");
    ownPalette = true;
  } else if (key == "color") {
    std::string sym;
    if (!(in >> sym) || sym.size() != 1 || sym[0] == kInvert) fail(where, "color needs a one-character symbol");
    uint32_t rgb = wantColor(in, where);
    if (symbols.count(sym[0])) fail(where, std::string("symbol '") + sym + "' is taken");
    // The entry is provisional: -100 minus the colour's position among this source's own colours,
    // so the first colour line gives -100 and the second -101. settlePalette later tells these
    // apart from standard indexes and rebases them.
    symbols[sym[0]] = -100 - static_cast<int>(pic.palette.size());  // resolved after the header
    pic.palette.push_back(rgb);
  } else if (key == "codepage" && pic.kind == KIND_MENU) {
    unsigned cp = wantNumber(in, where, "code page", 0xFFFF);
    // Template: total length, code page, reserved, item count (no items).
    const uint32_t len = 10;
    // Ten bytes, lowest byte first: a 4-byte length of 10, a 2-byte code page, 2 reserved bytes
    // and a 2-byte item count of 0. Example: code page 1252 = 0x04E4 becomes bytes 0xE4, 0x04.
    pic.data = {uint8_t(len), 0, 0, 0, uint8_t(cp & 0xFF), uint8_t(cp >> 8), 0, 0, 0, 0};
  } else if (stone && key == "size") {
    pic.width = wantNumber(in, where, "width", 4096);
    pic.height = wantNumber(in, where, "height", 4096);
  } else if (stone && key == "stones") {
    std::string w;
    // Several parameters may share one line, in any order. joint and bevel are in tenths of a
    // pixel and grain in hundredths: "joint 12" gives a joint of 1.2 pixels.
    while (in >> w) {
      if (w == "seed") stone->seed = wantNumber(in, where, "seed", 0xFFFFFFFF);
      else if (w == "cells") {
        stone->cellsX = wantNumber(in, where, "cells", 64);
        stone->cellsY = wantNumber(in, where, "cells", 64);
        if (!stone->cellsX || !stone->cellsY) fail(where, "cells must be positive");
      } else if (w == "mortar") stone->mortarColor = wantColor(in, where);
      else if (w == "dark") stone->dark = wantColor(in, where);
      else if (w == "light") stone->light = wantColor(in, where);
      else if (w == "joint") stone->mortar = wantNumber(in, where, "joint", 20) / 10.0;
      else if (w == "bevel") stone->bevel = wantNumber(in, where, "bevel", 100) / 10.0;
      else if (w == "grain") stone->grain = wantNumber(in, where, "grain", 100) / 100.0;
      else fail(where, "unknown stones parameter '" + w + "'");
    }
  } else {
    fail(where, "unknown line '" + key + "'");
  }
}

// Menus need only their kind and code page. Pictures need a depth, and only pointers may, and
// must, have a hot spot.
void checkHeader(const Picture& pic, const std::string& where) {
  if (!pic.kind) fail(where, "no pointer, bitmap, menu or file line");
  if (pic.kind == KIND_MENU) {
    if (pic.data.empty()) fail(where, "a menu needs its code page");
    return;
  }
  if (!pic.depth) fail(where, "no depth");
  if (pic.kind == KIND_POINTER) {
    if (!pic.hasHot) fail(where, "a pointer needs its hot spot");
    if (pic.depth == 24) fail(where, "pointers have 1, 4 or 8 bits per pixel");
  } else if (pic.hasHot) {
    fail(where, "only pointers have a hot spot");
  }
  if (pic.depth == 1 && pic.kind == KIND_BITMAP) fail(where, "bitmaps have 4, 8 or 24 bits per pixel");
}

// The palette and the symbol table once the header is read.
void settlePalette(Picture& pic, std::map<char, int>& symbols, bool ownPalette, const std::string& where) {
  // At this point `palette` holds only the colour lines of this source, in order, and their
  // symbols hold the provisional -100 - position.
  std::vector<uint32_t> extra = pic.palette;
  pic.palette.clear();
  const bool monoPointer = pic.kind == KIND_POINTER && pic.depth == 1;
  if (monoPointer) {
    if (!extra.empty() || ownPalette) fail(where, "monochrome pointers use K, W, '.' and '~' only");
    // Monochrome pointers get no palette at all, which is why the capacity check below skips them.
    // Value 1 (white) is read by encodeMask.
    symbols = {{'K', 0}, {'W', 1}};
  } else if (ownPalette) {
    // Undoes the provisional entry, so -101 becomes position 1 in the source's own palette.
    for (auto& s : symbols) s.second = -100 - s.second;
    pic.palette = extra;
  } else {
    if (!extra.empty() && pic.depth < 8) fail(where, "extra colours need 8 bits per pixel (or 'palette own')");
    // Own colours follow the 16 standard ones, so -101 becomes 17. With 16 standard colours
    // already used, extras fit only at 8 bits per pixel.
    for (auto& s : symbols) s.second = 16 + (-100 - s.second);
    for (int i = 0; i < 16; ++i) {
      if (symbols.count(kStd16[i].symbol)) fail(where, std::string("symbol '") + kStd16[i].symbol + "' is a standard colour");
      symbols[kStd16[i].symbol] = i;
      pic.palette.push_back(kStd16[i].rgb);
    }
    pic.palette.insert(pic.palette.end(), extra.begin(), extra.end());
    // A '.' that the source defines itself keeps its own colour.
    if (pic.kind != KIND_POINTER && !symbols.count(kTransparent)) symbols[kTransparent] = kStdBackground;
  }
  if (pic.kind == KIND_POINTER) {
    if (symbols.count(kTransparent)) fail(where, "'.' is the transparent pixel of a pointer");
    // Pointers always read '.' as transparent (-1) and '~' as inverted (-2), which is what
    // encodeMask checks.
    symbols[kTransparent] = -1;
    symbols[kInvert] = -2;
  }
  // Pads the palette with black up to 2^depth entries. Example: depth 8 with 3 extra colours gives
  // 16 + 3 entries, padded to 256.
  const size_t capacity = pic.depth >= 24 ? 0 : (size_t(1) << pic.depth);
  if (!monoPointer && pic.palette.size() > capacity) fail(where, "more colours than the depth holds");
  if (!monoPointer) pic.palette.resize(capacity, 0);
}

Picture readSource(const std::string& path) {
  std::ifstream f(path);
  if (!f) fail(path, "cannot read");
  Picture pic;
  pic.source = path;
  const bool isTexture = path.size() > 4 && path.compare(path.size() - 4, 4, ".tex") == 0;
  StoneParams stone;
  std::map<char, int> symbols;
  bool ownPalette = false;
  bool inPixels = false;
  std::vector<std::string> rows;
  std::string line;
  int lineNo = 0;
  // Lines before "pixels" are header lines; after it every non-blank line is a pixel row. There a
  // '#' is an ordinary symbol, not a comment.
  while (std::getline(f, line)) {
    ++lineNo;
    const std::string where = path + ":" + std::to_string(lineNo);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (inPixels) {
      std::string row = trim(line);
      if (row.empty()) continue;
      rows.push_back(row);
      continue;
    }
    std::string t = trim(line);
    if (t.empty() || t[0] == '#') continue;
    std::istringstream in(t);
    std::string key;
    in >> key;
    // In a texture "pixels" is not special, so it reaches readHeaderLine and fails there as an
    // unknown line.
    if (key == "pixels" && !isTexture) {
      inPixels = true;
      continue;
    }
    readHeaderLine(pic, key, in, where, symbols, ownPalette, isTexture ? &stone : nullptr);
  }
  checkHeader(pic, path);
  // A menu carries only its data template: no palette, no pixels and no size.
  if (pic.kind == KIND_MENU) return pic;
  if (isTexture) {
    if (!pic.width || !pic.height) fail(path, "a texture needs its size");
    if (pic.kind == KIND_POINTER) fail(path, "textures are bitmaps");
    // Textures skip settlePalette because makeStone builds its own palette or RGB values.
    makeStone(pic, stone);
    return pic;
  }
  settlePalette(pic, symbols, ownPalette, path);
  if (rows.empty()) fail(path, "no pixel rows");
  pic.height = static_cast<unsigned>(rows.size());
  // The first row sets the width, and every other row must match it.
  pic.width = static_cast<unsigned>(rows[0].size());
  for (size_t r = 0; r < rows.size(); ++r) {
    const std::string where = path + ": pixel row " + std::to_string(r + 1);
    if (rows[r].size() != pic.width) fail(where, "rows differ in length");
    for (char c : rows[r]) {
      auto it = symbols.find(c);
      if (it == symbols.end()) fail(where, std::string("unknown symbol '") + c + "'");
      pic.index.push_back(it->second);
    }
  }
  if (pic.kind == KIND_POINTER) {
    if (pic.width != 32 || pic.height != 32) fail(path, "pointers are 32 x 32");
    // The coordinates were parsed as unsigned, so only the upper bound needs checking here.
    if (pic.hotX >= int(pic.width) || pic.hotY >= int(pic.height)) fail(path, "hot spot outside the picture");
  }
  return pic;
}

// ---------------------------------------------------------------------------------------------
// Encoding in the platform's bitmap layout: rows bottom-up, padded to 4 bytes.

unsigned strideOf(unsigned width, unsigned depth) { return (width * depth + 31) / 32 * 4; }

std::vector<uint8_t> encodePixels(const Picture& pic) {
  const unsigned stride = strideOf(pic.width, pic.depth);
  std::vector<uint8_t> out(size_t(stride) * pic.height, 0);
  for (unsigned y = 0; y < pic.height; ++y) {
    // Output row 0 is the bottom source row, as the bitmap layout wants.
    const unsigned srcRow = pic.height - 1 - y;
    uint8_t* row = out.data() + size_t(y) * stride;
    for (unsigned x = 0; x < pic.width; ++x) {
      const size_t i = size_t(srcRow) * pic.width + x;
      if (pic.depth == 24) {
        // Stored in blue, green, red order.
        row[x * 3] = pic.rgb[i] & 0xFF;
        row[x * 3 + 1] = (pic.rgb[i] >> 8) & 0xFF;
        row[x * 3 + 2] = (pic.rgb[i] >> 16) & 0xFF;
        continue;
      }
      // Transparent and inverted pixels take value 0 here; for pointers the mask decides how they
      // show.
      const unsigned v = pic.index[i] < 0 ? 0 : unsigned(pic.index[i]);
      if (pic.depth == 8) row[x] = uint8_t(v);
      else if (pic.depth == 4) row[x / 2] |= uint8_t((x % 2) ? v : v << 4);
      else if (v) row[x / 8] |= uint8_t(0x80 >> (x % 8));
    }
  }
  return out;
}

// XOR mask rows 0..31, AND mask rows 32..63.
std::vector<uint8_t> encodeMask(const Picture& pic) {
  const unsigned stride = strideOf(pic.width, 1);
  std::vector<uint8_t> out(size_t(stride) * pic.height * 2, 0);
  const bool mono = pic.depth == 1;
  for (unsigned y = 0; y < pic.height; ++y) {
    const unsigned srcRow = pic.height - 1 - y;
    for (unsigned x = 0; x < pic.width; ++x) {
      const int v = pic.index[size_t(srcRow) * pic.width + x];
      // Transparent pixels get AND 1 and XOR 0, so the screen shows through; inverted ones get AND
      // 1 and XOR 1. In monochrome pointers white gets XOR 1 and AND 0.
      const bool andBit = v < 0;
      const bool xorBit = v == -2 || (mono && v == 1);
      const uint8_t bit = uint8_t(0x80 >> (x % 8));
      if (xorBit) out[size_t(y) * stride + x / 8] |= bit;
      if (andBit) out[size_t(y + pic.height) * stride + x / 8] |= bit;
    }
  }
  return out;
}

void emitBytes(std::ostream& out, const std::string& name, const std::vector<uint8_t>& bytes) {
  out << "const uint8_t " << name << "[] = {";
  for (size_t i = 0; i < bytes.size(); ++i) {
    // Writes 24 decimal values per line, each followed by a comma.
    if (i % 24 == 0) out << "\n ";
    out << ' ' << unsigned(bytes[i]) << ',';
  }
  out << "\n};\n";
}

void emitPalette(std::ostream& out, const std::string& name, const std::vector<uint32_t>& pal) {
  out << "const uint32_t " << name << "[] = {";
  char buf[16];
  for (size_t i = 0; i < pal.size(); ++i) {
    if (i % 8 == 0) out << "\n ";
    // Written as 0xRRGGBB, eight per line.
    std::snprintf(buf, sizeof buf, " 0x%06X,", pal[i]);
    out << buf;
  }
  out << "\n};\n";
}

std::vector<std::string> listSources(const std::string& dir, const std::vector<std::string>& exts) {
  std::vector<std::string> names;
  DIR* d = opendir(dir.c_str());
  if (!d) fail(dir, "cannot open directory");
  while (dirent* e = readdir(d)) {
    std::string n = e->d_name;
    for (const std::string& ext : exts) {
      // The name must be longer than the suffix, so a file named just ".pix" is left out. The sort
      // gives the same output order on every run.
      if (n.size() > ext.size() && n.compare(n.size() - ext.size(), ext.size(), ext) == 0) names.push_back(n);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

bool writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary);
  f << bytes;
  // The file is truncated on opening. Success means the stream stayed good after writing.
  return bool(f);
}

int buildModule(const std::string& dir, const std::string& outPath) {
  std::vector<Picture> pics;
  for (const std::string& n : listSources(dir, {".pix", ".tex", ".menu"})) {
    Picture p = readSource(dir + "/" + n);
    if (p.kind == KIND_FILE) fail(p.source, "named files belong in the files directory");
    pics.push_back(std::move(p));
  }
  // After this sort, duplicates are neighbours, so one pass over adjacent pairs finds every
  // repeated kind and id.
  std::sort(pics.begin(), pics.end(), [](const Picture& a, const Picture& b) {
    return a.kind != b.kind ? a.kind < b.kind : a.id < b.id;
  });
  for (size_t i = 1; i < pics.size(); ++i) {
    if (pics[i].kind == pics[i - 1].kind && pics[i].id == pics[i - 1].id)
      fail(pics[i].source, "same resource as " + pics[i - 1].source);
  }

  std::ostringstream out;
  out << "// Generated by vkgres_gen from vk_gres/pictures; edit the sources there.\n"
         "#include \"vk_gres_table.h\"\n\nnamespace {\n\n";
  std::vector<uint32_t> std16;
  for (const StdColor& c : kStd16) std16.push_back(c.rgb);
  emitPalette(out, "kStd16", std16);
  for (const Picture& p : pics) {
    const std::string tag = std::to_string(p.kind) + "_" + std::to_string(p.id);
    if (p.kind == KIND_MENU) {
      emitBytes(out, "data" + tag, p.data);
      continue;
    }
    // A palette equal to the standard 16 refers to the shared kStd16 array instead. Monochrome
    // pointers, whose palette is empty, get none.
    if (!p.palette.empty() && p.palette != std16) emitPalette(out, "pal" + tag, p.palette);
    // A monochrome pointer has no pixel array; its whole image lives in the mask.
    if (!(p.kind == KIND_POINTER && p.depth == 1)) emitBytes(out, "px" + tag, encodePixels(p));
    if (p.kind == KIND_POINTER) emitBytes(out, "mask" + tag, encodeMask(p));
  }
  out << "\n}  // namespace\n\nextern const VK_GRES_RESOURCE vkGresTable[] = {\n";
  for (const Picture& p : pics) {
    const std::string tag = std::to_string(p.kind) + "_" + std::to_string(p.id);
    const bool mono = p.kind == KIND_POINTER && p.depth == 1;
    const bool menu = p.kind == KIND_MENU;
    std::string pal = p.palette.empty() ? "nullptr" : p.palette == std16 ? "kStd16" : "pal" + tag;
    // The fields are written positionally into an aggregate initializer, so their order must
    // follow VK_GRES_RESOURCE. Menus and monochrome pointers get stride 0 and no pixel array.
    out << "  {" << p.kind << ", " << p.id << ", " << p.width << ", " << p.height << ", " << p.depth
        << ", " << p.hotX << ", " << p.hotY << ", " << p.palette.size() << ", " << pal << ", "
        << (menu || mono ? 0 : strideOf(p.width, p.depth)) << ", "
        << (menu || mono ? "nullptr" : "px" + tag) << ", "
        << (p.kind == KIND_POINTER ? "mask" + tag : "nullptr") << ", " << p.data.size() << ", "
        << (menu ? "data" + tag : "nullptr") << ", \"" << p.subject << "\"},\n";
  }
  out << "};\nextern const unsigned vkGresTableSize = " << pics.size() << ";\n";
  // The output is written only after every source has been read and encoded.
  if (!writeFile(outPath, out.str())) fail(outPath, "cannot write");
  return 0;
}

void put16(std::vector<uint8_t>& b, unsigned v) {
  // Lowest byte first, as the BMP format stores its numbers.
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
  put16(b, v & 0xFFFF);
  put16(b, v >> 16);
}

// A Windows BMP file: file header, 40-byte information header, palette, rows bottom-up.
std::vector<uint8_t> bmpOf(const Picture& p) {
  const std::vector<uint8_t> pixels = encodePixels(p);
  const uint32_t paletteBytes = uint32_t(p.palette.size() * 4);
  // 14 bytes of file header plus 40 of information header. Example: a 4-bit picture has a 64-byte
  // palette, so the pixels start at 118.
  const uint32_t offset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> b;
  b.push_back('B');
  b.push_back('M');
  put32(b, offset + uint32_t(pixels.size()));
  put32(b, 0);
  put32(b, offset);
  put32(b, 40);
  put32(b, p.width);
  // A positive height marks the rows as bottom-up, matching encodePixels.
  put32(b, p.height);
  put16(b, 1);
  put16(b, p.depth);
  put32(b, 0);  // no compression
  put32(b, uint32_t(pixels.size()));
  put32(b, 2835);  // 72 dots per inch
  put32(b, 2835);
  // Colours used equals the palette size; a 24-bit picture has none, so this is 0.
  put32(b, uint32_t(p.palette.size()));
  put32(b, 0);
  for (uint32_t c : p.palette) put32(b, c);  // blue, green, red, 0 in file order
  b.insert(b.end(), pixels.begin(), pixels.end());
  return b;
}

int buildFiles(const std::string& dir, const std::string& outDir) {
  for (const std::string& n : listSources(dir, {".pix", ".tex"})) {
    Picture p = readSource(dir + "/" + n);
    if (p.kind != KIND_FILE) fail(p.source, "expected a 'file NAME' line");
    // Both accepted suffixes are four characters long, so cutting 4 leaves the base name. Example:
    // "stone.tex" must say "file stone" and is written as OUT_DIR/stone, without a suffix.
    if (n.substr(0, n.size() - 4) != p.fileName) fail(p.source, "the source must be named " + p.fileName + n.substr(n.size() - 4));
    std::vector<uint8_t> bytes = bmpOf(p);
    if (!writeFile(outDir + "/" + p.fileName, std::string(bytes.begin(), bytes.end())))
      fail(outDir + "/" + p.fileName, "cannot write");
  }
  return 0;
}

}  // namespace

// Exits with 0 on success, 1 on any source or output error (through fail) and 2 on a wrong command
// line.
int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "module") == 0) return buildModule(argv[2], argv[3]);
  if (argc == 4 && std::strcmp(argv[1], "files") == 0) return buildFiles(argv[2], argv[3]);
  std::fprintf(stderr, "usage: vkgres_gen module PICTURE_DIR OUT.cpp | files SOURCE_DIR OUT_DIR\n");
  return 2;
}
