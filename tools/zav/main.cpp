// zav: runs the library's table operations on files.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli.h"

namespace {

void PrintOverview(FILE *out) {
  std::fprintf(out, "usage: zav COMMAND [OPTIONS] [FILE]\n\ncommands:\n");
  for (const zav::cli::Command &c : zav::cli::Commands())
    std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'zav COMMAND --help' describes one command.\n");
}

// Output that could not all be written (a full disk, a closed descriptor)
// fails the command: a cut result must never come with status 0.
int Flushed(int status) {
  const bool flushed = std::fflush(stdout) == 0;
  const int error = errno;
  if (flushed && std::ferror(stdout) == 0) return status;
  std::fprintf(stderr, "zav: standard output: %s\n",
               flushed ? "write error" : std::strerror(error));
  return status != 0 ? status : 1;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintOverview(argc < 2 ? stderr : stdout);
    return Flushed(argc < 2 ? 2 : 0);
  }
  for (const zav::cli::Command &c : zav::cli::Commands()) {
    if (c.name != std::string(argv[1])) continue;
    std::vector<std::string> words(argv + 2, argv + argc);
    zav::cli::Args args(c, words);
    if (args.Flag("--help") || args.Flag("-h")) {
      std::fputs(c.usage, stdout);
      return Flushed(0);
    }
    try {
      return Flushed(c.run(args));
    } catch (const zav::cli::UsageError &e) {
      std::fprintf(stderr, "zav %s: %s\n\n%s", c.name, e.text.c_str(), c.usage);
      return 2;
    } catch (const std::bad_alloc &) {
      std::fprintf(stderr, "zav: out of memory\n");
      return 1;
    } catch (const std::exception &e) {
      std::fprintf(stderr, "zav: %s\n", e.what());
      return 1;
    }
  }
  std::fprintf(stderr, "zav: unknown command '%s'\n\n", argv[1]);
  PrintOverview(stderr);
  return 2;
}
