// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace melvora;

namespace {

struct FolderCase {
    const char *name;
    const char *xdgDataHome;
    const char *home;
    const char *expected;
};

class UserCatalogueFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(UserCatalogueFolder, FollowsTheBaseDirectoryRules)
{
    const FolderCase &c = GetParam();
    EXPECT_EQ(userCatalogueFolder(c.xdgDataHome, c.home), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environment, UserCatalogueFolder,
    testing::Values(
        FolderCase{"XdgDataHomeWins", "/data", "/home/ada", "/data/melvora/"},
        FolderCase{"TrailingSlashNotDoubled", "/data/", "/home/ada", "/data/melvora/"},
        FolderCase{"UnsetFallsBackToHome", nullptr, "/home/ada", "/home/ada/.local/share/melvora/"},
        FolderCase{"EmptyFallsBackToHome", "", "/home/ada", "/home/ada/.local/share/melvora/"},
        FolderCase{"RelativeIgnored", "share", "/home/ada", "/home/ada/.local/share/melvora/"},
        FolderCase{"NoHomeNoFolder", nullptr, nullptr, ""},
        FolderCase{"RelativeHomeNoFolder", nullptr, "ada", ""}),
    [](const testing::TestParamInfo<FolderCase> &info) { return info.param.name; });

class CatalogueFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        m_root = std::filesystem::path(testing::TempDir()) /
                 (std::string("melvora_folder_") + info->name());
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "user");
        std::filesystem::create_directories(m_root / "program");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    std::string user() const { return (m_root / "user").string() + "/"; }
    std::string program() const { return (m_root / "program").string() + "/"; }

    std::filesystem::path m_root;
};

TEST_F(CatalogueFolder, UserCatalogueComesFirst)
{
    std::ofstream(user() + "crd.txt") << "-Titolo\n";
    EXPECT_EQ(catalogueFolder(user(), program()), user());
}

TEST_F(CatalogueFolder, ProgramFolderWhenTheUserHasNone)
{
    // An empty user folder, or one where crd.txt is a folder, has no catalogue to read.
    EXPECT_EQ(catalogueFolder(user(), program()), program());
    std::filesystem::create_directory(user() + "crd.txt");
    EXPECT_EQ(catalogueFolder(user(), program()), program());
    EXPECT_EQ(catalogueFolder(user() + "missing/", program()), program());
    EXPECT_EQ(catalogueFolder("", program()), program());
}

} // namespace
