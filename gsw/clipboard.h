// The clipboard of the posix build: a folder holding the chart written last
// as clipboard.png and clipboard.svg. The folder is ZAVLIB_CLIPBOARD_DIR,
// else $XDG_RUNTIME_DIR/zavlib, else ~/.cache/zavlib; it is created when
// missing.
#ifndef ZAV_GSW_CLIPBOARD_H
#define ZAV_GSW_CLIPBOARD_H

#include <filesystem>
#include <string>

namespace gsw {

// The folder as the environment names it; empty when it names none.
std::filesystem::path ClipboardDir();

// Replaces both pictures. Each is written in full to a new temporary file
// in the folder and then renamed over its name, so a reader sees either the
// old or the new picture, never part of one. On failure nothing is left
// behind and false is returned.
bool WriteClipboard(const std::string &png, const std::string &svg);

}  // namespace gsw

#endif  // ZAV_GSW_CLIPBOARD_H
