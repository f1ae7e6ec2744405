// SPDX-License-Identifier: GPL-2.0-or-later
#include "compare/saved_functions.h"

namespace compare {

std::vector<BusFunction> FunctionsOf(const cfgsnap::DumpFile& dump)
{
    std::vector<BusFunction> bus;
    bus.reserve(dump.records.size());
    auto extended = dump.extended.begin();
    for (std::size_t i = 0; i < dump.records.size(); ++i) {
        const cfgsnap::ScanRecord& record = dump.records[i];
        BusFunction function;
        function.address = {record.busNumber / 256, record.busNumber % 256, cfgsnap::DeviceNumber(record.slotNumber),
                            cfgsnap::FunctionNumber(record.slotNumber)};
        const std::size_t given = i < dump.configBytes.size() ? dump.configBytes[i] : cfgsnap::kConfigSpaceSize;
        function.bytes.assign(record.configSpace, record.configSpace + given);
        if (extended != dump.extended.end() && extended->record == i) {
            function.bytes.insert(function.bytes.end(), extended->bytes.begin(), extended->bytes.end());
            ++extended;
        }
        bus.push_back(std::move(function));
    }
    return bus;
}

} // namespace compare
