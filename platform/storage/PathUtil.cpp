// SPDX-License-Identifier: MIT
#include "platform/storage/PathUtil.h"

#include "platform/support/Errors.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace kit {

// Pure text helpers for absolute paths, plus one function that asks the file system. absolute_path
// and join_path both finish in tidy_path, so their results have single slashes and no dot parts.
// resolve_links builds on the others when the last component is missing.
std::string absolute_path(const char* path)
{
    if (!path)
        return std::string();
    if (path[0] == '/')
        return tidy_path(path);
    // With a null buffer getcwd allocates the result itself, hence the free below.
    char* cwd = getcwd(nullptr, 0);
    if (!cwd)
        return std::string();
    std::string joined = cwd;
    std::free(cwd);
    joined += '/';
    joined += path;
    return tidy_path(joined);
}

// Splits at the slashes and keeps a stack of names: "/a/./b//../c" pushes a and b, drops b at
// "..", pushes c and gives "/a/c". Links are not looked at.
std::string tidy_path(const std::string& path)
{
    std::vector<std::string> parts;
    size_t i = 0;
    while (i < path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos)
            j = path.size();
        std::string part = path.substr(i, j - i);
        if (part.empty() || part == ".") {
        } else if (part == "..") {
            // A ".." at the root has nothing to drop and is ignored, so "/../x" gives "/x".
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(std::move(part));
        }
        i = j + 1;
    }
    if (parts.empty())
        return "/";
    std::string out;
    for (const std::string& part : parts) {
        out += '/';
        out += part;
    }
    return out;
}

status_t resolve_links(const std::string& path, std::string* resolved)
{
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) {
        *resolved = buffer;
        return B_OK;
    }
    // ENOENT may mean just the leaf is missing, which is allowed; other errors end here.
    if (errno != ENOENT)
        return status_from_errno(errno);
    // The leaf does not exist: resolve its folder.
    std::string folder = parent_of(path);
    if (!realpath(folder.c_str(), buffer))
        return status_from_errno(errno);
    *resolved = join_path(buffer, leaf_of(path).c_str());
    return B_OK;
}

std::string parent_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return path;
    return path.substr(slash + 1);
}

std::string join_path(const std::string& folder, const char* relative)
{
    std::string out = folder;
    if (out.empty() || out.back() != '/')
        out += '/';
    out += relative ? relative : "";
    return tidy_path(out);
}

} // namespace kit
