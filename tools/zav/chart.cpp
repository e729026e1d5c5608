// zav chart: draws a range of cells with the chart component and writes the
// picture to a file.
//
// The library leaves a chart on the clipboard, which on this platform is a
// folder holding clipboard.png and clipboard.svg. The command gives the
// library a private clipboard folder of its own (a temporary folder, named
// to the library by ZAVLIB_CLIPBOARD_DIR) and copies the picture that OUT's
// extension asks for from there; --clipboard uses the shared clipboard
// instead and leaves the chart on it.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "blocks.h"
#include "cli.h"
#include "system.h"
#include "zav.h"

namespace zav::cli {

namespace {

// The help text handed to the command's registration at the end. Its rules are enforced by hand in
// RunChart and its KIND list repeats kKinds, so a change in one place needs the same change in the
// others.
constexpr char kUsage[] =
    "usage: zav chart KIND --range B2:D10 [--labels COL] [--legend ROW]\n"
    "                 [--style BITS] [--percent] [--title T] [--xtitle T]\n"
    "                 [--ytitle T] [--colors 1,4,2] [-t SEP] [--clipboard]\n"
    "                 -o OUT.png|OUT.svg [FILE]\n"
    "\n"
    "Draws the cells of a range as a chart and writes it to OUT, a PNG or SVG\n"
    "picture by its extension. KIND is one of pie, pie3d, bar, bar3d, gantt,\n"
    "line, log, area, scatter, polar, hlc. Pies draw one slice per range row\n"
    "(the sum of its cells); the other kinds draw each range column as a\n"
    "series over the range rows. Reads standard input when FILE is - or\n"
    "absent.\n"
    "\n"
    "options:\n"
    "  --range R     first and last cell, column letters and row number (B2:D10)\n"
    "  --labels COL  the column (A..ZZ) whose cells label the range rows\n"
    "  --legend ROW  the row number whose cells name the range columns\n"
    "                (not for pies)\n"
    "  --style BITS  style bits, decimal or 0x hex (not for pies):\n"
    "                0x0001 0x0002 0x0004 ... as listed in zavlib.h\n"
    "  --percent     a percentage pie (pies only)\n"
    "  --title T, --xtitle T, --ytitle T\n"
    "                the chart title and the titles of the x and y axes\n"
    "  --colors L    comma-separated colour indices of the standard palette\n"
    "  -t SEP        field separator: one character, \\t or tab (default TAB)\n"
    "  --clipboard   draw onto the shared clipboard (ZAVLIB_CLIPBOARD_DIR, else\n"
    "                $XDG_RUNTIME_DIR/zavlib, else ~/.cache/zavlib) and leave it\n"
    "                there; -o is then optional\n"
    "  -o OUT        the picture to write\n";

// One accepted KIND word with the library's value for it. The pie flag decides which options
// RunChart refuses and how it fills the chart's style.
struct Kind {
  const char *name;
  zav_chart_kind kind;
  bool pie;
};

// RunChart compares the names exactly, so "Pie" is an unknown KIND.
constexpr Kind kKinds[] = {
    {"pie", ZAV_CHART_PIE, true},        {"pie3d", ZAV_CHART_PIE_3D, true},
    {"bar", ZAV_CHART_BAR, false},       {"bar3d", ZAV_CHART_BAR_3D, false},
    {"gantt", ZAV_CHART_GANTT, false},   {"line", ZAV_CHART_LINE, false},
    {"log", ZAV_CHART_LOG, false},       {"area", ZAV_CHART_AREA, false},
    {"scatter", ZAV_CHART_SCATTER, false}, {"polar", ZAV_CHART_POLAR, false},
    {"hlc", ZAV_CHART_HLC, false},
};

namespace fs = std::filesystem;

// Base 0 lets strtoll read the 0x prefix, which ParseNumber's base 10 would stop at: "0x10" gives
// 16. The result must fit a signed 32-bit number, so 0x7FFFFFFF is the largest hex value taken and
// 0xFFFFFFFF is refused.
int32_t ParseBits(const std::string &text) {
  // strtoll sets errno on overflow but never clears it, so a value left by an earlier call would
  // look like a failure here.
  errno = 0;
  char *end = nullptr;
  const long long v = std::strtoll(text.c_str(), &end, 0);
  // Empty text needs its own test: strtoll then leaves end at the terminating zero and returns 0,
  // which would pass as a number.
  if (text.empty() || *end != 0 || errno != 0 || v < INT32_MIN || v > INT32_MAX)
    throw UsageError{"--style: not a number: " + text};
  return static_cast<int32_t>(v);
}

// Splits at the commas and keeps order and duplicates: "1,4,2" gives 1, 4, 2. An empty item, as in
// "1,,2" or after a trailing comma, is refused by ParseNumber.
std::vector<int16_t> ParseColors(const std::string &text) {
  std::vector<int16_t> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    // With no comma left the count is npos, which takes the rest of the text.
    const std::string item = text.substr(start, comma == std::string::npos ? comma : comma - start);
    const int32_t v = ParseNumber("--colors", item);
    if (v < INT16_MIN || v > INT16_MAX) throw UsageError{"--colors: out of range: " + item};
    out.push_back(static_cast<int16_t>(v));
    // The count is later cast to the chart's int16_t field, so 32767 colours pass and the next one
    // throws.
    if (out.size() > INT16_MAX) throw UsageError{"--colors: too many colours"};
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return out;
}

// "png" or "svg" by the extension of `path`.
std::string PictureKind(const std::string &path) {
  // The extension runs from the last dot, so "a.b.PNG" gives ".PNG", then ".png" and the result
  // "png". A file named just ".png" has no extension and is refused.
  std::string ext = fs::path(path).extension().string();
  // Only A to Z are changed, independent of the locale.
  for (char &c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  if (ext == ".png" || ext == ".svg") return ext.substr(1);
  throw UsageError{"-o: the picture must end in .png or .svg: " + path};
}

// The shared clipboard folder, by the library's rule.
fs::path SharedClipboard() {
  // A variable that is set but empty counts as unset, here and for the next one.
  if (const char *dir = std::getenv("ZAVLIB_CLIPBOARD_DIR"); dir != nullptr && *dir != 0)
    return dir;
  if (const char *run = std::getenv("XDG_RUNTIME_DIR"); run != nullptr && *run != 0)
    return fs::path(run) / "zavlib";
  const char *home = std::getenv("HOME");
  return fs::path(home != nullptr ? home : "") / ".cache" / "zavlib";
}

// A temporary folder, removed with the object.
class PrivateFolder {
 public:
  // If this throws, the destructor does not run, and path_ has not been set.
  PrivateFolder() {
    const std::string made =
        MakeTempFolder((fs::temp_directory_path() / "zav-chart-XXXXXX").string());
    if (made.empty())
      throw UsageError{std::string("cannot make a temporary folder: ") + std::strerror(errno)};
    path_ = made;
  }
  // The error_code form keeps remove_all from throwing out of a destructor; a folder that cannot
  // be removed is left behind silently.
  ~PrivateFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // A copy would remove the same folder a second time, perhaps while the other object still uses
  // it.
  PrivateFolder(const PrivateFolder &) = delete;
  PrivateFolder &operator=(const PrivateFolder &) = delete;
  const fs::path &path() const { return path_; }

 private:
  fs::path path_;
};

// Checks all options before any input is read, then draws, then copies the picture out. Usage
// mistakes throw; a range that cannot be drawn, a missing component or a failed copy prints its
// own message and returns 1.
int RunChart(Args &args) {
  // Each call takes its option out of the words. Positionals throws on any remaining word that
  // looks like an option, so a new option must be read before it.
  const auto range = args.Option("--range");
  const std::string labels = args.Option("--labels").value_or("");
  const auto legend = args.Option("--legend");
  const auto style = args.Option("--style");
  const bool percent = args.Flag("--percent");
  const std::string title = args.Option("--title").value_or("");
  const std::string xtitle = args.Option("--xtitle").value_or("");
  const std::string ytitle = args.Option("--ytitle").value_or("");
  const auto colors_text = args.Option("--colors");
  const bool shared = args.Flag("--clipboard");
  const auto out = args.Option("-o", "--output");
  const std::string sep = args.Separator();
  std::vector<std::string> words = args.Positionals();

  if (words.empty()) throw UsageError{"missing KIND"};
  const Kind *kind = nullptr;
  for (const Kind &k : kKinds)
    if (words[0] == k.name) kind = &k;
  if (kind == nullptr) throw UsageError{"unknown KIND " + words[0]};
  // With KIND gone, what is left is nothing or the one FILE.
  words.erase(words.begin());
  if (words.size() > 1) throw UsageError{"more than one FILE"};
  if (!range) throw UsageError{"missing --range"};
  // Presence counts, not value: even "--style 0" is refused for a pie.
  if (kind->pie && (legend || style))
    throw UsageError{"--legend and --style are not for pies"};
  if (!kind->pie && percent) throw UsageError{"--percent is for pies only"};
  if (!out && !shared) throw UsageError{"missing -o OUT"};
  // The extension is checked ahead of the drawing, so a bad OUT fails early. The empty string
  // stands for no OUT and is not used later.
  const std::string picture = out ? PictureKind(*out) : "";
  const std::vector<int16_t> colors = colors_text ? ParseColors(*colors_text) : std::vector<int16_t>{};
  const int32_t bits = style ? ParseBits(*style) : 0;

  Table table =
      ReadWholeTable(words.empty() ? "" : words[0], "chart", Access::kRead, SeparatorByte(sep));
  // Declared at function level so that the folder outlives the copy to OUT at the end; it goes
  // when the function is left, by return or by exception. With --clipboard it stays empty and
  // nothing is removed.
  std::optional<PrivateFolder> own;
  fs::path clipboard;
  if (shared) {
    clipboard = SharedClipboard();
  } else {
    own.emplace();
    clipboard = own->path();
    // Must come before the draw call, since the library finds its clipboard folder through this
    // variable.
    SetEnvironment("ZAVLIB_CLIPBOARD_DIR", clipboard.string().c_str());
  }

  // The struct only borrows pointers into the strings and the colour vector above, so these must
  // stay alive and unchanged until the draw call returns.
  zav_chart chart{};
  chart.kind = kind->kind;
  chart.range = range->c_str();
  chart.label_column = labels.c_str();
  // A named string is needed: value_or returns a temporary, whose c_str would dangle after the
  // statement.
  const std::string legend_row = legend.value_or("");
  chart.legend_row = legend_row.c_str();
  // A pie's style is only the percentage switch, 1 or 0; the other kinds get the user's bits, 0
  // when none were given.
  chart.style = kind->pie ? (percent ? 1 : 0) : bits;
  chart.title = title.c_str();
  chart.x_title = xtitle.c_str();
  chart.y_title = ytitle.c_str();
  chart.colors = static_cast<int16_t>(colors.size());
  chart.color = colors.empty() ? nullptr : colors.data();
  const zav_options o = CheckedOptionsFor(sep);  // reading checked it for zero bytes
  Text &buffer = table.text;
  // Reserve may move the text to new pages, so data and capacity are taken only afterwards, in the
  // call itself. A table of 100 bytes needs a capacity of at least 103.
  buffer.Reserve(buffer.size() + 3);  // room for the end repair
  // Reading checked the whole file; the chart reads only its range's rows
  // and the end, so the rest need not stay in memory while it is drawn.
  buffer.ForgetReadPages();
  const zav_status status =
      zav_draw_chart(buffer.data(), buffer.size(), buffer.capacity(), &chart, &o, nullptr);
  // Handled apart from the other failures so that the message can name the range, in capitals:
  // "b2:d10" is shown as "B2:D10".
  if (status == ZAV_BAD_CHART_RANGE) {
    std::string shown = *range;
    for (char &c : shown) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    std::fprintf(stderr, "zav: the range %s cannot be drawn\n", shown.c_str());
    return 1;
  }
  if (status == ZAV_COMPONENT) {
    std::fprintf(stderr,
                 "zav: the chart component GSWDLL.DLL (libgswdll.so) cannot be loaded or did "
                 "not draw the chart\n");
    return 1;
  }
  // Throws, so the copy below runs only after a successful draw.
  if (status != ZAV_OK) Fail(status);
  if (out) {
    const fs::path from = clipboard / ("clipboard." + picture);
    std::error_code ec;
    // An existing OUT is replaced; without the option the copy would fail on it. Errors come back
    // in ec rather than as an exception, so the message can name both paths.
    fs::copy_file(from, *out, fs::copy_options::overwrite_existing, ec);
    if (ec) {
      std::fprintf(stderr, "zav: cannot copy %s to %s: %s\n", from.string().c_str(), out->c_str(),
                   ec.message().c_str());
      return 1;
    }
  }
  return 0;
}

// An object at namespace scope, so the command is handed over during static initialisation,
// without a call from elsewhere in this code.
const Registration kChart({"chart", "draw a range of cells as a chart (PNG or SVG)", kUsage,
                           RunChart});

}  // namespace

}  // namespace zav::cli
