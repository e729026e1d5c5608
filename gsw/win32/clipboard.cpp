// The Windows clipboard (clipboard.h). GSClipWrite's order, so that nothing
// is ever half-written:
//   1. every format is drawn and packed into its own memory block;
//   2. the clipboard is opened for the chart window, retried a few times
//      while another program holds it; still held: everything is freed and
//      the call fails, the clipboard and clipboard.png as they were;
//   3. with ZAVLIB_CLIPBOARD_DIR set, clipboard.png is written in full to a
//      new file beside its name;
//   4. the clipboard is emptied and given every format; should the system
//      refuse one, the clipboard is emptied again and the call fails;
//   5. the new file is renamed over clipboard.png (a failure here empties
//      the clipboard too, so the two never disagree).
#include "clipboard.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "metafile.h"
#include "picture.h"

namespace gsw {
namespace {

namespace fs = std::filesystem;

constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryPauseMs = 50;

// A movable global block that the clipboard takes over once it is set.
class GlobalBlock {
 public:
  explicit GlobalBlock(const std::string &bytes) {
    handle_ = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    if (handle_ == nullptr) return;
    void *p = GlobalLock(handle_);
    if (p == nullptr) {
      GlobalFree(handle_);
      handle_ = nullptr;
      return;
    }
    std::memcpy(p, bytes.data(), bytes.size());
    GlobalUnlock(handle_);
  }
  ~GlobalBlock() {
    if (handle_ != nullptr) GlobalFree(handle_);
  }
  GlobalBlock(const GlobalBlock &) = delete;
  GlobalBlock &operator=(const GlobalBlock &) = delete;
  HGLOBAL get() const { return handle_; }
  void release() { handle_ = nullptr; }

 private:
  HGLOBAL handle_ = nullptr;
};

class Metafile {
 public:
  explicit Metafile(HENHMETAFILE emf) : emf_(emf) {}
  ~Metafile() {
    if (emf_ != nullptr) DeleteEnhMetaFile(emf_);
  }
  Metafile(const Metafile &) = delete;
  Metafile &operator=(const Metafile &) = delete;
  HENHMETAFILE get() const { return emf_; }
  void release() { emf_ = nullptr; }

 private:
  HENHMETAFILE emf_;
};

fs::path ClipboardDir() {
  const DWORD n = GetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", nullptr, 0);
  if (n <= 1) return {};
  std::wstring dir(n, L'\0');
  dir.resize(GetEnvironmentVariableW(L"ZAVLIB_CLIPBOARD_DIR", dir.data(), n));
  return dir;
}

// `bytes` in a new file beside `target` (created exclusively, never reused);
// its path, or empty on failure.
fs::path WriteAside(const fs::path &target, const std::string &bytes) {
  static std::atomic<unsigned> counter{0};
  for (int attempt = 0; attempt < 16; ++attempt) {
    fs::path temp = target;
    temp += L"." + std::to_wstring(GetCurrentProcessId()) + L"-" +
            std::to_wstring(GetTickCount()) + L"-" + std::to_wstring(++counter) + L".tmp";
    HANDLE f = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (f == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      return {};
    }
    DWORD written = 0;
    const bool ok = WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr) &&
                    written == bytes.size();
    if (CloseHandle(f) && ok) return temp;
    DeleteFileW(temp.c_str());
    return {};
  }
  return {};
}

bool OpenWithRetry(HWND owner) {
  for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(kRetryPauseMs);
  }
  return false;
}

}  // namespace

void *OpenChartWindow() {
  // A message-only window of a system class: no window procedure of ours
  // outlives the component when it is unloaded.
  return CreateWindowExW(0, L"STATIC", L"zavlib chart", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         nullptr, nullptr);
}

void CloseChartWindow(void *window) {
  if (window == nullptr) return;
  HWND hwnd = static_cast<HWND>(window);
  // Only the thread that made it may destroy it; another one asks it to.
  if (!DestroyWindow(hwnd)) PostMessageW(hwnd, WM_CLOSE, 0, 0);
}

bool PutChartOnClipboard(const Chart &chart, void *window) {
  Pixels pixels;
  std::string png;
  if (!RenderPixels(chart, &pixels) || !EncodePng(pixels, &png)) return false;
  GlobalBlock dib(PackedDib(pixels)), png_block(png);
  if (dib.get() == nullptr || png_block.get() == nullptr) return false;
  Metafile emf(RenderMetafile(chart));
  const UINT png_format = RegisterClipboardFormatW(L"PNG");
  if (png_format == 0) return false;

  const fs::path dir = ClipboardDir();
  fs::path file, temp;
  if (!dir.empty()) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (!fs::is_directory(dir, ec)) return false;
    file = dir / L"clipboard.png";
  }

  if (!OpenWithRetry(static_cast<HWND>(window))) return false;
  bool ok = true;
  if (!file.empty()) {
    temp = WriteAside(file, png);
    ok = !temp.empty();
  }
  if (ok) ok = EmptyClipboard() != 0;
  if (ok) {
    ok = SetClipboardData(CF_DIB, dib.get()) != nullptr;
    if (ok) dib.release();
  }
  if (ok) {
    ok = SetClipboardData(png_format, png_block.get()) != nullptr;
    if (ok) png_block.release();
  }
  if (ok && emf.get() != nullptr) {
    ok = SetClipboardData(CF_ENHMETAFILE, emf.get()) != nullptr;
    if (ok) emf.release();
  }
  if (ok && !temp.empty()) {
    ok = MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (ok) temp.clear();
  }
  if (!ok) EmptyClipboard();
  CloseClipboard();
  if (!temp.empty()) DeleteFileW(temp.c_str());
  return ok;
}

}  // namespace gsw
