// The text of an answer part: bytes with a size and a capacity. Unlike a
// std::string it can be written past its size without being cleared first:
// a writer asks for room(n), writes up to n bytes there and sets the size
// to where it stopped with commit(), so each byte of an answer is written
// once, straight into the buffer that leaves. The few string members the
// operations use on answer texts are offered under the same names.
#ifndef HOST_CIMSERVER_ANSWER_TEXT_H
#define HOST_CIMSERVER_ANSWER_TEXT_H

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace cimserver {

class AnswerText {
public:
    static constexpr std::size_t npos = std::string_view::npos;

    AnswerText() = default;
    explicit AnswerText(std::string_view text) { append(text); }
    AnswerText(AnswerText&& other) noexcept { swap(other); }
    AnswerText& operator=(AnswerText&& other) noexcept
    {
        if (this != &other) {
            AnswerText gone(static_cast<AnswerText&&>(other));
            swap(gone);
        }
        return *this;
    }
    AnswerText(const AnswerText&) = delete;
    AnswerText& operator=(const AnswerText&) = delete;
    ~AnswerText();

    std::size_t size() const { return _size; }
    bool empty() const { return _size == 0; }
    std::size_t capacity() const { return _capacity; }
    char* data() { return _data ? _data : empty_text(); }
    const char* data() const { return _data ? _data : empty_text(); }
    std::string_view view() const { return std::string_view(data(), _size); }
    operator std::string_view() const { return view(); }
    char back() const { return _data[_size - 1]; }

    void clear() { _size = 0; }
    // Room for at least n bytes in all, the text kept.
    void reserve(std::size_t n)
    {
        if (n > _capacity)
            grow(n);
    }
    // Shortens the text to n bytes, or lengthens it with zero bytes.
    void resize(std::size_t n);

    // Where n bytes may be written after the text (it grows when it must);
    // the text's size is unchanged until commit().
    char* room(std::size_t n)
    {
        if (_capacity - _size < n)
            grow(_size + n);
        return _data + _size;
    }
    // The text now ends at `end`, a place within the room last given.
    void commit(const char* end) { _size = static_cast<std::size_t>(end - data()); }

    void append(const char* text, std::size_t n)
    {
        if (n == 0)
            return;
        std::memcpy(room(n), text, n);
        _size += n;
    }
    void append(std::string_view text) { append(text.data(), text.size()); }
    // n bytes of other from pos (npos: to its end).
    void append(const AnswerText& other, std::size_t pos, std::size_t n = npos)
    {
        append(other.view().substr(pos, n));
    }
    void assign(const AnswerText& other, std::size_t pos, std::size_t n = npos)
    {
        clear();
        append(other, pos, n);
    }
    AnswerText& operator+=(std::string_view text)
    {
        append(text);
        return *this;
    }
    AnswerText& operator+=(const char* text) { return *this += std::string_view(text); }
    AnswerText& operator+=(const std::string& text) { return *this += std::string_view(text); }
    AnswerText& operator+=(char c)
    {
        *room(1) = c;
        ++_size;
        return *this;
    }

    void swap(AnswerText& other) noexcept
    {
        std::swap(_data, other._data);
        std::swap(_size, other._size);
        std::swap(_capacity, other._capacity);
    }

private:
    // Room for at least n bytes in all (at least twice the capacity, so that
    // appending stays linear), the text kept.
    void grow(std::size_t n);
    static char* empty_text()
    {
        static char none[1] = {};
        return none;
    }

    char* _data = nullptr;
    std::size_t _size = 0;
    std::size_t _capacity = 0;
};

} // namespace cimserver

#endif
