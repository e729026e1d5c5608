// The palette, host texts, and the two picture formats drawn from one
// routine: an ARGB image surface written as PNG, and an SVG surface of the
// same size, both fed by Draw.
#include <cairo-svg.h>

#include <cstdint>

#include "chart.h"
#include "draw.h"
#include "canvas.h"

namespace gsw {
namespace {

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
constexpr int kDefaultOrder[] = {1, 4, 2, 5, 6, 3, 9, 12, 10, 13, 8, 11, 14, 0, 7};

// Windows-1252 code points of the bytes 0x80 to 0x9F; 0 where none is
// defined.
constexpr uint16_t kCp1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

void AppendUtf8(std::string *out, uint32_t cp) {
  if (cp < 0x80) {
    *out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    *out += static_cast<char>(0xC0 | (cp >> 6));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    *out += static_cast<char>(0xE0 | (cp >> 12));
    *out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    *out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

bool ValidUtf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char b = s[i];
    int len;
    uint32_t cp;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      len = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      len = 3, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      len = 4, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

cairo_status_t AppendBytes(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

Rgb Palette(int index) {
  const uint32_t v = kPalette[((index % 16) + 16) % 16];
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

Rgb SeriesColor(const Chart &chart, int k) {
  if (!chart.colors.empty())
    return Palette(chart.colors[static_cast<size_t>(k) % chart.colors.size()]);
  constexpr int n = sizeof kDefaultOrder / sizeof kDefaultOrder[0];
  return Palette(kDefaultOrder[k % n]);
}

std::string CleanText(const char *text) {
  if (text == nullptr) return "";
  std::string raw;
  for (size_t i = 0; i < 255 && text[i] != '\0'; ++i) raw += text[i];
  std::string out;
  if (ValidUtf8(raw)) {
    for (char ch : raw) out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ? ' ' : ch;
    return out;
  }
  for (char ch : raw) {
    const unsigned char b = ch;
    if (b < 0x20 || b == 0x7F)
      out += ' ';
    else if (b < 0x80)
      out += ch;
    else if (b < 0xA0)
      AppendUtf8(&out, kCp1252[b - 0x80] ? kCp1252[b - 0x80] : '?');
    else
      AppendUtf8(&out, b);
  }
  return out;
}

void Draw(cairo_t *cr, const Chart &c, double width, double height) {
  cairo_save(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const bool has_data =
      c.rows > 0 && c.cols > 0 && c.values.size() == static_cast<size_t>(c.rows) * c.cols;
  if (!has_data || c.kind < kPie2D || c.kind > kHighLowClose) {
    const double top = DrawTitle(cr, c, width);
    SetFont(cr, 16);
    SetColor(cr, Rgb{0.4, 0.4, 0.4});
    DrawText(cr, "no data", width / 2, (top + height) / 2, 0.5, 0.5);
  } else {
    switch (c.kind) {
      case kPie2D:
      case kPie3D: DrawPie(cr, c, width, height); break;
      case kBar2D:
      case kBar3D: DrawBars(cr, c, width, height); break;
      case kGantt: DrawGantt(cr, c, width, height); break;
      case kLine:
      case kLog: DrawLines(cr, c, width, height); break;
      case kArea: DrawArea(cr, c, width, height); break;
      case kScatter: DrawScatter(cr, c, width, height); break;
      case kPolar: DrawPolar(cr, c, width, height); break;
      default: DrawHighLowClose(cr, c, width, height); break;
    }
  }
  cairo_restore(cr);
}

bool RenderPng(const Chart &chart, std::string *out) {
  out->clear();
  cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  Draw(cr, chart, kWidth, kHeight);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_flush(surface);
  ok = ok && cairo_surface_write_to_png_stream(surface, AppendBytes, out) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

bool RenderSvg(const Chart &chart, std::string *out) {
  out->clear();
  cairo_surface_t *surface =
      cairo_svg_surface_create_for_stream(AppendBytes, out, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  Draw(cr, chart, kWidth, kHeight);
  bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  ok = ok && cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  return ok;
}

}  // namespace gsw
