// The palette, host texts, and Draw, which every picture format of the
// backends (picture.cpp) is drawn with.
#include <cstdint>

#include "chart.h"
#include "draw.h"
#include "layout.h"

namespace gsw {
namespace {

constexpr uint32_t kPalette[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};
// Indices into kPalette. Index 15, white, is left out because Draw paints the page white.
constexpr int kDefaultOrder[] = {1, 4, 2, 5, 6, 3, 9, 12, 10, 13, 8, 11, 14, 0, 7};

// Windows-1252 code points of the bytes 0x80 to 0x9F; 0 where none is
// defined.
constexpr uint16_t kCp1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178,
};

// Handles code points up to 0xFFFF, the most CleanText passes; there is no four-byte form. 0x20AC
// becomes E2 82 AC.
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

// Walks the string one sequence at a time: the lead byte sets the length and the top bits of cp,
// and each following byte adds six more.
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
    // Keeps the reads of s[i + k] below inside the string.
    if (i + len > s.size()) return false;
    for (int k = 1; k < len; ++k) {
      const unsigned char t = s[i + k];
      if ((t & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (t & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past 0x10FFFF: E0 80 80 decodes to 0, below
    // 0x800. Two-byte forms need no test, since a lead of 0xC2 already gives at least 0x80.
    if ((len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) ||
        (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
      return false;
    i += len;
  }
  return true;
}

}  // namespace

Rgb Palette(int index) {
  // The second modulo brings negative indices into range: -1 gives -1 + 16 = 15, and 17 gives 1.
  const uint32_t v = kPalette[((index % 16) + 16) % 16];
  return {((v >> 16) & 0xFF) / 255.0, ((v >> 8) & 0xFF) / 255.0, (v & 0xFF) / 255.0};
}

// The chart's own colors repeat when there are more series than colors. Without any, the 15
// defaults repeat, so series 15 looks like series 0. k must not be negative.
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
    // The cast matters where char is signed: without it, bytes from 0x80 up would compare below
    // 0x20 and turn into spaces.
    for (char ch : raw) out += (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F) ? ' ' : ch;
    return out;
  }
  // Not UTF-8, so each byte is read as Windows-1252: 0x80 becomes 0x20AC, the undefined 0x81 a
  // question mark, and 0xE9, its own code point, C3 A9.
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

void Draw(Canvas *cv, const Chart &c, double width, double height) {
  cv->Save();
  cv->SetColor(Rgb{1, 1, 1});
  cv->Paint();
  const bool has_data =
      c.rows > 0 && c.cols > 0 && c.values.size() == static_cast<size_t>(c.rows) * c.cols;
  // This range test relies on kPie2D and kHighLowClose being the lowest and highest kinds. A kind
  // between them without a case below is drawn by DrawHighLowClose.
  if (!has_data || c.kind < kPie2D || c.kind > kHighLowClose) {
    const double top = DrawTitle(cv, c, width);
    SetFont(cv, 16);
    cv->SetColor(Rgb{0.4, 0.4, 0.4});
    DrawText(cv, "no data", width / 2, (top + height) / 2, 0.5, 0.5);
  } else {
    switch (c.kind) {
      case kPie2D:
      case kPie3D: DrawPie(cv, c, width, height); break;
      case kBar2D:
      case kBar3D: DrawBars(cv, c, width, height); break;
      case kGantt: DrawGantt(cv, c, width, height); break;
      case kLine:
      case kLog: DrawLines(cv, c, width, height); break;
      case kArea: DrawArea(cv, c, width, height); break;
      case kScatter: DrawScatter(cv, c, width, height); break;
      case kPolar: DrawPolar(cv, c, width, height); break;
      default: DrawHighLowClose(cv, c, width, height); break;
    }
  }
  cv->Restore();
}

}  // namespace gsw
