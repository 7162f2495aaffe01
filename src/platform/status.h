#pragma once

#include <cassert>
#include <cerrno>
#include <string>
#include <utility>

namespace tabulon {

// The outcome of an operation that can fail. An empty message means success;
// a failure always carries a message that names what failed and why, and
// keeps the why apart (reason()), so that a caller can name the failure in
// its own words without taking the message apart.
class Status {
 public:
  static Status Ok() { return Status(); }
  // A failure described by `message` alone; its reason() is the message.
  static Status Fail(std::string message);
  // A failure of `what` for `reason`: the message is "what: reason". `error`
  // is the system's error number for it (errno), or 0.
  static Status Fail(const std::string& what, std::string reason, int error = 0);
  // A failure of `what` for the system error `error`: "what: " and the
  // system's text for it (strerror). The default is read in no fixed order
  // with `what`: a caller that builds `what` (and may allocate meanwhile)
  // takes errno into a variable first and passes it.
  static Status Errno(const std::string& what, int error = errno);

  bool ok() const { return message_.empty(); }
  const std::string& message() const { return message_; }
  // Why it failed, without what: the reason given, the system's text for a
  // system error, or the whole message. Empty on success.
  const std::string& reason() const { return reason_.empty() ? message_ : reason_; }
  // The system's error number of a failure made with one (errno), else 0.
  int error() const { return error_; }

 private:
  std::string message_;
  std::string reason_;  // empty when it is the whole message
  int error_ = 0;
};

// A value, or the failure that kept it from being made. A Result is never
// made from a success: that is a mistake in the code (an assertion in debug
// builds), and gives a failure saying so rather than an empty value.
template <typename T>
class Result {
 public:
  // Both are implicit on purpose, so that a function returns a value or a
  // failure as it is.
  Result(T value) : value_(std::move(value)) {}                       // NOLINT
  Result(Status failure) : status_(AsFailure(std::move(failure))) {}  // NOLINT
  bool ok() const { return status_.ok(); }
  const std::string& message() const { return status_.message(); }
  const Status& status() const { return status_; }
  // The value; a default one when the result is a failure.
  const T& value() const { return value_; }
  T& value() { return value_; }

 private:
  static Status AsFailure(Status s) {
    assert(!s.ok() && "a Result made from a success has no value");
    if (s.ok()) return Status::Fail("internal error: a result made from a success has no value");
    return s;
  }

  T value_{};
  Status status_;
};

// "text: strerror(errno)" for the current errno.
std::string ErrnoMessage(const std::string& what);
std::string ErrnoMessage(const std::string& what, int err);

}  // namespace tabulon
