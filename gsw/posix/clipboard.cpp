// The posix clipboard: a folder (clipboard.h). Both pictures are written in
// full to new temporary files in the folder and then renamed over their
// names, so a reader sees either the old or the new picture, never part of
// one; on failure nothing is left behind. The SVG goes to its file as the
// writer hands it over, without one more copy in memory.
#include "clipboard.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <system_error>

#include "picture.h"

namespace gsw {
namespace {

namespace fs = std::filesystem;

std::string Env(const char *name) {
  const char *v = std::getenv(name);
  return v != nullptr ? v : "";
}

// Writes a new file beside `target` (opened exclusively, so an existing
// file is never reused) with `write`, and returns its path, or empty when
// it fails.
fs::path WriteAside(const fs::path &target, const std::function<bool(std::FILE *)> &write) {
  static std::mt19937_64 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(rng()));
    fs::path temp = target;
    temp += suffix;
    std::FILE *f = std::fopen(temp.c_str(), "wbx");
    if (f == nullptr) {
      std::error_code ec;
      if (fs::exists(temp, ec)) continue;  // a name clash: try another
      return {};
    }
    const bool ok = write(f);
    if (std::fclose(f) == 0 && ok) return temp;
    std::error_code ec;
    fs::remove(temp, ec);
    return {};
  }
  return {};
}

fs::path ClipboardDir() {
  const std::string dir = Env("ZAVLIB_CLIPBOARD_DIR");
  if (!dir.empty()) return dir;
  const std::string runtime = Env("XDG_RUNTIME_DIR");
  if (!runtime.empty()) return fs::path(runtime) / "zavlib";
  const std::string home = Env("HOME");
  if (!home.empty()) return fs::path(home) / ".cache" / "zavlib";
  return {};
}

bool WriteBytes(std::FILE *f, const char *data, size_t size) {
  return std::fwrite(data, 1, size, f) == size;
}

bool WritePictures(const Chart &chart) {
  std::string png;
  if (!RenderPng(chart, &png)) return false;
  const fs::path dir = ClipboardDir();
  if (dir.empty()) return false;
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (!fs::is_directory(dir, ec)) return false;
  const fs::path png_path = dir / "clipboard.png", svg_path = dir / "clipboard.svg";
  const fs::path png_temp =
      WriteAside(png_path, [&](std::FILE *f) { return WriteBytes(f, png.data(), png.size()); });
  const fs::path svg_temp =
      png_temp.empty() ? fs::path() : WriteAside(svg_path, [&](std::FILE *f) {
        return RenderSvg(chart, [f](const char *data, size_t size) {
          return WriteBytes(f, data, size);
        });
      });
  bool ok = !png_temp.empty() && !svg_temp.empty();
  if (ok) {
    fs::rename(png_temp, png_path, ec);
    ok = !ec;
  }
  if (ok) {
    fs::rename(svg_temp, svg_path, ec);
    ok = !ec;
  }
  if (!png_temp.empty()) fs::remove(png_temp, ec);  // gone already after a rename
  if (!svg_temp.empty()) fs::remove(svg_temp, ec);
  return ok;
}

}  // namespace

void *OpenChartWindow() { return nullptr; }
void CloseChartWindow(void *) {}

bool PutChartOnClipboard(const Chart &chart, void *) { return WritePictures(chart); }

}  // namespace gsw
