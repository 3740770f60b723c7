// Names (of classes) hashed and compared without regard to ASCII case, as
// the server matches the names clients send, for maps keyed by name.
#ifndef HOST_CIMSERVER_CASE_BLIND_NAME_H
#define HOST_CIMSERVER_CASE_BLIND_NAME_H

#include <cstddef>
#include <string_view>

namespace cimserver {

struct CaseBlindName {
    static constexpr unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

    struct Hash {
        std::size_t operator()(std::string_view name) const
        {
            std::size_t h = 14695981039346656037ull; // FNV-1a over the lower-case text
            for (unsigned char c : name)
                h = (h ^ fold(c)) * 1099511628211ull;
            return h;
        }
    };
    struct Equal {
        bool operator()(std::string_view a, std::string_view b) const
        {
            if (a.size() != b.size())
                return false;
            for (std::size_t i = 0; i < a.size(); i++)
                if (fold(static_cast<unsigned char>(a[i])) != fold(static_cast<unsigned char>(b[i])))
                    return false;
            return true;
        }
    };
};

} // namespace cimserver

#endif
