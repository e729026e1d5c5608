// Free resources and memory from the kernel's figures, and the stock
// objects a window class names (nothing is drawn headless).
#include <sys/sysinfo.h>

#include <cstdio>
#include <cstring>

#include "platform.h"

namespace {

struct Memory {
  uint64_t total = 0, available = 0;  // bytes
};

// The number of kB after `key` in a line of /proc/meminfo; 0 when the line
// is another.
uint64_t KiloBytes(const char *line, const char *key) {
  const size_t n = std::strlen(key);
  if (std::strncmp(line, key, n) != 0) return 0;
  const char *p = line + n;
  while (*p == ' ' || *p == '\t') ++p;
  uint64_t kb = 0;
  for (; *p >= '0' && *p <= '9'; ++p) kb = kb * 10 + static_cast<uint64_t>(*p - '0');
  return kb;
}

// MemAvailable of /proc/meminfo (what can be had without swapping); the
// free and buffer figures of sysinfo where that file says nothing.
Memory ReadMemory() {
  Memory m;
  if (FILE *f = std::fopen("/proc/meminfo", "r")) {
    char line[256];
    while (std::fgets(line, sizeof line, f) != nullptr) {
      if (const uint64_t kb = KiloBytes(line, "MemTotal:")) m.total = kb * 1024;
      if (const uint64_t kb = KiloBytes(line, "MemAvailable:")) m.available = kb * 1024;
    }
    std::fclose(f);
  }
  if (m.total == 0 || m.available == 0) {
    struct sysinfo si {};
    if (sysinfo(&si) == 0) {
      m.total = static_cast<uint64_t>(si.totalram) * si.mem_unit;
      m.available = (static_cast<uint64_t>(si.freeram) + si.bufferram) * si.mem_unit;
    }
  }
  if (m.available > m.total) m.available = m.total;
  return m;
}

}  // namespace

UINT GetFreeSystemResources(UINT /*kind*/) {
  const Memory m = ReadMemory();
  return m.total == 0 ? 0 : static_cast<UINT>(m.available * 100 / m.total);
}

DWORD GetFreeSpace(UINT /*flags*/) {
  const Memory m = ReadMemory();
  return m.available > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(m.available);
}
