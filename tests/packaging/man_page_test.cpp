// SPDX-License-Identifier: MIT
// The man page made from a tool's --help: sections, terms with their
// descriptions, paragraphs, verbatim blocks and roff escaping.
#include "packaging/man/man_page.h"

#include <gtest/gtest.h>

#include <string>

namespace tessaly::packaging {
namespace {

const ManPageTitle kTitle{"demo-tool", 1, "tessaly 9.8.7", "User Commands"};

// The page without its .TH line.
std::string Body(const std::string& help) {
  const std::string page = ManPageFromHelp(help, kTitle);
  return page.substr(page.find('\n') + 1);
}

TEST(ManPage, HeadingNamesToolSectionAndVersion) {
  const std::string page = ManPageFromHelp("NAME\n    demo-tool - does things\n", kTitle);
  EXPECT_EQ(page.substr(0, page.find('\n')),
            R"(.TH "DEMO\-TOOL" 1 "" "tessaly 9.8.7" "User Commands")");
}

TEST(ManPage, EachLayoutOfTheHelpBecomesItsRoff) {
  struct Case {
    const char* what;
    std::string help;
    std::string roff;
  };
  const Case cases[] = {
      {"name line", "NAME\n    demo-tool - does things\n",
       ".SH \"NAME\"\ndemo\\-tool \\- does things\n"},
      {"paragraphs are filled, one .PP each", "DESCRIPTION\n    One line\n    two.\n\n    Next.\n",
       ".SH \"DESCRIPTION\"\n.PP\nOne line\ntwo.\n.PP\nNext.\n"},
      {"option with an indented description",
       "OPTIONS\n    -q, --quiet\n        Print nothing\n        at all.\n    -v\n        More.\n",
       ".SH \"OPTIONS\"\n.TP\n\\-q, \\-\\-quiet\nPrint nothing\nat all.\n.TP\n\\-v\nMore.\n"},
      {"term and description on one line, continued in its column",
       "EXIT STATUS\n    0   done\n    1   failed, or\n        half done\n",
       ".SH \"EXIT STATUS\"\n.TP\n0\ndone\n.TP\n1\nfailed, or\nhalf done\n"},
      {"a description out of one column stays verbatim",
       "FORMATS\n    json   One object:\n           {\"a\": 1,\n            \"b\": 2}\n",
       ".SH \"FORMATS\"\n.TP\njson\n.nf\nOne object:\n{\"a\": 1,\n \"b\": 2}\n.fi\n"},
      {"synopsis and examples line by line",
       "SYNOPSIS\n    demo-tool A\n    demo-tool -l\nEXAMPLES\n    demo-tool x.ts\n",
       ".SH \"SYNOPSIS\"\n.nf\ndemo\\-tool A\ndemo\\-tool \\-l\n.fi\n.SH \"EXAMPLES\"\n.nf\n"
       "demo\\-tool x.ts\n.fi\n"},
      {"a sentence with two spaces is no term", "DESCRIPTION\n    It works.  Really.\n",
       ".SH \"DESCRIPTION\"\n.PP\nIt works.  Really.\n"},
      {"text before the first section is dropped", "usage: x\n\nNAME\n    x - y\n",
       ".SH \"NAME\"\nx \\- y\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Body(c.help), c.roff) << c.what;
  }
}

TEST(ManPage, RoffControlCharactersAreEscaped) {
  struct Case {
    const char* text;
    const char* roff;
  };
  const Case cases[] = {
      {"a\\b", "a\\eb"},
      {".hidden request", "\\&.hidden request"},
      {"'quoted request", "\\&'quoted request"},
      {"a.b 'c'", "a.b 'c'"},
      {"--root", "\\-\\-root"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RoffText(c.text), c.roff) << c.text;
  }
}

}  // namespace
}  // namespace tessaly::packaging
