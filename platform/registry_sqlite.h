// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// Thin RAII over the SQLite calls the registry store makes, and the one place where SQLite's
// result codes become Win32 error codes.

#include "platform/win32_types.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace win32::regdb {

// The Win32 code that a Windows NT caller would see for a failed database call: the primary
// SQLite code decides, refined by the errno of the file operation behind it.
[[nodiscard]] LONG Win32CodeFromSqlite(int resultCode, int systemErrno);

// The Win32 code for a failed file operation; `otherwise` covers the errno values without one.
[[nodiscard]] LONG Win32CodeFromErrno(int systemErrno, DWORD otherwise);

struct LockWait;

class Connection {
public:
    Connection();
    ~Connection();
    Connection(Connection&&) noexcept;
    Connection& operator=(Connection&&) noexcept;

    // Opens the file, making it when it is missing. SQLite opens a file that the user may not
    // write read-only, so reads still work there and writes fail with ERROR_ACCESS_DENIED.
    //
    // A locked database is waited for as long as others make progress under the lock (other
    // copies of the program writing one after the other), but a lock under which nothing
    // happens is waited for one second at most in all, across every call of the process: after
    // that, calls fail with ERROR_BUSY at once until one gets through again.
    [[nodiscard]] static LONG open(const std::filesystem::path& file, Connection& out);

    sqlite3* get() const { return m_db.get(); }

    // Runs statements without parameters (schema text, transaction control).
    [[nodiscard]] LONG exec(const char* sql) const;

    // The Win32 code for the last failure on this connection.
    [[nodiscard]] LONG lastError() const;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    // Before m_db, so that the database is closed before the state its busy handler uses.
    std::unique_ptr<LockWait> m_wait;
    std::unique_ptr<sqlite3, Closer> m_db;
};

// A prepared statement. A failure to prepare or to bind is kept and returned by step(), so a
// caller checks once.
class Statement {
public:
    Statement(const Connection& connection, const char* sql);

    void bindInt(int index, std::int64_t value);
    void bindText(int index, std::string_view text);
    void bindBlob(int index, std::span<const unsigned char> data);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    [[nodiscard]] int step();

    // The Win32 code for a result of step().
    [[nodiscard]] LONG error(int resultCode) const;

    [[nodiscard]] std::int64_t columnInt(int index) const;
    [[nodiscard]] std::span<const unsigned char> columnBlob(int index) const;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };
    sqlite3* m_db;
    std::unique_ptr<sqlite3_stmt, Finalizer> m_statement;
    int m_failure = 0;
};

} // namespace win32::regdb
