#pragma once

#include <string>

namespace cimserver {

// The files an operator names on the command line (the login, the HTTPS
// certificate and key) are read once while the server starts. A FIFO, a
// device or a socket at such a path would hold the start for ever, or never
// end, so only a regular file is read.
class OperatorFile {
public:
    // Why the path cannot be read as such a file ("it is not a regular
    // file"), or empty: a regular file, or one that cannot be looked at,
    // which the caller's own open reports with its reason.
    static std::string not_regular(const std::string& path);
};

} // namespace cimserver
