/*
 * Parses help text into a HelpFile of named topics with their raw body lines, checks every link,
 * and later turns one topic's lines into paragraphs of plain and link spans. ParseHelp splits the
 * text into numbered lines and collects topics first. It then runs a second pass that scans body
 * lines for links, so a link may name a topic defined further down. Paragraphs reuses the same
 * link scanner against the finished file, so link indexes follow topic order. Find compares
 * case-folded, trimmed names by a linear scan.
 */
#include "help_file.h"

#include <cctype>

namespace vkview {

namespace {

// Strips only blanks, tabs and carriage returns from both ends; an all-blank string yields an
// empty one.
std::string trim(const std::string& s) {
  size_t a = 0, b = s.size();
  while (a < b && (s[a] == ' ' || s[a] == '\t' || s[a] == '\r')) ++a;
  while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t' || s[b - 1] == '\r')) --b;
  return s.substr(a, b - a);
}

std::string folded(const std::string& s) {
  std::string t = trim(s);
  // The byte goes to tolower as unsigned char, because code page 866 bytes above 127 would be
  // negative as char.
  for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return t;
}

// The spans of one line; false at a link without its end.
bool spansOf(const std::string& line, const HelpFile* file, std::vector<Span>& out, std::string* missing) {
  size_t at = 0;
  while (at < line.size()) {
    size_t open = line.find("[[", at);
    if (open == std::string::npos) {
      out.push_back(Span{line.substr(at), -1});
      break;
    }
    if (open > at) out.push_back(Span{line.substr(at, open - at), -1});
    size_t close = line.find("]]", open + 2);
    if (close == std::string::npos) return false;
    // For "see [[Keys|the keys]] now" the spans are "see ", "the keys" linked to the topic Keys,
    // and " now".
    std::string inside = line.substr(open + 2, close - open - 2);
    size_t bar = inside.find('|');
    std::string target = bar == std::string::npos ? inside : inside.substr(0, bar);
    std::string shown = bar == std::string::npos ? inside : inside.substr(bar + 1);
    int topic = file ? file->Find(target) : -1;
    // Only the first unknown target of the line is kept, so the error names that one.
    if (file && topic < 0 && missing && missing->empty()) *missing = trim(target);
    out.push_back(Span{trim(shown), topic});
    at = close + 2;
  }
  return true;
}

}  // namespace

int HelpFile::Find(const std::string& name) const {
  const std::string key = folded(name);
  for (size_t i = 0; i < topics.size(); ++i)
    if (folded(topics[i].name) == key) return static_cast<int>(i);
  return -1;
}

bool ParseHelp(const std::string& text, HelpFile& out, std::string& why) {
  out = HelpFile();
  std::vector<std::pair<size_t, std::string>> lines;  // line number, text
  size_t start = 0, number = 1;
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.emplace_back(number++, line);
    start = end + 1;
  }
  auto fail = [&](size_t n, const std::string& what) {
    why = "line " + std::to_string(n) + ": " + what;
    return false;
  };
  std::vector<size_t> topicLine;
  for (const auto& [n, line] : lines) {
    if (!line.empty() && line[0] == '#') continue;
    if (line.compare(0, 7, "@title ") == 0) {
      out.title = trim(line.substr(7));
      continue;
    }
    if (!line.empty() && line[0] == '=') {
      const int level = line.compare(0, 2, "==") == 0 ? 2 : 1;
      std::string name = trim(line.substr(static_cast<size_t>(level)));
      if (name.empty()) return fail(n, "a topic without a name");
      // Find folds case and blanks, so "Keys" and " keys" count as the same topic.
      if (out.Find(name) >= 0) return fail(n, "a second topic \"" + name + "\"");
      out.topics.push_back(Topic{name, level, {}});
      topicLine.push_back(n);
      continue;
    }
    if (out.topics.empty()) {
      // Blank lines before the first topic are allowed.
      if (trim(line).empty()) continue;
      return fail(n, "text before the first topic");
    }
    out.topics.back().lines.push_back(line);
  }
  // The error points at the last line, numbered by the line count.
  if (out.topics.empty()) return fail(lines.size(), "no topic");
  // Every link must lead somewhere.
  size_t t = 0;
  for (const auto& [n, line] : lines) {
    while (t + 1 < topicLine.size() && n >= topicLine[t + 1]) ++t;
    if (!line.empty() && (line[0] == '#' || line[0] == '=' || line[0] == '@')) continue;
    std::vector<Span> spans;
    std::string missing;
    if (!spansOf(line, &out, spans, &missing)) return fail(n, "a link without its closing ]]");
    if (!missing.empty()) return fail(n, "a link to \"" + missing + "\", which is no topic of the file");
  }
  return true;
}

std::vector<Paragraph> Paragraphs(const HelpFile& file, int topic) {
  std::vector<Paragraph> out;
  if (topic < 0 || topic >= static_cast<int>(file.topics.size())) return out;
  bool open = false;
  for (const std::string& line : file.topics[static_cast<size_t>(topic)].lines) {
    if (trim(line).empty()) {
      open = false;
      continue;
    }
    std::vector<Span> spans;
    // With no missing pointer, unknown targets just become spans with link -1.
    spansOf(line, &file, spans, nullptr);
    // line[0] exists because the trimmed line is not empty. An indented line is its own verbatim
    // paragraph and closes any open one.
    if (line[0] == ' ' || line[0] == '\t') {
      out.push_back(Paragraph{true, spans});
      open = false;
      continue;
    }
    if (!open) {
      out.push_back(Paragraph{});
      open = true;
    } else {
      // Consecutive lines join with one blank span; lines "Press" and "Enter" give "Press", " ",
      // "Enter".
      out.back().spans.push_back(Span{" ", -1});
    }
    for (Span& s : spans) out.back().spans.push_back(s);
  }
  return out;
}

}  // namespace vkview
