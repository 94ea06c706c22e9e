// SPDX-License-Identifier: MIT
#include "platform/storage/MimeType.h"

#include "platform/storage/Directory.h"
#include "platform/storage/FindDirectory.h"
#include "platform/storage/Path.h"
#include "platform/storage/RegularFile.h"
#include "platform/support/Errors.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <thread>

// Collects the description of one MIME type in memory and writes it as an XML package under the
// user's data folder, from which the desktop's MIME database is rebuilt. SetTo checks the name and
// records the outcome in fStatus; the setters and Install return that status unless it is B_OK, so
// a valid name has to come first. Install joins the parts: PackagePath picks the file, PackageXml
// turns the collected fields into text, and refresh_database starts the rebuilding tool. IsKnown
// and IsInstalled look only at files on disk, not at the collected fields.
extern char** environ;

namespace {

// Compares plain ASCII ranges, so the answer does not depend on the locale. A slash is refused
// here; IsValid lets its single slash through itself.
bool type_char(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.'
        || c == '+' || c == '-' || c == '_';
}

// Works in one pass over the input, so the ampersands it inserts are not escaped again. Both kinds
// of quote are replaced because the result also goes inside quoted attributes.
std::string xml_escape(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// A match value: printable bytes as they are, every other byte (and the
// backslash) as a three-digit octal escape, which the database's reader
// undoes; then escaped for XML.
std::string magic_value(const std::string& bytes)
{
    std::string out;
    // The byte must be unsigned: 0x89 then prints as \211, where a negative char would print as a
    // longer number.
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char escape[8];
            // Always three digits, so a digit that follows is not read as part of the escape: byte
            // 1 followed by the character 7 gives \0017.
            std::snprintf(escape, sizeof(escape), "\\%03o", c);
            out += escape;
        }
    }
    return xml_escape(out);
}

// A comment must not hold "--".
std::string comment_text(const std::string& text)
{
    std::string out;
    for (char c : text) {
        // Looks at the output rather than the input, so longer runs are split too: three hyphens
        // become "- - -". A hyphen at the very end is harmless because PackageXml puts a space
        // before the comment's close.
        if (c == '-' && !out.empty() && out.back() == '-')
            out += ' ';
        out += c;
    }
    return out;
}

// An empty string means that no folder was found, and callers test for that. The folder is not
// created here.
std::string data_home()
{
    BPath path;
    if (find_directory(B_USER_DATA_DIRECTORY, &path) != B_OK)
        return std::string();
    return path.Path();
}

// Runs update-mime-database on `database` without a shell; never waits for
// it, and reaps it in the background.
void refresh_database(const std::string& database)
{
    const char* tool = "update-mime-database";
    bool found = false;
    if (const char* path = std::getenv("PATH")) {
        std::string dirs = path;
        size_t start = 0;
        // The bound includes the size itself so that the last item is handled like the others. For
        // "a:b" start takes the values 0 and 2, then 4 ends the loop.
        while (start <= dirs.size() && !found) {
            size_t end = dirs.find(':', start);
            if (end == std::string::npos)
                end = dirs.size();
            std::string candidate = dirs.substr(start, end - start) + "/" + tool;
            found = access(candidate.c_str(), X_OK) == 0;
            start = end + 1;
        }
    }
    if (!found)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child gets the null device for its three standard streams, so it neither takes this
    // program's input nor mixes its messages into the output.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::string arg = database;
    char* argv[] = {const_cast<char*>(tool), arg.data(), nullptr};
    pid_t pid;
    // posix_spawnp returns the error number itself instead of setting errno, and pid holds a
    // usable value only when it returns 0.
    int err = posix_spawnp(&pid, tool, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0)
        return;
    // The pid is captured by value because the thread outlives this call. Without the wait, the
    // finished child would stay a zombie for as long as this program runs.
    std::thread([pid] {
        int status;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    }).detach();
}

} // namespace

BMimeType::BMimeType() = default;

BMimeType::BMimeType(const char* type)
{
    SetTo(type);
}

BMimeType::~BMimeType() = default;

// Accepts one slash with text on both sides: "text/plain" passes, while "text", "/plain", "text/"
// and "a/b/c" fail. The length must stay below B_MIME_TYPE_LENGTH, which leaves room for the
// ending null in a buffer of that size.
bool BMimeType::IsValid(const char* type)
{
    if (!type)
        return false;
    size_t length = std::strlen(type);
    if (length == 0 || length >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return false;
    const char* slash = std::strchr(type, '/');
    if (!slash || slash == type || slash[1] == '\0' || std::strchr(slash + 1, '/'))
        return false;
    for (const char* c = type; *c; c++)
        if (c != slash && !type_char(*c))
            return false;
    return true;
}

// Clears everything first, so even a refused name discards the previous type with its
// descriptions, icon, globs and magic.
status_t BMimeType::SetTo(const char* type)
{
    Unset();
    if (!IsValid(type))
        return fStatus = B_BAD_VALUE;
    fType = type;
    return fStatus = B_OK;
}

void BMimeType::Unset()
{
    fType.clear();
    fShort.clear();
    fLong.clear();
    fIcon.clear();
    fGlobs.clear();
    fMagic.clear();
    fStatus = B_NO_INIT;
}

// The length limit is what lets GetShortDescription copy without knowing the buffer's size. An
// empty string is accepted and counts as no description: the getter then answers B_ENTRY_NOT_FOUND
// and PackageXml leaves the element out.
status_t BMimeType::SetShortDescription(const char* description)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!description || std::strlen(description) >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return B_BAD_VALUE;
    fShort = description;
    return B_OK;
}

status_t BMimeType::SetLongDescription(const char* description)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!description || std::strlen(description) >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return B_BAD_VALUE;
    fLong = description;
    return B_OK;
}

status_t BMimeType::GetShortDescription(char* description) const
{
    if (!description)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fShort.empty())
        return B_ENTRY_NOT_FOUND;
    // The caller's buffer must have room for B_MIME_TYPE_LENGTH bytes; the extra byte copied is
    // the ending null. On an error the buffer is left untouched.
    std::memcpy(description, fShort.c_str(), fShort.size() + 1);
    return B_OK;
}

status_t BMimeType::GetLongDescription(char* description) const
{
    if (!description)
        return B_BAD_VALUE;
    if (fStatus != B_OK)
        return fStatus;
    if (fLong.empty())
        return B_ENTRY_NOT_FOUND;
    std::memcpy(description, fLong.c_str(), fLong.size() + 1);
    return B_OK;
}

// The bytes are stored by length, so they may contain zeros. Each call adds a rule of its own,
// with an empty mask meaning that none is written.
status_t BMimeType::AddMagic(const void* bytes, size_t length, int32 offset, int32 priority)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!bytes || length == 0 || length > 256 || offset < 0 || priority < 0 || priority > 100)
        return B_BAD_VALUE;
    fMagic.push_back(
        Magic {std::string(static_cast<const char*>(bytes), length), {}, offset, priority});
    return B_OK;
}

status_t BMimeType::AddMagic(
    const void* bytes, const void* mask, size_t length, int32 offset, int32 priority)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!mask)
        return B_BAD_VALUE;
    status_t status = AddMagic(bytes, length, offset, priority);
    // The other overload has just appended the rule, so back() is that rule. After a failure it
    // would be an earlier one, or the list could be empty. The mask must supply as many bytes as
    // the pattern.
    if (status == B_OK)
        fMagic.back().mask.assign(static_cast<const char*>(mask), length);
    return status;
}

status_t BMimeType::SetIconName(const char* name)
{
    if (fStatus != B_OK)
        return fStatus;
    if (!name || *name == '\0' || std::strlen(name) >= static_cast<size_t>(B_MIME_TYPE_LENGTH))
        return B_BAD_VALUE;
    // The cast matters because isalnum is undefined for negative char values.
    for (const char* c = name; *c; c++)
        if (!std::isalnum(static_cast<unsigned char>(*c)) && !std::strchr("._-", *c))
            return B_BAD_VALUE;
    fIcon = name;
    return B_OK;
}

// The slash becomes a hyphen so that the name stays a single file in the packages folder:
// "text/x-foo" gives "text-x-foo.xml". Returns an empty string when no valid type is set or there
// is no data folder.
std::string BMimeType::PackagePath() const
{
    if (fStatus != B_OK)
        return std::string();
    std::string home = data_home();
    if (home.empty())
        return std::string();
    std::string leaf = fType;
    for (char& c : leaf)
        if (c == '/')
            c = '-';
    return home + "/mime/packages/" + leaf + ".xml";
}

status_t BMimeType::AddGlob(const char* pattern)
{
    if (fStatus != B_OK)
        return fStatus;
    if (pattern == nullptr || *pattern == '\0')
        return B_BAD_VALUE;
    fGlobs.emplace_back(pattern);
    return B_OK;
}

std::string BMimeType::PackageXml() const
{
    std::string xml;
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    xml += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    xml += "  <mime-type type=\"" + xml_escape(fType) + "\">\n";
    if (!fShort.empty())
        xml += "    <comment>" + xml_escape(fShort) + "</comment>\n";
    // Uses comment_text instead of xml_escape because entities are not expanded inside an XML
    // comment; only the double hyphen has to be avoided there.
    if (!fLong.empty())
        xml += "    <!-- " + comment_text(fLong) + " -->\n";
    if (!fIcon.empty())
        xml += "    <icon name=\"" + xml_escape(fIcon) + "\"/>\n";
    for (const std::string& glob : fGlobs)
        xml += "    <glob pattern=\"" + xml_escape(glob) + "\"/>\n";
    for (const Magic& magic : fMagic) {
        xml += "    <magic priority=\"" + std::to_string(magic.priority) + "\">\n";
        xml += "      <match type=\"string\" offset=\"" + std::to_string(magic.offset)
            + "\" value=\"" + magic_value(magic.bytes) + "\"";
        if (!magic.mask.empty()) {
            // A string's mask is written in hexadecimal, one pair a byte.
            xml += " mask=\"0x";
            // Unsigned again, so that each byte gives exactly two digits: the bytes 0xff 0x0f are
            // written as 0xff0f.
            for (unsigned char c : magic.mask) {
                char pair[3];
                std::snprintf(pair, sizeof(pair), "%02x", c);
                xml += pair;
            }
            xml += "\"";
        }
        xml += "/>\n";
        xml += "    </magic>\n";
    }
    xml += "  </mime-type>\n";
    xml += "</mime-info>\n";
    return xml;
}

// Searches the user's data folder first, then the folders of XDG_DATA_DIRS, or two standard ones
// when that is unset or empty. In each, either a package file named after the type or a line in
// mime/types is enough.
bool BMimeType::IsKnown() const
{
    if (fStatus != B_OK)
        return false;
    if (IsInstalled())
        return true;
    std::vector<std::string> roots;
    std::string home = data_home();
    if (!home.empty())
        roots.push_back(home);
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && dirs[0] ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        // Only absolute folders count; anything else is not a data folder.
        if (end > start && list[start] == '/')
            roots.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    // Must build the same file name as PackagePath, or packages written by Install would not be
    // matched in the other folders.
    std::string leaf = fType + ".xml";
    for (char& c : leaf)
        if (c == '/')
            c = '-';
    for (const std::string& root : roots) {
        struct stat st;
        if (stat((root + "/mime/packages/" + leaf).c_str(), &st) == 0)
            return true;
        int fd = kit::open_regular((root + "/mime/types").c_str(), O_RDONLY);
        FILE* types = fd >= 0 ? fdopen(fd, "r") : nullptr;
        // When fdopen fails the descriptor still belongs to this function; when it succeeds,
        // fclose closes it.
        if (fd >= 0 && types == nullptr)
            close(fd);
        if (types != nullptr) {
            // Room for the longest valid type plus its newline and ending null, so one read always
            // takes in such a line whole.
            char line[B_MIME_TYPE_LENGTH + 2];
            bool found = false, lineStart = true;
            while (!found && std::fgets(line, sizeof(line), types)) {
                size_t length = std::strcspn(line, "\n");
                // The end-of-file test accepts a last line that has no newline.
                bool whole = line[length] == '\n' || std::feof(types);
                line[length] = '\0';
                // Only a whole line is a type; the rest of an overlong one is not.
                found = lineStart && whole && fType == line;
                // An overlong line arrives in pieces: the first has whole false and the next has
                // lineStart false, so a tail that happens to look like the type is not matched.
                lineStart = whole;
            }
            std::fclose(types);
            if (found)
                return true;
        }
    }
    return false;
}

bool BMimeType::IsInstalled() const
{
    std::string path = PackagePath();
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0;
}

// A package file that already exists is left as it is and reported as success, so fields changed
// since it was written do not reach the disk.
status_t BMimeType::Install()
{
    if (fStatus != B_OK)
        return fStatus;
    std::string path = PackagePath();
    if (path.empty())
        return B_ENTRY_NOT_FOUND;
    struct stat st;
    if (stat(path.c_str(), &st) == 0)
        return B_OK;
    std::string packages = path.substr(0, path.rfind('/'));
    status_t status = create_directory(packages.c_str(), 0755);
    if (status != B_OK)
        return status;

    // Written aside and renamed into place, so a reader never sees half a file.
    std::string temporary = path + ".tmp";
    // The temporary file sits in the same folder as the target, which keeps the rename within one
    // file system. Truncating drops whatever an interrupted earlier attempt left behind.
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return status_from_errno(errno);
    std::string xml = PackageXml();
    size_t done = 0;
    while (done < xml.size()) {
        // A write may take only part of the data, so done tracks how far it got and the loop
        // continues from there.
        ssize_t n = write(fd, xml.data() + done, xml.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of zero sets no errno, so it is given an error of its own. The status is
            // taken before close and unlink, which may overwrite errno.
            status = n < 0 ? status_from_errno(errno) : B_DEVICE_FULL;
            close(fd);
            unlink(temporary.c_str());
            return status;
        }
        done += static_cast<size_t>(n);
    }
    // Some write errors show up only at close, so its result decides whether the file is renamed
    // into place at all.
    if (close(fd) != 0 || rename(temporary.c_str(), path.c_str()) != 0) {
        status = status_from_errno(errno);
        unlink(temporary.c_str());
        return status;
    }
    // Cuts "/packages" off, since the tool expects the mime folder above it. This comes after the
    // rename so that the tool finds the new file; its outcome does not affect the answer.
    refresh_database(packages.substr(0, packages.rfind('/')));
    return B_OK;
}
