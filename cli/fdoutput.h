// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <streambuf>

#include <unistd.h>

namespace melvora {

// An output stream's buffer over a file descriptor that keeps the reason of the first failed
// write, so a full disk or a closed pipe can change the exit status.
class FdOutput : public std::streambuf {
public:
    explicit FdOutput(int fd) : m_fd(fd) { setp(m_buffer, m_buffer + sizeof m_buffer); }
    ~FdOutput() override { sync(); }
    FdOutput(const FdOutput &) = delete;
    FdOutput &operator=(const FdOutput &) = delete;

    // 0 while every write went through.
    int error() const { return m_error; }

protected:
    int_type overflow(int_type c) override
    {
        if (!drain())
            return traits_type::eof();
        if (!traits_type::eq_int_type(c, traits_type::eof()))
            sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

    int sync() override { return drain() ? 0 : -1; }

private:
    bool drain()
    {
        const char *at = pbase();
        while (m_error == 0 && at < pptr()) {
            const ssize_t n = ::write(m_fd, at, static_cast<std::size_t>(pptr() - at));
            if (n < 0 && errno != EINTR)
                m_error = errno;
            else if (n > 0)
                at += n;
        }
        setp(m_buffer, m_buffer + sizeof m_buffer);
        return m_error == 0;
    }

    int m_fd;
    int m_error = 0;
    char m_buffer[1 << 16];
};

} // namespace melvora
