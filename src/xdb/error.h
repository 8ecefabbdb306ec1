#pragma once
// The one failure value of the store client: the SQLite (or pool) error text, and the SQLite result
// code when SQLite produced it.
#include <string>

#include <tl/expected.hpp>

namespace xdb {

struct Error {
  std::string message;
  int code = 0;  // extended SQLite result code; 0 for failures of the pool itself
};

template <class T>
using Result = tl::expected<T, Error>;

inline tl::unexpected<Error> error(std::string message, int code = 0) {
  return tl::unexpected<Error>(Error{std::move(message), code});
}

}  // namespace xdb
