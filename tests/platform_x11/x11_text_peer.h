#pragma once
// The text side of a second X client, for tests that see the framework's Window type (whose name
// Xlib takes): it offers a text on the CLIPBOARD selection, or reads the text there.
#include <memory>
#include <optional>
#include <string>

namespace x11test {

class Peer;

class TextPeer {
 public:
  TextPeer();
  ~TextPeer();
  TextPeer(const TextPeer&) = delete;
  TextPeer& operator=(const TextPeer&) = delete;

  // Owns CLIPBOARD with the text as UTF8_STRING until stopped.
  void serve(std::string text);
  void stop();
  // The UTF8_STRING of the CLIPBOARD's owner; none when it gave nothing within three seconds.
  // Blocks: run it beside a thread that pumps the owner.
  std::optional<std::string> read();

 private:
  std::unique_ptr<Peer> peer_;
};

}  // namespace x11test
