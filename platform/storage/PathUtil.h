// Kit-internal helpers for path strings.
#pragma once

#include "platform/support/SupportDefs.h"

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

} // namespace kit
