// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <tuple>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace melvora {

namespace hostile {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
#define MELVORA_HOSTILE_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MELVORA_HOSTILE_SANITIZED 1
#endif
#endif

// The sanitizer run repeats every case on inputs a tenth the size, so it stays within minutes;
// MELVORA_HOSTILE_FULL=1 gives it the full sizes too.
inline bool fullSizes()
{
#ifdef MELVORA_HOSTILE_SANITIZED
    const char *full = std::getenv("MELVORA_HOSTILE_FULL");
    return full && std::string_view(full) == "1";
#else
    return true;
#endif
}

inline std::size_t sized(std::size_t full)
{
    return fullSizes() ? full : full / 10;
}

inline constexpr std::size_t MiB = 1024 * 1024;

// A fresh folder of its own, removed with everything in it at the end.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "melvora-hostile-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("no temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::permissions(m_path, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    const fs::path &path() const { return m_path; }
    std::string file(std::string_view name) const { return (m_path / name).string(); }

private:
    fs::path m_path;
};

inline std::string readFile(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeFile(const fs::path &path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

// What a folder holds, entry by entry, without following links: whatever the program does must
// leave it as it was.
using Snapshot = std::map<std::string, std::tuple<unsigned, std::uintmax_t, std::int64_t>>;

inline void addEntries(const fs::path &root, const fs::path &folder, Snapshot &entries)
{
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        const std::int64_t modified =
            std::int64_t(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        entries[entry.path().lexically_relative(root).string()] = {
            unsigned(info.st_mode), std::uintmax_t(info.st_size), modified};
        if (S_ISDIR(info.st_mode))
            addEntries(root, entry.path(), entries);
    }
}

inline Snapshot snapshot(const fs::path &folder)
{
    Snapshot entries;
    addEntries(folder, folder, entries);
    return entries;
}

// A song record of the catalogue layout, each line ended by LF.
struct Song {
    std::string title = "Canto";
    std::string author = "Autore";
    std::string code = "C1";
    std::string counts[4] = {"Spartiti: 1.", "Midi: 2.", "Karaoke: 3.", "Mp3: 4."};
    std::string notes = "Nota.\n";
    std::string use = "011";
    std::string text = "Re      La\nScende la sera\n";
};

inline std::string songBytes(const Song &s)
{
    return "-Titolo\n" + s.title + "\n-Autore\n" + s.author + "\n-Codice\n" + s.code +
           "\n-\n-\n-Media\n" + s.counts[0] + "\n" + s.counts[1] + "\n" + s.counts[2] + "\n" +
           s.counts[3] + "\n-Notizie\n" + s.notes + "-Uso\n" + s.use + "\n-Testo\n" + s.text +
           ":Canti\n";
}

// Reproducible noise: the same bytes on every run.
inline std::string randomBytes(std::size_t size, unsigned seed)
{
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char &c : bytes)
        c = static_cast<char>(random() & 0xFF);
    return bytes;
}

// Whether the process can read a file in spite of its mode (root can).
inline bool readableDespiteMode(const fs::path &path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

inline void makeFifo(const fs::path &path)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("no FIFO at " + path.string());
}

// A listening socket bound at path; closed at the end, its name stays until removed.
class BoundSocket {
public:
    explicit BoundSocket(const fs::path &path) : m_fd(::socket(AF_UNIX, SOCK_STREAM, 0))
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string name = path.string();
        if (m_fd < 0 || name.size() >= sizeof address.sun_path)
            throw std::runtime_error("no socket at " + name);
        name.copy(address.sun_path, name.size());
        if (::bind(m_fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
            ::listen(m_fd, 1) != 0)
            throw std::runtime_error("no socket at " + name);
    }
    ~BoundSocket() { ::close(m_fd); }
    BoundSocket(const BoundSocket &) = delete;
    BoundSocket &operator=(const BoundSocket &) = delete;

private:
    int m_fd;
};

// Writes bytes, fewer than a pipe holds, into a FIFO once a reader opens it; a reader that
// never comes is stood in for at the end, so the writer ends either way.
class FifoWriter {
public:
    FifoWriter(fs::path path, std::string bytes)
        : m_path(std::move(path)), m_thread([this, bytes = std::move(bytes)] {
              const int fd = ::open(m_path.c_str(), O_WRONLY | O_CLOEXEC);
              if (fd < 0)
                  return;
              for (std::size_t at = 0; at < bytes.size();) {
                  const ssize_t n = ::write(fd, bytes.data() + at, bytes.size() - at);
                  if (n <= 0)
                      break;
                  at += std::size_t(n);
              }
              ::close(fd);
          })
    {
    }
    ~FifoWriter()
    {
        const int unblock = ::open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        m_thread.join();
        if (unblock >= 0)
            ::close(unblock);
    }
    FifoWriter(const FifoWriter &) = delete;
    FifoWriter &operator=(const FifoWriter &) = delete;

private:
    fs::path m_path;
    std::thread m_thread;
};

} // namespace hostile

} // namespace melvora
