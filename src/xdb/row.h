#pragma once
// One result row: values in column order, looked up by column name (exact, case-sensitive).
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "xdb/value.h"

namespace xdb {

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
      : names_(std::move(names)), values_(std::move(values)) {}

  // The value of the named column, or nullptr when the row has no such column.
  const Value* find(std::string_view name) const {
    for (std::size_t i = 0; i < names_->size(); ++i) {
      if ((*names_)[i] == name) return &values_[i];
    }
    return nullptr;
  }
  std::size_t size() const { return values_.size(); }
  const Value& at(std::size_t i) const { return values_.at(i); }
  const std::string& name(std::size_t i) const { return names_->at(i); }

 private:
  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
};

}  // namespace xdb
