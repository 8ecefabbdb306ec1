/*
 * Renders a parser event as one line of text: its kind, its start and end offsets, then the
 * attributes that belong to that kind. event_text writes the common part and passes the tag of
 * Start and End events to append_tag_attributes, which uses the small name functions for enum
 * values. Free text goes through append_quoted, so a line break in the content cannot split the
 * line.
 */
#include "xcommonmark/event_text.h"

#include <cstdio>

namespace xcommonmark {

void append_quoted(std::string& out, std::string_view s) {
  out += '"';
  for (char c : s) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '"': out += "\\\""; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative and
        // pass as a control character. Bytes from 0x80 up are copied unchanged.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
          char hex[8];
          // Two hex digits always suffice for an unsigned char, so the result is four characters
          // and a terminator: 0x01 becomes \x01.
          std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(c));
          out += hex;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

namespace {

std::string_view alignment_name(Alignment a) {
  switch (a) {
    case Alignment::Left: return "left";
    case Alignment::Center: return "center";
    case Alignment::Right: return "right";
    // Leaves the switch for the shared return. With no default label, compilers can warn when an
    // enumerator is added but not handled here.
    case Alignment::None: break;
  }
  return "none";
}

std::string_view link_type_name(LinkType t) {
  switch (t) {
    case LinkType::Inline: return "inline";
    case LinkType::Reference: return "reference";
    case LinkType::Collapsed: return "collapsed";
    case LinkType::Shortcut: return "shortcut";
    case LinkType::Autolink: return "autolink";
    case LinkType::Email: return "email";
  }
  return "?";
}

std::string_view alert_name(AlertKind k) {
  switch (k) {
    case AlertKind::Note: return "note";
    case AlertKind::Tip: return "tip";
    case AlertKind::Important: return "important";
    case AlertKind::Warning: return "warning";
    case AlertKind::Caution: return "caution";
    case AlertKind::None: break;
  }
  return "none";
}

// Each attribute begins with its own space, so a kind without attributes adds nothing to the line.
void append_tag_attributes(std::string& out, const Tag& t) {
  switch (t.kind) {
    case TagKind::Heading: {
      out += " level=" + std::to_string(t.level) + " id=";
      if (t.id) {
        append_quoted(out, *t.id);
      } else {
        // Unquoted, so a missing id stays distinct from an id whose text is "none".
        out += "none";
      }
      out += " classes=[";
      for (std::size_t i = 0; i < t.classes.size(); ++i) {
        // The comma comes before every item but the first: two classes give ["a","b"], an empty
        // list gives [].
        if (i) out += ',';
        append_quoted(out, t.classes[i]);
      }
      out += ']';
      break;
    }
    case TagKind::CodeBlock:
      out += t.code_block == CodeBlockKind::Fenced ? " kind=fenced info=" : " kind=indented info=";
      append_quoted(out, t.info);
      break;
    case TagKind::List:
      out += " start=";
      // A list without a first number prints start=none, which keeps it apart from one that starts
      // at 0.
      out += t.first_number ? std::to_string(*t.first_number) : "none";
      break;
    case TagKind::FootnoteDefinition:
      out += " label=";
      append_quoted(out, t.label);
      break;
    case TagKind::Table:
      out += " align=[";
      for (std::size_t i = 0; i < t.alignments.size(); ++i) {
        if (i) out += ',';
        out += alignment_name(t.alignments[i]);
      }
      out += ']';
      break;
    case TagKind::Link:
    case TagKind::Image:
      out += " type=";
      out += link_type_name(t.link_type);
      out += " dest=";
      append_quoted(out, t.destination);
      out += " title=";
      append_quoted(out, t.title);
      break;
    case TagKind::BlockQuote:
      // Written only when an alert is set, so a plain block quote has no attribute.
      if (t.alert != AlertKind::None) {
        out += " alert=";
        out += alert_name(t.alert);
      }
      break;
    case TagKind::MetadataBlock:
      out += t.metadata == MetadataKind::Yaml ? " kind=yaml" : " kind=pluses";
      break;
    default:
      break;
  }
}

}  // namespace

std::string event_text(const Event& e) {
  std::string out;
  // tag() is read only for Start and End, here and in the switch below; the other kinds carry
  // text, a flag or nothing that is printed.
  if (e.kind == EventKind::Start || e.kind == EventKind::End) {
    out += e.kind == EventKind::Start ? "Start:" : "End:";
    out += tag_name(e.tag().kind);
  } else {
    out += event_kind_name(e.kind);
  }
  out += ' ';
  out += std::to_string(e.start);
  out += ' ';
  out += std::to_string(e.end);
  switch (e.kind) {
    case EventKind::Start:
    // End repeats the attributes of its tag, so either line can be read without its partner.
    case EventKind::End:
      append_tag_attributes(out, e.tag());
      break;
    case EventKind::Text:
    case EventKind::Code:
    case EventKind::InlineMath:
    case EventKind::DisplayMath:
    case EventKind::Html:
    case EventKind::InlineHtml:
      out += " text=";
      append_quoted(out, e.text());
      break;
    case EventKind::FootnoteReference:
      out += " label=";
      append_quoted(out, e.text());
      break;
    case EventKind::TaskListMarker:
      out += e.payload.checked ? " checked=true" : " checked=false";
      break;
    default:
      break;
  }
  return out;
}

}  // namespace xcommonmark
