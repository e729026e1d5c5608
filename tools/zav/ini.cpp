// zav ini: reads and writes INI files with the library's profile functions.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli.h"
#include "zav.h"

namespace zav::cli {

namespace {

// Runs one INI action per call and returns its exit status. Ini takes the words apart, checks how
// many the action needs and asks Unreadable about the file; Get, Keys or Set then makes the
// library call on the path LibraryPath gives. Get and Keys use the same library function, told
// apart by a null key, and repeat the call with a larger buffer when the first is too small. Bad
// usage and unreadable files end in status 2, a failed library call or a missing key in status 1.
// Nothing is kept between the steps except the file itself.
constexpr char kUsage[] =
    "usage: zav ini get FILE SECTION KEY\n"
    "       zav ini set FILE SECTION KEY VALUE\n"
    "       zav ini set --delete FILE SECTION [KEY]\n"
    "       zav ini keys FILE [SECTION]\n"
    "\n"
    "Reads and writes the INI file FILE as the library's profile functions\n"
    "do. Section and key names match whatever the case of their letters;\n"
    "blanks around names and values do not count, and quotes around a value\n"
    "are dropped; lines starting with ';' are comments.\n"
    "\n"
    "  get    prints the value of KEY in SECTION; status 1 when it is missing\n"
    "  set    sets KEY in SECTION to VALUE, creating the file or the section\n"
    "         when missing and keeping the rest of the file as it is\n"
    "         (comments, order, line ends); with --delete it removes KEY, or\n"
    "         without KEY the whole SECTION\n"
    "  keys   prints the keys of SECTION, or without SECTION the sections,\n"
    "         one name a line\n"
    "\n"
    "FILE is a path (relative to the current folder). Writers in several\n"
    "processes at once never lose each other's keys, and the file is\n"
    "replaced in one step.\n"
    "Errors are one line on standard error, with status 2 for bad usage and\n"
    "for a FILE that cannot be read (missing, except for set; a folder; a\n"
    "pipe; no permission), status 1 for a write that fails.\n";

int Usage(const std::string &text) {
  std::fprintf(stderr, "zav ini: %s (zav ini --help)\n", text.c_str());
  return 2;
}

// Hides the Fail(zav_status) of cli.h within this file: this one returns status 1 to its caller
// instead of ending the call, so its result has to be returned.
int Fail(const std::string &text) {
  std::fprintf(stderr, "zav ini: %s\n", text.c_str());
  return 1;
}

// Why FILE cannot be read, if it cannot. The library reads a missing,
// unreadable or special file as an empty profile, which would answer "no
// such key" or an empty list for a file the user mistyped; `set` may create
// a missing file.
std::optional<std::string> Unreadable(const std::string &file, bool may_be_missing) {
  std::error_code ec;
  // The overload with an error code reports a failed lookup in ec instead of throwing. It follows
  // symbolic links, so a link to a regular file passes the tests below.
  const std::filesystem::file_status st = std::filesystem::status(file, ec);
  if (!std::filesystem::exists(st)) {
    // Only a lookup that says "not found" is excused for set. Any other failed lookup, such as a
    // folder that may not be searched, also counts as not existing here but is still reported.
    if (may_be_missing && st.type() == std::filesystem::file_type::not_found) return std::nullopt;
    return ec ? ec.message() : std::string(std::strerror(ENOENT));
  }
  if (std::filesystem::is_directory(st)) return std::string(std::strerror(EISDIR));
  // Has to come before the trial open: opening a pipe for reading can block until something writes
  // to it.
  if (!std::filesystem::is_regular_file(st)) return std::string("not a regular file");
  // Opened only to learn whether reading is permitted, which the file's type does not tell; the
  // handle is closed at once.
  FILE *f = std::fopen(file.c_str(), "rb");
  if (f == nullptr) return std::string(std::strerror(errno));
  std::fclose(f);
  return std::nullopt;
}

int CannotRead(const std::string &file, const std::string &why) {
  std::fprintf(stderr, "zav ini: %s: %s\n", file.c_str(), why.c_str());
  return 2;
}

// FILE as the library takes it: a name with a folder, so that it is the
// file the user named and not one beside WIN.INI.
std::string LibraryPath(const std::string &file) {
  // Worked out from the text of the path and the current folder, so it also serves a file that set
  // has yet to create: "a.ini" in /srv/app becomes "/srv/app/a.ini".
  return std::filesystem::absolute(std::filesystem::path(file)).lexically_normal().string();
}

int Get(const std::string &file, const std::string &section, const std::string &key) {
  std::vector<char> buf(256);
  zav_result r{};
  zav_status st = zav_profile_get(LibraryPath(file).c_str(), section.c_str(), key.c_str(),
                                  buf.data(), buf.size(), &r);
  // A value that does not fit is fetched again at the size the library asked for: with r.needed at
  // 300, the buffer grows from 256 to 300 bytes and the second call fills it.
  if (st == ZAV_NO_FIT) {
    buf.resize(r.needed);
    st = zav_profile_get(LibraryPath(file).c_str(), section.c_str(), key.c_str(), buf.data(),
                         buf.size(), &r);
  }
  if (st == ZAV_NOT_FOUND)
    return Fail(file + ": no key '" + key + "' in section '" + section + "'");
  if (st != ZAV_OK) return Fail(file + ": " + zav_status_text(st));
  // Writes the counted length rather than a zero-terminated string; the line end is added here
  // because the value comes without one.
  std::fwrite(buf.data(), 1, r.length, stdout);
  std::fputc('\n', stdout);
  return 0;
}

int Keys(const std::string &file, const std::string *section) {
  std::vector<char> buf(4096);
  zav_result r{};
  // A null section asks for the names of the sections, a null key for the names of the keys in a
  // section.
  const char *sec = section != nullptr ? section->c_str() : nullptr;
  zav_status st = zav_profile_get(LibraryPath(file).c_str(), sec, nullptr, buf.data(),
                                  buf.size(), &r);
  if (st == ZAV_NO_FIT) {
    buf.resize(r.needed);
    st = zav_profile_get(LibraryPath(file).c_str(), sec, nullptr, buf.data(), buf.size(), &r);
  }
  if (st != ZAV_OK) return Fail(file + ": " + zav_status_text(st));
  std::fwrite(buf.data(), 1, r.length, stdout);  // one name a line
  return 0;
}

// A null value removes the key, and a null key with it removes the whole section, so callers pass
// null and not an empty string to delete.
int Set(const std::string &file, const std::string &section, const std::string *key,
        const std::string *value) {
  if (zav_profile_set(LibraryPath(file).c_str(), section.c_str(),
                      key != nullptr ? key->c_str() : nullptr,
                      value != nullptr ? value->c_str() : nullptr) != ZAV_OK)
    return Fail(file +
                ": cannot write it, or the names or the value cannot be written "
                "(a line break, an empty key, a key holding '=')");
  return 0;
}

int Ini(Args &args) {
  bool erase = false;
  std::vector<std::string> w;
  // Caught here so that a mistake prints the one line of Usage; left to main, it would print the
  // whole usage text. The flag is taken first, since Positionals rejects option words that are
  // still there.
  try {
    erase = args.Flag("--delete");
    w = args.Positionals();
  } catch (const UsageError &e) {
    return Usage(e.text);
  }
  if (w.empty()) return Usage("expects get, set or keys");
  const std::string &verb = w[0];
  if (erase && verb != "set") return Usage("--delete goes with set");
  if (verb != "get" && verb != "keys" && verb != "set")
    return Usage("unknown action '" + verb + "'; expects get, set or keys");
  // The counts include the action itself, so "get FILE SECTION KEY" makes 4 words. These checks
  // have to precede the indexing of w below.
  if (verb == "get") {
    if (w.size() != 4) return Usage("get expects FILE SECTION KEY");
    if (w[3].empty()) return Usage("get expects a KEY that is not empty");
  } else if (verb == "keys") {
    if (w.size() != 2 && w.size() != 3) return Usage("keys expects FILE [SECTION]");
  } else if (erase) {
    if (w.size() != 3 && w.size() != 4) return Usage("set --delete expects FILE SECTION [KEY]");
  } else if (w.size() != 5) {
    return Usage("set expects FILE SECTION KEY VALUE");
  }
  if (const std::optional<std::string> why = Unreadable(w[1], verb == "set"))
    return CannotRead(w[1], *why);
  if (verb == "get") return Get(w[1], w[2], w[3]);
  if (verb == "keys") return Keys(w[1], w.size() == 3 ? &w[2] : nullptr);
  // The pointers refer to strings in w, which outlives the call. Three words leave the key null,
  // which deletes the section.
  if (erase) return Set(w[1], w[2], w.size() == 4 ? &w[3] : nullptr, nullptr);
  return Set(w[1], w[2], &w[3], &w[4]);
}

const Registration kIni({"ini", "read and write INI files", kUsage, Ini});

}  // namespace

}  // namespace zav::cli
