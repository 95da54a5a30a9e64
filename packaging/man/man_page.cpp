// SPDX-License-Identifier: MIT
#include "packaging/man/man_page.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <vector>

namespace tessaly::packaging {
namespace {

constexpr std::size_t kBodyIndent = 4;

struct Line {
  std::size_t indent = 0;
  std::string_view text;  // without the indent
  bool Blank() const { return text.empty(); }
};

std::vector<Line> SplitLines(std::string_view help) {
  std::vector<Line> lines;
  while (!help.empty()) {
    const std::size_t end = help.find('\n');
    std::string_view raw = help.substr(0, end);
    help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
    while (!raw.empty() && (raw.back() == ' ' || raw.back() == '\r')) raw.remove_suffix(1);
    const std::size_t indent = std::min(raw.find_first_not_of(' '), raw.size());
    lines.push_back({indent, raw.substr(indent)});
  }
  return lines;
}

bool IsSectionTitle(const Line& line) {
  if (line.indent != 0 || line.Blank()) return false;
  return std::all_of(line.text.begin(), line.text.end(), [](char c) {
    return std::isupper(static_cast<unsigned char>(c)) != 0 || c == ' ';
  });
}

// "0   done": a term, at least two spaces, and the start of its description.
struct InlineTerm {
  std::string_view term;
  std::string_view description;
  std::size_t column = 0;  // where the description starts on the line
};

InlineTerm SplitInlineTerm(const Line& line) {
  const std::size_t gap = line.text.find("  ");
  if (gap == std::string_view::npos ||
      line.text.substr(0, gap).find(' ') != std::string_view::npos) {
    return {line.text, {}, 0};
  }
  const std::size_t start = line.text.find_first_not_of(' ', gap);
  return {line.text.substr(0, gap), line.text.substr(start), line.indent + start};
}

class RoffWriter {
 public:
  void Request(std::string_view request, std::string_view argument = {}) {
    out_.append(".").append(request);
    if (!argument.empty()) out_.append(" ").append(argument);
    out_.push_back('\n');
  }
  void Text(std::string_view text) { out_.append(RoffText(text)).push_back('\n'); }
  void Verbatim(const std::vector<Line>& lines, std::size_t baseIndent) {
    Request("nf");
    for (const Line& line : lines) {
      Text(std::string(line.indent > baseIndent ? line.indent - baseIndent : 0, ' ')
               .append(line.text));
    }
    Request("fi");
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

// A term's description: filled when it sits in one column, else kept as is.
void WriteDescription(RoffWriter& roff, const InlineTerm& first, const std::vector<Line>& rest) {
  std::vector<Line> body;
  if (!first.description.empty()) body.push_back({first.column, first.description});
  body.insert(body.end(), rest.begin(), rest.end());
  if (body.empty()) return;
  const std::size_t column = body.front().indent;
  const bool oneColumn = std::all_of(body.begin(), body.end(),
                                     [column](const Line& line) { return line.indent == column; });
  if (oneColumn) {
    for (const Line& line : body) roff.Text(line.text);
  } else {
    const auto lowest = std::min_element(
        body.begin(), body.end(), [](const Line& a, const Line& b) { return a.indent < b.indent; });
    roff.Verbatim(body, lowest->indent);
  }
}

void WriteBlock(RoffWriter& roff, std::string_view section, const std::vector<Line>& block) {
  if (section == "NAME") {
    std::string joined;
    for (const Line& line : block) joined.append(joined.empty() ? "" : " ").append(line.text);
    roff.Text(joined);
    return;
  }
  if (section == "SYNOPSIS" || section == "EXAMPLES") {
    roff.Verbatim(block, kBodyIndent);
    return;
  }
  std::size_t i = 0;
  std::vector<Line> paragraph;
  const auto flushParagraph = [&] {
    if (paragraph.empty()) return;
    roff.Request("PP");
    for (const Line& line : paragraph) roff.Text(line.text);
    paragraph.clear();
  };
  while (i < block.size()) {
    const Line& line = block[i];
    const bool followedDeeper = i + 1 < block.size() && block[i + 1].indent > line.indent;
    const InlineTerm term = SplitInlineTerm(line);
    if (line.indent <= kBodyIndent && (followedDeeper || !term.description.empty())) {
      flushParagraph();
      std::vector<Line> rest;
      for (++i; i < block.size() && block[i].indent > line.indent; ++i) rest.push_back(block[i]);
      roff.Request("TP");
      roff.Text(term.term);
      WriteDescription(roff, term, rest);
      continue;
    }
    paragraph.push_back(line);
    ++i;
  }
  flushParagraph();
}

std::string Upper(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

std::string Quoted(std::string_view text) {
  std::string quoted(1, '"');
  quoted.append(RoffText(text)).push_back('"');
  return quoted;
}

}  // namespace

std::string RoffText(std::string_view text) {
  std::string escaped;
  if (!text.empty() && (text.front() == '.' || text.front() == '\'')) escaped.append("\\&");
  for (const char c : text) {
    if (c == '\\') {
      escaped.append("\\e");
    } else if (c == '-') {
      escaped.append("\\-");
    } else {
      escaped.push_back(c);
    }
  }
  return escaped;
}

std::string ManPageFromHelp(std::string_view help, const ManPageTitle& title) {
  RoffWriter roff;
  std::string heading = Quoted(Upper(title.name));
  heading.append(" ").append(std::to_string(title.section)).append(" \"\" ");
  heading.append(Quoted(title.source)).append(" ").append(Quoted(title.manual));
  roff.Request("TH", heading);
  std::string section;
  std::vector<Line> block;
  const auto flushBlock = [&] {
    if (!block.empty() && !section.empty()) WriteBlock(roff, section, block);
    block.clear();
  };
  for (const Line& line : SplitLines(help)) {
    if (IsSectionTitle(line)) {
      flushBlock();
      section = std::string(line.text);
      roff.Request("SH", Quoted(section));
    } else if (line.Blank()) {
      flushBlock();
    } else {
      block.push_back(line);
    }
  }
  flushBlock();
  return roff.Take();
}

}  // namespace tessaly::packaging
