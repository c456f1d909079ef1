// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace melvora {

// A file with the given bytes in the test's temporary folder, removed at the end of the test.
class TempFile {
public:
    explicit TempFile(std::string_view bytes)
    {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        m_path = std::filesystem::path(testing::TempDir()) /
                 (std::string("melvora_") + info->test_suite_name() + "_" + info->name() + "_" +
                  std::to_string(s_serial++) + ".txt");
        std::ofstream(m_path, std::ios::binary) << bytes;
    }
    ~TempFile() { std::filesystem::remove(m_path); }
    TempFile(const TempFile &) = delete;
    TempFile &operator=(const TempFile &) = delete;

    std::string path() const { return m_path.string(); }

private:
    static inline int s_serial = 0;
    std::filesystem::path m_path;
};

} // namespace melvora
