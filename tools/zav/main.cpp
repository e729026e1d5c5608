// zav: runs the library's table operations on files.
//
// Exit status: 0 done; 1 the library or the output failed (one line on
// standard error: a message of the library, a full disk, a closed pipe);
// 2 bad usage (the message and the command's usage text) or input that
// cannot be read (one line).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "system.h"
#include "zav.h"

namespace {

void PrintOverview(FILE *out) {
  std::fprintf(out, "usage: zav COMMAND [OPTIONS] [FILE]\n\ncommands:\n");
  for (const zav::cli::Command &c : zav::cli::Commands())
    std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out,
               "\n'zav help COMMAND' or 'zav COMMAND --help' describes one command;\n"
               "'zav --version' prints the version.\n");
}

const zav::cli::Command *Find(const std::string &name) {
  for (const zav::cli::Command &c : zav::cli::Commands())
    if (name == c.name) return &c;
  return nullptr;
}

// Ends the process once a command has run and its output is flushed. The
// system takes the memory and the library's idle worker threads back at
// once: ending them one by one and unmapping large blocks while they live
// (each unmapping flushes their processors' address caches) costs a
// single-pass command a tenth of its time. Sanitizer builds end as usual,
// so that the leak check runs.
[[noreturn]] void EndProcess(int status) {
  std::fflush(stderr);
#if defined(__SANITIZE_ADDRESS__)
  std::exit(status);
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
  std::exit(status);
#else
  std::_Exit(status);
#endif
#else
  std::_Exit(status);
#endif
}

// Standard output once everything is written: a write that failed (a full
// disk, a closed pipe) ends the run with status 1, whatever it did before.
int Finish(int status) {
  errno = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    const int e = errno;
    std::fprintf(stderr, "zav: cannot write the output: %s\n",
                 e != 0 ? std::strerror(e) : "write error");
    return 1;
  }
  return status;
}

int Run(const zav::cli::Command &c, std::vector<std::string> words) {
  zav::cli::Args args(c, std::move(words));
  if (args.Flag("--help") || args.Flag("-h")) {
    std::fputs(c.usage, stdout);
    return 0;
  }
  try {
    return c.run(args);
  } catch (const zav::cli::UsageError &e) {
    std::fprintf(stderr, "zav %s: %s\n\n%s", c.name, e.text.c_str(), c.usage);
    return 2;
  } catch (const zav::cli::LibraryError &e) {
    std::fprintf(stderr, "zav: %s\n", e.text.c_str());
    return 1;
  } catch (const zav::cli::InputError &e) {
    std::fprintf(stderr, "zav %s: %s\n", c.name, e.text.c_str());
    return 2;
  } catch (const std::bad_alloc &) {
    std::fprintf(stderr, "zav: out of memory\n");
    return 1;
  } catch (const std::exception &e) {
    std::fprintf(stderr, "zav: %s\n", e.what());
    return 1;
  }
}

}  // namespace

int main(int argc, char **argv) {
  zav::cli::UseBinaryStdio();
  zav::cli::IgnoreClosedPipes();
  if (argc < 2) {
    PrintOverview(stderr);
    return 2;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    PrintOverview(stdout);
    return Finish(0);
  }
  if (first == "--version") {
    std::printf("zav %s\n", zav_version());
    return Finish(0);
  }
  if (first == "help") {
    if (argc == 2) {
      PrintOverview(stdout);
      return Finish(0);
    }
    const zav::cli::Command *c = Find(argv[2]);
    if (c == nullptr || argc > 3) {
      std::fprintf(stderr, "zav help: unknown command '%s'\n\n", argv[2]);
      PrintOverview(stderr);
      return 2;
    }
    std::fputs(c->usage, stdout);
    return Finish(0);
  }
  if (const zav::cli::Command *c = Find(first))
    EndProcess(Finish(Run(*c, std::vector<std::string>(argv + 2, argv + argc))));
  std::fprintf(stderr, "zav: unknown command '%s'\n\n", argv[1]);
  PrintOverview(stderr);
  return 2;
}
