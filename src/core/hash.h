// The one hash of a byte string, for the hash sets and maps of the
// operations (distinct rows, sort keys, cross-tab headings). Every input bit
// reaches the low bits, which select the slot of a power-of-two table.
#ifndef ZAV_CORE_HASH_H
#define ZAV_CORE_HASH_H

#include <cstdint>
#include <cstring>

namespace zav {

inline uint64_t HashMix(uint64_t h) {
  h ^= h >> 32;
  h *= 0xd6e8feb86659fd93ULL;
  h ^= h >> 32;
  return h;
}

inline uint64_t HashBytes(const void *data, int32_t len) {
  const auto *p = static_cast<const unsigned char *>(data);
  uint64_t h = 0x9e3779b97f4a7c15ULL ^ static_cast<uint64_t>(len);
  int32_t i = 0;
  for (; i + 8 <= len; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    h = HashMix(h ^ w) + 0x632be59bd9b4e019ULL;
  }
  uint64_t tail = 0;
  for (int32_t k = 0; i < len; ++i, k += 8) tail |= static_cast<uint64_t>(p[i]) << k;
  return HashMix(h ^ tail ^ 0xa0761d6478bd642fULL);
}

}  // namespace zav

#endif  // ZAV_CORE_HASH_H
