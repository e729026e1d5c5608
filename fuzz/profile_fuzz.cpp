// Fuzzes the profile text routines on random INI text: a read into a
// guarded buffer, and a write (set a key, delete a key, delete a section)
// followed by reads of the new text. The first input byte picks the action,
// the second the buffer's length; then the section, key and value texts,
// and the rest is the INI text.
//
// Property: a read never writes at or beyond buf + length, reports fewer
// bytes than length and ends what it wrote with a zero (a list with two);
// a value read is the value Find gives (or the default), cut to length - 1.
// A write that is accepted reads back: a set key gives its value (trimmed,
// one pair of quotes dropped), a deleted key or section is gone, the other
// sections stay in their order, and the same write again changes nothing.
// No crash and no sanitizer report.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness.h"
#include "ini.h"

namespace {

std::string Str(const std::vector<char> &v) { return std::string(v.begin(), v.end()); }

std::string_view Trimmed(std::string_view s) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// What a value reads back as.
std::string ReadBack(std::string_view v) {
  v = Trimmed(v);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::string(v);
}

void CheckRead(std::string_view text, const char *section, const char *key, const char *def,
               uint32_t length) {
  zav::fuzz::Buffer buf(length);
  const uint32_t n = zav::ini::Read(text, section, key, def, buf.data(), length);
  for (size_t i = length; i < length + zav::fuzz::Buffer::kGuard; ++i)
    if (buf.data()[i] != '\x5a') std::abort();
  if (length == 0) {
    if (n != 0) std::abort();
    return;
  }
  if (n >= length || buf.data()[n] != 0) std::abort();
  const bool list = section == nullptr || key == nullptr;
  // A whole list ends with the zero of its last name and one more; a list
  // cut to fit ends with two zeros at length - 2.
  if (list && n > 0 && buf.data()[n - 1] != 0 && !(n == length - 2 && buf.data()[n + 1] == 0))
    std::abort();
  if (!list) {
    std::string want;
    if (const auto v = zav::ini::Find(text, section, key)) {
      want = std::string(*v);
    } else {
      want = def;
      while (!want.empty() && want.back() == ' ') want.pop_back();
    }
    if (want.size() > length - 1) want.resize(length - 1);
    if (n != want.size() || std::memcmp(buf.data(), want.data(), n) != 0) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size > 4096) return 0;
  zav::fuzz::Input in(data, size);
  const uint8_t action = in.Byte();
  const uint32_t length = in.Byte();
  const std::string section = Str(in.Text()), key = Str(in.Text()), value = Str(in.Text());
  const std::vector<char> rest = in.Text();
  const std::string text(rest.begin(), rest.end());

  // Reads: a value, the keys of a section, the sections.
  CheckRead(text, section.c_str(), key.c_str(), value.c_str(), length);
  CheckRead(text, section.c_str(), nullptr, nullptr, length);
  CheckRead(text, nullptr, nullptr, nullptr, length);

  const char *k = (action & 3) == 2 ? nullptr : key.c_str();
  const char *v = (action & 3) != 0 ? nullptr : value.c_str();
  const std::optional<std::string> out = zav::ini::Edit(text, section.c_str(), k, v, "\n");
  if (!out) return 0;
  if (k != nullptr && v != nullptr) {
    const auto got = zav::ini::Find(*out, section, key);
    if (!got || std::string(*got) != ReadBack(value)) std::abort();
  } else if (k != nullptr) {
    if (zav::ini::Find(*out, section, key)) std::abort();
  } else {
    const std::string_view gone = Trimmed(section);
    for (std::string_view s : zav::ini::Sections(*out)) {
      bool same = s.size() == gone.size();
      for (size_t i = 0; same && i < s.size(); ++i) same = Fold(s[i]) == Fold(gone[i]);
      if (same) std::abort();
    }
  }
  if (k != nullptr) {
    // The sections before the write come first, in their order.
    const std::vector<std::string_view> before = zav::ini::Sections(text);
    const std::vector<std::string_view> after = zav::ini::Sections(*out);
    if (after.size() < before.size()) std::abort();
    for (size_t i = 0; i < before.size(); ++i)
      if (before[i] != after[i]) std::abort();
  }
  const std::optional<std::string> again = zav::ini::Edit(*out, section.c_str(), k, v, "\n");
  if (!again || *again != *out) std::abort();
  CheckRead(*out, section.c_str(), key.c_str(), "", length);
  return 0;
}
