// SPDX-License-Identifier: MIT
// BFile and the memory streams: counts moved, open modes, refused nodes.
#include "StorageFixture.h"

#include "platform/storage/File.h"
#include "platform/support/DataIO.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>

namespace {

// Checks how many bytes reads and writes report on BFile, BMemoryIO and BMallocIO, and which
// status a refused open leaves behind. The file tests prepare and inspect contents through
// write_text and read_text, which use standard streams, so a mistake in BFile cannot hide itself.
// Short counts get the most care: at the end of a file, at a size limit and in a fixed buffer. The
// size limit is set in a child process, because it would hold for the whole test run.
class FileTest : public ScratchTest {};

void write_text(const std::string& path, const std::string& text)
{
    // Binary mode keeps the bytes as given, and the temporary closes the file before the caller
    // opens it.
    std::ofstream(path, std::ios::binary) << text;
}

std::string read_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(FileTest, ReadAnswersAShortCountAtTheEnd)
{
    write_text(Path("f"), "0123456789");
    BFile file(Path("f").c_str(), B_READ_ONLY);
    ASSERT_EQ(file.InitCheck(), B_OK);
    char buffer[296];
    EXPECT_EQ(file.Read(buffer, 4), 4);
    // Of ten bytes four are gone, so a request for 296 gets the remaining six. The next read
    // answers 0, which means the end and not an error.
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6); // short: the record is incomplete
    EXPECT_EQ(std::memcmp(buffer, "456789", 6), 0);
    EXPECT_EQ(file.Read(buffer, 4), 0);
    // Only two bytes lie beyond offset 8. ReadAt leaves the position alone, so it is still 10
    // afterwards.
    EXPECT_EQ(file.ReadAt(8, buffer, 10), 2);
    EXPECT_EQ(file.Position(), 10);
    off_t size = 0;
    EXPECT_EQ(file.GetSize(&size), B_OK);
    EXPECT_EQ(size, 10);
    // Not open for writing.
    EXPECT_LT(file.Write("x", 1), 0);
}

TEST_F(FileTest, OpenModes)
{
    // Two files, because one row erases "old" while the row that appends needs the contents of
    // "log" intact.
    write_text(Path("old"), "previous contents");
    write_text(Path("log"), "previous contents");
    struct Case {
        const char* what;
        const char* leaf;
        uint32 mode;
        status_t status;
        const char* after; // contents after writing "new" (null: not opened)
    } cases[] = {
        {"missing, read-only", "none", B_READ_ONLY, B_ENTRY_NOT_FOUND, nullptr},
        {"missing, created", "made", B_READ_WRITE | B_CREATE_FILE, B_OK, "new"},
        {"existing, fail-if-exists", "old", B_READ_WRITE | B_CREATE_FILE | B_FAIL_IF_EXISTS,
            B_FILE_EXISTS, nullptr},
        {"existing, erased", "old", B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE, B_OK, "new"},
        {"existing, at end", "log", B_WRITE_ONLY | B_OPEN_AT_END, B_OK, "previous contentsnew"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BFile file(Path(c.leaf).c_str(), c.mode);
        ASSERT_EQ(file.InitCheck(), c.status);
        if (!c.after)
            continue;
        EXPECT_EQ(file.Write("new", 3), 3);
        EXPECT_EQ(file.Sync(), B_OK);
        // The file is let go before it is read back through another stream, and the object returns
        // to its unopened state.
        file.Unset();
        EXPECT_EQ(file.InitCheck(), B_NO_INIT);
        EXPECT_EQ(read_text(Path(c.leaf)), c.after);
    }
}

// A folder or a FIFO where a save file was expected is refused, not hung on.
TEST_F(FileTest, FoldersAndSpecialFilesAreRefused)
{
    BFile folder(Root().c_str(), B_READ_ONLY);
    EXPECT_EQ(folder.InitCheck(), B_IS_A_DIRECTORY);
    // Nobody writes to this FIFO, so a plain blocking open for reading would wait forever; that
    // the test ends at all is part of the check.
    ASSERT_EQ(mkfifo(Path("fifo").c_str(), 0600), 0);
    BFile fifo(Path("fifo").c_str(), B_READ_ONLY);
    EXPECT_NE(fifo.InitCheck(), B_OK);
    char byte;
    // After a refused open, I/O answers B_NO_INIT whatever the reason for the refusal was.
    EXPECT_EQ(fifo.Read(&byte, 1), B_NO_INIT);
    BFile none;
    EXPECT_EQ(none.InitCheck(), B_NO_INIT);
    EXPECT_EQ(none.Write("x", 1), B_NO_INIT);
}

// A file that may grow no further stands for a full disk: Write answers the
// bytes that made it, so the record writer sees a short write.
TEST_F(FileTest, WriteOnAFullDiskAnswersAShortCount)
{
    std::string path = Path("full");
    // The limit and the signal setting belong to a whole process, so a child takes them and the
    // other tests are unaffected.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Writing past the limit raises SIGXFSZ, which kills the process by default; ignored, it
        // lets the write fail with an error.
        signal(SIGXFSZ, SIG_IGN);
        rlimit limit {100, 100};
        setrlimit(RLIMIT_FSIZE, &limit);
        BFile file(path.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
        char header[296] = {};
        ssize_t first = file.Write(header, sizeof header);
        ssize_t second = file.Write(header, sizeof header);
        // Of the first 296 bytes 100 fit, and the second write has no room and fails. _exit leaves
        // without running the exit handlers copied from the parent.
        _exit(first == 100 && second < 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // The exit code means something only if the child ended by itself and not by a signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(MemoryIOTest, FixedBufferWritesShortAndMallocIOGrows)
{
    char buffer[8] = {};
    BMemoryIO fixed(buffer, sizeof buffer);
    // Empties the stream but keeps its capacity of eight, so the write of ten bytes still stores
    // eight. Once full it answers 0, while the read-only stream below answers a negative value.
    fixed.SetSize(0);
    EXPECT_EQ(fixed.Write("0123456789", 10), 8);
    EXPECT_EQ(fixed.Write("x", 1), 0);
    fixed.Seek(0, SEEK_SET);
    char out[16];
    EXPECT_EQ(fixed.Read(out, sizeof out), 8);

    const char data[] = "abc";
    // The cast picks the constructor for const memory, which makes the stream read-only.
    BMemoryIO readOnly(static_cast<const void*>(data), 3);
    EXPECT_LT(readOnly.Write("x", 1), 0);

    BMallocIO grow;
    EXPECT_EQ(grow.Write("hello", 5), 5);
    // Writing one byte at offset 10, beyond the five already there, stretches the length to 11.
    EXPECT_EQ(grow.WriteAt(10, "!", 1), 1);
    EXPECT_EQ(grow.BufferLength(), 11u);
    EXPECT_EQ(grow.Seek(-1, SEEK_SET), B_BAD_VALUE);
    grow.Seek(0, SEEK_SET);
    EXPECT_EQ(grow.Read(out, 5), 5);
    EXPECT_EQ(std::memcmp(out, "hello", 5), 0);
    off_t size = 0;
    EXPECT_EQ(grow.GetSize(&size), B_OK);
    EXPECT_EQ(size, 11);

    // Within the block the buffer is allocated once and never moves.
    BMallocIO blocks;
    blocks.SetBlockSize(1000);
    EXPECT_EQ(blocks.Write("a", 1), 1);
    const void* first = blocks.Buffer();
    // One byte before the loop and 999 in it fill the block of 1000 exactly, without needing
    // another.
    for (int i = 1; i < 1000; i++)
        ASSERT_EQ(blocks.Write("b", 1), 1);
    EXPECT_EQ(blocks.Buffer(), first);
    EXPECT_EQ(blocks.BufferLength(), 1000u);
    // Shrinking keeps the front of the data: "a" and the first three "b".
    EXPECT_EQ(blocks.SetSize(4), B_OK);
    EXPECT_EQ(blocks.BufferLength(), 4u);
    blocks.Seek(0, SEEK_SET);
    EXPECT_EQ(blocks.Read(out, sizeof out), 4);
    EXPECT_EQ(std::memcmp(out, "abbb", 4), 0);
}

} // namespace
