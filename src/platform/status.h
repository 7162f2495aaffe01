#pragma once

#include <string>
#include <utility>

namespace tabulon {

// The outcome of an operation that can fail. An empty message means success;
// a failure always carries a message that names what failed and why.
class Status {
 public:
  static Status Ok() { return Status(); }
  static Status Fail(std::string message) {
    Status s;
    s.message_ = message.empty() ? std::string("unknown failure") : std::move(message);
    return s;
  }
  bool ok() const { return message_.empty(); }
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// A value or the message of the failure that kept it from being made.
template <typename T>
class Result {
 public:
  Result(T value) : value_(std::move(value)) {}  // NOLINT: implicit on purpose
  Result(Status failure) : status_(std::move(failure)) {}  // NOLINT
  bool ok() const { return status_.ok(); }
  const std::string& message() const { return status_.message(); }
  const Status& status() const { return status_; }
  const T& value() const { return value_; }
  T& value() { return value_; }

 private:
  T value_{};
  Status status_;
};

// "text: strerror(errno)" for the current errno.
std::string ErrnoMessage(const std::string& what);
std::string ErrnoMessage(const std::string& what, int err);

}  // namespace tabulon
