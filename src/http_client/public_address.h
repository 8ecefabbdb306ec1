#pragma once
// Whether an address is one the program may fetch from on a page's or a picture's say-so: public,
// not loopback, link-local, private, shared, reserved or multicast. Fetches from outside text (a
// search result, a redirect, an image in a reply) pass the host and the address connected to
// through these, so nothing reachable only from this machine's networks is asked.
#include <string>
#include <string_view>

namespace http_client {

// One textual address (IPv4 dotted or IPv6). IPv6 forms that carry an IPv4 address (compatible
// ::a.b.c.d, mapped ::ffff:a.b.c.d, translated ::ffff:0:a.b.c.d, NAT64 64:ff9b::/96 and
// 64:ff9b:1::/48, 6to4 2002::/16) are judged by that address; Teredo 2001::/32 and the
// documentation prefix 2001:db8::/32 are not public. Anything that is not an address is not public.
bool is_public_address(std::string_view ip);

// True when every address `host` (a name, or an address in brackets) resolves to is public.
bool host_resolves_to_public_addresses(const std::string& host);

}  // namespace http_client
