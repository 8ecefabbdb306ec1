/*
 * Pulls events from the parser one by one and appends their HTML to a single string. Start and End
 * events write the opening and closing tags, and a few locals carry what spans events: image
 * nesting, table column and section, and how the last code text ended. While an image is open, a
 * separate branch takes every event and writes only what belongs in the alt text.
 */
#pragma once
// For tests only: renders events as the HTML that the CommonMark and GFM examples expect, so the
// examples check the event stream. Iterative (no recursion), like the parser.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "xcommonmark/chars.h"
#include "xcommonmark/parser.h"

namespace xcommonmark::testing {

// Quotes are escaped too, since the result also goes into double-quoted attributes.
inline void escape_html(std::string& out, std::string_view s) {
  for (char c : s) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
}

inline void escape_href(std::string& out, std::string_view s) {
  // '%' is among these, so a destination that already holds "%20" keeps it and doesn't become
  // "%2520".
  static constexpr std::string_view kSafe = "-_.+!*(),%#@?=;:/$~";
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (detail::is_ascii_alnum(static_cast<char>(c)) || (c < 0x80 && kSafe.find(static_cast<char>(c)) != std::string_view::npos)) {
      out += static_cast<char>(c);
    } else if (c == '&') {
      out += "&amp;";
    } else if (c == '\'') {
      out += "&#x27;";
    } else {
      // Room for '%', two digits and the terminating zero. As c is unsigned, a byte such as 0xC3
      // gives "%C3" and never more than two digits.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
}

// The first word of an info string, with escapes and entities decoded.
inline std::string info_language(std::string_view info) {
  std::string out;
  // Without a space or tab the search gives npos and the whole string is taken. An info string
  // that starts with a space gives an empty language.
  detail::append_unescaped(info.substr(0, info.find_first_of(" \t")), out);
  return out;
}

inline std::string render_html(std::string_view markdown, Options options) {
  std::string out;
  // Starts a new line unless the output is empty or already at the start of one, so block tags can
  // call it freely without making blank lines.
  auto cr = [&] {
    if (!out.empty() && out.back() != '\n') out += '\n';
  };
  Parser parser(markdown, options);
  int image_depth = 0;  // inside an image, only the alt text's characters are written
  std::vector<Alignment> alignments;
  std::size_t column = 0;
  bool in_head = false, body_open = false;
  bool code_has_text = false, code_ends_line = true;
  while (auto ev = parser.next()) {
    // Refers to the event held by ev, so nothing may keep it past this round.
    const Event& e = *ev;
    if (image_depth > 0) {
      if (e.kind == EventKind::Start && e.tag().kind == TagKind::Image) ++image_depth;
      // The depth drops only on the End of an image, as the tests before it short-circuit. In "![a
      // ![b](x)](y)" it goes 1, 2, 1, 0, and only the outer image writes its title and closing,
      // with "a b" as the alt text.
      if (e.kind == EventKind::End && e.tag().kind == TagKind::Image && --image_depth == 0) {
        out += '"';
        if (!e.tag().title.empty()) {
          out += " title=\"";
          escape_html(out, e.tag().title);
          out += '"';
        }
        out += " />";
      }
      // Tags of emphasis or links inside the image match none of these tests, so only their text
      // reaches the alt attribute.
      if (e.kind == EventKind::Text || e.kind == EventKind::Code) escape_html(out, e.text());
      if (e.kind == EventKind::SoftBreak) out += '\n';
      if (e.kind == EventKind::HardBreak) out += '\n';
      continue;
    }
    switch (e.kind) {
      case EventKind::Start: {
        const Tag& t = e.tag();
        switch (t.kind) {
          case TagKind::Paragraph: cr(); out += "<p>"; break;
          case TagKind::Heading: cr(); out += "<h" + std::to_string(t.level) + ">"; break;
          case TagKind::BlockQuote: cr(); out += "<blockquote>\n"; break;
          case TagKind::CodeBlock: {
            cr();
            out += "<pre><code";
            std::string lang = info_language(t.info);
            if (!lang.empty()) {
              out += " class=\"language-";
              escape_html(out, lang);
              out += '"';
            }
            out += '>';
            // Text events everywhere update these two flags, so they are reset here to describe
            // this block alone.
            code_has_text = false;
            code_ends_line = true;
            break;
          }
          case TagKind::HtmlBlock: cr(); break;
          case TagKind::List:
            cr();
            // No first number means a bullet list. A start attribute is written only for a number
            // other than 1.
            if (!t.first_number) {
              out += "<ul>\n";
            } else if (*t.first_number == 1) {
              out += "<ol>\n";
            } else {
              out += "<ol start=\"" + std::to_string(*t.first_number) + "\">\n";
            }
            break;
          case TagKind::Item: cr(); out += "<li>"; break;
          case TagKind::Emphasis: out += "<em>"; break;
          case TagKind::Strong: out += "<strong>"; break;
          case TagKind::Strikethrough: out += "<del>"; break;
          case TagKind::Link:
            out += "<a href=\"";
            escape_href(out, t.destination);
            out += '"';
            if (!t.title.empty()) {
              out += " title=\"";
              escape_html(out, t.title);
              out += '"';
            }
            out += '>';
            break;
          case TagKind::Image:
            out += "<img src=\"";
            escape_href(out, t.destination);
            out += "\" alt=\"";
            // The alt attribute is left open here; the branch at the top of the loop fills and
            // closes it.
            image_depth = 1;
            break;
          case TagKind::Table:
            cr();
            out += "<table>\n";
            // Copied because the cells that need them come with later events.
            alignments.assign(t.alignments.begin(), t.alignments.end());
            body_open = false;
            break;
          // The head opens its own row, so its cells are expected directly inside it, with no
          // TableRow event between.
          case TagKind::TableHead: out += "<thead>\n<tr>\n"; in_head = true; column = 0; break;
          case TagKind::TableRow:
            // The body opens with the first row after the head, so a table with only a head gets
            // no tbody. The End of the table closes it under the same flag.
            if (!body_open) out += "<tbody>\n";
            body_open = true;
            out += "<tr>\n";
            column = 0;
            break;
          case TagKind::TableCell: {
            out += in_head ? "<th" : "<td";
            // A cell beyond the listed alignments gets no align attribute.
            Alignment a = column < alignments.size() ? alignments[column] : Alignment::None;
            if (a == Alignment::Left) out += " align=\"left\"";
            if (a == Alignment::Center) out += " align=\"center\"";
            if (a == Alignment::Right) out += " align=\"right\"";
            out += '>';
            break;
          }
          case TagKind::FootnoteDefinition:
            cr();
            out += "<div class=\"footnote-definition\" id=\"";
            escape_html(out, t.label);
            out += "\">\n";
            break;
          case TagKind::MetadataBlock: out += "<!--metadata\n"; break;
          case TagKind::DefinitionList: cr(); out += "<dl>\n"; break;
          case TagKind::DefinitionListTitle: cr(); out += "<dt>"; break;
          case TagKind::DefinitionListDefinition: cr(); out += "<dd>"; break;
        }
        break;
      }
      case EventKind::End: {
        const Tag& t = e.tag();
        switch (t.kind) {
          case TagKind::Paragraph: out += "</p>\n"; break;
          case TagKind::Heading: out += "</h" + std::to_string(t.level) + ">\n"; break;
          case TagKind::BlockQuote: cr(); out += "</blockquote>\n"; break;
          case TagKind::CodeBlock:
            // Adds the last line ending if the code text lacks it. A block without text stays
            // empty and gets no line of its own.
            if (code_has_text && !code_ends_line) out += '\n';
            out += "</code></pre>\n";
            break;
          case TagKind::HtmlBlock: cr(); break;
          // The closing tag is chosen from the End event's own tag, so that has to carry
          // first_number just as the Start does.
          case TagKind::List: cr(); out += t.first_number ? "</ol>\n" : "</ul>\n"; break;
          // No line break is forced before this tag: bare text gives "<li>a</li>", while a
          // paragraph inside has already ended its line.
          case TagKind::Item: out += "</li>\n"; break;
          case TagKind::Emphasis: out += "</em>"; break;
          case TagKind::Strong: out += "</strong>"; break;
          case TagKind::Strikethrough: out += "</del>"; break;
          case TagKind::Link: out += "</a>"; break;
          // Nothing to do: the image branch above has consumed this event.
          case TagKind::Image: break;
          case TagKind::Table:
            if (body_open) out += "</tbody>\n";
            out += "</table>\n";
            break;
          case TagKind::TableHead: out += "</tr>\n</thead>\n"; in_head = false; break;
          case TagKind::TableRow: out += "</tr>\n"; break;
          case TagKind::TableCell:
            out += in_head ? "</th>\n" : "</td>\n";
            // Moves on at the End of a cell, so the Start of the next one looks up its own
            // alignment. The head and each row set the count back to 0.
            ++column;
            break;
          case TagKind::FootnoteDefinition: cr(); out += "</div>\n"; break;
          case TagKind::MetadataBlock: out += "-->\n"; break;
          case TagKind::DefinitionList: cr(); out += "</dl>\n"; break;
          case TagKind::DefinitionListTitle: out += "</dt>\n"; break;
          case TagKind::DefinitionListDefinition: out += "</dd>\n"; break;
        }
        break;
      }
      case EventKind::Text:
        escape_html(out, e.text());
        code_has_text = code_has_text || !e.text().empty();
        // The text of a block may come in several events. An empty one says nothing about the line
        // ending, so the last known state is kept.
        if (!e.text().empty()) code_ends_line = e.text().back() == '\n';
        break;
      case EventKind::Code:
        out += "<code>";
        escape_html(out, e.text());
        out += "</code>";
        break;
      case EventKind::InlineMath:
        out += "<span class=\"math math-inline\">";
        escape_html(out, e.text());
        out += "</span>";
        break;
      case EventKind::DisplayMath:
        out += "<span class=\"math math-display\">";
        escape_html(out, e.text());
        out += "</span>";
        break;
      case EventKind::Html:
      case EventKind::InlineHtml:
        // Raw HTML goes out unescaped, as the examples expect it unchanged.
        out += e.text();
        break;
      case EventKind::FootnoteReference:
        out += "<sup class=\"footnote-reference\">";
        escape_html(out, e.text());
        out += "</sup>";
        break;
      case EventKind::SoftBreak: out += '\n'; break;
      case EventKind::HardBreak: out += "<br />\n"; break;
      case EventKind::Rule: cr(); out += "<hr />\n"; break;
      case EventKind::TaskListMarker:
        out += e.payload.checked ? "<input checked=\"\" disabled=\"\" type=\"checkbox\">"
                                 : "<input disabled=\"\" type=\"checkbox\">";
        break;
    }
  }
  return out;
}

}  // namespace xcommonmark::testing
