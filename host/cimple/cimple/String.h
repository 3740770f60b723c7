// Text value of the framework: an owned, zero-terminated byte string.
// Positions past the end are the caller's fault (as in CIMPLE, which asserts
// on them); a null `const char*` given to a member counts as the empty text.
// The members are CIMPLE's, no more: conveniences beyond them are the
// project's own helpers.
#ifndef CIMPLE_STRING_H
#define CIMPLE_STRING_H

#include <cimple/Type.h>

#include <cstring>
#include <string>
#include <string_view>

namespace cimple {

class String {
public:
    String() noexcept { _small[TAG] = 0; _small[0] = '\0'; }
    String(const String& s) : String() { assign(s.c_str(), s.size()); }
    String(String&& s) noexcept : String() { take(s); }
    String(const char* s) : String() { assign(s); }
    String(const char* s1, const char* s2) : String(s1) { append(s2); }
    String(const char* s1, const char* s2, const char* s3) : String(s1, s2) { append(s3); }
    String(const char* s, size_t n) : String() { assign(s, n); }
    ~String() { release(); }

    void reserve(size_t n) { if (n > capacity()) grow(n); }
    void assign(const String& s) { if (&s != this) assign(s.c_str(), s.size()); }
    void assign(const char* s, size_t n)
    {
        // A short text into a text held in place (most keys, names and
        // numbers) is copied here, without a call.
        if (s && n <= SMALL && !on_heap()) {
            copy_short(_small, s, n);
            _small[n] = '\0';
            _small[TAG] = static_cast<char>(n);
            return;
        }
        assign_any(s, n);
    }
    void assign(const char* s) { assign(s, s ? std::strlen(s) : 0); }
    void append(const String& s) { append(s.c_str(), s.size()); }
    void append(const char* s) { if (s) append(s, std::strlen(s)); }
    void append(const char* s, size_t n);
    void append(char c) { append(&c, 1); }
    // Removes n characters from pos (size_t(-1): to the end).
    void remove(size_t pos, size_t n);
    // n characters from pos (size_t(-1): to the end).
    String substr(size_t pos, size_t n = size_t(-1));

    String& operator=(const String& s) { assign(s); return *this; }
    String& operator=(String&& s) noexcept
    {
        if (&s != this) {
            release();
            take(s);
        }
        return *this;
    }
    String& operator=(const char* s) { assign(s); return *this; }

    void clear() { set_size(0); }
    // Never null; valid until the text is next changed.
    const char* c_str() const { return on_heap() ? _heap.data : _small; }
    size_t size() const { return on_heap() ? _heap.size : static_cast<unsigned char>(_small[TAG]); }
    bool empty() const { return size() == 0; }
    size_t capacity() const { return on_heap() ? _heap.capacity : SMALL; }
    char operator[](size_t i) const { return c_str()[i]; }
    void set(size_t i, char c) { data()[i] = c; }

    bool equal(const String& s) const { return equal(s.c_str(), s.size()); }
    bool equal(const char* s) const { return equal(s ? s : "", s ? std::strlen(s) : 0); }
    bool equal(const char* s, size_t n) const { return size() == n && std::memcmp(c_str(), s, n) == 0; }
    bool equal(size_t pos, const char* s, size_t n) const;
    // ASCII comparison without regard to case.
    bool equali(const String& s) const;
    bool equali(const char* s) const;
    bool equali(const char* s, size_t n) const;

    // Position of the first c (or text s), from the start or from position n
    // (at most size()); size_t(-1) when absent.
    size_t find(char c) const { return view().find(c); }
    size_t find(char c, size_t n) const { return view().find(c, n); }
    size_t find(const char* s) const { return view().find(s ? s : ""); }
    size_t find(const String& s) const { return view().find(s.view()); }

private:
    // Texts of up to SMALL bytes (most names, keys and numbers an instance
    // holds) live in the object itself: making and copying them allocates
    // nothing. Longer ones are on the heap. The last byte of the object
    // tells which: the length of a small text, or HEAP.
    static constexpr size_t BYTES = 32;
    static constexpr size_t TAG = BYTES - 1;
    static constexpr size_t SMALL = TAG - 1;
    static constexpr char HEAP = static_cast<char>(0xFF);
    struct Heap {
        char* data;
        size_t size;
        size_t capacity;
    };

    bool on_heap() const { return _small[TAG] == HEAP; }
    char* data() { return on_heap() ? _heap.data : _small; }
    std::string_view view() const { return std::string_view(c_str(), size()); }
    void set_size(size_t n)
    {
        if (on_heap()) {
            _heap.size = n;
            _heap.data[n] = '\0';
        } else {
            _small[TAG] = static_cast<char>(n);
            _small[n] = '\0';
        }
    }
    // Room for at least n bytes (and the terminator), the text kept.
    void grow(size_t n);
    void assign_any(const char* s, size_t n);
    // Copies n bytes (at most SMALL) that may overlap `to`: every byte is
    // read (in two overlapping pieces of one width) before any is written,
    // and none outside the n bytes.
    static void copy_short(char* to, const char* from, size_t n)
    {
        if (n >= 16) {
            char a[16], b[16];
            std::memcpy(a, from, 16);
            std::memcpy(b, from + n - 16, 16);
            std::memcpy(to, a, 16);
            std::memcpy(to + n - 16, b, 16);
        } else if (n >= 8) {
            char a[8], b[8];
            std::memcpy(a, from, 8);
            std::memcpy(b, from + n - 8, 8);
            std::memcpy(to, a, 8);
            std::memcpy(to + n - 8, b, 8);
        } else if (n >= 4) {
            char a[4], b[4];
            std::memcpy(a, from, 4);
            std::memcpy(b, from + n - 4, 4);
            std::memcpy(to, a, 4);
            std::memcpy(to + n - 4, b, 4);
        } else {
            char a[3];
            for (size_t i = 0; i < n; i++)
                a[i] = from[i];
            for (size_t i = 0; i < n; i++)
                to[i] = a[i];
        }
    }
    // Frees the text's room and takes fresh (room bytes and the terminator)
    // in its place; the size is set after.
    void adopt(char* fresh, size_t room) noexcept;
    void release() noexcept
    {
        if (on_heap())
            free_room(_heap.data, _heap.capacity);
    }
    // Gives a heap room back (Text_Rooms.h).
    static void free_room(char* room, size_t capacity) noexcept;
    // Takes over s's text, leaving s empty; this holds nothing.
    void take(String& s) noexcept
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&s), BYTES);
        s._small[TAG] = 0;
        s._small[0] = '\0';
    }

    union {
        Heap _heap;
        char _small[BYTES];
    };
};

inline bool operator==(const String& a, const String& b) { return a.equal(b); }
inline bool operator==(const String& a, const char* b) { return a.equal(b); }
inline bool operator==(const char* a, const String& b) { return b.equal(a); }
inline bool operator!=(const String& a, const String& b) { return !a.equal(b); }
inline bool operator!=(const String& a, const char* b) { return !a.equal(b); }
inline bool operator!=(const char* a, const String& b) { return !b.equal(a); }

// ASCII comparison of two texts without regard to case; null counts as "".
bool eqi(const char* a, const char* b);
inline bool eqi(const String& a, const String& b) { return eqi(a.c_str(), b.c_str()); }
inline bool eqi(const String& a, const char* b) { return eqi(a.c_str(), b); }
inline bool eqi(const char* a, const String& b) { return eqi(a, b.c_str()); }

} // namespace cimple

#endif
