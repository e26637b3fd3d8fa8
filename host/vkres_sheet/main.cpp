// vkres_sheet: draws every resource of the resource module into one PNG so that a person can
// review them all at once: each picture magnified and at its real size, with its id, size,
// depth and (for pointers) hot spot. Named bitmap files can be added at the end.
//
//   vkres_sheet OUT.png [--scale N] [--kind pointer|bitmap|menu] [--ids FIRST-LAST] [BMP...]
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "VK_GRES.h"
#include "host_cli.h"

namespace {

// One picture ready to draw: colour per pixel, top row first; `mode` as VkGresPixelAt answers.
struct Image {
  std::string title, subject;
  unsigned width = 0, height = 0;
  // rgb and mode hold width * height entries each, row by row from the top, and are indexed
  // together as y * width + x.
  std::vector<uint32_t> rgb;
  std::vector<int> mode;
  bool pointer = false;
  // The hot spot as the resource gives it, with y counted from the bottom.
  int hotX = 0, hotY = 0;
};

// The caption depends on the kind. A menu gives its byte size, a pointer adds its hot spot
// (pointer 12, 32x32, 1 bit, hot 0,31 gives "12  32x32 1b  hot 0,31"), and a bitmap gives id, size
// and depth. A resource with width or height 0 gets a caption and no pixels.
Image fromResource(const VK_GRES_RESOURCE& r) {
  Image im;
  char buf[96];
  const char* kind = r.kind == VK_GRES_POINTER ? "ptr" : r.kind == VK_GRES_BITMAP ? "bmp" : "menu";
  if (r.kind == VK_GRES_MENU) {
    std::snprintf(buf, sizeof buf, "%s %u  %u bytes", kind, r.id, r.dataSize);
  } else if (r.kind == VK_GRES_POINTER) {
    std::snprintf(buf, sizeof buf, "%u  %ux%u %ub  hot %d,%d", r.id, r.width, r.height, r.depth, r.hotX, r.hotY);
  } else {
    std::snprintf(buf, sizeof buf, "%u  %ux%u %ub", r.id, r.width, r.height, r.depth);
  }
  im.title = buf;
  im.subject = r.subject ? r.subject : "";
  im.width = r.width;
  im.height = r.height;
  im.pointer = r.kind == VK_GRES_POINTER;
  im.hotX = r.hotX;
  im.hotY = r.hotY;
  // For a 2-row resource, image row 0 reads stored row y = 1 and image row 1 reads y = 0.
  for (unsigned row = 0; row < r.height; ++row) {
    const unsigned y = r.height - 1 - row;  // resources are stored bottom-up
    for (unsigned x = 0; x < r.width; ++x) {
      uint32_t c = 0;
      // The mode and the colour are pushed together, so the two vectors stay in step pixel for
      // pixel.
      im.mode.push_back(VkGresPixelAt(&r, x, y, &c));
      im.rgb.push_back(c);
    }
  }
  return im;
}

// Four bytes, low first. The caller must have checked that o + 3 lies inside b. The top byte is
// widened to uint32_t before the shift by 24.
uint32_t le32(const std::vector<uint8_t>& b, size_t o) {
  return b[o] | (b[o + 1] << 8) | (b[o + 2] << 16) | (uint32_t(b[o + 3]) << 24);
}

// Uncompressed Windows BMP files with 1, 4, 8 or 24 bits per pixel.
bool fromBmp(const std::string& path, Image* im) {
  std::ifstream f(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // 54 bytes cover the 14-byte file header and the 40-byte info header that the fields below come
  // from.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  // Standard BMP offsets: 10 pixel data, 14 info header size, 18 width, 22 height, 28 bits per
  // pixel, 30 compression, 46 colours used.
  const uint32_t offset = le32(b, 10), infoSize = le32(b, 14);
  const int32_t w = int32_t(le32(b, 18)), h = int32_t(le32(b, 22));
  const unsigned bpp = b[28] | (b[29] << 8);
  // Compression must be 0. Negative heights (top-down files) and sides above 4096 are refused.
  if (infoSize < 40 || le32(b, 30) != 0 || w <= 0 || h <= 0 || w > 4096 || h > 4096) return false;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 24) return false;
  uint32_t colors = le32(b, 46);
  // A palette count of 0 means the full palette, so a 4-bit file gets 16 entries.
  if (bpp <= 8 && colors == 0) colors = 1u << bpp;
  const size_t palAt = 14 + infoSize;
  // Rows are padded to whole 4-byte words. A 5-pixel 4-bit row is 20 bits, and (20 + 31) / 32 * 4
  // = 4 bytes.
  const size_t stride = (size_t(w) * bpp + 31) / 32 * 4;
  // The palette must end before the pixels begin, and h rows of stride bytes must end within the
  // file.
  if (offset < palAt + (bpp <= 8 ? colors * 4 : 0) || offset + stride * h > b.size()) return false;
  // The title uses the name after the last slash. With no slash, find_last_of gives npos, npos + 1
  // is 0, and the whole path is used.
  im->title = path.substr(path.find_last_of('/') + 1) + "  " + std::to_string(w) + "x" + std::to_string(h) + " " +
              std::to_string(bpp) + "b";
  im->subject = "file";
  im->width = unsigned(w);
  im->height = unsigned(h);
  for (int row = 0; row < h; ++row) {
    // BMP rows are stored from the bottom, so image row 0 reads the file's last row.
    const uint8_t* line = b.data() + offset + stride * size_t(h - 1 - row);
    for (int x = 0; x < w; ++x) {
      uint32_t c;
      if (bpp == 24) {
        // The stored bytes are blue, green, red, and they land in c as 0xRRGGBB.
        c = line[x * 3] | (line[x * 3 + 1] << 8) | (line[x * 3 + 2] << 16);
      } else {
        // 4-bit pixels take the high nibble first, and 1-bit pixels the most significant bit
        // first. Byte 0xA5 at 4 bits gives pixel 0 = 10 and pixel 1 = 5.
        unsigned i = bpp == 8 ? line[x] : bpp == 4 ? ((x % 2) ? line[x / 2] & 15 : line[x / 2] >> 4)
                                                   : (line[x / 8] >> (7 - x % 8)) & 1;
        // An index beyond the palette paints black. Palette entries are blue, green, red,
        // reserved, so keeping the low three bytes of le32 gives 0xRRGGBB.
        c = i < colors ? le32(b, palAt + i * 4) & 0xFFFFFF : 0;
      }
      im->rgb.push_back(c);
      // A file pixel is always plain colour: nothing in a BMP is transparent or inverting here.
      im->mode.push_back(VK_GRES_PIXEL_COLOR);
    }
  }
  return true;
}

void setColor(cairo_t* cr, uint32_t c) {
  cairo_set_source_rgb(cr, ((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0);
}

// Pointers are drawn over `back`: transparent pixels show it, inverted pixels invert it.
void drawImage(cairo_t* cr, const Image& im, double x0, double y0, unsigned scale, uint32_t backA, uint32_t backB) {
  for (unsigned y = 0; y < im.height; ++y) {
    for (unsigned x = 0; x < im.width; ++x) {
      const size_t i = size_t(y) * im.width + x;
      // The two grounds alternate by pixel like a chessboard. Transparent areas over two different
      // grounds show as a chequer, and equal grounds give a flat colour.
      const uint32_t back = ((x + y) % 2) ? backB : backA;
      uint32_t c = im.rgb[i];
      if (im.mode[i] == VK_GRES_PIXEL_TRANSPARENT) c = back;
      // An inverting pixel takes the complement of the ground's 24 bits, so ground 0xE8E8E8 gives
      // 0x171717.
      if (im.mode[i] == VK_GRES_PIXEL_INVERT) c = ~back & 0xFFFFFF;
      setColor(cr, c);
      // Each pixel becomes a scale-by-scale square at its magnified place.
      cairo_rectangle(cr, x0 + x * scale, y0 + y * scale, scale, scale);
      cairo_fill(cr);
    }
  }
}

struct Options {
  std::string out;
  unsigned scale = 3;
  // 0 lets every kind through. Otherwise it holds the VK_GRES kind chosen by --kind.
  int kind = 0;
  // The defaults span every 16-bit id, so without --ids the range filter passes all resources.
  unsigned first = 0, last = 0xFFFF;
  bool idsGiven = false;
  std::vector<std::string> files;
};

const hostcli::Program kProgram{
    "vkres_sheet",
    "usage: vkres_sheet OUT.png [--scale N] [--kind pointer|bitmap|menu] [--ids FIRST-LAST] [BMP...]\n"
    "Draws every resource of the resource module (or those of one kind, or with ids FIRST to\n"
    "LAST) into one PNG, magnified N times (1 to 16, 3 by default) and at real size, followed by\n"
    "the bitmap files named. Exits 1 when nothing is selected or a file cannot be used, 2 on a\n"
    "usage error.\n"};

// A whole number from lo to hi and nothing else.
bool parseNumber(const std::string& text, unsigned lo, unsigned hi, unsigned* out) {
  // At most 9 digits, so the value fits unsigned long before the bounds check, and no sign or
  // space gets through to strtoul.
  if (text.empty() || text.size() > 9 || text.find_first_not_of("0123456789") != std::string::npos) return false;
  const unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
  if (v < lo || v > hi) return false;
  *out = unsigned(v);
  return true;
}

// Answers -1 when the options are complete, else the exit code (help or a usage error).
int parseArgs(int argc, char** argv, Options* o) {
  bool options = true;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Help is recognised anywhere before --, even after other arguments, and returns at once.
    if (options && hostcli::isHelp(argv[i])) return hostcli::help(kProgram);
    if (options && a == "--") {
      options = false;
      continue;
    }
    if (options && hostcli::isOption(argv[i])) {
      // Each option takes the next argument as its value, even one that starts with a dash.
      if (a != "--scale" && a != "--kind" && a != "--ids") return hostcli::usageError(kProgram, "unknown option " + a);
      if (i + 1 >= argc) return hostcli::usageError(kProgram, a + " needs a value");
      const std::string v = argv[++i];
      if (a == "--scale") {
        if (!parseNumber(v, 1, 16, &o->scale))
          return hostcli::usageError(kProgram, "--scale " + v + ": not a whole number from 1 to 16");
      } else if (a == "--kind") {
        o->kind = v == "pointer" ? VK_GRES_POINTER : v == "bitmap" ? VK_GRES_BITMAP : v == "menu" ? VK_GRES_MENU : -1;
        if (o->kind < 0) return hostcli::usageError(kProgram, "--kind " + v + ": not pointer, bitmap or menu");
      } else {
        // Splits at the first dash, so "10-20" gives first 10 and last 20. "5" has no dash and
        // fails, and "-3" fails because its FIRST is empty.
        const size_t dash = v.find('-');
        if (dash == std::string::npos || !parseNumber(v.substr(0, dash), 0, 0xFFFF, &o->first) ||
            !parseNumber(v.substr(dash + 1), 0, 0xFFFF, &o->last))
          return hostcli::usageError(kProgram, "--ids " + v + ": not FIRST-LAST with ids from 0 to 65535");
        if (o->first > o->last)
          return hostcli::usageError(kProgram, "--ids " + v + ": the range selects nothing (FIRST is above LAST)");
        o->idsGiven = true;
      }
    } else if (o->out.empty()) {
      o->out = a;
    } else {
      o->files.push_back(a);
    }
  }
  if (o->out.empty()) return hostcli::usageError(kProgram, "no output file given");
  return -1;
}

// Breaks text into lines of at most `width` pixels at spaces (a word longer than a line is
// broken where it must).
std::vector<std::string> wrap(cairo_t* cr, const std::string& text, double width) {
  std::vector<std::string> lines;
  std::string line;
  auto fits = [&](const std::string& t) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, t.c_str(), &e);
    return e.x_advance <= width;
  };
  size_t i = 0;
  // Words are split at single spaces. Two spaces in a row give an empty word, which joins as an
  // extra space.
  while (i < text.size()) {
    size_t j = text.find(' ', i);
    if (j == std::string::npos) j = text.size();
    std::string word = text.substr(i, j - i);
    i = j + 1;
    std::string joined = line.empty() ? word : line + " " + word;
    if (fits(joined)) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    line.clear();
    // A word too wide on its own is cut at the longest prefix that fits, with the cut point moving
    // left no further than one character. That piece becomes a line, the rest is tried again, and
    // what finally fits starts the next line.
    while (!word.empty() && !fits(word)) {
      size_t n = word.size() - 1;
      while (n > 1 && !fits(word.substr(0, n))) --n;
      lines.push_back(word.substr(0, n));
      word = word.substr(n);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  Options opt;
  const int parsed = parseArgs(argc, argv, &opt);
  if (parsed >= 0) return parsed;
  if (!hostcli::checkOutputName(kProgram, opt.out.c_str(), {".png"})) return hostcli::kUsage;
  // A module built against another interface version is refused before any resource is read.
  if (VkGresInterfaceVersion() != VK_GRES_INTERFACE_VERSION) {
    std::fprintf(stderr, "vkres_sheet: resource module of another interface version\n");
    return 1;
  }
  std::vector<Image> images;
  for (unsigned i = 0; i < VkGresCount(); ++i) {
    const VK_GRES_RESOURCE* r = VkGresAt(i);
    // A resource is kept only if it passes both the kind filter and the id range.
    if ((opt.kind && r->kind != opt.kind) || r->id < opt.first || r->id > opt.last) continue;
    images.push_back(fromResource(*r));
  }
  // Bitmap files alone still make a sheet. Nothing is written only when no resource is selected
  // and no file is named.
  if (images.empty() && opt.files.empty()) {
    std::fprintf(stderr, "vkres_sheet: no resource%s%s%s; nothing written\n", opt.kind ? " of that kind" : "",
                 opt.idsGiven ? " has an id in " : "",
                 opt.idsGiven ? (std::to_string(opt.first) + "-" + std::to_string(opt.last)).c_str() : "");
    return 1;
  }
  for (const std::string& f : opt.files) {
    Image im;
    // Files are read after the resources, so they come last on the sheet. The first unusable file
    // ends the run before anything is written.
    if (!hostcli::checkInputFile(kProgram, f.c_str())) return 1;
    if (!fromBmp(f, &im)) {
      std::fprintf(stderr, "vkres_sheet: %s is not a bitmap file it can read\n", f.c_str());
      return 1;
    }
    images.push_back(im);
  }

  // Flow layout: each cell holds the magnified picture (large ones at their real size only),
  // the real-size picture beside it (pointers over a light and a dark ground), and below them
  // the caption (title, then subject), wrapped to the cell's width.
  const double pageWidth = 1600, margin = 10, gap = 14, lineHeight = 12;
  struct Placed {
    double x, y, w, h;
    unsigned scale;
    std::vector<std::string> title, subject;
  };
  // A 1x1 scratch surface gives a context for measuring captions at size 10, because the page
  // surface can only be made once every cell is placed and the page height is known.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* measure = cairo_create(scratch);
  cairo_select_font_face(measure, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(measure, 10);
  std::vector<Placed> placed;
  // y starts below the 24-pixel band kept for the heading.
  double x = margin, y = margin + 24, rowHeight = 0;
  for (const Image& im : images) {
    // Pictures over 64 pixels on a side are shown once at real size, so their scale is 1.
    const unsigned s = (im.width > 64 || im.height > 64) ? 1 : opt.scale;
    // The cell width holds the magnified copy, an 8-pixel gap and the real-size copies. A 32x32
    // pointer at scale 3 is 96 + 8 + 64 + 4 = 172. A 16-pixel bitmap is 48 + 8 + 16 = 72, which is
    // raised to the minimum of 118.
    double w = im.width * s + (s > 1 ? 8 + im.width * (im.pointer ? 2 : 1) + (im.pointer ? 4 : 0) : 0);
    w = std::max(w, 118.0);
    Placed p{0, 0, w, 0, s, wrap(measure, im.title, w), wrap(measure, im.subject, w)};
    // The picture height, plus lineHeight per caption line, plus 4. A 32-pixel picture at scale 3
    // with one title line and one subject line is 96 + 24 + 4 = 124.
    p.h = im.height * s + lineHeight * double(p.title.size() + p.subject.size()) + 4;
    // A cell that would cross the right margin starts a new row, placed below the tallest cell of
    // the row before.
    if (x + w > pageWidth - margin) {
      x = margin;
      y += rowHeight + gap;
      rowHeight = 0;
    }
    p.x = x;
    p.y = y;
    x += w + gap;
    rowHeight = std::max(rowHeight, p.h);
    placed.push_back(std::move(p));
  }
  cairo_destroy(measure);
  cairo_surface_destroy(scratch);
  // The page ends one margin below the tallest cell of the last row.
  const double pageHeight = y + rowHeight + margin;

  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(pageWidth), int(pageHeight));
  cairo_t* cr = cairo_create(surface);
  // With antialiasing off, each magnified pixel stays a sharp square.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  setColor(cr, 0xFFFFFF);
  cairo_paint(cr);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_font_size(cr, 14);
  setColor(cr, 0x000000);
  cairo_move_to(cr, margin, margin + 14);
  char head[128];
  std::snprintf(head, sizeof head, "VK_GRES: %u resources (%zu shown), pictures magnified %ux and at real size",
                VkGresCount(), images.size(), opt.scale);
  cairo_show_text(cr, head);
  cairo_set_font_size(cr, 10);

  for (size_t i = 0; i < images.size(); ++i) {
    const Image& im = images[i];
    const Placed& p = placed[i];
    // The magnified copy is drawn over a chequer of 0xE8E8E8 and white, so transparent pixels show
    // as a pattern.
    drawImage(cr, im, p.x, p.y, p.scale, 0xE8E8E8, 0xFFFFFF);
    if (p.scale > 1) {
      const double rx = p.x + im.width * p.scale + 8;
      // Real-size copies go over white and, for pointers, also over dark grey 4 pixels further
      // right. These match the widths reserved in the layout.
      drawImage(cr, im, rx, p.y, 1, 0xFFFFFF, 0xFFFFFF);
      if (im.pointer) drawImage(cr, im, rx + im.width + 4, p.y, 1, 0x404040, 0x404040);
    }
    if (im.pointer) {
      // Hot spot: a red frame around its pixel (the resource counts y from the bottom).
      const double hx = p.x + im.hotX * p.scale, hy = p.y + (im.height - 1 - im.hotY) * p.scale;
      // For hotY 0 on a 32-high pointer at scale 3, hy is p.y + 93, the bottom row. Antialiasing
      // is on only for this frame and is switched off again afterwards.
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
      cairo_set_source_rgb(cr, 1, 0, 0);
      cairo_set_line_width(cr, 1);
      // The rectangle sits on half-pixel lines, so the 1-pixel stroke covers whole pixels just
      // outside the hot spot's square.
      cairo_rectangle(cr, hx - 0.5, hy - 0.5, p.scale + 1, p.scale + 1);
      cairo_stroke(cr);
      cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    }
    // Captions start under the magnified picture, each baseline lineHeight lower than the last:
    // title lines in black, then subject lines in grey.
    double ty = p.y + im.height * p.scale;
    setColor(cr, 0x000000);
    for (const std::string& l : p.title) {
      ty += lineHeight;
      cairo_move_to(cr, p.x, ty);
      cairo_show_text(cr, l.c_str());
    }
    setColor(cr, 0x505050);
    for (const std::string& l : p.subject) {
      ty += lineHeight;
      cairo_move_to(cr, p.x, ty);
      cairo_show_text(cr, l.c_str());
    }
  }
  cairo_destroy(cr);
  // The status is checked only after the surface and font caches are released, so both outcomes
  // clean up the same way.
  const cairo_status_t st = cairo_surface_write_to_png(surface, opt.out.c_str());
  cairo_surface_destroy(surface);
  // Let the font caches go, so that leak checkers see a clean exit.
  cairo_debug_reset_static_data();
  FcFini();
  if (st != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "vkres_sheet: cannot write %s: %s\n", opt.out.c_str(), cairo_status_to_string(st));
    return 1;
  }
  return 0;
}
