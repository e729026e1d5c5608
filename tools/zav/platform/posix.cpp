// The tool's system services on Linux: read, mmap, setenv, SIGPIPE,
// mkdtemp.
#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <utility>

#include "system.h"

namespace zav::cli {

InputFile::InputFile(const std::string &path) {
  own_ = !path.empty();
  fd_ = own_ ? open(path.c_str(), O_RDONLY | O_CLOEXEC) : 0;
  if (fd_ < 0) {
    error_ = errno;
    return;
  }
  struct stat st;
  if (fstat(fd_, &st) == 0) {
    directory_ = S_ISDIR(st.st_mode);
    if (S_ISREG(st.st_mode)) regular_size_ = static_cast<int64_t>(st.st_size);
  }
}

InputFile::~InputFile() {
  if (own_ && fd_ >= 0) close(fd_);
}

int64_t InputFile::Read(char *p, size_t n) {
  for (;;) {
    const ssize_t got = read(fd_, p, n);
    if (got >= 0 || errno != EINTR) return static_cast<int64_t>(got);
  }
}

namespace {

constexpr size_t kHuge = size_t{2} << 20;

size_t PageSize() {
  static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  return page;
}

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

// The mapped files whose pages may go missing, and what to say then. The
// bus-error handler reads them; they are set before any thread could touch
// the pages.
struct WatchedMapping {
  std::atomic<uintptr_t> begin{0}, end{0};
  char message[512];
  size_t length = 0;
};
WatchedMapping g_watched[4];

void OnBusError(int sig, siginfo_t *info, void * /*context*/) {
  const auto at = reinterpret_cast<uintptr_t>(info->si_addr);
  for (const WatchedMapping &w : g_watched) {
    if (at >= w.begin.load() && at < w.end.load()) {
      ssize_t ignored = write(2, w.message, w.length);
      (void)ignored;
      _exit(2);
    }
  }
  // Not a mapped file's page: the default action, when the fault repeats.
  signal(sig, SIG_DFL);
}

void Watch(const void *begin, size_t bytes, const std::string &message) {
  static bool installed = false;
  if (!installed) {
    struct sigaction sa {};
    sa.sa_sigaction = OnBusError;
    sa.sa_flags = SA_SIGINFO;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGBUS, &sa, nullptr);
    installed = true;
  }
  for (WatchedMapping &w : g_watched) {
    if (w.end.load() != 0) continue;
    w.length = message.copy(w.message, sizeof w.message - 1);
    w.begin.store(reinterpret_cast<uintptr_t>(begin));
    w.end.store(reinterpret_cast<uintptr_t>(begin) + bytes);
    return;
  }
}

void Unwatch(const void *begin) {
  for (WatchedMapping &w : g_watched)
    if (w.begin.load() == reinterpret_cast<uintptr_t>(begin)) {
      w.end.store(0);
      w.begin.store(0);
    }
}

// Anonymous pages, at least `bytes`; regions of a huge page or more start
// at a huge-page boundary and ask for huge pages (a fault on each small
// page costs more than zeroing the rest of a huge one). nullptr when there
// is no memory.
void *Reserve(size_t bytes, size_t *region_size, char **data) {
  const bool huge = bytes >= kHuge;
  const size_t size = RoundUp(bytes, PageSize()) + (huge ? kHuge : 0);
  void *region = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) return nullptr;
  char *start = static_cast<char *>(region);
  if (huge) {
    start = reinterpret_cast<char *>(RoundUp(reinterpret_cast<uintptr_t>(region), kHuge));
    madvise(start, RoundUp(bytes, kHuge), MADV_HUGEPAGE);
  }
  *region_size = size;
  *data = start;
  return region;
}

}  // namespace

void Pages::Release() {
  if (region_ != nullptr) {
    if (kind_ == Kind::kMapped) Unwatch(data_);
    munmap(region_, region_size_);
  }
  data_ = nullptr;
  region_ = nullptr;
  size_ = region_size_ = 0;
  kind_ = Kind::kNone;
}

void Pages::ForgetReadPages() {
  if (kind_ == Kind::kMapped) madvise(region_, region_size_, MADV_DONTNEED);
}

void Pages::Discard(size_t offset, size_t length) {
  if (kind_ == Kind::kNone || length == 0) return;
  const uintptr_t page = PageSize();
  const auto from = reinterpret_cast<uintptr_t>(data_ + offset);
  const uintptr_t begin = RoundUp(from, page), end = (from + length) / page * page;
  if (end > begin) madvise(reinterpret_cast<void *>(begin), end - begin, MADV_DONTNEED);
}

Pages Pages::Allocate(size_t bytes) {
  Pages p;
  p.region_ = Reserve(bytes, &p.region_size_, &p.data_);
  if (p.region_ == nullptr) throw std::bad_alloc();
  p.size_ = p.region_size_ - static_cast<size_t>(p.data_ - static_cast<char *>(p.region_));
  p.kind_ = Kind::kAnonymous;
  return p;
}

Pages Pages::Map(const InputFile &file, size_t length, size_t room,
                 const std::string &changed_message) {
  Pages p;
  if (length == 0 || file.descriptor() < 0) return p;
  // Zero pages for the whole, then the file's pages over their start: the
  // bytes after the file are the mapping's own.
  const size_t file_pages = RoundUp(length, PageSize());
  const size_t total = RoundUp(length + (room == 0 ? 1 : room), PageSize());
  void *region = mmap(nullptr, total, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (region == MAP_FAILED) return p;
  // Writable, each page copied only when written. Its pages come on the
  // first reads, which the first pass over the text makes side by side:
  // faults taken by several threads at once make a large file present
  // sooner than one thread's advice to populate it (MAP_POPULATE would
  // even copy every page of a writable private mapping).
  void *file_view = mmap(region, file_pages, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_FIXED,
                         file.descriptor(), 0);
  if (file_view == MAP_FAILED) {
    munmap(region, total);
    return p;
  }
  p.region_ = region;
  p.region_size_ = total;
  p.data_ = static_cast<char *>(region);
  p.size_ = total;
  p.kind_ = Kind::kMapped;
  Watch(region, file_pages, changed_message);
  return p;
}

void SetEnvironment(const char *name, const char *value) { setenv(name, value, 1); }

void UseBinaryStdio() {}  // there is no text mode

void IgnoreClosedPipes() { std::signal(SIGPIPE, SIG_IGN); }

std::string MakeTempFolder(const std::string &pattern) {
  std::string path = pattern;
  return mkdtemp(path.data()) != nullptr ? path : std::string();
}

int32_t UsableCores() {
#if defined(CPU_COUNT)
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
#endif
  return 0;
}

}  // namespace zav::cli
