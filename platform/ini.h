// Profile text: reading and editing the text of an INI file, with the rules
// of the Windows profile functions. Pure text in, text out: no files, no
// locks, no OS calls, so every backend can use it (or leave it for the
// system's own profile functions).
//
// Reading
//   - A section starts at a line "[name]" (leading blanks allowed; the name
//     runs to the line's last ']'); a key line is "name=value". Names are
//     trimmed of blanks and compared with ASCII letters folded; values are
//     trimmed, and one pair of matching single or double quotes around a
//     value is dropped.
//   - Lines starting with ';' are comments; blank lines, comments and lines
//     without '=' belong to no key and are only kept. Text before the first
//     section belongs to no section.
//   - The first section of a name and, in it, the first key of a name count;
//     later repeats are kept in the file and not read.
//
// Editing keeps every other byte of the file: comments, blank lines, order,
// other sections and their line ends. New lines take the line end of the
// file's first line (the caller's choice for a file without one).
#ifndef ZAV_PLATFORM_INI_H
#define ZAV_PLATFORM_INI_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zav::ini {

// The value of `key` in `section`, quotes removed; nullopt when missing.
std::optional<std::string_view> Find(std::string_view text, std::string_view section,
                                     std::string_view key);
// The names of the keys of `section` (first spelling, each name once), in
// file order; empty when the section is missing.
std::vector<std::string_view> Keys(std::string_view text, std::string_view section);
// The names of the sections, each name once, in file order.
std::vector<std::string_view> Sections(std::string_view text);

// What GetPrivateProfileString reports for `text`: a null section lists the
// sections, a null key the keys of `section` (names ended by a zero, the
// list by another zero), otherwise the key's value or `def` (null: "",
// trailing spaces dropped). Never writes at or beyond buf + length. Returns
// the bytes copied without the final zero; a value cut to fit returns
// length - 1, a list cut to fit ends with two zeros and returns length - 2
// (0 when length is 1 or 2). Nothing is written for a null buf or length 0.
uint32_t Read(std::string_view text, const char *section, const char *key, const char *def,
              char *buf, uint32_t length);

// The text after WritePrivateProfileString(section, key, value): a null key
// removes every section of that name, a null value the key (every line of
// it in the section that counts), otherwise the key is set (its line
// replaced, or a new line after the section's last key, or a new section at
// the end of the text). nullopt when the write is refused: a null section,
// a CR or LF in any text (it would split the line), a key that is empty
// after trimming, holds '=' or starts with '[' or ';' (it could not be read
// back). `line_end` is used when the text has no line end of its own.
std::optional<std::string> Edit(std::string_view text, const char *section, const char *key,
                                const char *value, std::string_view line_end);

}  // namespace zav::ini

#endif  // ZAV_PLATFORM_INI_H
