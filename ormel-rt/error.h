// The one error vocabulary of the framework and the game access layer, and Result<T>.
#pragma once

#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ormel-rt/base.h"
#include "ormel-rt/fatal.h"
#include "ormel-rt/text/format.h"

namespace ormel {

// The values index the table in error.cpp, so a new kind needs a row at the same position there, a
// higher kErrorKindCount and a factory in Error.
enum class ErrorKind : u8 {
    NotInGame,
    EntityGone,
    UnknownModel,
    WrongModelKind,
    ModelStreaming,
    ModelNotLoaded,
    UnknownWeapon,
    NoInventory,
    NotFound,
    InvalidArgument,
    Refused,
    Unsupported,
    Io,
    NoSuchExport,
    Busy,
    Failed,
    NotReady,
};

// Sizes the row table; keep it equal to the number of kinds above.
inline constexpr usize kErrorKindCount = 17;

// A kind plus, for some kinds, a text or an object address. The constructors are private, so a new
// error comes from a named factory, and only the factories of text-carrying kinds take a text.
class Error {
public:
    static Error not_in_game() { return Error(ErrorKind::NotInGame); }
    // The address is set after construction because no constructor takes it; without an argument
    // it stays 0, which reads as no object given.
    static Error entity_gone(u64 object = 0) {
        Error e(ErrorKind::EntityGone);
        e.object_ = object;
        return e;
    }
    static Error unknown_model() { return Error(ErrorKind::UnknownModel); }
    static Error wrong_model_kind() { return Error(ErrorKind::WrongModelKind); }
    static Error model_streaming() { return Error(ErrorKind::ModelStreaming); }
    static Error model_not_loaded() { return Error(ErrorKind::ModelNotLoaded); }
    static Error unknown_weapon() { return Error(ErrorKind::UnknownWeapon); }
    static Error no_inventory() { return Error(ErrorKind::NoInventory); }
    static Error not_found() { return Error(ErrorKind::NotFound); }
    static Error invalid_argument(std::string_view what) { return Error(ErrorKind::InvalidArgument, what); }
    static Error refused(std::string_view what) { return Error(ErrorKind::Refused, what); }
    static Error unsupported(std::string_view what) { return Error(ErrorKind::Unsupported, what); }
    static Error io(std::string_view what) { return Error(ErrorKind::Io, what); }
    static Error no_such_export() { return Error(ErrorKind::NoSuchExport); }
    static Error busy() { return Error(ErrorKind::Busy); }
    static Error failed(std::string_view what) { return Error(ErrorKind::Failed, what); }
    static Error not_ready() { return Error(ErrorKind::NotReady); }

    ErrorKind kind() const { return kind_; }
    // The carried text (empty for variants without one).
    std::string_view text() const { return text_; }
    // The stale reference's object address of EntityGone (0 elsewhere).
    u64 object() const { return object_; }
    // True when the kind's English text has a "{}" place for the carried text.
    static bool carries_text(ErrorKind k);

    // Display form: the fixed English text with the carried text in place of {}.
    std::string display() const;
    // Debug form: the variant name, with the text quoted in parentheses when it carries one.
    std::string debug() const;
    // These write straight into a caller's sink; display() and debug() wrap them for callers that
    // want a string.
    void fmt_display(TextSink& sink) const;
    void fmt_debug(TextSink& sink) const;
    // The text of the variant's "error." key in the interface language, with the
    // carried text in place of {what} (the framework's language files supply it).
    std::string localized() const;

    // Variant names, English texts and language keys, by index.
    static std::string_view variant_name(ErrorKind k);
    // For a kind that carries text this is the raw template with "{}" still in it; display() gives
    // the filled form.
    static std::string_view english_text(ErrorKind k);
    static std::string_view language_key(ErrorKind k);

    // The object address is left out, so two EntityGone errors about different objects compare
    // equal.
    bool operator==(const Error& o) const { return kind_ == o.kind_ && text_ == o.text_; }

private:
    explicit Error(ErrorKind k) : kind_(k) {}
    // The text is copied into the error, so the caller's view need only last for the call.
    Error(ErrorKind k, std::string_view what) : kind_(k), text_(what) {}

    ErrorKind kind_;
    u64 object_ = 0;
    std::string text_;
};

// A value or an Error. Reading the wrong side is a broken invariant.
template <typename T>
class [[nodiscard]] Result {
public:
    // Both constructors are implicit, so a function can return either a plain value or an Error.
    // Placement new is needed because the union below constructs neither member by itself.
    Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }
    Result(Error error) : ok_(false) { new (&error_) Error(std::move(error)); }
    Result(const Result& o) : ok_(o.ok_) {
        if (ok_)
            new (&value_) T(o.value_);
        else
            new (&error_) Error(o.error_);
    }
    // The source keeps its ok_ and a moved-from member, which its own destructor still destroys.
    Result(Result&& o) : ok_(o.ok_) {
        if (ok_)
            new (&value_) T(std::move(o.value_));
        else
            new (&error_) Error(std::move(o.error_));
    }
    // Taking the argument by value finishes the copy before the old content is destroyed, so
    // assigning a result to itself works. Destroying and rebuilding also covers a switch from
    // value to error, where the two sides have different types.
    Result& operator=(Result o) {
        this->~Result();
        new (this) Result(std::move(o));
        return *this;
    }
    // The union doesn't know which member is alive, so ok_ picks the one to destroy; it must never
    // change apart from the member.
    ~Result() {
        if (ok_)
            value_.~T();
        else
            error_.~Error();
    }

    bool is_ok() const { return ok_; }
    bool is_error() const { return !ok_; }
    explicit operator bool() const { return ok_; }

    T& value() & {
        ORMEL_VERIFY(ok_);
        return value_;
    }
    const T& value() const& {
        ORMEL_VERIFY(ok_);
        return value_;
    }
    // Refers into the expiring result, so use it within the same expression; release_value()
    // returns an object of its own instead.
    T&& value() && {
        ORMEL_VERIFY(ok_);
        return std::move(value_);
    }
    // The result still counts as ok afterwards, but holds a moved-from value.
    T release_value() {
        ORMEL_VERIFY(ok_);
        return std::move(value_);
    }
    const Error& error() const {
        ORMEL_VERIFY(!ok_);
        return error_;
    }
    Error release_error() {
        ORMEL_VERIFY(!ok_);
        return std::move(error_);
    }
    // Never stops on an error. It copies the value rather than moving it, and the fallback is
    // built even when it isn't used.
    T value_or(T fallback) const { return ok_ ? value_ : fallback; }
    // Both operators go through value(), so using them on an error ends in the fatal stop.
    T* operator->() { return &value(); }
    T& operator*() { return value(); }

private:
    bool ok_;
    // Exactly one member is alive at a time, the one ok_ names.
    union {
        T value_;
        Error error_;
    };
};

// Success has no value to store here, so an empty optional means success and a default-constructed
// result is ok.
template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : error_(std::move(error)) {}
    bool is_ok() const { return !error_.has_value(); }
    bool is_error() const { return error_.has_value(); }
    explicit operator bool() const { return is_ok(); }
    const Error& error() const {
        ORMEL_VERIFY(is_error());
        return *error_;
    }
    // The optional stays filled with a moved-from Error, so is_error() remains true after this.
    Error release_error() {
        ORMEL_VERIFY(is_error());
        return std::move(*error_);
    }
    // Does nothing, but lets TRY use the same call for a Status as for a result with a value.
    void release_value() {}

private:
    std::optional<Error> error_;
};

using Status = Result<void>;

} // namespace ormel

// Passes an error up; otherwise the expression's value.
#define TRY(expr)                                                                                                       \
    ({                                                                                                                  \
        auto _try_result = (expr);                                                                                      \
        if (_try_result.is_error()) [[unlikely]]                                                                        \
            return _try_result.release_error();                                                                         \
        _try_result.release_value();                                                                                    \
    })
