#pragma once
// The 1 MiB chat reply of the program bench's hostile case (d): headings, emphasis, a link, a code
// span, lists, a code block, a table and a quote, repeated.
#include <cstddef>
#include <string>

inline std::string long_chat_reply_text() {
  std::string text;
  for (int part = 0; text.size() < (std::size_t{1} << 20); ++part) {
    const std::string n = std::to_string(part);
    text += "## Part " + n + "\n\nThe answer to *question " + n + "* needs **a few steps**, and the first one is to read "
            "the [notes](https://example.test/notes/" + n + ") before anything else. It's longer than it looks, "
            "so each step gets a line of its own.\n\n1. Open the file `part" + n + ".txt` and read it.\n2. Count "
            "the words in it.\n3. Write the total down:\n   - once in the table,\n   - once in the log.\n\n"
            "```cpp\nint count_" + n + "(std::string_view text) {\n  return std::count(text.begin(), text.end(), ' ');\n}\n```\n\n"
            "| step | words | note |\n|---|---:|---|\n| " + n + " | " + std::to_string(part * 7 % 1000) +
            " | done |\n\n> A note on part " + n + ": nothing here is hard.\n\n";
  }
  text.resize(std::size_t{1} << 20);
  return text;
}
