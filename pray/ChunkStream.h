#pragma once
// An input stream over bytes held elsewhere (a loaded chunk's data, a script
// text): it reads and seeks in place and copies nothing. The bytes must
// outlive the stream.
#include <cstddef>
#include <istream>
#include <streambuf>

class ByteViewBuffer : public std::streambuf {
public:
    ByteViewBuffer(const void* data, std::size_t size) {
        char* begin = const_cast<char*>(static_cast<const char*>(data));
        setg(begin, begin, begin + size);
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir way, std::ios_base::openmode which) override {
        if (!(which & std::ios_base::in))
            return pos_type(off_type(-1));
        off_type base = 0;
        if (way == std::ios_base::cur)
            base = gptr() - eback();
        else if (way == std::ios_base::end)
            base = egptr() - eback();
        const off_type target = base + offset;
        if (target < 0 || target > egptr() - eback())
            return pos_type(off_type(-1));
        setg(eback(), eback() + target, egptr());
        return pos_type(target);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

class ByteViewStream : public std::istream {
public:
    ByteViewStream(const void* data, std::size_t size) : std::istream(nullptr), m_buffer(data, size) {
        rdbuf(&m_buffer);
    }

private:
    ByteViewBuffer m_buffer;
};
