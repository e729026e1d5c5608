// Cross-tabulation of records by a row-heading, a title and a value column.
#ifndef ZAV_CROSSTAB_CROSSTAB_H
#define ZAV_CROSSTAB_CROSSTAB_H

#include <cstddef>
#include <cstdint>

#include "block.h"
#include "platform.h"

namespace zav {

// Headings, titles and values are compared and inserted by their first
// kCrossTabCut bytes.
inline constexpr int32_t kCrossTabCut = 400;

// Writes the body of the cross table over the block and returns the title
// line as a result handle (see handoff.h); 0 on failure, the block then as
// the end repair left it. Explicit lists are ";"-separated; an empty or
// null list takes the headings or titles from their column.
// As ZavCrossTab_C, but the title line stays the caller's block instead of
// becoming a result handle (empty on failure). A title line of
// `title_room` bytes or more (its zero included, it would not fit) is
// returned with the body left unwritten, so the caller keeps the block as
// the end repair left it without a copy of its own. A caller that has
// checked the block and knows its text's length passes it as `length`, so
// that no pass over the text looks for its end (-1: not known).
GlobalBlock CrossTab(char *lpData, int32_t size, int16_t row, const char *lpRow,
                     int16_t title, const char *lpTitle, int16_t ValCol, const char *lpSep,
                     size_t title_room = SIZE_MAX, int32_t length = -1);

HGLOBAL ZavCrossTab_C(char *lpData, int32_t size, int16_t row, const char *lpRow,
                      int16_t title, const char *lpTitle, int16_t ValCol,
                      const char *lpSep);

}  // namespace zav

#endif  // ZAV_CROSSTAB_CROSSTAB_H
