/*
 * Copies the clipboard's formats out as byte strings, puts a text on it, and turns a copied bitmap
 * into pixels. A test first takes the named mutex through ClipboardLock, since the functions here
 * do not take it themselves. ReadClipboard then opens the clipboard, copies what it finds and
 * closes it again, and DibPixels works on the copied bitmap alone, with the clipboard already
 * closed.
 */
#include "clipboard_support.h"

#include <windows.h>

#include <cstring>

namespace gsw {

// The clipboard is one for every program of the Wine prefix, and ctest runs
// test programs side by side: a test that uses it holds this named mutex.
ClipboardLock::ClipboardLock()
    : mutex_(CreateMutexW(nullptr, FALSE, L"Local\\zavlib-tests-clipboard")) {
  if (mutex_ != nullptr) WaitForSingleObject(mutex_, 120000);  // abandoned counts as taken
}

ClipboardLock::~ClipboardLock() {
  if (mutex_ != nullptr) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

namespace {

std::string GlobalBytes(HANDLE h) {
  if (h == nullptr) return "";
  const void *p = GlobalLock(h);
  if (p == nullptr) return "";
  // The block's size can exceed what its writer asked for, so bytes may trail the data;
  // ReadClipboard therefore cuts the text at its zero.
  std::string bytes(static_cast<const char *>(p), GlobalSize(h));
  GlobalUnlock(h);
  return bytes;
}

}  // namespace

ClipboardContents ReadClipboard() {
  ClipboardContents c;
  if (!OpenClipboard(nullptr)) return c;
  c.opened = true;
  c.dib = GlobalBytes(GetClipboardData(CF_DIB));
  c.png = GlobalBytes(GetClipboardData(RegisterClipboardFormatW(L"PNG")));
  c.text = GlobalBytes(GetClipboardData(CF_TEXT));
  if (!c.text.empty()) c.text = c.text.c_str();  // up to its terminator
  if (HENHMETAFILE emf = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) {
    ENHMETAHEADER header;
    if (GetEnhMetaFileHeader(emf, sizeof header, &header) == sizeof header) {
      c.has_emf = true;
      c.emf_width = header.rclFrame.right - header.rclFrame.left;
      c.emf_height = header.rclFrame.bottom - header.rclFrame.top;
    }
  }
  CloseClipboard();
  return c;
}

bool PutText(const char *text) {
  if (!OpenClipboard(nullptr)) return false;
  EmptyClipboard();
  const size_t n = std::strlen(text) + 1;
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, n);
  std::memcpy(GlobalLock(h), text, n);
  GlobalUnlock(h);
  const bool ok = SetClipboardData(CF_TEXT, h) != nullptr;
  // Once SetClipboardData succeeds the system owns the block, so it is freed here only on failure.
  if (!ok) GlobalFree(h);
  CloseClipboard();
  return ok;
}

bool DibPixels(const std::string &dib, Pixels *out) {
  BITMAPINFOHEADER h;
  if (dib.size() < sizeof h) return false;
  std::memcpy(&h, dib.data(), sizeof h);
  if (h.biSize != sizeof h || h.biBitCount != 24 || h.biCompression != BI_RGB || h.biHeight <= 0)
    return false;
  // Rows are padded to four bytes: a width of 5 needs 15 bytes and takes 16, while 800 needs 2400
  // and takes just that.
  const int row = (h.biWidth * 3 + 3) & ~3;
  if (dib.size() < sizeof h + static_cast<size_t>(row) * h.biHeight) return false;
  out->width = h.biWidth;
  out->height = h.biHeight;
  out->argb.resize(static_cast<size_t>(h.biWidth) * h.biHeight);
  // The last stored row is the top one: at height 600, y = 0 reads stored row 599. Each pixel's
  // bytes are blue, green, red.
  for (int y = 0; y < h.biHeight; ++y) {
    const unsigned char *in = reinterpret_cast<const unsigned char *>(dib.data()) + sizeof h +
                              static_cast<size_t>(h.biHeight - 1 - y) * row;
    for (int x = 0; x < h.biWidth; ++x)
      out->argb[static_cast<size_t>(y) * h.biWidth + x] =
          0xFF000000u | in[3 * x + 2] << 16 | in[3 * x + 1] << 8 | in[3 * x];
  }
  return true;
}

}  // namespace gsw
