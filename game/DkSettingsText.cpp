// SPDX-License-Identifier: MIT
// The project's own settings file, drekmor.conf.
//
// Terms: an entry is a "key = value" line, a comment a line whose first mark
// is '#'; any other line that is not blank is damaged. The writer works line
// by line: an entry whose key it sets is rewritten in its place, a later
// entry of the same key is dropped (it would win on reading), and every other
// line is copied as it stands, so comments, keys of other versions and even
// damaged lines survive a write.
//
// The dialog and the main window write from threads of their own, and two
// copies of the program may run at once: writers are serialised by a mutex
// and a lock on the folder, so neither loses the other's keys.
#include "game/DkSettings.h"

#include "core/GameMessage.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Node.h"
#include "platform/storage/Path.h"
#include "platform/storage/RegularFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

constexpr const char* kFileName = "drekmor.conf";
constexpr const char* kPartName = ".drekmor.conf.part";
// Where earlier versions kept the dialog's choices, one "key=value" a line.
constexpr const char* kEarlierFileName = "settings";
// The attribute file of the window's frame, and the project's settings that
// earlier versions kept among its attributes (strings all).
constexpr const char* kAttributeFile = "Drekmor.settings";
constexpr const char* kAttributeKeys[] = {"panel_folder"};

constexpr const char* kHeader
    = "# Drekmor's settings: one \"key = value\" a line; lines starting with # are comments.\n";

// A settings file is a few lines; anything bigger is not one.
constexpr off_t kLimit = 64 * 1024;

std::mutex gLock; // the file within this program, and gReported
std::string gReported; // the file whose damaged lines were said last

bool blank(char c)
{
    return c == ' ' || c == '\t';
}

bool key_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'
        || c == '.' || c == '-';
}

bool plain_key(const std::string& key)
{
    if (key.empty())
        return false;
    for (char c : key)
        if (!key_char(c))
            return false;
    return true;
}

std::string trimmed(const std::string& text)
{
    size_t first = 0;
    while (first < text.size() && blank(text[first]))
        first++;
    size_t last = text.size();
    while (last > first && blank(text[last - 1]))
        last--;
    return text.substr(first, last - first);
}

int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The value of `text`, a quoted value from its opening quote to the line's
// end; null, or what is wrong with it.
const char* unquoted(const std::string& text, std::string* value)
{
    value->clear();
    size_t i = 1;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"')
            return i == text.size() ? nullptr : "something follows the closing quote";
        if (c != '\\') {
            *value += c;
            continue;
        }
        if (i == text.size())
            break;
        switch (const char escaped = text[i++]) {
        case '\\':
        case '"':
            *value += escaped;
            break;
        case 'n':
            *value += '\n';
            break;
        case 't':
            *value += '\t';
            break;
        case 'r':
            *value += '\r';
            break;
        case 'x': {
            const int high = i < text.size() ? hex_digit(text[i]) : -1;
            const int low = i + 1 < text.size() ? hex_digit(text[i + 1]) : -1;
            if (high < 0 || low < 0)
                return "\\x wants two hexadecimal digits";
            *value += char(high * 16 + low);
            i += 2;
            break;
        }
        default:
            return "an escape other than \\\\, \\\", \\n, \\t, \\r or \\x";
        }
    }
    return "the quoted value has no closing quote";
}

struct Line {
    std::string text; // as it stands, without its line end
    bool entry = false;
    std::string key;
    std::string value;
    const char* damage = nullptr;
};

Line parsed(const std::string& text)
{
    Line line;
    line.text = text;
    std::string content = text;
    if (!content.empty() && content.back() == '\r')
        content.pop_back();
    const std::string whole = trimmed(content);
    if (whole.empty() || whole[0] == '#')
        return line;
    if (content.find('\0') != std::string::npos) {
        line.damage = "it holds a zero byte";
        return line;
    }
    const size_t equals = content.find('=');
    if (equals == std::string::npos) {
        line.damage = "it has no '='";
        return line;
    }
    const std::string key = trimmed(content.substr(0, equals));
    const std::string value = trimmed(content.substr(equals + 1));
    if (key.empty())
        line.damage = "it has no key before the '='";
    else if (!plain_key(key))
        line.damage = "its key is not one word of letters, digits, '_', '.' and '-'";
    else if (!value.empty() && value[0] == '"')
        line.damage = unquoted(value, &line.value);
    else
        line.value = value;
    line.entry = line.damage == nullptr;
    line.key = key;
    return line;
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// "key = value", quoted only when the plain form would not read back as it is.
std::string entry_line(const std::string& key, const std::string& value)
{
    if (value.empty())
        return key + " =";
    bool quote = blank(value.front()) || blank(value.back()) || value.front() == '"';
    for (unsigned char c : value)
        quote = quote || c < 0x20 || c == 0x7F;
    if (!quote)
        return key + " = " + value;
    std::string line = key + " = \"";
    for (unsigned char c : value) {
        if (c == '\\' || c == '"') {
            line += '\\';
            line += char(c);
        } else if (c == '\n') {
            line += "\\n";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c < 0x20 || c == 0x7F) {
            char escaped[8];
            snprintf(escaped, sizeof escaped, "\\x%02X", c);
            line += escaped;
        } else {
            line += char(c);
        }
    }
    return line + "\"";
}

// "permission denied", as the system says it, in a sentence's middle.
std::string reason_of(int error)
{
    std::string text = strerror(error);
    if (text.size() > 1 && text[0] >= 'A' && text[0] <= 'Z' && !(text[1] >= 'A' && text[1] <= 'Z'))
        text[0] = char(text[0] - 'A' + 'a');
    return text;
}

std::string folder_of(const std::string& path)
{
    return path.substr(0, path.rfind('/'));
}

enum class Found { nothing, text, refused };

// The file at `path`: not there, read into `text`, or refused with a line on
// standard error (a link, a FIFO, a folder, a huge or unreadable file).
Found read_text(const std::string& path, std::string* text)
{
    text->clear();
    struct stat st;
    std::string problem;
    int fd = -1;
    if (lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return Found::nothing;
        problem = reason_of(errno);
    } else if (!S_ISREG(st.st_mode))
        problem = "it is not a plain file";
    else if (st.st_size > kLimit)
        problem = "it is too big for a settings file";
    if (problem.empty()) {
        // Not blocking, and not through a link put there since the look.
        fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            problem = reason_of(errno);
        else if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
            problem = "it is not a plain file";
    }
    if (problem.empty()) {
        char buffer[4096];
        for (;;) {
            ssize_t n = read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                problem = reason_of(errno);
            if (n <= 0)
                break;
            text->append(buffer, size_t(n));
            if (text->size() > size_t(kLimit)) {
                problem = "it is too big for a settings file";
                break;
            }
        }
    }
    if (fd >= 0)
        close(fd);
    if (problem.empty())
        return Found::text;
    text->clear();
    fprintf(stderr, "Drekmor: settings %s ignored: %s\n", path.c_str(), problem.c_str());
    return Found::refused;
}

// Writes `text` beside `path`, flushes it to the disk and renames it into
// place, as a save is written: the old file or the new one, never half.
bool write_text(const std::string& path, const std::string& text, mode_t mode)
{
    const std::string folder = folder_of(path);
    const std::string part = folder + "/" + kPartName;
    // Our own name in our own folder, under the folder's lock: a part file
    // there is one a write left behind.
    unlink(part.c_str());
    errno = 0;
    int error = 0;
    int fd = open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = errno;
    } else {
        if (fchmod(fd, mode) != 0 || !kit::write_all(fd, text) || fsync(fd) != 0)
            error = errno != 0 ? errno : EIO;
        if (close(fd) != 0 && error == 0)
            error = errno;
    }
    if (error == 0 && rename(part.c_str(), path.c_str()) != 0)
        error = errno;
    if (error != 0) {
        fprintf(stderr, "Drekmor: cannot write the settings %s: %s\n", path.c_str(),
            reason_of(error).c_str());
        unlink(part.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

// Holds the settings folder against another copy of the program while it
// writes; no lock where the folder cannot be opened. A copy stuck with the
// lock (a hung network folder) is waited for two seconds at most: a window
// that never answers is worse than a setting lost.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder)
        : fFd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        for (int tries = 0; fFd >= 0 && tries < 200; tries++) {
            if (flock(fFd, LOCK_EX | LOCK_NB) == 0 || (errno != EWOULDBLOCK && errno != EINTR))
                break;
            usleep(10000);
        }
    }
    ~FolderLock()
    {
        if (fFd >= 0)
            close(fFd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fFd;
};

bool make_folder(const std::string& folder)
{
    if (mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    fprintf(stderr, "Drekmor: cannot make the folder %s: %s\n", folder.c_str(),
        reason_of(errno).c_str());
    return false;
}

// When the file does not exist yet: the settings earlier versions kept
// elsewhere, written into it and taken from where they were. Answers the
// file's text, empty when there was nothing to carry.
std::string carry_over(const std::string& path)
{
    const std::string folder = folder_of(path);
    std::vector<std::string> lines;

    const std::string earlier = folder + "/" + kEarlierFileName;
    std::string old;
    const bool hadEarlier = read_text(earlier, &old) == Found::text;
    for (const std::string& line : lines_of(old)) {
        // That file's values are the rest of the line after the first '='.
        const size_t equals = line.find('=');
        const std::string key = equals == std::string::npos ? "" : line.substr(0, equals);
        if (line.empty() || line[0] == '#' || !plain_key(key))
            lines.push_back(line);
        else
            lines.push_back(entry_line(key, line.substr(equals + 1)));
    }

    BNode attributes((folder_of(folder) + "/" + kAttributeFile).c_str());
    std::vector<const char*> taken;
    if (attributes.InitCheck() == B_OK) {
        for (const char* key : kAttributeKeys) {
            char value[512];
            ssize_t n = attributes.ReadAttr(key, STRING_TYPE_CODE, 0, value, sizeof value);
            if (n <= 0)
                continue;
            lines.push_back(entry_line(key, std::string(value, strnlen(value, size_t(n)))));
            taken.push_back(key);
        }
    }
    if (lines.empty())
        return std::string();

    std::string text = kHeader;
    for (const std::string& line : lines)
        text += line + "\n";
    // Taken from the old places only once they are kept in the new one; if
    // the write fails they are still read, this time and the next.
    if (make_folder(folder) && write_text(path, text, 0600)) {
        if (hadEarlier)
            unlink(earlier.c_str());
        for (const char* key : taken)
            attributes.RemoveAttr(key);
    }
    return text;
}

} // namespace

std::string DkTextSettings::Path() const
{
    BPath folder;
    if (find_directory(B_USER_SETTINGS_DIRECTORY, &folder, true) != B_OK
        || folder.Path() == nullptr)
        return std::string();
    return std::string(folder.Path()) + "/drekmor/" + kFileName;
}

std::map<std::string, std::string> DkTextSettings::Values() const
{
    std::map<std::string, std::string> values;
    std::lock_guard<std::mutex> guard(gLock);
    const std::string path = Path();
    if (path.empty())
        return values;
    std::string text;
    Found found = read_text(path, &text);
    if (found == Found::nothing) {
        FolderLock lock(folder_of(path));
        // Another copy of the program may have carried them meanwhile.
        found = read_text(path, &text);
        if (found == Found::nothing)
            text = carry_over(path);
    }
    // Each damaged line is said once, not at every look at the same file.
    const bool report = gReported != path + '\n' + text;
    int number = 0;
    bool damaged = false;
    for (const std::string& raw : lines_of(text)) {
        number++;
        const Line line = parsed(raw);
        if (line.entry) {
            values[line.key] = line.value;
        } else if (line.damage != nullptr) {
            damaged = true;
            if (report)
                fprintf(stderr, "Drekmor: settings %s line %d: %s, skipped\n", path.c_str(), number,
                    line.damage);
        }
    }
    if (damaged)
        gReported = path + '\n' + text;
    return values;
}

bool DkTextSettings::Get(const char* key, std::string* value) const
{
    const std::map<std::string, std::string> values = Values();
    auto it = values.find(key);
    if (it == values.end())
        return false;
    *value = it->second;
    return true;
}

bool DkTextSettings::Set(const std::map<std::string, std::string>& values) const
{
    for (const auto& [key, value] : values)
        if (!plain_key(key))
            return false;
    std::lock_guard<std::mutex> guard(gLock);
    const std::string path = Path();
    if (path.empty()) {
        fprintf(stderr, "Drekmor: no settings folder, the settings are not kept\n");
        return false;
    }
    const std::string folder = folder_of(path);
    if (!make_folder(folder))
        return false;
    FolderLock lock(folder);
    std::string old;
    mode_t mode = 0600;
    switch (read_text(path, &old)) {
    case Found::refused:
        // It is the user's: it is left as it is.
        return false;
    case Found::nothing:
        old = carry_over(path);
        if (old.empty())
            old = kHeader;
        break;
    case Found::text: {
        struct stat st;
        if (stat(path.c_str(), &st) == 0)
            mode = st.st_mode & 0777;
        break;
    }
    }

    std::string text;
    std::map<std::string, std::string> pending = values;
    for (const std::string& raw : lines_of(old)) {
        const Line line = parsed(raw);
        if (!line.entry || !values.count(line.key)) {
            text += raw + "\n";
            continue;
        }
        auto it = pending.find(line.key);
        if (it != pending.end()) {
            // A value as it was keeps the line as the user wrote it.
            text += (it->second == line.value ? raw : entry_line(it->first, it->second)) + "\n";
            pending.erase(it);
        }
    }
    for (const auto& [key, value] : pending)
        text += entry_line(key, value) + "\n";
    if (text == old)
        return true;
    return write_text(path, text, mode);
}
