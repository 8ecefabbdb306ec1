#include "tovana_ai_chat/xai_chat/chat_engine.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstring>

#include "tovana_ai_chat/xai_chat/thread/content_writes.h"

namespace tovana_ai_chat {

namespace {

zazi::Future<void> finish_final_writes(std::vector<std::shared_ptr<ContentWriteSlot>> slots) {
  for (auto& slot : slots) {
    std::uint64_t target = ~std::uint64_t{0} >> 1;
    auto wait = slot->written(target);
    co_await wait;
  }
}

}  // namespace

EngineError store_error(const ::xdb::Error& error) { return EngineError(error.message); }

void install_chat_engine(zazi::App& app, ChatEngine engine) {
  if (!engine.web.is_public_host) engine.web.is_public_host = host_resolves_to_public_addresses;
  if (!engine.web.is_public_peer) {
    engine.web.is_public_peer = [](const std::string& address) { return is_public_address(address); };
  }
  engine.content_writes = std::make_shared<ContentWriteRegistry>();
  engine.streaming = std::make_shared<StreamingConversations>();
  auto writes = engine.content_writes;
  app.set_global(std::move(engine));
  // Replies still streaming at quit: their newest content is written before the store closes.
  auto quit = app.on_app_quit([writes](zazi::App&) { return finish_final_writes(writes->close_all()); });
  std::move(quit).detach();
}

bool StreamingConversations::contains(std::int64_t conversation_id) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(conversation_id);
  return it != counts_.end() && it->second > 0;
}

void StreamingConversations::add(std::int64_t conversation_id, int delta) {
  std::lock_guard lock(mutex_);
  int& n = counts_[conversation_id];
  n += delta;
  if (n <= 0) counts_.erase(conversation_id);
}

bool is_public_address(std::string_view text) {
  std::string ip(text);
  in_addr v4{};
  if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) {
    std::uint32_t a = ntohl(v4.s_addr);
    auto in = [&](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
    return !(in(0x00000000, 8) || in(0x0a000000, 8) || in(0x7f000000, 8) || in(0xa9fe0000, 16) ||
             in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10) || in(0xc0000000, 24) ||
             in(0xc6120000, 15) || in(0xe0000000, 4) || in(0xf0000000, 4));
  }
  in6_addr v6{};
  if (inet_pton(AF_INET6, ip.c_str(), &v6) == 1) {
    const unsigned char* b = v6.s6_addr;
    static const unsigned char zero[16] = {};
    if (std::memcmp(b, zero, 15) == 0 && (b[15] == 0 || b[15] == 1)) return false;  // :: and ::1
    bool mapped = std::memcmp(b, zero, 10) == 0 && b[10] == 0xff && b[11] == 0xff;
    if (mapped) {
      char buf[INET_ADDRSTRLEN];
      inet_ntop(AF_INET, b + 12, buf, sizeof buf);
      return is_public_address(buf);
    }
    if ((b[0] & 0xfe) == 0xfc) return false;                  // unique local
    if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;  // link-local
    if (b[0] == 0xff) return false;                           // multicast
    return true;
  }
  return false;
}

bool host_resolves_to_public_addresses(const std::string& host) {
  std::string h = host;
  if (h.size() > 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* res = nullptr;
  if (getaddrinfo(h.c_str(), nullptr, &hints, &res) != 0 || !res) return false;
  bool ok = true;
  for (addrinfo* p = res; p; p = p->ai_next) {
    char buf[INET6_ADDRSTRLEN] = {};
    const void* addr = p->ai_family == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr)
                                               : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr);
    if (!inet_ntop(p->ai_family, addr, buf, sizeof buf) || !is_public_address(buf)) ok = false;
  }
  freeaddrinfo(res);
  return ok;
}

}  // namespace tovana_ai_chat
