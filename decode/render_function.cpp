// SPDX-License-Identifier: GPL-2.0-or-later
#include "decode/render_function.h"

#include "decode/format_text.h"

namespace decode {

std::string SlotText(const FunctionAddress& address)
{
    const std::string slot = FormatText("%02x:%02x.%u", address.bus, address.device, address.function);
    return address.domain == 0 ? slot : FormatText("%04x:", address.domain) + slot;
}

std::string FieldText(const Field& field)
{
    if (field.flag)
        return field.name + (field.set() ? '+' : '-');
    if (field.name.empty())
        return field.meaning;
    if (field.joiner == '\0')
        return field.name + field.meaning;
    return field.name + field.joiner + field.meaning;
}

} // namespace decode
