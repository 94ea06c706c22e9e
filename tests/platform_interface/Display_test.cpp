// SPDX-License-Identifier: MIT
#include "platform/display/Display.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// An environment variable set (or unset) for one scope.
class ScopedEnv {
public:
    // Keeps the old value before touching the variable, so that the destructor can put it back.
    // The name is held as a bare pointer and must outlive the object.
    ScopedEnv(const char* name, const char* value) : fName(name)
    {
        // Copied into a string at once, because the pointer from getenv may go stale with the
        // setenv or unsetenv below.
        if (const char* old = getenv(name)) {
            fHad = true;
            fOld = old;
        }
        // Null removes the variable, which is not the same as setting it to an empty string.
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Tells a variable that was unset from one that was set but empty.
        if (fHad)
            setenv(fName, fOld.c_str(), 1);
        else
            unsetenv(fName);
    }

private:
    const char* fName;
    bool fHad = false;
    std::string fOld;
};

void make_file(const std::string& path, mode_t mode)
{
    // The temporary stream closes at the end of this statement, so the text is on file before the
    // mode changes.
    std::ofstream(path) << "#!/bin/sh\n";
    // Sets the mode exactly, whatever the umask took away at creation.
    chmod(path.c_str(), mode);
}

} // namespace

// Telling SDL there is no session bus where one could be found would cost the
// player the input method and the screen saver's inhibition.
TEST(SessionBus, OnlyABusNoWayCanFindIsCalledUnreachable)
{
    // A writable array, since mkdtemp replaces the X's in place.
    char folder[] = "/tmp/drekmor-bus-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string root = folder;
    const std::string first = root + "/first", second = root + "/second", runtime = root + "/run";
    for (const std::string& dir : {first, second, runtime})
        ASSERT_EQ(mkdir(dir.c_str(), 0700), 0);

    struct Case {
        const char* what;
        const char* address; // DBUS_SESSION_BUS_ADDRESS, null: unset
        bool userBus; // a socket's place taken at XDG_RUNTIME_DIR/bus
        mode_t launcher; // dbus-launch in the second folder; 0: none
        bool launcherIsFolder;
        bool unreachable;
    } cases[] = {
        {"nothing to find it by", nullptr, false, 0, false, true},
        {"a bus named", "unix:path=/run/user/1000/bus", false, 0, false, false},
        {"the user bus", nullptr, true, 0, false, false},
        {"dbus-launch in a later folder", nullptr, false, 0755, false, false},
        {"a dbus-launch that cannot run", nullptr, false, 0644, false, true},
        {"a folder named dbus-launch", nullptr, false, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bus = runtime + "/bus", launcher = second + "/dbus-launch";
        if (c.userBus)
            make_file(bus, 0600);
        if (c.launcher != 0)
            make_file(launcher, c.launcher);
        if (c.launcherIsFolder)
            mkdir(launcher.c_str(), 0755);
        {
            // Set in every case, so the tester's own session cannot sway the answer; the inner
            // scope restores both variables before the next case.
            ScopedEnv address("DBUS_SESSION_BUS_ADDRESS", c.address);
            ScopedEnv runtimeDir("XDG_RUNTIME_DIR", runtime.c_str());
            EXPECT_EQ(kit::session_bus_unreachable({first, second}), c.unreachable);
        }
        // Calls for absent paths just fail. The launcher gets both unlink and rmdir because it may
        // be a file or a folder.
        unlink(bus.c_str());
        unlink(launcher.c_str());
        rmdir(launcher.c_str());
    }
    for (const std::string& dir : {first, second, runtime})
        rmdir(dir.c_str());
    rmdir(folder);
}
