// The table of commands, filled by the Registration of each command's file.
#include <algorithm>
#include <cstring>

#include "cli.h"

namespace zav::cli {

namespace {

std::vector<Command> &Registry() {
  static std::vector<Command> commands;
  return commands;
}

}  // namespace

Registration::Registration(const Command &command) {
  std::vector<Command> &t = Registry();
  t.insert(std::upper_bound(t.begin(), t.end(), command,
                            [](const Command &a, const Command &b) {
                              return std::strcmp(a.name, b.name) < 0;
                            }),
           command);
}

const std::vector<Command> &Commands() { return Registry(); }

}  // namespace zav::cli
