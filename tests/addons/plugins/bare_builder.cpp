// SPDX-License-Identifier: MIT
// A creature builder that never lists its kinds.
#include "addons/CreatureAddon.h"

namespace {

class Builder : public CreatureBuilder {
public:
    Builder() : CreatureBuilder("Bare") {}
    uint32 AddonVersion() override { return 0x101; }
};

} // namespace

extern "C" CreatureBuilder* CreateBuilder()
{
    return new Builder();
}
