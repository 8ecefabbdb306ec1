#include "http_client/public_address.h"

#include <gtest/gtest.h>

namespace http_client {
namespace {

TEST(PublicAddress, EachFormIsJudgedByTheAddressItReaches) {
  struct Case {
    const char* ip;
    bool is_public;
  };
  const Case cases[] = {
      {"8.8.8.8", true},
      {"93.184.216.34", true},
      {"127.0.0.1", false},
      {"10.1.2.3", false},
      {"172.16.0.1", false},
      {"172.32.0.1", true},
      {"192.168.1.1", false},
      {"169.254.169.254", false},
      {"100.64.0.1", false},
      {"0.0.0.0", false},
      {"224.0.0.1", false},
      {"::1", false},
      {"::", false},
      {"fe80::1", false},
      {"fd00::1", false},
      {"2606:4700::1111", true},
      {"not an ip", false},
      {"", false},
      // Mapped and compatible forms.
      {"::ffff:127.0.0.1", false},
      {"::ffff:8.8.8.8", true},
      {"::127.0.0.1", false},
      {"::10.0.0.1", false},
      {"::169.254.169.254", false},
      {"::8.8.8.8", true},
      // NAT64, well-known prefix: the last 32 bits.
      {"64:ff9b::127.0.0.1", false},
      {"64:ff9b::a9fe:a9fe", false},
      {"64:ff9b::c0a8:101", false},
      {"64:ff9b::8.8.8.8", true},
      // NAT64, local-use prefix: after the /48 (around byte 8) or in the last 32 bits.
      {"64:ff9b:1:7f00:1::", false},
      {"64:ff9b:1:a00:1::", false},
      {"64:ff9b:1::127.0.0.1", false},
      {"64:ff9b:1:808:8:800:808:808", true},
      // 6to4: the 32 bits after 2002.
      {"2002:7f00:1::", false},
      {"2002:a9fe:a9fe::1", false},
      {"2002:c0a8:101::1", false},
      {"2002:808:808::1", true},
      // Translated (SIIT): the last 32 bits.
      {"::ffff:0:127.0.0.1", false},
      {"::ffff:0:a00:1", false},
      {"::ffff:0:8.8.8.8", true},
      // Teredo and documentation, whatever follows; the rest of 2001::/16 stays public.
      {"2001::1", false},
      {"2001:0:4136:e378:8000:63bf:3fff:fdd2", false},
      {"2001:db8::1", false},
      {"2001:db8:ffff::8.8.8.8", false},
      {"2001:4860:4860::8888", true},
      {"2001:1::1", true},
      // Site-local, long deprecated, still routed only inside a site.
      {"fec0::1", false},
      {"feff::1", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_public_address(c.ip), c.is_public) << c.ip;
}

TEST(PublicAddress, NamesAreJudgedByEveryAddressTheyResolveTo) {
  EXPECT_FALSE(host_resolves_to_public_addresses("localhost"));
  EXPECT_FALSE(host_resolves_to_public_addresses("127.0.0.1"));
  EXPECT_FALSE(host_resolves_to_public_addresses("[::ffff:127.0.0.1]"));
  EXPECT_FALSE(host_resolves_to_public_addresses("[64:ff9b::7f00:1]"));
  EXPECT_TRUE(host_resolves_to_public_addresses("[2002:808:808::1]"));
  EXPECT_FALSE(host_resolves_to_public_addresses("[::ffff:0:7f00:1]"));
  EXPECT_FALSE(host_resolves_to_public_addresses("[2001:db8::1]"));
}

}  // namespace
}  // namespace http_client
