#pragma once
// Waker: the handle a suspended task hands to whatever it waits on. Cloneable, callable from any
// thread; waking only schedules the task (it never polls it), and waking a task that is already
// queued, finished or cancelled does nothing.
#include <utility>

namespace zazi {

// What a waker points at: reference-counted, thread-safe. Task cells implement it; tests and
// blocking waits implement it with small counted objects.
class WakeTarget {
 public:
  virtual void wake() = 0;
  virtual void retain() = 0;
  virtual void release() = 0;

 protected:
  ~WakeTarget() = default;
};

class Waker {
 public:
  Waker() = default;
  // Adopts one reference of `target`.
  static Waker adopt(WakeTarget* target) {
    Waker w;
    w.target_ = target;
    return w;
  }
  Waker(const Waker& other) : target_(other.target_) {
    if (target_ != nullptr) target_->retain();
  }
  Waker(Waker&& other) noexcept : target_(std::exchange(other.target_, nullptr)) {}
  Waker& operator=(const Waker& other) {
    if (this != &other) {
      Waker copy(other);
      std::swap(target_, copy.target_);
    }
    return *this;
  }
  Waker& operator=(Waker&& other) noexcept {
    if (this != &other) {
      Waker old(std::move(*this));
      target_ = std::exchange(other.target_, nullptr);
    }
    return *this;
  }
  ~Waker() {
    if (target_ != nullptr) target_->release();
  }

  // Schedules the task; the waker stays usable.
  void wake() const {
    if (target_ != nullptr) target_->wake();
  }
  // True when both wake the same task: a leaf may skip replacing its stored waker.
  bool will_wake(const Waker& other) const { return target_ == other.target_; }
  explicit operator bool() const { return target_ != nullptr; }

 private:
  WakeTarget* target_ = nullptr;
};

}  // namespace zazi
