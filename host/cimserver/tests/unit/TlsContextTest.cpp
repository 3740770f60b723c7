// The server's cipher order: the default suites, AES-128-GCM before
// AES-256-GCM in TLS 1.3 and in TLS 1.2, nothing added or left out.
#include "TlsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace cimserver {
namespace {

// Positions in the returned list follow the stack's order, which is the preference order the
// context offers.
std::vector<std::string> names_of(STACK_OF(SSL_CIPHER) * ciphers)
{
    std::vector<std::string> names;
    for (int i = 0; i < sk_SSL_CIPHER_num(ciphers); i++)
        names.emplace_back(SSL_CIPHER_get_name(sk_SSL_CIPHER_value(ciphers, i)));
    return names;
}

TEST(TlsContext, OffersTheDefaultSuitesWithAes128GcmFirst)
{
    TlsContext tls;
    ASSERT_NE(tls.get(), nullptr);
    const std::vector<std::string> ours = names_of(SSL_CTX_get_ciphers(tls.get()));
    // A fresh server context with nothing set gives the library's default suites to compare
    // against.
    SSL_CTX* plain = SSL_CTX_new(TLS_server_method());
    ASSERT_NE(plain, nullptr);
    std::vector<std::string> defaults = names_of(SSL_CTX_get_ciphers(plain));
    SSL_CTX_free(plain);

    // A name not in the list yields ours.size(), one past the last index.
    auto at = [&](const char* name) {
        return std::find(ours.begin(), ours.end(), name) - ours.begin();
    };
    const struct {
        const char* faster;
        const char* slower;
    } orders[] = {{"TLS_AES_128_GCM_SHA256", "TLS_AES_256_GCM_SHA384"},
                  {"TLS_AES_128_GCM_SHA256", "TLS_CHACHA20_POLY1305_SHA256"},
                  {"ECDHE-RSA-AES128-GCM-SHA256", "ECDHE-RSA-AES256-GCM-SHA384"},
                  {"ECDHE-ECDSA-AES128-GCM-SHA256", "ECDHE-ECDSA-AES256-GCM-SHA384"}};
    for (const auto& o : orders) {
        // A missing slower suite stops the test here; a missing faster one fails the next check,
        // since ours.size() is never below a found position.
        ASSERT_LT(at(o.slower), static_cast<long>(ours.size())) << o.slower;
        EXPECT_LT(at(o.faster), at(o.slower)) << o.faster << " / " << o.slower;
    }
    // Sorting both lists compares them as multisets, so any suite added or dropped fails while
    // order is ignored.
    std::vector<std::string> sorted = ours;
    std::sort(sorted.begin(), sorted.end());
    std::sort(defaults.begin(), defaults.end());
    EXPECT_EQ(sorted, defaults);
}

} // namespace
} // namespace cimserver
