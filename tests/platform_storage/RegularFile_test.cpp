// SPDX-License-Identifier: MIT
// Opening files of a user's folder: nothing but a regular file is opened, and
// nothing else can make the open wait.
#include "EndsWithin.h"
#include "StorageFixture.h"

#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Puts regular files, links, FIFOs, a device and a folder in the scratch folder and checks what
// kit::open_regular and kit::read_regular make of them. Both answer a negative errno value on
// refusal; on success the first gives a descriptor and the second 0. Calls that could wait run
// through ends_within, whose child process takes a hang with it.
class RegularFileTest : public ScratchTest {};

TEST_F(RegularFileTest, OnlyRegularFilesOpenAndNothingWaits)
{
    std::ofstream(Path("plain")) << "text";
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::filesystem::create_symlink(Path("fifo"), Path("to-fifo"));
    std::filesystem::create_symlink(Path("plain"), Path("to-plain"));
    std::filesystem::create_symlink("/dev/zero", Path("to-zero"));
    std::filesystem::create_directory(Path("folder"));
    // The flags matter as much as the kind of file: to-plain opens through its link, but
    // O_NOFOLLOW turns the same link into -ELOOP.
    struct Case {
        const char* leaf;
        int flags;
        int answer; // 0: a descriptor
    } cases[] = {
        {"plain", O_RDONLY, 0},
        {"to-plain", O_RDONLY, 0},
        {"to-plain", O_RDONLY | O_NOFOLLOW, -ELOOP},
        {"fifo", O_RDONLY, -EINVAL},
        {"fifo", O_WRONLY | O_APPEND, -ENXIO}, // no reader: refused at once
        {"to-fifo", O_RDONLY, -EINVAL},
        {"to-zero", O_RDONLY, -EINVAL},
        {"folder", O_RDONLY, -EISDIR},
        {"missing", O_RDONLY, -ENOENT},
        {"new", O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leaf);
        std::string path = Path(c.leaf);
        int flags = c.flags;
        int answer = c.answer;
        EXPECT_TRUE(ends_within(5, [&] {
            int fd = kit::open_regular(path.c_str(), flags);
            if (fd >= 0) {
                // Handed on blocking, as any file.
                bool blocking = (fcntl(fd, F_GETFL) & O_NONBLOCK) == 0;
                close(fd);
                return answer == 0 && blocking;
            }
            return fd == answer;
        }));
    }
}

TEST_F(RegularFileTest, ReadingStopsAtTheLimit)
{
    std::ofstream(Path("ten")) << "0123456789";
    std::filesystem::create_symlink("/dev/zero", Path("zero"));
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    std::string text;
    // Starts true, so the first read has to clear it: ten bytes under a limit of ten are not cut.
    bool cut = true;
    EXPECT_EQ(kit::read_regular(Path("ten").c_str(), 10, &text, &cut), 0);
    EXPECT_EQ(text, "0123456789");
    EXPECT_FALSE(cut);
    // Four of the ten bytes fit; a cut text still answers 0, and only the flag tells.
    EXPECT_EQ(kit::read_regular(Path("ten").c_str(), 4, &text, &cut), 0);
    EXPECT_EQ(text, "0123");
    EXPECT_TRUE(cut);
    // /dev/zero could fill the whole megabyte and stop at the limit, so -EINVAL shows that the
    // kind of file is refused, not its size.
    EXPECT_TRUE(ends_within(5, [&] {
        std::string out;
        return kit::read_regular(Path("zero").c_str(), 1 << 20, &out) == -EINVAL
            && kit::read_regular(Path("fifo").c_str(), 1 << 20, &out) == -EINVAL && out.empty();
    }));
}

} // namespace
