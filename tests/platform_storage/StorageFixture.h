// SPDX-License-Identifier: MIT
// A scratch folder under the build tree (a real disk, where extended
// attributes usually work, unlike some tmpfs mounts).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        fRoot = std::filesystem::path(DREKMOR_BUILD_DIR) / "test-scratch"
            / (std::string(info->test_suite_name()) + "." + info->name());
        std::filesystem::remove_all(fRoot);
        std::filesystem::create_directories(fRoot);
    }
    void TearDown() override { std::filesystem::remove_all(fRoot); }

    std::string Path(const std::string& leaf) const { return (fRoot / leaf).string(); }
    std::string Root() const { return fRoot.string(); }

    std::filesystem::path fRoot;
};
