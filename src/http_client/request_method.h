#pragma once
// The method of a request is a token: a space, CR or LF in it would put a request of its own on the
// wire. Request::build and the clients' send refuse any other with "invalid HTTP method".
#include <string_view>

#include <tl/expected.hpp>

#include "zazi/future/error.h"

namespace http_client {

tl::expected<void, zazi::Error> check_method(std::string_view method);

}  // namespace http_client
