// SPDX-License-Identifier: MIT
// Kit-internal helpers for path strings.
#pragma once

#include "platform/support/SupportDefs.h"

#include <cstring>
#include <string>

namespace kit {

// `path` made absolute against the current folder ("" when that is unknown).
std::string absolute_path(const char* path);
// Folds "//", "/./", "/../" and a trailing slash; the path must be absolute.
std::string tidy_path(const std::string& path);
// Resolves symbolic links of an absolute path whose folder exists (the leaf
// may not). Answers B_OK, or the error of the folder.
status_t resolve_links(const std::string& path, std::string* resolved);
// The folder part ("/" for "/x", "/" for "/") and the leaf ("" for "/").
std::string parent_of(const std::string& path);
std::string leaf_of(const std::string& path);
// Joins a folder and a relative path.
std::string join_path(const std::string& folder, const char* relative);

// Sets parent (a BEntry, BDirectory or BPath) to the folder holding path, for
// an object whose own status is status; the root has no parent.
template <class T> status_t set_to_parent(status_t status, const char* path, T* parent)
{
    if (!parent)
        return B_BAD_VALUE;
    if (status != B_OK)
        return status;
    if (std::strcmp(path, "/") == 0)
        return B_ENTRY_NOT_FOUND;
    return parent->SetTo(parent_of(path).c_str());
}

} // namespace kit
