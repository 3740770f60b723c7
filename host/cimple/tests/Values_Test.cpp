/*
 * Checks String, Array, Property and char16 against plain expectations and, for String, against
 * std::string on random input. Positions count from 0, and a failed find returns size_t(-1).
 */
#include <cimple/Array.h>
#include <cimple/Property.h>
#include <cimple/String.h>
#include <cimple/char16.h>

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace cimple {
namespace {

TEST(String, FindSubstringAppend)
{
    String key("VELDARO:RSP0001_10.0.0.1");
    size_t pos = key.find('_');
    ASSERT_EQ(pos, 15u);
    EXPECT_EQ(key.substr(pos + 1), "10.0.0.1");
    EXPECT_EQ(key.substr(0, 7), "VELDARO");
    EXPECT_EQ(key.find("RSP"), 8u);
    EXPECT_EQ(key.find(String("0.0")), 17u);
    EXPECT_EQ(key.find('#'), size_t(-1));
    // A start position that lands on a match returns that position itself.
    EXPECT_EQ(key.find('0', 12), 12u);
    // Starting at the size is allowed and simply finds nothing, unlike the positions past the end
    // refused below.
    EXPECT_EQ(key.find('.', key.size()), size_t(-1));

    String s;
    s.append("ab");
    s.append('c');
    s.append(String("de"));
    // The count limits what is taken from the text: only 'f' of 'fgh' is appended.
    s.append("fgh", 1);
    EXPECT_EQ(s, "abcdef");
    EXPECT_STREQ(s.c_str(), "abcdef");
    // remove(1, 2) drops 'bc' from 'abcdef'; the next call asks for more than remains and is
    // clipped at the end.
    s.remove(1, 2);
    EXPECT_EQ(s, "adef");
    s.remove(2, size_t(-1));
    EXPECT_EQ(s, "ad");
    EXPECT_TRUE(s.equali("AD"));
    EXPECT_FALSE(s.equal("AD"));
    // The three-argument constructor joins its texts in order.
    EXPECT_TRUE(String("a", "b", "c") == "abc");
}

TEST(String, NullTextCountsAsEmpty)
{
    String s(nullptr);
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    s.append(nullptr);
    EXPECT_TRUE(s == "");
    EXPECT_TRUE(eqi(nullptr, ""));
}

// Texts held in the object and on the heap behave alike: every operation,
// on random texts around the boundary between the two and with arguments
// that point into the text itself, matches std::string's.
TEST(String, MatchesStdStringAcrossTheSmallAndHeapForms)
{
    // A fixed seed, so a failing round comes back on every run.
    std::mt19937 random(7);
    // Gives a value from 0 to n inclusive, so empty texts and positions at the very end are drawn
    // too.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % (n + 1)); };
    auto text = [&](size_t n) {
        std::string t;
        for (size_t i = 0; i < n; i++)
            t += static_cast<char>('a' + random() % 3);
        return t;
    };
    for (int round = 0; round < 20000; round++) {
        const std::string start = text(pick(40));
        String s(start.c_str(), start.size());
        std::string model = start;
        for (int step = 0; step < 6; step++) {
            const size_t at = pick(model.size());
            const size_t n = pick(model.size() - at);
            switch (random() % 9) {
            case 0: { const std::string t = text(pick(40)); s.append(t.c_str(), t.size()); model.append(t); break; }
            case 1: { const std::string t = text(pick(40)); s.assign(t.c_str(), t.size()); model.assign(t); break; }
            // The source points into s's own characters, so append and assign must read them
            // before they grow or overwrite the storage.
            case 2: s.append(s.c_str() + at, n); model.append(std::string(model, at, n)); break;
            case 3: s.assign(s.c_str() + at, n); model.assign(std::string(model, at, n)); break;
            case 4: s.remove(at, n); model.erase(at, n); break;
            case 5: { String copy(s); s = std::move(copy); break; }
            case 6: { String moved(std::move(s)); EXPECT_TRUE(s.empty()); s = moved; break; }
            // The model copies the character s has just appended, so both stay equal whichever
            // letter was drawn.
            case 7: s.append(static_cast<char>('a' + random() % 3)); model += s.c_str()[model.size()]; break;
            case 8: s.reserve(pick(80)); break;
            }
            ASSERT_EQ(std::string(s.c_str(), s.size()), model) << "round " << round;
            // strlen matching the size shows the terminating zero is in place, since the texts
            // hold no zero bytes.
            ASSERT_EQ(std::strlen(s.c_str()), model.size());
            ASSERT_GE(s.capacity(), s.size());
            const std::string probe = text(pick(3));
            const size_t from = pick(model.size());
            EXPECT_EQ(s.find(probe.c_str()), model.find(probe));
            EXPECT_EQ(s.find(probe.empty() ? 'a' : probe[0], from), model.find(probe.empty() ? 'a' : probe[0], from));
            EXPECT_EQ(s.equal(from, probe.c_str(), probe.size()), model.compare(from, probe.size(), probe) == 0);
            EXPECT_EQ(s.substr(from, 5), model.substr(from, 5).c_str());
            EXPECT_EQ(s.equal(probe.c_str()), model == probe);
        }
    }
}

TEST(String, PositionsPastTheEndAreRefused)
{
    String s("abc");
    EXPECT_THROW(s.remove(4, 1), std::out_of_range);
    EXPECT_THROW(s.substr(4), std::out_of_range);
    EXPECT_THROW((void)s.equal(4, "a", 1), std::out_of_range);
    // Position 3 equals the size of 'abc': it is allowed, removes nothing and gives an empty
    // substring.
    s.remove(3, 1);
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.substr(3), "");
}

TEST(Array, InsertRemoveAtTheEdges)
{
    Array<String> a;
    a.append("b");
    a.insert(0, "a");
    // Trace: [b], [a b], [a b d], [a b c d]; then remove(1) gives [a c d], and the clipped remove
    // leaves [a].
    a.insert(5, "d"); // past the end: appended
    a.insert(2, "c");
    ASSERT_EQ(a.size(), 4u);
    EXPECT_EQ(a[0], "a");
    EXPECT_EQ(a[1], "b");
    EXPECT_EQ(a[2], "c");
    EXPECT_EQ(a[3], "d");
    a.remove(1);
    a.remove(10); // nothing
    a.remove(1, 10); // clipped
    ASSERT_EQ(a.size(), 1u);
    EXPECT_EQ(a[0], "a");
}

TEST(Array, AppendsAnElementOfItselfWhileGrowing)
{
    Array<String> a;
    a.append("first");
    for (int i = 0; i < 100; i++)
        a.append(a[0]);
    EXPECT_EQ(a.size(), 101u);
    EXPECT_EQ(a[100], "first");
    // Appends the array's whole contents to itself, so 101 elements become 202.
    a.append(a.data(), a.size());
    EXPECT_EQ(a.size(), 202u);
    Array<String> copy(a);
    EXPECT_EQ(copy, a);
}

TEST(Property, SetAndClear)
{
    Property<uint32> p;
    EXPECT_EQ(p.null, 1);
    p.set(7);
    EXPECT_EQ(p.null, 0);
    EXPECT_EQ(p.value, 7u);
    p.clear();
    EXPECT_EQ(p.null, 1);
    // clear resets the value as well as setting the flag.
    EXPECT_EQ(p.value, 0u);

    Property<Array<uint64>> sizes;
    Array<uint64> v;
    v.append(512);
    sizes.set(v);
    EXPECT_EQ(sizes.null, 0);
    EXPECT_EQ(sizes.value.size(), 1u);
}

TEST(Char16, IsItsOwnType)
{
    // char16 must be a type of its own, not an alias of uint16.
    static_assert(!std::is_same_v<char16, uint16>);
    char16 c('x');
    EXPECT_EQ(c.code(), 'x');
    EXPECT_EQ(c, char16(0x78));
}

} // namespace
} // namespace cimple
