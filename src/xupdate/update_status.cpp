#include "xupdate/update_status.h"

#include "xstd/str.h"

namespace xupdate {

std::string debug_string(const UpdateStatus& status) {
  struct Visitor {
    std::string operator()(const UpdateStatus::Idle&) const { return "Idle"; }
    std::string operator()(const UpdateStatus::Downloading&) const { return "Downloading"; }
    std::string operator()(const UpdateStatus::Installing&) const { return "Installing"; }
    std::string operator()(const UpdateStatus::Updated& u) const { return "Updated(" + to_string(u.version) + ")"; }
    std::string operator()(const UpdateStatus::Error& e) const { return "Error(\"" + e.message + "\")"; }
  };
  return std::visit(Visitor{}, status.value);
}

const char* debug_name(UpdateCheck kind) { return kind == UpdateCheck::Manual ? "Manual" : "Automatic"; }

}  // namespace xupdate
