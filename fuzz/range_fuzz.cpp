// The chart range and label texts: GetRange, GetColNbRange, GetRowNbRange
// and GetGSWLabelsCol on arbitrary texts, then the labels and legends that
// such a range reads from a small block (GetGSWLabel, GetGSWLegend).
//
// Property checked:
//   - GetRange writes nothing but the upper-cased text (no byte past its
//     zero changes, the text keeps its length) and returns 0 or 1; on 1 both
//     rows are at least 1 and both columns are not 0, and each cell's fields
//     are those GetColNbRange and GetRowNbRange give for its text;
//   - GetGSWLabelsCol is -1 for more than two characters, 0 for "" and "0";
//   - a label or legend list holds at most as many texts as the range has
//     rows or columns, each text lies in its block before the fill limit and
//     is at most a cell text long; no block is leaked, also when the text
//     block cannot be had; no crash, no sanitizer report.
//
// Input layout: byte 0 when non-zero makes the text block's allocation
// fail; byte 1 the separator (0 means TAB); then the range text, the label
// column text and the legend row number (ASCII), each ended by a zero byte
// (the range cut at 64 bytes, the others at 8), then the block (2 KB at most).
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "datablock.h"
#include "harness.h"
#include "number.h"
#include "ranges.h"
#include "testing.h"

namespace {

constexpr size_t kMaxRange = 64;
constexpr size_t kMaxText = 2048;
// Texts a list may take at most: each adds two bytes, the fill stops past
// the limit.
constexpr int64_t kMaxTexts = zav::kTextBlockFill / 2 + 2;

std::vector<char> Cut(std::vector<char> t, size_t max) {
  if (t.size() > max) t.resize(max);
  return t;
}

void CheckList(const char *const *texts, int16_t count, int64_t cells, const zav::GlobalBlock &b) {
  if (count < 0 || count > cells) std::abort();
  const char *base = b.data();
  for (int16_t k = 0; k < count; ++k) {
    const char *t = texts[k];
    if (t < base || t >= base + zav::kTextBlockFill + zav::kCellTextMax) std::abort();
    if (strnlen(t, zav::kCellTextMax + 1) > static_cast<size_t>(zav::kCellTextMax)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > kMaxText + 3 * kMaxRange) return 0;
  zav::fuzz::Input in(data, size);
  const bool fail = in.Byte() != 0;
  const uint8_t s = in.Byte();
  const char sep[2] = {static_cast<char>(s), 0};
  const std::vector<char> range = Cut(in.Text(), kMaxRange);
  std::vector<char> label = Cut(in.Text(), 8), legend = Cut(in.Text(), 8);
  label.push_back(0);
  legend.push_back(0);
  zav::fuzz::Buffer text(range, 0);
  zav::fuzz::Buffer block(in.Text(), 0);

  ZavSetMessageHook(zav::fuzz::Quiet, nullptr);
  const int live = zav::testing::LiveBlocks();
  zav::cell_coord left{}, right{};
  const int16_t valid = zav::GetRange(&left, &right, text.data());
  text.Check();
  if (std::strlen(text.data()) != range.size()) std::abort();
  if (valid != 0 && valid != 1) std::abort();
  if (valid == 1) {
    if (left.row < 1 || right.row < 1 || left.col == 0 || right.col == 0) std::abort();
    std::string first(text.data());
    const std::string second = first.substr(first.find(':') + 1);
    first.resize(first.find(':'));
    if (zav::GetRowNbRange(first.c_str()) != left.row ||
        zav::GetColNbRange(first.c_str()) != left.col ||
        zav::GetRowNbRange(second.c_str()) != right.row ||
        zav::GetColNbRange(second.c_str()) != right.col)
      std::abort();
  }
  const int32_t lab_col = zav::GetGSWLabelsCol(label.data());
  const size_t lab_len = std::strlen(label.data());
  if (lab_len > 2 && lab_col != -1) std::abort();
  if ((lab_len == 0 || std::strcmp(label.data(), "0") == 0) && lab_col != 0) std::abort();

  if (valid == 1) {
    zav::FilterInit(sep);
    if (zav::CheckEndOfFile(block.data(), block.size())) {
      {
        const int64_t rows = int64_t{right.row} - left.row + 1;
        const int64_t cols = int64_t{right.col} - left.col + 1;
        int16_t count = -1;
        if (rows > 0) {
          std::vector<const char *> texts(static_cast<size_t>(rows < kMaxTexts ? rows : kMaxTexts));
          zav::GlobalBlock h;
          if (fail) zav::testing::FailAllocation(1);
          if (zav::GetGSWLabel(block.data(), texts.data(), &h, right, left, lab_col, &count) == 1)
            CheckList(texts.data(), count, rows, h);
          else if (h)
            std::abort();
          zav::testing::FailAllocation(0);
        }
        if (cols > 0) {
          std::vector<const char *> texts(static_cast<size_t>(cols < kMaxTexts ? cols : kMaxTexts));
          zav::GlobalBlock h;
          const int32_t leg_row = zav::ZavAtol(legend.data());
          if (zav::GetGSWLegend(block.data(), texts.data(), &h, right, left, leg_row, &count) == 1)
            CheckList(texts.data(), count, cols, h);
        }
      }
    }
  }
  if (zav::testing::LiveBlocks() != live) std::abort();
  ZavSetMessageHook(nullptr, nullptr);
  return 0;
}
