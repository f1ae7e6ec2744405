// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// When the driver serves a saved bus (the file that CFGSNAP_DUMP names) rather than this
// machine's, the sheet's caption says so by naming the file: "Slotweave - dump.txt". The name
// is shown as ShownFileName() writes it: on one line, and as the file dialog lists it.

#include <string>

// `dumpPath` null or empty: the live bus, and the caption unchanged.
[[nodiscard]] std::string SavedBusCaption(const std::string& caption, const char* dumpPath);
