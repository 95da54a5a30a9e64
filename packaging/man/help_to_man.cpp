// SPDX-License-Identifier: MIT
// help-to-man: writes a tool's man page from its --help text.
//
//   help-to-man NAME SECTION SOURCE < help.txt > NAME.SECTION
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "packaging/man/man_page.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: help-to-man NAME SECTION SOURCE < HELP > PAGE\n";
    return 2;
  }
  const std::string help((std::istreambuf_iterator<char>(std::cin)),
                         std::istreambuf_iterator<char>());
  if (help.empty()) {
    std::cerr << "help-to-man: no help text on standard input\n";
    return 1;
  }
  tessaly::packaging::ManPageTitle title;
  title.name = argv[1];
  title.section = std::atoi(argv[2]);
  title.source = argv[3];
  title.manual = "User Commands";
  std::cout << tessaly::packaging::ManPageFromHelp(help, title);
  return std::cout.good() ? 0 : 1;
}
