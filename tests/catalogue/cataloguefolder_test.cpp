// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalogue/cataloguefolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace melvora;

namespace {

// One row of the table. A null pointer plays an unset variable, as in UnsetFallsBackToHome, and is
// kept apart from the empty string of EmptyFallsBackToHome.
struct FolderCase {
    const char *name;
    const char *xdgDataHome;
    const char *home;
    const char *expected;
};

class UserCatalogueFolder : public testing::TestWithParam<FolderCase> {};

// Each case expects the folder with exactly one trailing slash, or an empty string when neither
// value gives an absolute base.
TEST_P(UserCatalogueFolder, FollowsTheBaseDirectoryRules)
{
    const FolderCase &c = GetParam();
    EXPECT_EQ(userCatalogueFolder(c.xdgDataHome, c.home), c.expected);
}

// An absolute, nonempty first value wins, with "melvora/" appended: "/data" and "/data/" both give
// "/data/melvora/". A null, empty or relative first value falls back to the home value plus
// ".local/share/melvora/". With no home, or a relative one, there is no folder at all. The lambda
// names each instance after its name field, so names must stay unique and be made of letters,
// digits and underscores only.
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

// Gives every test a fresh tree under the test temp folder, holding an empty user/ and program/
// folder.
class CatalogueFolder : public testing::Test {
protected:
    void SetUp() override
    {
        const auto *info = testing::UnitTest::GetInstance()->current_test_info();
        // Naming the root after the running test keeps tests from sharing files.
        m_root = std::filesystem::path(testing::TempDir()) /
                 (std::string("melvora_folder_") + info->name());
        // Clearing first removes whatever an earlier run left behind when it stopped before
        // TearDown.
        std::filesystem::remove_all(m_root);
        std::filesystem::create_directories(m_root / "user");
        std::filesystem::create_directories(m_root / "program");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Both helpers end in a slash: the tests append "crd.txt" to them directly, and the results of
    // catalogueFolder are compared with them as strings.
    std::string user() const { return (m_root / "user").string() + "/"; }
    std::string program() const { return (m_root / "program").string() + "/"; }

    std::filesystem::path m_root;
};

TEST_F(CatalogueFolder, UserCatalogueComesFirst)
{
    // The temporary stream closes at the end of the statement, so the file is complete before
    // catalogueFolder looks for it.
    std::ofstream(user() + "crd.txt") << "-Titolo\n";
    EXPECT_EQ(catalogueFolder(user(), program()), user());
}

TEST_F(CatalogueFolder, ProgramFolderWhenTheUserHasNone)
{
    // An empty user folder, or one where crd.txt is a folder, has no catalogue to read.
    EXPECT_EQ(catalogueFolder(user(), program()), program());
    // Here crd.txt exists but is a folder, which must not count as a catalogue.
    std::filesystem::create_directory(user() + "crd.txt");
    EXPECT_EQ(catalogueFolder(user(), program()), program());
    // A user folder that does not exist, and an empty user path, fall back to the program folder
    // too.
    EXPECT_EQ(catalogueFolder(user() + "missing/", program()), program());
    EXPECT_EQ(catalogueFolder("", program()), program());
}

// The three candidate folders: the user's own, the one beside the program, and the installed data
// folder.
enum class Where { User, Beside, Installed };

// holding lists the folders that get a crd.txt. expected is the folder the lookup must return.
struct LookupCase {
    const char *name;
    std::vector<Where> holding;
    Where expected;
};

// Lays out home/melvora/, usr/bin/ and usr/share/melvora/ under a root named after the case, so
// cases do not see each other's files.
class CatalogueLookup : public testing::TestWithParam<LookupCase> {
protected:
    void SetUp() override
    {
        m_root = std::filesystem::path(testing::TempDir()) /
                 (std::string("melvora_lookup_") + GetParam().name);
        std::filesystem::remove_all(m_root);
        for (Where where : {Where::User, Where::Beside, Where::Installed})
            std::filesystem::create_directories(folder(where));
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // Maps each Where to its slash-terminated path. The return after the switch covers a value
    // outside the three enumerators.
    std::string folder(Where where) const
    {
        switch (where) {
        case Where::User:
            return (m_root / "home/melvora").string() + "/";
        case Where::Beside:
            return (m_root / "usr/bin").string() + "/";
        case Where::Installed:
            return (m_root / "usr/share/melvora").string() + "/";
        }
        return {};
    }

    std::filesystem::path m_root;
};

// The installed programs sit in bin/ with their data in share/melvora/; the build tree keeps both
// in one folder, and a user's own catalogue wins over either.
TEST_P(CatalogueLookup, TakesTheFirstFolderHoldingACatalogue)
{
    // Every folder in holding gets a file whose first line is a record marker.
    for (Where where : GetParam().holding)
        std::ofstream(folder(where) + "crd.txt") << "-Titolo\n";
    // From usr/bin/ the relative "../share/melvora/" reaches the installed folder. The cases
    // expect the beside folder when it holds a catalogue, else the installed one when it does,
    // else the beside folder again.
    const std::string sample = sampleCatalogueFolder(folder(Where::Beside), "../share/melvora/");
    // The user folder is tried before the sample folder chosen above.
    EXPECT_EQ(catalogueFolder(folder(Where::User), sample), folder(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(
    Folders, CatalogueLookup,
    testing::Values(
        LookupCase{"Installed", {Where::Installed}, Where::Installed},
        LookupCase{"BuildTree", {Where::Beside}, Where::Beside},
        LookupCase{"BesideBeforeInstalled", {Where::Beside, Where::Installed}, Where::Beside},
        LookupCase{"UserBeforeInstalled", {Where::User, Where::Installed}, Where::User},
        LookupCase{"UserBeforeAll", {Where::User, Where::Beside, Where::Installed}, Where::User},
        // Nowhere: the program's folder, whose missing crd.txt the messages name as before.
        LookupCase{"Nowhere", {}, Where::Beside}),
    [](const testing::TestParamInfo<LookupCase> &info) { return info.param.name; });

} // namespace
