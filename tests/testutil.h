// Helpers shared by the tests: data blocks written like the examples
// ("a{TAB}b{CR}{LF}"), buffers with a guard after `size`, the message hook,
// and a fixture that checks every test leaves no block alive and the cursor
// as it found it.
#ifndef ZAV_TESTS_TESTUTIL_H
#define ZAV_TESTS_TESTUTIL_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform.h"
#include "testing.h"
#include "zavlib.h"

namespace zav::test {

// Replaces {TAB}, {CR}, {LF} by their bytes.
inline std::string Block(const std::string &pattern) {
  std::string out;
  for (size_t i = 0; i < pattern.size();) {
    if (pattern.compare(i, 5, "{TAB}") == 0) out += '\t', i += 5;
    else if (pattern.compare(i, 4, "{CR}") == 0) out += '\r', i += 4;
    else if (pattern.compare(i, 4, "{LF}") == 0) out += '\n', i += 4;
    else out += pattern[i++];
  }
  return out;
}

// `table` with a zero byte at `at` (from its end when `from_end`), in a
// buffer `room` bytes longer whose bytes after the text are 'q'.
inline std::vector<char> WithZeroByte(const std::string &table, size_t at, bool from_end,
                                      size_t room) {
  std::vector<char> buf(table.size() + room, 'q');
  std::memcpy(buf.data(), table.data(), table.size());
  buf[from_end ? table.size() - at : at] = 0;
  return buf;
}

// A host buffer of `size` bytes holding `text`, followed by guard bytes that
// no operation may touch.
class GuardedBuffer {
 public:
  static constexpr size_t kGuard = 64;
  static constexpr unsigned char kPattern = 0xA5;

  GuardedBuffer(const std::string &text, size_t size)
      : bytes_(size, 0), size_(size) {
    bytes_.resize(size + kGuard, static_cast<char>(kPattern));
    std::memcpy(bytes_.data(), text.data(), std::min(text.size(), size));
  }
  // Room for the text, its zero and `spare` more bytes.
  static GuardedBuffer WithRoom(const std::string &text, size_t spare) {
    return GuardedBuffer(text, text.size() + 1 + spare);
  }
  char *data() { return bytes_.data(); }
  int32_t size() const { return static_cast<int32_t>(size_); }
  std::string text() const { return std::string(bytes_.data()); }
  std::string raw() const { return std::string(bytes_.data(), size_); }
  bool GuardIntact() const {
    for (size_t i = size_; i < bytes_.size(); ++i)
      if (static_cast<unsigned char>(bytes_[i]) != kPattern) return false;
    return true;
  }

 private:
  std::vector<char> bytes_;
  size_t size_;
};

struct Message {
  std::string text;
  std::string caption;  // "" for a box without a caption of its own
  bool has_caption;
  uint32_t style;
};

// Captures the library's message boxes for its lifetime.
class MessageLog {
 public:
  MessageLog() { ZavSetMessageHook(&Hook, this); }
  ~MessageLog() { ZavSetMessageHook(nullptr, nullptr); }
  const std::vector<Message> &all() const { return messages_; }
  std::vector<std::string> texts() const {
    std::vector<std::string> t;
    for (const Message &m : messages_) t.push_back(m.text);
    return t;
  }
  void clear() { messages_.clear(); }

 private:
  static int16_t Hook(void *ctx, const char *text, const char *caption, uint32_t style) {
    static_cast<MessageLog *>(ctx)->messages_.push_back(
        {text, caption ? caption : "", caption != nullptr, style});
    return IDOK;
  }
  std::vector<Message> messages_;
};

// Every test through this fixture ends with no block alive, the cursor it
// started with, and the allocation switch off.
class ZavTest : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_ = zav::testing::LiveBlocks();
    cursor_ = zav::testing::CurrentCursor();
  }
  void TearDown() override {
    zav::testing::FailAllocation(0);
    EXPECT_EQ(zav::testing::LiveBlocks(), blocks_) << "a block was left alive";
    EXPECT_EQ(zav::testing::CurrentCursor(), cursor_) << "the cursor was not restored";
  }
  MessageLog log_;

 private:
  int blocks_ = 0;
  HCURSOR cursor_ = 0;
};

}  // namespace zav::test

#endif  // ZAV_TESTS_TESTUTIL_H
