// Every view test draws into the headless display: no window reaches a screen.
#include "platform/display/Headless.h"

#include <gtest/gtest.h>

namespace {

class HeadlessDisplay : public ::testing::Environment {
public:
    void SetUp() override { headless::start(); }
};

const auto* const kDisplay = ::testing::AddGlobalTestEnvironment(new HeadlessDisplay);

} // namespace
