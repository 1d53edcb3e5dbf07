// One reference on a reference-counted device object (anything with addRef() and release()),
// dropped when the handle is reset or destroyed.
#pragma once

#include <utility>

namespace gfx {

template <typename T>
class Ref {
 public:
  Ref() = default;
  // Takes over a reference the caller already holds (a create call's or a getter's).
  explicit Ref(T* adopted) : p_(adopted) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  Ref& operator=(Ref&& o) noexcept {
    if (this != &o) reset(std::exchange(o.p_, nullptr));
    return *this;
  }
  ~Ref() { reset(); }

  // Drops the reference held and takes over `adopted`.
  void reset(T* adopted = nullptr) {
    T* old = std::exchange(p_, adopted);
    if (old) old->release();
  }
  // Holds a reference of its own on `p` (the one held before is dropped).
  void retain(T* p) {
    if (p) p->addRef();
    reset(p);
  }
  // A new reference on the object, for a getter's caller (null when empty).
  T* share() const {
    if (p_) p_->addRef();
    return p_;
  }
  // Drops the reference held and hands out the slot for a call that returns a new one.
  T** put() {
    reset();
    return &p_;
  }
  T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }

 private:
  T* p_ = nullptr;
};

// The same drop for a holder that keeps a plain pointer (tables shared with C-style code):
// releases the reference and clears the pointer.
template <typename T>
void dropRef(T*& held) {
  Ref<T> gone(held);
  held = nullptr;
}

}  // namespace gfx
