/*
 * Keeps a value beside one signed counter and hands out guard objects whose lifetimes are the
 * borrows. RefCell tests the counter, a guard's constructor changes it and its destructor changes
 * it back. Guards hold a plain pointer to the cell, so the cell must outlive them, and it can be
 * neither copied nor moved.
 */
#pragma once
// A single-threaded cell with checked borrows: any number of shared borrows or one exclusive one.
// A conflicting borrow is a fatal error ("already borrowed" / "already mutably borrowed").
#include <cstdint>
#include <optional>
#include <utility>

#include "xstd/fatal.h"

namespace xstd {

template <class T>
class RefCell;

template <class T>
class Ref {
 public:
  // Nulling the source keeps one borrow from being subtracted twice; a moved-from guard must not
  // be dereferenced.
  Ref(Ref&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref() {
    if (cell_) --cell_->borrows_;
  }
  const T& operator*() const noexcept { return cell_->value_; }
  const T* operator->() const noexcept { return &cell_->value_; }
  const T& get() const noexcept { return cell_->value_; }

 private:
  friend class RefCell<T>;
  explicit Ref(const RefCell<T>* cell) noexcept : cell_(cell) { ++cell_->borrows_; }
  const RefCell<T>* cell_;
};

template <class T>
class RefMut {
 public:
  RefMut(RefMut&& o) noexcept : cell_(std::exchange(o.cell_, nullptr)) {}
  RefMut(const RefMut&) = delete;
  RefMut& operator=(const RefMut&) = delete;
  ~RefMut() {
    // Zero is the count to restore, since an exclusive borrow starts only from 0 and blocks others
    // until it ends.
    if (cell_) cell_->borrows_ = 0;
  }
  T& operator*() const noexcept { return cell_->value_; }
  T* operator->() const noexcept { return &cell_->value_; }
  T& get() const noexcept { return cell_->value_; }

 private:
  friend class RefCell<T>;
  explicit RefMut(RefCell<T>* cell) noexcept : cell_(cell) { cell_->borrows_ = -1; }
  RefCell<T>* cell_;
};

template <class T>
class RefCell {
 public:
  template <class... Args>
  explicit RefCell(Args&&... args) : value_(std::forward<Args>(args)...) {}
  RefCell(const RefCell&) = delete;
  RefCell& operator=(const RefCell&) = delete;

  Ref<T> borrow() const {
    if (borrows_ < 0) fatal("already mutably borrowed");
    return Ref<T>(this);
  }
  RefMut<T> borrow_mut() {
    if (borrows_ != 0) fatal("already borrowed");
    return RefMut<T>(this);
  }
  std::optional<Ref<T>> try_borrow() const {
    if (borrows_ < 0) return std::nullopt;
    // On a free cell the temporary guard raises the count from 0 to 1, then is moved into the
    // optional, so its own destructor subtracts nothing.
    return Ref<T>(this);
  }
  std::optional<RefMut<T>> try_borrow_mut() {
    if (borrows_ != 0) return std::nullopt;
    return RefMut<T>(this);
  }
  bool is_borrowed() const noexcept { return borrows_ != 0; }
  bool is_mutably_borrowed() const noexcept { return borrows_ < 0; }

 private:
  friend class Ref<T>;
  friend class RefMut<T>;
  T value_;
  mutable std::int32_t borrows_ = 0;  // >0 shared borrows, -1 exclusive
};

}  // namespace xstd
