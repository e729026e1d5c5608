// zav insert-row | insert-col | const-col: a row, a column or a constant
// column from a second text, inserted into a table.
#include <algorithm>
#include <cstdio>

#include "blocks.h"
#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

// Inserts a row, a column or a repeated text into a table that is held whole in memory. Each
// command takes its options, reads its input, estimates how many bytes the insertion can add and
// passes a library call to RunInsert, which runs it in the target's own buffer and prints the
// result. Options have to be taken before the positional words, because Positionals rejects option
// words that are left over. The estimate is only a starting size: RunTable repeats the call with
// more capacity if the library asks for it, so the call must be repeatable.
constexpr char kRowUsage[] =
    "usage: zav insert-row TARGET SOURCE --at ROW [--from ROW] [-t SEP]\n"
    "\n"
    "Prints TARGET with row ROW of SOURCE (--from, default 1) inserted\n"
    "before its row ROW (--at; 1-based). An --at beyond the last row appends\n"
    "the row; a --from beyond SOURCE's rows inserts nothing. Whole rows move,\n"
    "whatever their fields. Either file may be - for standard input.\n"
    "\n"
    "options:\n"
    "  --at ROW     the target row the new row goes before\n"
    "  --from ROW   the source row to insert (default 1)\n"
    "  -t SEP       field separator: one character, \\t or tab (default TAB)\n";

constexpr char kColUsage[] =
    "usage: zav insert-col TARGET SOURCE --at COL [--from COL] [-t SEP]\n"
    "\n"
    "Prints TARGET with a new column before its column COL (--at; 1-based):\n"
    "row k takes field COL of SOURCE's row k (--from, default 1), or an empty\n"
    "cell when SOURCE has no such field or row. An --at beyond the first\n"
    "row's fields appends a last column; rows whose source field is missing\n"
    "then keep their fields as they are. Either file may be - for standard\n"
    "input.\n"
    "\n"
    "options:\n"
    "  --at COL     the target column the new column goes before\n"
    "  --from COL   the source column to take (default 1)\n"
    "  -t SEP       field separator: one character, \\t or tab (default TAB)\n";

constexpr char kConstUsage[] =
    "usage: zav const-col TARGET TEXT --at COL [-t SEP]\n"
    "\n"
    "Prints TARGET with a new column before its column COL (--at; 1-based)\n"
    "holding TEXT in every row. An --at beyond the first row's fields\n"
    "appends a last column. TARGET may be - for standard input; put -- before\n"
    "a TEXT that begins with -.\n"
    "\n"
    "options:\n"
    "  --at COL     the target column the new column goes before\n"
    "  -t SEP       field separator: one character, \\t or tab (default TAB)\n";

// An absent option yields 1 unless it is required, which is how --from defaults to the first row
// or column. Zero and negative numbers are refused, as positions are 1-based.
int32_t PositiveOption(Args &args, const char *name, bool required) {
  const std::optional<std::string> value = args.Option(name);
  if (!value) {
    if (required) throw UsageError{std::string("missing ") + name};
    return 1;
  }
  const int32_t n = ParseNumber(name, *value);
  if (n < 1) throw UsageError{std::string(name) + ": must be 1 or more"};
  return n;
}

// An upper bound on the rows, for sizing only: the added 1 covers a last row without a line end.
// "a\r\nb" gives 2, while "a\r\nb\r\n" gives 3 for its two rows.
size_t Lines(const Text &text) {
  return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
}

// Runs `call` with room to grow in the target; prints the new target.
int RunInsert(Table &target, size_t room, const TableCall &call) {
  // Moves the text out of target, so anything measured on it must be worked out before this point;
  // the callers do so in their arguments. The crlf flag stays behind and restores the input's line
  // ends. A failed library call throws from here and nothing is printed.
  const Text out = RunTable(std::move(target.text), room, call);
  WriteText(out, target.crlf);
  return 0;
}

void TwoFiles(Args &args, Table *target, Table *source) {
  const std::vector<std::string> files = args.Positionals();
  if (files.size() != 2) throw UsageError{"expected TARGET and SOURCE"};
  const auto is_stdin = [](const std::string &f) { return f.empty() || f == "-"; };
  // Standard input can be consumed only once, so two such names are refused before either is read.
  // An empty name counts as standard input just as "-" does.
  if (is_stdin(files[0]) && is_stdin(files[1]))
    throw UsageError{"only one of TARGET and SOURCE can be standard input"};
  *target = ReadWholeTable(files[0], "insert");
  *source = ReadWholeTable(files[1], "insert");
}

int InsertRow(Args &args) {
  const int32_t at = PositiveOption(args, "--at", true);
  const int32_t from = PositiveOption(args, "--from", false);
  const std::string sep = args.Separator();
  Table target, source;
  TwoFiles(args, &target, &source);
  const zav_options o = CheckedOptionsFor(sep);
  // The inserted row is part of SOURCE and so never longer than it, which makes SOURCE's size
  // enough for its text. Rows go in whole, so uneven field counts need no warning here.
  return RunInsert(target, source.text.size() + 64,
                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                     // The source is captured by reference and stays alive in this function, so a
                     // repeated call reads the same bytes.
                     return zav_insert_row(t, length, capacity, at, source.text.data(),
                                           source.text.size(), from, &o, r);
                   });
}

int InsertCol(Args &args) {
  const int32_t at = PositiveOption(args, "--at", true);
  const int32_t from = PositiveOption(args, "--from", false);
  const std::string sep = args.Separator();
  Table target, source;
  TwoFiles(args, &target, &source);
  // Where the new column goes is decided by the first row's fields.
  WarnIfRagged(target.text, SeparatorByte(sep));
  const zav_options o = CheckedOptionsFor(sep);
  // The fields taken from SOURCE together are no longer than SOURCE, and each target row gains at
  // most one separator. With 10 bytes of SOURCE and a target of "a\r\nb\r\n", the room is 10 + 3 +
  // 64 = 77 bytes.
  return RunInsert(target, source.text.size() + Lines(target.text) + 64,
                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                     return zav_insert_column(t, length, capacity, at, source.text.data(),
                                              source.text.size(), from, &o, r);
                   });
}

int ConstCol(Args &args) {
  const int32_t at = PositiveOption(args, "--at", true);
  const std::string sep = args.Separator();
  // Both words are taken as they stand: the second is the text itself and not the name of a file,
  // so "-" means standard input for TARGET alone.
  const std::vector<std::string> words = args.Positionals();
  if (words.size() != 2) throw UsageError{"expected TARGET and TEXT"};
  Table target = ReadWholeTable(words[0], "insert");
  const std::string &text = words[1];
  WarnIfRagged(target.text, SeparatorByte(sep));
  const zav_options o = CheckedOptionsFor(sep);
  // Every row gains the text and one separator. For "ab" and a target of "a\r\nb\r\n" that is (2 +
  // 1) * 3 + 64 = 73 bytes, one row more than needed because Lines counts the empty end.
  return RunInsert(target, (text.size() + 1) * Lines(target.text) + 64,
                   [&](char *t, size_t length, size_t capacity, zav_result *r) {
                     return zav_insert_constant_column(t, length, capacity, at, text.data(),
                                                       text.size(), 0, &o, r);
                   });
}

// Registered while the program's static objects are set up, before main looks up a command. The
// order of these three lines does not matter, since Registration inserts each by name.
const Registration kInsertRow({"insert-row", "insert a row of another table", kRowUsage, InsertRow});
const Registration kInsertCol({"insert-col", "insert a column of another table", kColUsage, InsertCol});
const Registration kConstCol({"const-col", "insert a column holding one text", kConstUsage, ConstCol});

}  // namespace

}  // namespace zav::cli
