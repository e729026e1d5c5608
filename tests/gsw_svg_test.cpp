// The SVG writer against cairo's own SVG surface, drawn the way the
// component drew its SVG before it had the writer: for the charts of
// gsw_cases.h the two documents are the same, element for element and byte
// for byte, once the clip groups and clip paths are set aside (cairo narrows
// each element's clip to its pixel box; the writer clips by the whole
// rectangle, the same pixels). The writer's clip groups are closed and
// name the clip paths it defines.
#include <cairo-svg.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "cairo_canvas.h"
#include "chart.h"
#include "gsw_cases.h"
#include "picture.h"

namespace gsw::gsw_svg_test {
namespace {

cairo_status_t Append(void *closure, const unsigned char *data, unsigned int length) {
  static_cast<std::string *>(closure)->append(reinterpret_cast<const char *>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

std::string CairoSvg(const Chart &chart) {
  std::string out;
  cairo_surface_t *surface = cairo_svg_surface_create_for_stream(Append, &out, kWidth, kHeight);
  cairo_t *cr = cairo_create(surface);
  {
    CairoCanvas canvas(cr);
    Draw(&canvas, chart, kWidth, kHeight);
  }
  EXPECT_EQ(cairo_status(cr), CAIRO_STATUS_SUCCESS);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return out;
}

struct Outline {
  std::vector<std::string> lines;  // without clip groups and clip paths
  std::set<std::string> defined, used;
  bool balanced = true;
};

bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// The text between `open` and the next quote after it, or empty.
std::string Between(const std::string &s, const char *open) {
  const size_t at = s.find(open);
  if (at == std::string::npos) return "";
  const size_t from = at + std::strlen(open), to = s.find_first_of("\")", from);
  return to == std::string::npos ? "" : s.substr(from, to - from);
}

Outline WithoutClips(const std::string &svg) {
  Outline o;
  std::vector<bool> clip_groups;  // the open <g> elements: a clip group or not
  std::istringstream in(svg);
  for (std::string line; std::getline(in, line);) {
    if (StartsWith(line, "<clipPath id=\"")) {
      o.defined.insert(Between(line, "id=\""));
      std::getline(in, line);  // its path
      std::getline(in, line);  // </clipPath>
      continue;
    }
    if (StartsWith(line, "<g clip-path=")) {
      o.used.insert(Between(line, "url(#"));
      clip_groups.push_back(true);
      continue;
    }
    if (StartsWith(line, "<g id=\"surface")) line = "<g id=\"surface1\">";
    if (StartsWith(line, "<g")) clip_groups.push_back(false);
    if (line == "</g>") {
      if (clip_groups.empty()) {
        o.balanced = false;
      } else {
        const bool clip = clip_groups.back();
        clip_groups.pop_back();
        if (clip) continue;
      }
    }
    o.lines.push_back(line);
  }
  o.balanced = o.balanced && clip_groups.empty();
  return o;
}

void ExpectCairosDocument(const Chart &chart, const std::string &name) {
  SCOPED_TRACE(name);
  std::string mine;
  ASSERT_TRUE(RenderSvg(chart, &mine));
  const Outline a = WithoutClips(CairoSvg(chart)), b = WithoutClips(mine);
  EXPECT_TRUE(b.balanced);
  for (const std::string &id : b.used) EXPECT_EQ(b.defined.count(id), 1u) << id;
  const size_t n = std::min(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < n; ++i) ASSERT_EQ(a.lines[i], b.lines[i]) << "line " << i;
  EXPECT_EQ(a.lines.size(), b.lines.size());
}

TEST(GswSvgTest, EveryKindAndBitWritesCairosElements) {
  for (int kind = kPie2D; kind <= kHighLowClose; ++kind)
    ExpectCairosDocument(Sample(kind), "kind " + std::to_string(kind));
  for (const BitCase &b : kBitCases) {
    Chart c = Sample(b.kind);
    c.style |= b.style;
    c.stats |= b.stats;
    ExpectCairosDocument(c, "kind " + std::to_string(b.kind) + " style " +
                                std::to_string(b.style) + " stats " + std::to_string(b.stats));
  }
}

TEST(GswSvgTest, OddExtremeAndRandomChartsWriteCairosElements) {
  int n = 0;
  for (const std::vector<Chart> &set : {OddCharts(), ExtremeCharts(), RandomCharts()})
    for (const Chart &c : set) ExpectCairosDocument(c, "chart " + std::to_string(n++));
}

}  // namespace
}  // namespace gsw::gsw_svg_test
