#pragma once
// Where the updater stands. Nothing is downloaded or run here: a newer release is recorded as
// Updated with its version and the address of its installer, for the interface to offer.
#include <cstdint>
#include <string>
#include <variant>

#include "xupdate/semver.h"

namespace xupdate {

struct UpdateStatus {
  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  struct Downloading {
    friend bool operator==(const Downloading&, const Downloading&) = default;
  };
  struct Installing {
    friend bool operator==(const Installing&, const Installing&) = default;
  };
  struct Updated {
    SemVer version;
    std::string url;
    friend bool operator==(const Updated&, const Updated&) = default;
  };
  struct Error {
    std::string message;
    friend bool operator==(const Error&, const Error&) = default;
  };
  std::variant<Idle, Downloading, Installing, Updated, Error> value;

  static UpdateStatus idle() { return {Idle{}}; }
  static UpdateStatus updated(SemVer version, std::string url) { return {Updated{std::move(version), std::move(url)}}; }
  static UpdateStatus error(std::string message) { return {Error{std::move(message)}}; }

  bool is_idle() const { return std::holds_alternative<Idle>(value); }
  const Updated* updated_release() const { return std::get_if<Updated>(&value); }
  friend bool operator==(const UpdateStatus&, const UpdateStatus&) = default;
};

// Idle, Downloading, Installing, Updated(1.2.0), Error("…")
std::string debug_string(const UpdateStatus& status);

enum class UpdateCheck : std::uint8_t { Automatic, Manual };
// "Automatic", "Manual"
const char* debug_name(UpdateCheck kind);

}  // namespace xupdate
