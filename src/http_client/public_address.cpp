#include "http_client/public_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <cstdint>
#include <cstring>

namespace http_client {

namespace {

bool is_public_v4(std::uint32_t a) {
  auto in = [&](std::uint32_t net, int bits) { return (a >> (32 - bits)) == (net >> (32 - bits)); };
  return !(in(0x00000000, 8) || in(0x0a000000, 8) || in(0x7f000000, 8) || in(0xa9fe0000, 16) ||
           in(0xac100000, 12) || in(0xc0a80000, 16) || in(0x64400000, 10) || in(0xc0000000, 24) ||
           in(0xc6120000, 15) || in(0xe0000000, 4) || in(0xf0000000, 4));
}

std::uint32_t v4_at(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

bool all_zero(const unsigned char* b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

bool is_public_v6(const unsigned char* b) {
  // ::/96 (compatible, with :: and ::1) and ::ffff:0:0/96 (mapped).
  if (all_zero(b, 10) && ((b[10] == 0 && b[11] == 0) || (b[10] == 0xff && b[11] == 0xff))) {
    return is_public_v4(v4_at(b + 12));
  }
  // ::ffff:0:0:0/96, the IPv4-translated addresses of stateless translation (SIIT).
  if (all_zero(b, 8) && b[8] == 0xff && b[9] == 0xff && b[10] == 0 && b[11] == 0) return is_public_v4(v4_at(b + 12));
  static constexpr unsigned char kNat64[] = {0x00, 0x64, 0xff, 0x9b};
  if (std::memcmp(b, kNat64, 4) == 0) {
    if (all_zero(b + 4, 8)) return is_public_v4(v4_at(b + 12));
    // The local-use prefix: an operator may carry the IPv4 address after the /48 (RFC 6052's
    // layout, around the reserved byte 8) or in the last 32 bits of a longer prefix; both must pass.
    if (b[4] == 0x00 && b[5] == 0x01) {
      const unsigned char after_48[] = {b[6], b[7], b[9], b[10]};
      return is_public_v4(v4_at(after_48)) && is_public_v4(v4_at(b + 12));
    }
  }
  if (b[0] == 0x20 && b[1] == 0x02) return is_public_v4(v4_at(b + 2));  // 6to4
  // Teredo (2001::/32) tunnels to a peer its address only obscures; 2001:db8::/32 is for
  // documentation and routed nowhere public.
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x00 && b[3] == 0x00) return false;
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return false;
  if ((b[0] & 0xfe) == 0xfc) return false;                                // unique local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return false;                // link-local
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return false;                // site-local
  if (b[0] == 0xff) return false;                                         // multicast
  return true;
}

}  // namespace

bool is_public_address(std::string_view text) {
  std::string ip(text);
  in_addr v4{};
  if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) return is_public_v4(ntohl(v4.s_addr));
  in6_addr v6{};
  if (inet_pton(AF_INET6, ip.c_str(), &v6) == 1) return is_public_v6(v6.s6_addr);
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
    if (p->ai_family == AF_INET) {
      ok = ok && is_public_v4(ntohl(reinterpret_cast<sockaddr_in*>(p->ai_addr)->sin_addr.s_addr));
    } else if (p->ai_family == AF_INET6) {
      ok = ok && is_public_v6(reinterpret_cast<sockaddr_in6*>(p->ai_addr)->sin6_addr.s6_addr);
    } else {
      ok = false;
    }
  }
  freeaddrinfo(res);
  return ok;
}

}  // namespace http_client
