// Help files of the help viewer: a plain text form of ours (code page 866 bytes).
//
//   # a comment line
//   @title The title of the whole file
//   = Topic name                a topic (level 1); what the topic list shows and links name
//   == Topic name               a topic inside the one before (level 2)
//   Text of the topic. Lines that follow each other make one paragraph, wrapped to the
//   window; an empty line ends the paragraph. A link: [[Topic name]], or
//   [[Topic name|the text shown]].
//     A line starting with a blank is shown as it stands (tables of keys), links included.
//
// Topic names are matched without regard to case or surrounding blanks. Text before the first
// topic, other than @title, is an error, as are a link without its closing "]]", a link to a
// topic the file does not have, and two topics of the same name.
#pragma once

#include <string>
#include <vector>

namespace vkview {

struct Topic {
  std::string name;
  int level = 1;
  // The body lines as written.
  std::vector<std::string> lines;
};

struct HelpFile {
  std::string title;
  std::vector<Topic> topics;
  // The topic of a name, or -1.
  int Find(const std::string& name) const;
};

// A piece of text: plain, or a link to a topic.
struct Span {
  std::string text;
  int link = -1;  // topic index
};

// A paragraph of a topic: spans to wrap, or one line kept as it stands.
struct Paragraph {
  bool verbatim = false;
  std::vector<Span> spans;
};

// Reads a help file's text; false with the line and the reason in why.
bool ParseHelp(const std::string& text, HelpFile& out, std::string& why);
// The paragraphs of a topic (links resolved against the file).
std::vector<Paragraph> Paragraphs(const HelpFile& file, int topic);

}  // namespace vkview
