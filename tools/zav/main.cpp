// zav: runs the library's table operations on files.
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "cli.h"
#include "system.h"

namespace {

void PrintOverview(FILE *out) {
  std::fprintf(out, "usage: zav COMMAND [OPTIONS] [FILE]\n\ncommands:\n");
  for (const zav::cli::Command &c : zav::cli::Commands())
    std::fprintf(out, "  %-12s %s\n", c.name, c.summary);
  std::fprintf(out, "\n'zav COMMAND --help' describes one command.\n");
}

}  // namespace

int main(int argc, char **argv) {
  zav::cli::UseBinaryStdio();
  if (argc < 2 || std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    PrintOverview(argc < 2 ? stderr : stdout);
    return argc < 2 ? 2 : 0;
  }
  for (const zav::cli::Command &c : zav::cli::Commands()) {
    if (c.name != std::string(argv[1])) continue;
    std::vector<std::string> words(argv + 2, argv + argc);
    zav::cli::Args args(c, words);
    if (args.Flag("--help") || args.Flag("-h")) {
      std::fputs(c.usage, stdout);
      return 0;
    }
    try {
      return c.run(args);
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
