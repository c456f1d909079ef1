// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace melvora {

// What kind of failure, for callers that answer each in their own words (melvora-cli in English).
enum class ErrorKind {
    System,     // systemError says what the system refused
    NotRegular, // a folder, a device, a pipe where a file was wanted
    NotText,    // NUL bytes: a program, a picture, a UTF-16 text
    TooLarge,   // beyond the limit the reader keeps
    Malformed,  // the bytes are there but do not read as the format wants
    Other,
};

// Why an operation failed: message in the words the window shows (Italian), place where (the file,
// the line of a catalogue, the printer), and errno when the system refused.
struct Error {
    ErrorKind kind = ErrorKind::Other;
    std::string message;
    std::string place;
    int systemError = 0;
    friend bool operator==(const Error &, const Error &) = default;
};

// What std::expected<T, Error> will be once the project moves to C++23: a value or the reason
// there is none. Every layer that can fail (files, the catalogue, printing) returns one.
template <class T>
class [[nodiscard]] Result {
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Error error) : m_state(std::in_place_index<1>, std::move(error)) {}

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T &value() &
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    const T &value() const &
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    T &&value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(m_state));
    }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }

    const Error &error() const
    {
        assert(!has_value());
        return std::get<1>(m_state);
    }

private:
    std::variant<T, Error> m_state;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(Error error) : m_error(std::move(error)), m_failed(true) {}

    bool has_value() const { return !m_failed; }
    explicit operator bool() const { return has_value(); }

    const Error &error() const
    {
        assert(m_failed);
        return m_error;
    }

private:
    Error m_error;
    bool m_failed = false;
};

} // namespace melvora
