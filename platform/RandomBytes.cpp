/*
 * Fills buffers from getrandom and shapes 16 such bytes into an identifier.
 */
#include "platform/RandomBytes.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace platform {

bool GetRandomBytes(void* bytes, std::size_t count) {
    unsigned char* to = static_cast<unsigned char*>(bytes);
    while (count > 0) {
        ssize_t got = getrandom(to, count, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // One call may give fewer bytes than asked, so the next goes on where this one stopped.
        to += got;
        count -= static_cast<std::size_t>(got);
    }
    return true;
}

void UuidCreate(unsigned char uuid[16]) {
    if (!GetRandomBytes(uuid, 16))
        std::memset(uuid, 0, 16);
    // The version 4 (random) and variant bits of a standard identifier.
    uuid[6] = static_cast<unsigned char>((uuid[6] & 0x0F) | 0x40);
    // Keeps the low six bits and sets the top two to 10: 0xFF becomes 0xBF.
    uuid[8] = static_cast<unsigned char>((uuid[8] & 0x3F) | 0x80);
}

}  // namespace platform
