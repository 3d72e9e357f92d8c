#pragma once
// The one way anything in Orivanta reports a failure: a `Status` value (or a `Result<T>`
// holding either a value or a failed Status). Nothing throws across subsystems.
//
// What the user reads is always a numbered UI string (so a language file translates it),
// optionally filled with details: "%s" in the text takes the details in order, and a detail
// without a "%s" left for it is appended after ": ". A Status without its own number uses
// the default number of its code.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv {

class StringTable;

enum class StatusCode : uint8_t {
    Ok,
    Cancelled,        // the user cancelled: nothing to report
    CannotOpen,       // 10018
    InvalidFormat,    // 10016
    NoObjects,        // 10017: an insert found nothing to insert
    CannotWrite,      // 10015
    Damaged,          // 10901: the readable part was kept, the rest is unusable
    NotEnoughMemory,  // 10014
    BadArgument,      // a value the command cannot use
    NothingToDo,      // nothing for the command to work on
    NotAvailable,     // the command exists but is not built yet
    Unknown,          // no such command, verb or format
    TooLarge,         // the work would exceed a named budget
};

class [[nodiscard]] Status {
  public:
    Status() = default;  // Ok
    explicit Status(StatusCode code, int messageId = 0, std::vector<std::string> details = {})
        : code_(code), messageId_(messageId), details_(std::move(details)) {}
    static Status cancelled() { return Status(StatusCode::Cancelled); }
    // A failure with a UI string number and its details.
    static Status failed(StatusCode code, int messageId, std::vector<std::string> details = {}) {
        return Status(code, messageId, std::move(details));
    }

    bool ok() const { return code_ == StatusCode::Ok; }
    bool isCancelled() const { return code_ == StatusCode::Cancelled; }
    StatusCode code() const { return code_; }
    // The UI string the user reads: the status's own number, else its code's default (0 for
    // Ok and Cancelled).
    int messageId() const;
    const std::vector<std::string>& details() const { return details_; }
    // Adds a detail (a path, a line number, a value) shown with the message.
    Status& with(std::string detail) {
        details_.push_back(std::move(detail));
        return *this;
    }

    // A detail that is itself a UI string (the name of a value, a reason): it is shown in the
    // language of the message around it.
    static std::string textDetail(int id);
    // The text in the built-in language, or through `table` when given.
    std::string message() const;
    std::string message(const StringTable& table) const;

    friend bool operator==(const Status& a, const Status& b) {
        return a.code_ == b.code_ && a.messageId() == b.messageId() && a.details_ == b.details_;
    }
    friend bool operator==(const Status& a, StatusCode c) { return a.code_ == c; }

  private:
    StatusCode code_ = StatusCode::Ok;
    int messageId_ = 0;
    std::vector<std::string> details_;
};

// The default UI string of a code (0 for Ok and Cancelled).
int defaultMessageId(StatusCode code);
// Fills a UI text's "%s" marks with `details` in order; details left over follow ": ".
std::string formatMessage(std::string_view text, const std::vector<std::string>& details);

// A value or the reason there is none.
template <class T>
class [[nodiscard]] Result {
  public:
    Result(T value) : value_(std::move(value)) {}          // NOLINT: implicit by design
    Result(Status status) : status_(std::move(status)) {}  // NOLINT
    bool ok() const { return value_.has_value(); }
    const Status& status() const { return status_; }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    T* operator->() { return &*value_; }
    const T* operator->() const { return &*value_; }
    T& operator*() { return *value_; }
    const T& operator*() const { return *value_; }

  private:
    std::optional<T> value_;
    Status status_;
};

}  // namespace orv
