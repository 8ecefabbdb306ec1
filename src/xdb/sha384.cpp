#include "xdb/sha384.h"

#include <openssl/evp.h>

#include "xstd/fatal.h"

namespace xdb {

Sha384 sha384(std::string_view data) {
  Sha384 out{};
  unsigned int len = 0;
  if (EVP_Digest(data.data(), data.size(), out.data(), &len, EVP_sha384(), nullptr) != 1 || len != out.size()) {
    xstd::fatal("SHA-384 digest should be computable");
  }
  return out;
}

}  // namespace xdb
