// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "text/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace melvora {

// Far beyond any song book; a larger file is no sheet and would only freeze the window.
inline constexpr std::size_t MaxSheetFileBytes = 64u << 20;

// What a reader refuses. The window wants a sheet file; melvora-cli reads whatever it is pointed
// at, as a shell tool would.
struct ReadRules {
    std::size_t limit = MaxSheetFileBytes;
    bool regularOnly = true; // also opened without waiting, so a pipe with no writer holds nobody
    bool textOnly = true;    // NUL bytes: a program, a picture, a UTF-16 text
};

inline constexpr ReadRules AnyInput{std::numeric_limits<std::size_t>::max(), false, false};

// What tells a file from the same file rewritten since: another program's save changes one of
// these (a save by rename gives a new inode, one in place a new time or size).
struct FileStamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modifiedSeconds = 0, modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

// The stamp of the file path names (a link followed); nothing when there is none.
std::optional<FileStamp> fileStamp(const std::string &path);

// A block as read; false stops the reading, which then succeeds.
using BlockReader = std::function<bool(std::string_view block)>;

// An open input under its rules, closed with the object (standard input stays open).
class InputFile {
public:
    static Result<InputFile> open(const std::string &path, const ReadRules &rules = {});
    // The same, for a run that writes its result to rewrittenAs: when that names this very file,
    // it is also locked against every other rewrite through this program until closed, the
    // reading included, so two runs rewriting one file take turns and neither reads the other's
    // half-written text. The writer then takes no lock of its own (see filewriter.h).
    static Result<InputFile> open(const std::string &path, const ReadRules &rules,
                                  const std::string &rewrittenAs);
    static InputFile standardInput(const ReadRules &rules);

    InputFile(InputFile &&other) noexcept;
    InputFile &operator=(InputFile &&) = delete;
    ~InputFile();

    int fd() const { return m_fd; }
    const std::string &place() const { return m_place; }
    // A regular file's size when opened, for a reader that sizes its buffer once.
    std::optional<std::size_t> size() const { return m_size; }
    // A regular file's stamp when opened.
    std::optional<FileStamp> stamp() const { return m_stamp; }

    // Whether open locked this file for its rewrite.
    bool lockedForRewrite() const { return m_locked; }

    Result<void> readBlocks(const BlockReader &take);

private:
    InputFile(int fd, std::string place, const ReadRules &rules, bool owned);

    int m_fd;
    std::string m_place;
    ReadRules m_rules;
    bool m_owned;
    bool m_locked = false;
    std::optional<std::size_t> m_size;
    std::optional<FileStamp> m_stamp;
};

} // namespace melvora
