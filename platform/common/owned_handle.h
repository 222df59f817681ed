#pragma once

#include <utility>

namespace platform::common {

// A handle of the system's (a file descriptor, a Windows handle) that is
// closed when it goes out of scope. Traits names the handle's type
// (Handle), the value that holds no handle (none()) and how one is closed
// (close(handle): the system's error of a failing close, 0 on success).
template <typename Traits>
class OwnedHandle {
 public:
  using Handle = typename Traits::Handle;

  explicit OwnedHandle(Handle handle = Traits::none()) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = other.release();
    }
    return *this;
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  ~OwnedHandle() { close(); }

  Handle get() const { return handle_; }
  bool isOpen() const { return handle_ != Traits::none(); }

  // Closes the handle now: the error of a failing close, 0 on success or
  // when none is held. Closed once only, also by the destructor.
  auto close() {
    decltype(Traits::close(handle_)) error{};
    if (isOpen()) error = Traits::close(release());
    return error;
  }

 private:
  Handle release() { return std::exchange(handle_, Traits::none()); }

  Handle handle_;
};

}  // namespace platform::common
