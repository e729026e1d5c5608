// Profile text, line by line. The text is cut into lines (a line end is LF
// or CR LF; a lone CR stays inside its line), and each line is classified
// once: blank, comment, section header, key or other. Reads walk the lines;
// an edit builds the new text from the old lines' bytes with lines replaced,
// left out or added, so that every untouched byte stays as it was.
#include "ini.h"

#include <cstring>

namespace zav::ini {

namespace {

enum class Kind { kOther, kSection, kKey };

struct Line {
  std::string_view text;  // without its line end
  std::string_view end;   // "\n", "\r\n" or "" for a last line without one
  Kind kind = Kind::kOther;
  std::string_view name;   // section or key name, trimmed
  std::string_view value;  // key value, trimmed
};

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view Trim(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (Fold(a[i]) != Fold(b[i])) return false;
  return true;
}

void Classify(Line &line, bool first) {
  std::string_view s = line.text;
  // A UTF-8 byte order mark in front of the first line is not part of it.
  if (first && s.substr(0, 3) == "\xEF\xBB\xBF") s.remove_prefix(3);
  s = Trim(s);
  if (s.empty() || s.front() == ';') return;
  if (s.front() == '[') {
    const size_t close = s.rfind(']');
    if (close != std::string_view::npos) {
      line.kind = Kind::kSection;
      line.name = Trim(s.substr(1, close - 1));
      return;
    }
  }
  const size_t eq = s.find('=');
  if (eq == std::string_view::npos) return;
  line.name = Trim(s.substr(0, eq));
  if (line.name.empty()) return;
  line.kind = Kind::kKey;
  line.value = Trim(s.substr(eq + 1));
}

std::vector<Line> Lines(std::string_view text) {
  std::vector<Line> lines;
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t lf = text.find('\n', pos);
    Line line;
    if (lf == std::string_view::npos) {
      line.text = text.substr(pos);
      pos = text.size();
    } else {
      const size_t cut = lf > pos && text[lf - 1] == '\r' ? lf - 1 : lf;
      line.text = text.substr(pos, cut - pos);
      line.end = text.substr(cut, lf + 1 - cut);
      pos = lf + 1;
    }
    Classify(line, lines.empty());
    lines.push_back(line);
  }
  return lines;
}

// The line range [begin, end) of the body of the first section named
// `section` (after its header); begin is npos when there is none.
struct Range {
  size_t header = std::string_view::npos;
  size_t begin = std::string_view::npos;
  size_t end = 0;
};

Range FindSection(const std::vector<Line> &lines, std::string_view section) {
  Range r;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].kind != Kind::kSection || !SameName(lines[i].name, section)) continue;
    r.header = i;
    r.begin = i + 1;
    r.end = r.begin;
    while (r.end < lines.size() && lines[r.end].kind != Kind::kSection) ++r.end;
    break;
  }
  return r;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

// A value into buf: cut to length - 1 bytes, always ended by a zero.
uint32_t CopyValue(std::string_view v, char *buf, uint32_t length) {
  const size_t n = v.size() < length - 1 ? v.size() : length - 1;
  if (n > 0) std::memcpy(buf, v.data(), n);
  buf[n] = 0;
  return static_cast<uint32_t>(n);
}

// Names ended by zeros and the list by one more; a list that does not fit
// is cut so that it ends with two zeros inside the buffer.
uint32_t CopyList(const std::vector<std::string_view> &names, char *buf, uint32_t length) {
  if (length < 3) {
    std::memset(buf, 0, length);
    return 0;
  }
  size_t at = 0;
  for (std::string_view name : names) {
    if (at + name.size() + 1 + 1 > length) {
      // What fits of this name before the two closing zeros; when nothing
      // does, the zeros cut the name before it, as the system's list does.
      const size_t n = length - 2 > at ? length - 2 - at : 0;
      if (n > 0 && !name.empty())
        std::memcpy(buf + at, name.data(), n < name.size() ? n : name.size());
      buf[length - 2] = 0;
      buf[length - 1] = 0;
      return length - 2;
    }
    if (!name.empty()) std::memcpy(buf + at, name.data(), name.size());
    at += name.size();
    buf[at++] = 0;
  }
  buf[at] = 0;
  return static_cast<uint32_t>(at);
}

bool HasLineBreak(const char *s) { return s != nullptr && std::strpbrk(s, "\r\n") != nullptr; }

std::string_view LineEndOf(const std::vector<Line> &lines, std::string_view fallback) {
  for (const Line &l : lines)
    if (!l.end.empty()) return l.end;
  return fallback;
}

}  // namespace

std::optional<std::string_view> Find(std::string_view text, std::string_view section,
                                     std::string_view key) {
  const std::vector<Line> lines = Lines(text);
  section = Trim(section);
  key = Trim(key);
  const Range r = FindSection(lines, section);
  if (r.begin == std::string_view::npos) return std::nullopt;
  for (size_t i = r.begin; i < r.end; ++i)
    if (lines[i].kind == Kind::kKey && SameName(lines[i].name, key)) return Unquote(lines[i].value);
  return std::nullopt;
}

std::vector<std::string_view> Keys(std::string_view text, std::string_view section) {
  const std::vector<Line> lines = Lines(text);
  const Range r = FindSection(lines, Trim(section));
  std::vector<std::string_view> names;
  if (r.begin == std::string_view::npos) return names;
  for (size_t i = r.begin; i < r.end; ++i) {
    if (lines[i].kind != Kind::kKey) continue;
    bool seen = false;
    for (std::string_view n : names) seen = seen || SameName(n, lines[i].name);
    if (!seen) names.push_back(lines[i].name);
  }
  return names;
}

std::vector<std::string_view> Sections(std::string_view text) {
  std::vector<std::string_view> names;
  for (const Line &l : Lines(text)) {
    if (l.kind != Kind::kSection) continue;
    bool seen = false;
    for (std::string_view n : names) seen = seen || SameName(n, l.name);
    if (!seen) names.push_back(l.name);
  }
  return names;
}

uint32_t Read(std::string_view text, const char *section, const char *key, const char *def,
              char *buf, uint32_t length) {
  if (buf == nullptr || length == 0) return 0;
  if (section == nullptr) return CopyList(Sections(text), buf, length);
  if (key == nullptr) return CopyList(Keys(text, section), buf, length);
  if (const std::optional<std::string_view> v = Find(text, section, key))
    return CopyValue(*v, buf, length);
  std::string_view d = def != nullptr ? std::string_view(def) : std::string_view();
  while (!d.empty() && d.back() == ' ') d.remove_suffix(1);
  return CopyValue(d, buf, length);
}

std::optional<std::string> Edit(std::string_view text, const char *section, const char *key,
                                const char *value, std::string_view line_end) {
  if (section == nullptr || HasLineBreak(section) || HasLineBreak(key) || HasLineBreak(value))
    return std::nullopt;
  const std::string_view sec = Trim(section);
  std::string_view k;
  if (key != nullptr) {
    k = Trim(key);
    if (k.empty() || k.find('=') != std::string_view::npos || k.front() == '[' || k.front() == ';')
      return std::nullopt;
  }
  const std::vector<Line> lines = Lines(text);
  const std::string_view eol = LineEndOf(lines, line_end);

  // What happens to each line: kept, dropped, or replaced; and what is added
  // after line `insert_after` (npos: at the end of the text).
  std::vector<char> drop(lines.size(), 0);
  size_t replace = std::string_view::npos;
  std::string new_line;
  size_t insert_after = std::string_view::npos;
  bool append_section = false;

  const Range r = FindSection(lines, sec);
  if (key == nullptr) {
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].kind != Kind::kSection || !SameName(lines[i].name, sec)) continue;
      size_t j = i;
      do drop[j++] = 1;
      while (j < lines.size() && lines[j].kind != Kind::kSection);
      i = j - 1;
    }
  } else if (r.begin != std::string_view::npos) {
    size_t last = r.header;
    for (size_t i = r.begin; i < r.end; ++i) {
      if (lines[i].kind != Kind::kKey) continue;
      last = i;
      if (!SameName(lines[i].name, k)) continue;
      if (value == nullptr) {
        drop[i] = 1;
      } else if (replace == std::string_view::npos) {
        replace = i;
        // The key keeps its spelling and indentation; only the value changes.
        const Line &l = lines[i];
        const size_t eq = l.text.find('=');
        new_line.assign(l.text.substr(0, eq));
        while (!new_line.empty() && Blank(new_line.back())) new_line.pop_back();
        new_line += '=';
        new_line += value;
      }
    }
    if (value != nullptr && replace == std::string_view::npos) {
      insert_after = last;
      new_line.assign(k).append("=").append(value);
    }
  } else if (value != nullptr) {
    append_section = true;
  }

  std::string out;
  out.reserve(text.size() + new_line.size() + sec.size() + 8);
  for (size_t i = 0; i < lines.size(); ++i) {
    if (drop[i]) continue;
    if (i == replace) {
      out.append(new_line).append(lines[i].end);
      continue;
    }
    out.append(lines[i].text);
    if (i == insert_after) {
      out.append(lines[i].end.empty() ? eol : lines[i].end);
      out.append(new_line).append(lines[i].end.empty() ? std::string_view() : eol);
      continue;
    }
    out.append(lines[i].end);
  }
  if (append_section) {
    if (!out.empty()) {
      if (out.back() != '\n') out.append(eol);
      // A blank line between the last section and the new one, unless the
      // text ends with one already.
      if (!lines.empty() && !Trim(lines.back().text).empty()) out.append(eol);
    }
    out.append("[").append(sec).append("]").append(eol);
    out.append(k).append("=").append(value).append(eol);
  }
  return out;
}

}  // namespace zav::ini
