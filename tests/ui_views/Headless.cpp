// SPDX-License-Identifier: MIT
// Every view test draws into the headless display: no window reaches a screen.
#include "platform/display/Headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

class HeadlessDisplay : public ::testing::Environment {
public:
    void SetUp() override
    {
        headless::start();
        // The main window stores its frame when it goes: never in the user's settings.
        std::filesystem::path settings
            = std::filesystem::temp_directory_path() / "drekmor-ui-views";
        std::filesystem::create_directories(settings);
        setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        // ... and a game in progress is kept there too, not in the user's data.
        setenv("XDG_DATA_HOME", (settings / "data").c_str(), 1);
        setenv("XDG_STATE_HOME", (settings / "state").c_str(), 1);
    }
};

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new HeadlessDisplay);

} // namespace
