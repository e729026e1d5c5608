// The byte searches and copies of the Win32 backend
// (platform/win32/byte_search.cpp), which stand in for the C runtime's
// strlen, strnlen, memchr, strchr and memcpy: the same answers as a plain
// loop for every start within a vector piece and every length, no read past
// the bytes they may look at, even where the next page is not there to
// read, and no byte written outside the copy.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>

namespace zav::win32_byte_search_test {
namespace {

// Called through pointers, so that the compiler cannot answer for them.
size_t (*volatile g_strlen)(const char *) = &strlen;
size_t (*volatile g_strnlen)(const char *, size_t) = &strnlen;
const void *(*volatile g_memchr)(const void *, int, size_t) =
    [](const void *p, int c, size_t n) -> const void * { return std::memchr(p, c, n); };
const char *(*volatile g_strchr)(const char *, int) =
    [](const char *s, int c) -> const char * { return std::strchr(s, c); };
void *(*volatile g_memcpy)(void *, const void *, size_t) = &memcpy;

// Two pages, the second one not accessible: text placed to end at the
// first page's last byte faults if a search reads one byte further.
class PageEnd {
 public:
  PageEnd() {
    base_ = static_cast<char *>(
        VirtualAlloc(nullptr, 2 * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    if (base_ != nullptr) VirtualProtect(base_ + kPage, kPage, PAGE_NOACCESS, &old);
  }
  ~PageEnd() { VirtualFree(base_, 0, MEM_RELEASE); }
  PageEnd(const PageEnd &) = delete;
  PageEnd &operator=(const PageEnd &) = delete;
  // n bytes that end at the page's end.
  char *Last(size_t n) { return base_ + kPage - n; }
  bool ok() const { return base_ != nullptr; }

 private:
  static constexpr size_t kPage = 4096;
  char *base_ = nullptr;
};

size_t PlainLength(const char *s, size_t max) {
  size_t n = 0;
  while (n < max && s[n] != 0) ++n;
  return n;
}

const char *PlainFind(const char *s, char c, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (s[i] == c) return s + i;
  return nullptr;
}

TEST(ByteSearchTest, AgreesWithAPlainLoopAtEveryStartAndLength) {
  char text[200];
  for (size_t start = 0; start < 32; ++start)
    for (size_t len = 0; len < 80; ++len) {
      SCOPED_TRACE(::testing::Message() << "start " << start << ", length " << len);
      std::memset(text, 'x', sizeof text);
      char *s = text + start;
      s[len] = 0;
      if (len > 3) s[len - 3] = '\n';
      if (len > 17) s[len / 2] = '\n';
      ASSERT_EQ(g_strlen(s), len);
      for (const size_t max : {size_t{0}, size_t{1}, len / 2, len, len + 1, size_t{1000}, SIZE_MAX})
        ASSERT_EQ(g_strnlen(s, max), PlainLength(s, max)) << "max " << max;
      for (const size_t n : {size_t{0}, size_t{1}, len / 2, len > 3 ? len - 3 : 0, len, len + 1})
        for (const char c : {'\n', '\0', 'y'})
          ASSERT_EQ(g_memchr(s, c, n), PlainFind(s, c, n)) << "n " << n << ", byte " << int(c);
      ASSERT_EQ(g_strchr(s, '\n'), PlainFind(s, '\n', len));
      ASSERT_EQ(g_strchr(s, 'y'), nullptr);
      ASSERT_EQ(g_strchr(s, 0), s + len);
    }
}

TEST(ByteSearchTest, CopiesExactlyTheBytesAsked) {
  char from[700], to[700];
  for (size_t i = 0; i < sizeof from; ++i) from[i] = static_cast<char>(i * 7 + 1);
  for (size_t src = 0; src < 16; ++src)
    for (size_t dst = 0; dst < 16; ++dst)
      for (size_t n = 0; n <= 600; n += n < 70 ? 1 : 13) {
        SCOPED_TRACE(::testing::Message() << "from +" << src << " to +" << dst << ", " << n);
        std::memset(to, '#', sizeof to);
        ASSERT_EQ(g_memcpy(to + dst, from + src, n), to + dst);
        for (size_t i = 0; i < sizeof to; ++i) {
          const char want = i >= dst && i < dst + n ? from[src + i - dst] : '#';
          ASSERT_EQ(to[i], want) << "byte " << i;
        }
      }
}

TEST(ByteSearchTest, ReadsNoFurtherThanTheBytesItMayLookAt) {
  PageEnd page;
  ASSERT_TRUE(page.ok());
  for (size_t len = 1; len <= 64; ++len) {
    SCOPED_TRACE(len);
    char *s = page.Last(len);
    std::memset(s, 'x', len);
    // A memchr that stops at the page's end, whatever it finds or not.
    ASSERT_EQ(g_memchr(s, 'y', len), nullptr);
    ASSERT_EQ(g_memchr(s, 'x', len), s);
    ASSERT_EQ(g_strnlen(s, len), len);
    char copy[64];
    ASSERT_EQ(g_memcpy(copy, s, len), copy);
    ASSERT_EQ(std::memcmp(copy, s, len), 0);
    // A text whose zero is the page's last byte.
    s[len - 1] = 0;
    ASSERT_EQ(g_strlen(s), len - 1);
    ASSERT_EQ(g_strchr(s, 'y'), nullptr);
    ASSERT_EQ(g_strchr(s, 0), s + len - 1);
  }
}

}  // namespace
}  // namespace zav::win32_byte_search_test
