/*
 * Checks a request body before it is used. valid_utf8 scans the bytes as UTF-8. load runs that
 * check first, so pugixml only parses well-formed UTF-8. It then rejects a document with text
 * outside the root, with other than one root element, or with an element that repeats an attribute
 * name.
 */
#include "RequestDocument.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace cimserver {

namespace {

// True when two attributes of the element have the same name. Elements of
// requests have a few attributes at most: those are compared pairwise, with
// nothing allocated; many are sorted.
bool repeats_attribute(pugi::xml_node element)
{
    // With eight attributes or fewer, the loop below ends on a null attribute and at most 28 pairs
    // are compared. A ninth attribute leaves the loop on a non-null attribute and sends the
    // element to the sort.
    constexpr size_t FEW = 8;
    const char* few[FEW];
    size_t count = 0;
    pugi::xml_attribute a = element.first_attribute();
    for (; a && count < FEW; a = a.next_attribute())
        few[count++] = a.name();
    if (!a) {
        for (size_t i = 1; i < count; i++)
            for (size_t j = 0; j < i; j++)
                if (std::strcmp(few[i], few[j]) == 0)
                    return true;
        return false;
    }
    std::vector<const char*> names;
    for (pugi::xml_attribute each : element.attributes())
        names.push_back(each.name());
    std::sort(names.begin(), names.end(), [](const char* a, const char* b) { return std::strcmp(a, b) < 0; });
    return std::adjacent_find(names.begin(), names.end(),
                              [](const char* a, const char* b) { return std::strcmp(a, b) == 0; }) != names.end();
}

} // namespace

bool RequestDocument::valid_utf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        // Requests are mostly ASCII: eight bytes without a high bit at once.
        if (i + 8 <= n) {
            std::uint64_t block;
            std::memcpy(&block, p + i, sizeof block);
            // Any byte with its high bit set sends the scan to the byte-by-byte path at i. The
            // eight-byte check is tried again after that character.
            if ((block & 0x8080808080808080ULL) == 0) {
                i += 8;
                continue;
            }
        }
        unsigned char c = p[i];
        if (c < 0x80) {
            i++;
            continue;
        }
        size_t len;
        unsigned cp;
        // Lead bytes 0xC0 and 0xC1 could only start overlong two-byte forms, so they fall to the
        // rejection below. So do the continuation bytes 0x80 to 0xBF and every byte from 0xF5 up.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        if (i + len > n)
            return false;
        for (size_t k = 1; k < len; k++) {
            if ((p[i + k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, values past U+10FFFF and UTF-16 surrogates.
        // For example, E0 80 80 decodes to 0, which is below 0x800, so it fails.
        if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

bool RequestDocument::load(const std::string& body, pugi::xml_document& doc)
{
    if (!valid_utf8(body))
        return false;
    if (!doc.load_buffer(body.data(), body.size(), pugi::parse_default, pugi::encoding_utf8))
        return false;
    // Comments, declarations and processing instructions at top level are allowed; only elements
    // and text are checked here.
    size_t roots = 0;
    for (pugi::xml_node n : doc.children()) {
        if (n.type() == pugi::node_element)
            roots++;
        else if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata)
            return false; // text outside the root element
    }
    if (roots != 1)
        return false;
    // Every element, without recursion: requests may nest deeply.
    for (pugi::xml_node n = doc.first_child(); n;) {
        if (n.type() == pugi::node_element && repeats_attribute(n))
            return false;
        if (n.first_child()) {
            n = n.first_child();
            continue;
        }
        // Climbs until an ancestor has a next sibling. From the last node, the climb passes the
        // document node, whose parent is null, and that ends the walk.
        while (n && !n.next_sibling())
            n = n.parent();
        if (n)
            n = n.next_sibling();
    }
    return true;
}

} // namespace cimserver
