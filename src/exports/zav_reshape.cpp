// The modern insertion, transpose and template fill (zav.h).
#include <vector>

#include "call.h"
#include "insert.h"
#include "template.h"
#include "transpose.h"
#include "zav.h"

namespace {

// A private copy of a source table with room for its end repair: the
// insertions repair the source's end in place, the host's source stays as
// it is.
struct SourceCopy {
  // Has to be read before data() is used: after a failure bytes is empty and there is no text
  // behind the pointer.
  zav_status status = ZAV_OK;
  std::vector<char> bytes;

  // Copies length bytes of source. A null source is bad input even when length is 0, while an
  // empty non-null source is accepted and gives four zero bytes.
  SourceCopy(const char *source, size_t length) {
    // The limit keeps length + 4 within int32_t for size(). A zero byte inside the text is refused
    // because it would end the text early for code that looks for the terminator.
    if (source == nullptr || length >= static_cast<size_t>(INT32_MAX) - 8 ||
        std::memchr(source, 0, length) != nullptr) {
      status = ZAV_BAD_INPUT;
      return;
    }
    try {
      // The four extra bytes hold a CR, an LF and the terminating zero, with one to spare. A
      // source of 3 bytes gives a size() of 7, with zeros at offsets 3 to 6.
      bytes.assign(length + 4, 0);
    } catch (...) {
      status = ZAV_NO_MEMORY;
      return;
    }
    std::memcpy(bytes.data(), source, length);
  }
  char *data() { return bytes.data(); }
  int32_t size() const { return static_cast<int32_t>(bytes.size()); }
};

enum class Insertion { kRow, kColumn, kConstant };

// Common body of the three insertions. The positions at and source_at go through unchecked, and
// what they count, rows or columns, depends on what.
zav_status Insert(Insertion what, char *table, size_t length, size_t capacity, int32_t at,
                  const char *source, size_t source_length, int32_t source_at,
                  const zav_options *options, zav_result *result) {
  // Built outside the lambda so that sep.text stays valid for however many times the frame runs
  // the operation.
  const zav::SeparatorText sep(options);
  return zav::ModernCall(table, length, capacity, options, result,
                         [&](char *buffer, int32_t size) {
                           // The copy is made inside the operation because the frame may run it
                           // again on a copy of the table, and each run must start from a source
                           // whose end is not yet repaired.
                           SourceCopy src(source, source_length);
                           // The lambda returns nothing, so a failed copy reaches the frame
                           // through ReportStatus, before the table has been touched by the
                           // insertion.
                           if (src.status != ZAV_OK) return zav::ReportStatus(src.status);
                           switch (what) {
                             case Insertion::kRow:
                               zav::ZavInsertRow_C(buffer, size, at, src.data(), src.size(),
                                                   source_at, sep.text);
                               break;
                             // The argument order differs from the row case: here the source and
                             // its size come before at. Both positions are int32_t, so the
                             // compiler does not notice if they are swapped.
                             case Insertion::kColumn:
                               zav::ZavInsertCol_C(buffer, size, src.data(), src.size(), at,
                                                   source_at, sep.text);
                               break;
                             case Insertion::kConstant:
                               zav::ZavInsertConstCol_C(buffer, size, src.data(), src.size(),
                                                        at, source_at, sep.text);
                               break;
                           }
                         });
}

}  // namespace

extern "C" {

zav_status zav_insert_row(char *table, size_t length, size_t capacity, int32_t before_row,
                          const char *source, size_t source_length, int32_t source_row,
                          const zav_options *options, zav_result *result) {
  return Insert(Insertion::kRow, table, length, capacity, before_row, source, source_length,
                source_row, options, result);
}

zav_status zav_insert_column(char *table, size_t length, size_t capacity, int32_t before_col,
                             const char *source, size_t source_length, int32_t source_col,
                             const zav_options *options, zav_result *result) {
  return Insert(Insertion::kColumn, table, length, capacity, before_col, source, source_length,
                source_col, options, result);
}

zav_status zav_insert_constant_column(char *table, size_t length, size_t capacity,
                                      int32_t before_col, const char *source,
                                      size_t source_length, int32_t source_col,
                                      const zav_options *options, zav_result *result) {
  return Insert(Insertion::kConstant, table, length, capacity, before_col, source,
                source_length, source_col, options, result);
}

zav_status zav_transpose(char *table, size_t length, size_t capacity,
                         const zav_options *options, zav_result *result) {
  const zav::SeparatorText sep(options);
  // The transpose reads the text's shape in one pass, which also checks it
  // for zero bytes.
  const bool check_zero = !zav::TextChecked(options);
  // kByOperation leaves the zero-byte check to the transpose, which gets check_zero for it. The
  // two belong together: dropping check_zero while keeping kByOperation would leave the text
  // unchecked.
  return zav::ModernCall(
      table, length, capacity, options, result,
      [&](char *buffer, int32_t size) {
        // The original length goes along beside the buffer size, so the text's end need not be
        // searched for.
        zav::ZavMatrixTranspose_C(buffer, size, static_cast<int32_t>(length), sep.text,
                                  check_zero);
      },
      /*kept=*/0, zav::ZeroCheck::kByOperation);
}

zav_status zav_template(char *table, size_t length, size_t capacity, const char *mask,
                        const zav_rect *range, const zav_options *options,
                        zav_result *result) {
  const zav::SeparatorText sep(options);
  // A null range becomes four zeros, the same as a caller passing an all-zero rectangle.
  const zav_rect r = range != nullptr ? *range : zav_rect{0, 0, 0, 0};
  return zav::ModernCall(table, length, capacity, options, result,
                         [&](char *buffer, int32_t size) {
                           // The mask comes before the size here, unlike in the other calls. It is
                           // the caller's pointer, handed on without a copy or a null check.
                           zav::ZavTemplate_C(buffer, mask, size, r.first_row, r.first_col,
                                              r.last_row, r.last_col, sep.text,
                                              zav::ZeroFillsRoom(options));
                         });
}

}  // extern "C"
