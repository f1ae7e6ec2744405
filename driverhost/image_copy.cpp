// SPDX-License-Identifier: GPL-2.0-or-later
#include "driverhost/image_copy.h"

#include "platform/win32_errors.h"

#include <cerrno>
#include <vector>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace driverhost {

using platform::Failure;
using platform::UniqueFd;

platform::Result<UniqueFd> CopyImage(int image)
{
    struct stat info {};
    if (::fstat(image, &info) != 0 || !S_ISREG(info.st_mode))
        return Failure{win32::ERROR_ACCESS_DENIED};
    if (static_cast<std::uint64_t>(info.st_size) > kMaxImageSize)
        return Failure{win32::ERROR_FILE_TOO_LARGE};

    UniqueFd copy(::memfd_create("slotweave-driver-image", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    if (!copy.valid())
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    std::vector<unsigned char> chunk(1 << 16);
    off_t offset = 0;
    for (;;) {
        // pread: the program and a second host read the same open file, so its offset is shared.
        const ssize_t got = ::pread(image, chunk.data(), chunk.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Failure{win32::ERROR_READ_FAULT};
        if (got == 0)
            break;
        // The file may grow while it is read: the bound holds for what is read, too.
        if (static_cast<std::uint64_t>(offset) + static_cast<std::uint64_t>(got) > kMaxImageSize)
            return Failure{win32::ERROR_FILE_TOO_LARGE};
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(copy.get(), chunk.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
            done += put;
        }
        offset += got;
    }
    if (::fcntl(copy.get(), F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0)
        return Failure{win32::ERROR_NOT_ENOUGH_MEMORY};
    return copy;
}

} // namespace driverhost
