/*
 * Checks with stat() whether a path an operator named is a regular file, before the caller opens
 * it.
 */
#include "OperatorFile.h"

#include <sys/stat.h>

namespace cimserver {

std::string OperatorFile::not_regular(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return {};
    return "it is not a regular file";
}

} // namespace cimserver
