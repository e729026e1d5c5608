// Profile files on posix: where they are, how they are read and replaced.
//
// WIN.INI is the file named by ZAVLIB_WININI, by default
// ~/.config/zavlib/win.ini. A private profile named without a folder lives
// beside it (the name WIN.INI, in any case, is WIN.INI itself); a name with
// a folder is used as it stands.
//
// A read takes the file as it is; a missing or unreadable file, or one that
// is no regular file (a folder, a pipe, a device), reads as an empty one,
// and a write to such a path fails. A write is one locked
// read-edit-replace: an exclusive flock on FILE.lock (beside the file, never
// replaced, so every writer locks the same inode), the file read afresh,
// the edited text written to a new file in the same folder, flushed, and
// renamed over the old one. Two writers therefore never lose each other's
// keys, and a reader (which takes no lock) sees the old file or the new
// one, never half of one.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ini.h"
#include "platform.h"

namespace {

std::string HomeFolder() {
  if (const char *home = std::getenv("HOME"); home != nullptr && *home != 0) return home;
  struct passwd pw {};
  struct passwd *found = nullptr;
  char scratch[4096];
  if (getpwuid_r(getuid(), &pw, scratch, sizeof scratch, &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr)
    return found->pw_dir;
  return {};
}

std::string WinIni() {
  if (const char *p = std::getenv("ZAVLIB_WININI"); p != nullptr && *p != 0) return p;
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return home + "/.config/zavlib/win.ini";
}

bool IsWinIniName(const char *name) {
  static const char kName[] = "WIN.INI";
  for (size_t i = 0;; ++i) {
    const char c =
        name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
    if (c != kName[i]) return false;
    if (c == 0) return true;
  }
}

// The path of a profile file; empty when the name cannot name one.
std::string ProfilePath(const char *file) {
  if (file == nullptr || IsWinIniName(file)) return WinIni();
  if (*file == 0 || std::strcmp(file, ".") == 0 || std::strcmp(file, "..") == 0) return {};
  if (std::strchr(file, '/') != nullptr) return file;
  const std::string win = WinIni();
  const size_t slash = win.rfind('/');
  if (slash == std::string::npos) return file;
  return win.substr(0, slash + 1) + file;
}

// The whole file into `text`: true when it was read to its end, or is
// missing (an empty text); false, with an empty text, when it is there but
// cannot be read, or is no regular file. A write must not go on from such a
// text: the file would be replaced by what the edit adds alone. The open
// does not wait: a named pipe without a writer would otherwise block it.
bool ReadAll(const std::string &path, std::string *text) {
  text->clear();
  const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st {};
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  char chunk[16384];
  while (ok) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) ok = false;
    if (n <= 0) break;
    text->append(chunk, static_cast<size_t>(n));
  }
  close(fd);
  if (!ok) text->clear();
  return ok;
}

bool WriteAll(int fd, const std::string &text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Creates the missing folders above `path` (mkdir -p of its folder).
void MakeParents(const std::string &path) {
  for (size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1))
    mkdir(path.substr(0, slash).c_str(), 0777);
}

class FileLock {
 public:
  explicit FileLock(const std::string &path)
      : fd_(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666)) {
    if (fd_ < 0) return;
    while (flock(fd_, LOCK_EX) != 0) {
      if (errno != EINTR) {
        close(fd_);
        fd_ = -1;
        return;
      }
    }
  }
  ~FileLock() {
    if (fd_ >= 0) close(fd_);  // closing drops the lock
  }
  FileLock(const FileLock &) = delete;
  FileLock &operator=(const FileLock &) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Writes `text` to a new file beside `path` and renames it over `path`,
// keeping the old file's permissions (a new file gets 0666 less the umask).
bool Replace(const std::string &path, const std::string &text) {
  static std::atomic<unsigned> counter{0};
  struct stat old {};
  const bool existed = stat(path.c_str(), &old) == 0;
  if (existed && !S_ISREG(old.st_mode)) return false;
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = path + ".tmp." + std::to_string(getpid()) + "." + std::to_string(counter++);
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok = WriteAll(fd, text);
  if (ok && existed) ok = fchmod(fd, old.st_mode & 07777) == 0;
  if (ok) ok = fsync(fd) == 0;
  ok = close(fd) == 0 && ok;
  if (ok) ok = rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) {
    unlink(temp.c_str());
    return false;
  }
  // The rename itself is made durable with the folder.
  const size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "."
                             : slash == 0               ? "/"
                                                        : path.substr(0, slash);
  if (const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
    fsync(dir);
    close(dir);
  }
  return true;
}

BOOL WriteProfile(const char *section, const char *key, const char *value, const char *file) {
  std::string path = ProfilePath(file);
  if (path.empty()) return 0;
  // A profile reached through a symbolic link is replaced where the link
  // points, so the link stays.
  char resolved[PATH_MAX];
  if (realpath(path.c_str(), resolved) != nullptr) path = resolved;
  // A folder, a pipe or a device is no profile: renaming a new file over it
  // would destroy it, and its lock file would land beside it.
  if (struct stat st{}; stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return 0;
  MakeParents(path);
  const FileLock lock(path + ".lock");
  if (!lock.held()) return 0;
  std::string text;
  if (!ReadAll(path, &text)) return 0;
  const std::optional<std::string> edited = zav::ini::Edit(text, section, key, value, "\n");
  if (!edited) return 0;
  if (*edited == text) return 1;
  return Replace(path, *edited) ? 1 : 0;
}

}  // namespace

DWORD GetProfileString(const char *section, const char *key, const char *def, char *buf,
                       DWORD length) {
  return GetPrivateProfileString(section, key, def, buf, length, nullptr);
}

BOOL WriteProfileString(const char *section, const char *key, const char *value) {
  return WritePrivateProfileString(section, key, value, nullptr);
}

DWORD GetPrivateProfileString(const char *section, const char *key, const char *def, char *buf,
                              DWORD length, const char *file) {
  if (buf == nullptr || length == 0) return 0;
  // No exception leaves the platform: a text that cannot be held reads as
  // nothing.
  try {
    const std::string path = ProfilePath(file);
    std::string text;
    if (!path.empty()) ReadAll(path, &text);
    return zav::ini::Read(text, section, key, def, buf, length);
  } catch (...) {
    buf[0] = 0;
    if (length > 1 && (section == nullptr || key == nullptr)) buf[1] = 0;
    return 0;
  }
}

BOOL WritePrivateProfileString(const char *section, const char *key, const char *value,
                               const char *file) {
  try {
    return WriteProfile(section, key, value, file);
  } catch (...) {
    return 0;
  }
}
