// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/split_path.h"

namespace win32 {

namespace {

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void Put(std::string* out, std::string_view part)
{
    if (out != nullptr)
        out->assign(part);
}

} // namespace

void _splitpath(std::string_view path, std::string* drive, std::string* dir, std::string* fname, std::string* ext)
{
    std::string_view rest = path;
    if (rest.size() >= 2 && IsAsciiLetter(rest[0]) && rest[1] == ':') {
        Put(drive, rest.substr(0, 2));
        rest.remove_prefix(2);
    } else {
        Put(drive, {});
    }

    const auto separator = rest.find_last_of("/\\");
    const std::size_t fileStart = separator == std::string_view::npos ? 0 : separator + 1;
    Put(dir, rest.substr(0, fileStart));
    const std::string_view file = rest.substr(fileStart);

    const auto dot = file.rfind('.');
    Put(fname, file.substr(0, dot));
    Put(ext, dot == std::string_view::npos ? std::string_view{} : file.substr(dot));
}

} // namespace win32
