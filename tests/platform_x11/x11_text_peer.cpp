#include "x11_text_peer.h"

#include "x11_peer.h"

namespace x11test {

TextPeer::TextPeer() : peer_(std::make_unique<Peer>()) {}
TextPeer::~TextPeer() = default;

void TextPeer::serve(std::string text) {
  Atom utf8 = peer_->atom("UTF8_STRING");
  peer_->serve(peer_->atom("CLIPBOARD"), {{utf8, {utf8, 8, {text.begin(), text.end()}}}});
}

void TextPeer::stop() { peer_->stop(); }

std::optional<std::string> TextPeer::read() {
  auto offer = peer_->read(peer_->atom("CLIPBOARD"), peer_->atom("UTF8_STRING"));
  if (!offer) return std::nullopt;
  return std::string(offer->bytes.begin(), offer->bytes.end());
}

}  // namespace x11test
