// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_sqlite.h"

#include "platform/win32_errors.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include <sqlite3.h>

namespace win32::regdb {

namespace {

using Clock = std::chrono::steady_clock;

// A lock under which the database does not change is given up after this long; it is the
// longest the start of the program may be held by a database that another program keeps locked.
constexpr auto kStalledLockLimit = std::chrono::milliseconds(1000);
// Even while others keep committing, one call waits no longer than this.
constexpr auto kLongestWait = std::chrono::seconds(60);
constexpr auto kPollInterval = std::chrono::milliseconds(1);

// Whether a wait of this process has given up on a stalled lock since the last call that got
// through: the one second is for all calls together, not for each of them.
std::atomic<bool> g_lockGivenUp{false};

// What the database file looks like from outside: any commit under the lock changes it, so it
// tells whether the holder of a lock is getting on. Only stat(): opening and closing the file
// here would drop the POSIX locks that SQLite holds on it for this process.
struct FileState {
    std::int64_t size = -1;
    std::int64_t modifiedNs = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const std::string& file)
{
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0)
        return {};
    return {static_cast<std::int64_t>(info.st_size),
            static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec,
            static_cast<std::uint64_t>(info.st_ino)};
}

LONG Code(DWORD error)
{
    return static_cast<LONG>(error);
}

// SQLite retries an open that failed for writing as read-only and keeps that attempt's errno,
// which hides why the file or its journal could not be made. The folder itself tells.
LONG RefineCantOpen(LONG code, const char* file)
{
    if (code != Code(ERROR_CANTOPEN) || file == nullptr || file[0] == '\0')
        return code;
    const std::filesystem::path folder = std::filesystem::path(file).parent_path();
    if (access(folder.c_str(), W_OK | X_OK) != 0)
        return Win32CodeFromErrno(errno, ERROR_CANTOPEN);
    return code;
}

} // namespace

struct LockWait {
    std::string file;
    FileState state;
    Clock::time_point began{};
    Clock::time_point progressed{};
    bool gaveUp = false;
};

namespace {

int OnBusy(void* context, int attempt)
{
    auto& wait = *static_cast<LockWait*>(context);
    const Clock::time_point now = Clock::now();
    const FileState state = StateOf(wait.file);
    if (attempt == 0) {
        wait.began = now;
        wait.progressed = now;
        wait.state = state;
    } else if (!(state == wait.state)) {
        wait.state = state;
        wait.progressed = now;
        g_lockGivenUp = false;
    }
    const auto limit = g_lockGivenUp ? Clock::duration::zero() : Clock::duration(kStalledLockLimit);
    if (now - wait.progressed >= limit || now - wait.began >= kLongestWait) {
        wait.gaveUp = true;
        g_lockGivenUp = true;
        return 0;
    }
    std::this_thread::sleep_for(kPollInterval);
    return 1;
}

} // namespace

LONG Win32CodeFromErrno(int systemErrno, DWORD otherwise)
{
    switch (systemErrno) {
    case EACCES:
    case EPERM:
        return Code(ERROR_ACCESS_DENIED);
    case EROFS:
        return Code(ERROR_WRITE_PROTECT);
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return Code(ERROR_DISK_FULL);
    default:
        return Code(otherwise);
    }
}

LONG Win32CodeFromSqlite(int resultCode, int systemErrno)
{
    switch (resultCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_ROW:
    case SQLITE_DONE:
        return Code(ERROR_SUCCESS);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return Code(ERROR_REGISTRY_CORRUPT);
    case SQLITE_CANTOPEN:
        return Win32CodeFromErrno(systemErrno, ERROR_CANTOPEN);
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return Win32CodeFromErrno(systemErrno == EROFS ? EROFS : EACCES, ERROR_ACCESS_DENIED);
    case SQLITE_FULL:
        return Code(ERROR_DISK_FULL);
    case SQLITE_IOERR:
        return Win32CodeFromErrno(systemErrno, ERROR_REGISTRY_IO_FAILED);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Code(ERROR_BUSY);
    case SQLITE_NOMEM:
        return Code(ERROR_NOT_ENOUGH_MEMORY);
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return Code(ERROR_INVALID_PARAMETER);
    case SQLITE_ERROR:
    case SQLITE_SCHEMA:
    case SQLITE_MISMATCH:
    case SQLITE_CONSTRAINT:
        // Our own statements only fail like this when the tables are not the ones we made.
        return Code(ERROR_BADDB);
    default:
        return Code(ERROR_REGISTRY_IO_FAILED);
    }
}

void Connection::Closer::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

Connection::Connection() = default;
Connection::Connection(Connection&&) noexcept = default;
Connection& Connection::operator=(Connection&&) noexcept = default;

Connection::~Connection()
{
    // A connection that never had to give up on a lock shows that the database can be reached
    // again, so the next stalled lock is waited for once more.
    if (m_wait && m_db && !m_wait->gaveUp)
        g_lockGivenUp = false;
}

LONG Connection::open(const std::filesystem::path& file, Connection& out)
{
    sqlite3* raw = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags, nullptr);
    std::unique_ptr<sqlite3, Closer> db(raw);
    if (rc != SQLITE_OK)
        return RefineCantOpen(Win32CodeFromSqlite(rc, db ? sqlite3_system_errno(db.get()) : 0), file.c_str());
    sqlite3_extended_result_codes(db.get(), 1);
    auto wait = std::make_unique<LockWait>();
    wait->file = file.string();
    sqlite3_busy_handler(db.get(), OnBusy, wait.get());
    // The file may come from anywhere: refuse what a crafted database could make SQLite do.
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
    sqlite3_db_config(db.get(), SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
    out = Connection();
    out.m_wait = std::move(wait);
    out.m_db = std::move(db);
    return Code(ERROR_SUCCESS);
}

LONG Connection::exec(const char* sql) const
{
    const int rc = sqlite3_exec(m_db.get(), sql, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? Code(ERROR_SUCCESS) : lastError();
}

LONG Connection::lastError() const
{
    return RefineCantOpen(Win32CodeFromSqlite(sqlite3_extended_errcode(m_db.get()), sqlite3_system_errno(m_db.get())),
                          sqlite3_db_filename(m_db.get(), "main"));
}

void Statement::Finalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

Statement::Statement(const Connection& connection, const char* sql) : m_db(connection.get())
{
    sqlite3_stmt* raw = nullptr;
    m_failure = sqlite3_prepare_v2(connection.get(), sql, -1, &raw, nullptr);
    m_statement.reset(raw);
    if (m_failure == SQLITE_OK && !m_statement)
        m_failure = SQLITE_MISUSE;
}

void Statement::bindInt(int index, std::int64_t value)
{
    if (m_failure == SQLITE_OK)
        m_failure = sqlite3_bind_int64(m_statement.get(), index, value);
}

void Statement::bindText(int index, std::string_view text)
{
    if (m_failure == SQLITE_OK)
        m_failure =
            sqlite3_bind_text64(m_statement.get(), index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

void Statement::bindBlob(int index, std::span<const unsigned char> data)
{
    // A zero-length blob must still be a blob, not NULL, so it is bound from a valid pointer.
    static const unsigned char empty = 0;
    if (m_failure == SQLITE_OK)
        m_failure = sqlite3_bind_blob64(m_statement.get(), index, data.empty() ? &empty : data.data(), data.size(),
                                        SQLITE_TRANSIENT);
}

int Statement::step()
{
    if (m_failure != SQLITE_OK)
        return m_failure;
    return sqlite3_step(m_statement.get());
}

LONG Statement::error(int resultCode) const
{
    return RefineCantOpen(Win32CodeFromSqlite(resultCode, sqlite3_system_errno(m_db)),
                          sqlite3_db_filename(m_db, "main"));
}

std::int64_t Statement::columnInt(int index) const
{
    return sqlite3_column_int64(m_statement.get(), index);
}

std::span<const unsigned char> Statement::columnBlob(int index) const
{
    const auto* data = static_cast<const unsigned char*>(sqlite3_column_blob(m_statement.get(), index));
    const int size = sqlite3_column_bytes(m_statement.get(), index);
    if (data == nullptr || size <= 0)
        return {};
    return {data, static_cast<std::size_t>(size)};
}

} // namespace win32::regdb
