// The pictures drawn by GDI+. Every function runs inside its own GDI+
// session, so the component keeps no GDI+ state between calls and may be
// unloaded at any time.
#include "picture.h"

#include <windows.h>
// windows.h first: objidl.h needs its types.
#include <objidl.h>

#include <cstring>

#include "gdiplus_canvas.h"
#include "metafile.h"

namespace gsw {

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

namespace {

// GDI+'s PNG codec.
const CLSID kPngEncoder = {0x557cf406, 0x1a04, 0x11d3,
                           {0x9a, 0x73, 0x00, 0x00, 0xf8, 0x1e, 0xf3, 0x2e}};

// A bitmap over our own pixel buffer.
GpBitmap *BitmapOver(Pixels *pixels) {
  GpBitmap *bitmap = nullptr;
  // Rows are packed at four bytes a pixel, so the stride is simply width * 4. GDI+ draws straight
  // into this buffer and does not copy it: the vector must not be resized or freed until the
  // bitmap is disposed of.
  if (GdipCreateBitmapFromScan0(pixels->width, pixels->height, pixels->width * 4,
                                PixelFormat32bppARGB,
                                reinterpret_cast<BYTE *>(pixels->argb.data()), &bitmap) != Ok)
    return nullptr;
  return bitmap;
}

// Serves bitmaps and metafiles alike, since both are GpImage. The result is the canvas's own flag,
// which stays false after one failed GDI+ call, so a partly drawn chart counts as a failure.
bool DrawOn(GpImage *image, const Chart &chart) {
  GpGraphics *graphics = nullptr;
  if (GdipGetImageGraphicsContext(image, &graphics) != Ok) return false;
  bool ok;
  {
    // The canvas lives in an inner block because its destructor still uses `graphics`, which is
    // deleted below.
    GdiplusCanvas canvas(graphics, kWidth, kHeight);
    Draw(&canvas, chart, kWidth, kHeight);
    // Pending fills are painted before ok() is read. Left to the destructor, a failure in the last
    // batch would go unnoticed.
    canvas.Flush();
    ok = canvas.ok();
  }
  // Waits until the drawing is finished, as RenderPixels reads the buffer directly afterwards.
  GdipFlush(graphics, FlushIntentionSync);
  GdipDeleteGraphics(graphics);
  return ok;
}

// The bytes written to `stream` so far.
bool StreamBytes(IStream *stream, std::string *out) {
  HGLOBAL memory = nullptr;
  STATSTG stat;
  // The length comes from Stat because the memory block behind the stream can be larger than what
  // was written. The handle still belongs to the stream and is not freed here.
  if (stream->Stat(&stat, STATFLAG_NONAME) != S_OK || GetHGlobalFromStream(stream, &memory) != S_OK)
    return false;
  const void *data = GlobalLock(memory);
  if (data == nullptr) return false;
  out->assign(static_cast<const char *>(data), static_cast<size_t>(stat.cbSize.QuadPart));
  GlobalUnlock(memory);
  return true;
}

}  // namespace

bool RenderPixels(const Chart &chart, Pixels *out) {
  // Declared first so that it is destroyed last: GDI+ objects must be gone before the shutdown.
  GdiplusSession session;
  if (!session.ok()) return false;
  out->width = kWidth;
  out->height = kHeight;
  out->argb.assign(static_cast<size_t>(kWidth) * kHeight, 0xFFFFFFFF);
  GpBitmap *bitmap = BitmapOver(out);
  if (bitmap == nullptr) return false;
  const bool ok = DrawOn(bitmap, chart);
  GdipDisposeImage(bitmap);
  // Anti-aliased edges may leave alpha below 255 on a page that is opaque.
  for (uint32_t &p : out->argb) p |= 0xFF000000u;
  return ok;
}

bool EncodePng(const Pixels &pixels, std::string *out) {
  GdiplusSession session;
  if (!session.ok()) return false;
  Pixels copy = pixels;  // GDI+ takes a non-const buffer
  GpBitmap *bitmap = BitmapOver(&copy);
  if (bitmap == nullptr) return false;
  IStream *stream = nullptr;
  // TRUE makes the stream free its memory on the last Release, so StreamBytes has to copy the
  // bytes out before that.
  bool ok = CreateStreamOnHGlobal(nullptr, TRUE, &stream) == S_OK;
  ok = ok && GdipSaveImageToStream(bitmap, stream, &kPngEncoder, nullptr) == Ok;
  ok = ok && StreamBytes(stream, out);
  if (stream != nullptr) stream->Release();
  GdipDisposeImage(bitmap);
  return ok;
}

bool DecodePng(const std::string &png, Pixels *out) {
  GdiplusSession session;
  if (!session.ok() || png.empty()) return false;
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, png.size());
  if (memory == nullptr) return false;
  void *data = GlobalLock(memory);
  if (data == nullptr) {
    GlobalFree(memory);
    return false;
  }
  std::memcpy(data, png.data(), png.size());
  GlobalUnlock(memory);
  IStream *stream = nullptr;
  // Up to here `memory` is ours to free. Once this call succeeds the stream owns it, so only this
  // failing branch frees it.
  if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) {
    GlobalFree(memory);
    return false;
  }
  GpBitmap *bitmap = nullptr;
  bool ok = GdipCreateBitmapFromStream(stream, &bitmap) == Ok;
  UINT w = 0, h = 0;
  ok = ok && GdipGetImageWidth(bitmap, &w) == Ok && GdipGetImageHeight(bitmap, &h) == Ok;
  if (ok) {
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->argb.assign(static_cast<size_t>(w) * h, 0);
    BitmapData locked;
    locked.Width = w;
    locked.Height = h;
    locked.Stride = static_cast<INT>(w * 4);
    locked.PixelFormat = PixelFormat32bppARGB;
    locked.Scan0 = out->argb.data();
    const GpRect all(0, 0, static_cast<INT>(w), static_cast<INT>(h));
    // With UserInputBuf, GDI+ writes the pixels into the buffer described by `locked`, converting
    // them to 32-bit ARGB whatever format the PNG had.
    ok = GdipBitmapLockBits(bitmap, &all, ImageLockModeRead | ImageLockModeUserInputBuf,
                            PixelFormat32bppARGB, &locked) == Ok;
    if (ok) GdipBitmapUnlockBits(bitmap, &locked);
  }
  // The bitmap goes before the stream, because GDI+ may read from the stream for as long as the
  // bitmap exists.
  if (bitmap != nullptr) GdipDisposeImage(bitmap);
  stream->Release();  // frees `memory` too
  return ok;
}

bool RenderPng(const Chart &chart, std::string *out) {
  Pixels pixels;
  return RenderPixels(chart, &pixels) && EncodePng(pixels, out);
}

std::string PackedDib(const Pixels &pixels) {
  // Rows of a DIB are padded to a multiple of four bytes: a width of 3 gives 9 bytes, rounded up
  // to 12, while a width of 4 stays at 12. The padding keeps the zeros the string is filled with.
  const int row = (pixels.width * 3 + 3) & ~3;
  BITMAPINFOHEADER header = {};
  header.biSize = sizeof header;
  header.biWidth = pixels.width;
  header.biHeight = pixels.height;  // positive: bottom row first
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(row) * pixels.height;
  header.biXPelsPerMeter = header.biYPelsPerMeter = 3780;  // 96 dpi
  std::string dib(sizeof header + header.biSizeImage, '\0');
  std::memcpy(dib.data(), &header, sizeof header);
  for (int y = 0; y < pixels.height; ++y) {
    unsigned char *out = reinterpret_cast<unsigned char *>(dib.data()) + sizeof header +
                         static_cast<size_t>(pixels.height - 1 - y) * row;
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t p = pixels.At(x, y);
      // Blue, green, red, with alpha dropped: 0xFF112233 is stored as 33 22 11.
      out[3 * x] = p & 0xFF;
      out[3 * x + 1] = (p >> 8) & 0xFF;
      out[3 * x + 2] = (p >> 16) & 0xFF;
    }
  }
  return dib;
}

HENHMETAFILE RenderMetafile(const Chart &chart) {
  GdiplusSession session;
  if (!session.ok()) return nullptr;
  HDC screen = GetDC(nullptr);
  if (screen == nullptr) return nullptr;
  const GpRectF frame(0, 0, kWidth, kHeight);
  GpMetafile *metafile = nullptr;
  // The dual type records both EMF+ and plain EMF records, so programs without GDI+ can play the
  // picture too.
  const bool recording = GdipRecordMetafile(screen, EmfTypeEmfPlusDual, &frame,
                                            MetafileFrameUnitPixel, L"zavlib chart",
                                            &metafile) == Ok;
  ReleaseDC(nullptr, screen);
  if (!recording) return nullptr;
  HENHMETAFILE emf = nullptr;
  // DrawOn has to come first: deleting its graphics ends the recording, and only then can the
  // handle be taken. The handle is then independent of `metafile`, so it outlives the dispose
  // below and the session.
  if (!DrawOn(metafile, chart) || GdipGetHemfFromMetafile(metafile, &emf) != Ok) emf = nullptr;
  GdipDisposeImage(metafile);
  return emf;
}

}  // namespace gsw
