// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/registry_store.h"

#include "platform/registry_file_check.h"
#include "platform/registry_recovery.h"
#include "platform/win32_errors.h"

#include <algorithm>
#include <cerrno>
#include <system_error>

#include <sqlite3.h>
#include <sys/stat.h>

namespace win32::regdb {

namespace {

// "SlWv" in the file header marks a database as ours; user_version is the layout's version.
constexpr std::int64_t kApplicationId = 0x536c5776;
constexpr std::int64_t kLayoutVersion = 1;

// Names compare as on Windows: SQLite's NOCASE folds exactly the ASCII letters.
constexpr const char* kCreateLayout = "CREATE TABLE reg_keys("
                                      " id INTEGER PRIMARY KEY,"
                                      " parent INTEGER NOT NULL,"
                                      " name TEXT NOT NULL COLLATE NOCASE,"
                                      " UNIQUE (parent, name));"
                                      "CREATE TABLE reg_values("
                                      " key INTEGER NOT NULL,"
                                      " name TEXT NOT NULL COLLATE NOCASE,"
                                      " type INTEGER NOT NULL,"
                                      " data BLOB NOT NULL,"
                                      " PRIMARY KEY (key, name)) WITHOUT ROWID;"
                                      "INSERT INTO reg_keys (parent, name) VALUES (0, 'Software');"
                                      "PRAGMA application_id = 1399609206;"
                                      "PRAGMA user_version = 1;";
static_assert(kApplicationId == 1399609206);

LONG Code(DWORD error)
{
    return static_cast<LONG>(error);
}

// A write transaction that is rolled back unless committed. IMMEDIATE takes the write lock at
// the start, so two writers queue on the busy timeout instead of failing on a lock upgrade.
class WriteTransaction {
public:
    explicit WriteTransaction(const Connection& connection) : m_connection(connection)
    {
        m_error = connection.exec("BEGIN IMMEDIATE");
        m_open = m_error == 0;
    }
    ~WriteTransaction()
    {
        if (m_open)
            (void)m_connection.exec("ROLLBACK");
    }
    WriteTransaction(const WriteTransaction&) = delete;
    WriteTransaction& operator=(const WriteTransaction&) = delete;

    LONG beginError() const { return m_error; }
    [[nodiscard]] LONG commit()
    {
        const LONG error = m_connection.exec("COMMIT");
        if (error == 0)
            m_open = false;
        return error;
    }

private:
    const Connection& m_connection;
    LONG m_error = 0;
    bool m_open = false;
};

struct [[nodiscard]] IntegerResult {
    LONG error = 0;
    std::int64_t value = 0;
};

IntegerResult QueryInteger(const Connection& connection, const char* sql)
{
    Statement statement(connection, sql);
    const int rc = statement.step();
    if (rc != SQLITE_ROW)
        return {rc == SQLITE_DONE ? Code(ERROR_BADDB) : statement.error(rc), 0};
    return {0, statement.columnInt(0)};
}

// A read transaction, so that the statements in it see one state of the file: another process
// laying out a new database in between must not make it look half-made.
class ReadTransaction {
public:
    explicit ReadTransaction(const Connection& connection) : m_connection(connection)
    {
        m_error = connection.exec("BEGIN DEFERRED");
        m_open = m_error == 0;
    }
    ~ReadTransaction()
    {
        if (m_open)
            (void)m_connection.exec("ROLLBACK");
    }
    ReadTransaction(const ReadTransaction&) = delete;
    ReadTransaction& operator=(const ReadTransaction&) = delete;

    LONG beginError() const { return m_error; }

private:
    const Connection& m_connection;
    LONG m_error = 0;
    bool m_open = false;
};

// Ours: our layout, intact. Newer: ours, from a later layout version, left alone. Damaged: not a
// database, torn, or another program's tables where ours belong.
enum class Layout { Ours, Empty, Newer, Damaged };

struct [[nodiscard]] LayoutResult {
    LONG error = 0;
    Layout layout = Layout::Damaged;
};

// Every page of the file read once: a torn file is found now, not halfway through a write.
LayoutResult CheckPages(const Connection& connection)
{
    Statement statement(connection, "PRAGMA quick_check(1)");
    const int rc = statement.step();
    if (rc != SQLITE_ROW)
        return {statement.error(rc)};
    const auto text = statement.columnBlob(0);
    const bool intact = text.size() == 2 && text[0] == 'o' && text[1] == 'k';
    return {0, intact ? Layout::Ours : Layout::Damaged};
}

// Which pages to read: every page, or (for a file this process has read whole) only the header.
enum class Pages { All, HeaderOnly };

LayoutResult InspectLayoutOnce(const Connection& connection, Pages pages)
{
    const IntegerResult id = QueryInteger(connection, "PRAGMA application_id");
    if (id.error != 0)
        return {id.error};
    if (id.value == kApplicationId) {
        const IntegerResult version = QueryInteger(connection, "PRAGMA user_version");
        if (version.error != 0)
            return {version.error};
        if (version.value > kLayoutVersion)
            return {0, Layout::Newer};
        if (version.value < kLayoutVersion)
            return {0, Layout::Damaged};
        if (pages == Pages::HeaderOnly)
            return {0, Layout::Ours};
        return CheckPages(connection);
    }
    if (id.value != 0)
        return {0, Layout::Damaged};
    const IntegerResult objects = QueryInteger(connection, "SELECT count(*) FROM sqlite_schema");
    if (objects.error != 0)
        return {objects.error};
    return {0, objects.value == 0 ? Layout::Empty : Layout::Damaged};
}

// Inside a transaction that the caller holds.
LayoutResult InspectLayoutHeld(const Connection& connection, Pages pages = Pages::All)
{
    LayoutResult result = InspectLayoutOnce(connection, pages);
    // SQLite tells a file that is no database, or one whose pages are torn, by its code.
    if (result.error == Code(ERROR_REGISTRY_CORRUPT))
        result = {0, Layout::Damaged};
    return result;
}

LayoutResult InspectLayout(const Connection& connection, Pages pages = Pages::All)
{
    ReadTransaction transaction(connection);
    if (transaction.beginError() != 0)
        return {transaction.beginError()};
    return InspectLayoutHeld(connection, pages);
}

// The layout of the file `connection` has open; its pages are read only the first time this
// process opens that file.
LayoutResult InspectOpenedFile(const Connection& connection, const std::filesystem::path& file)
{
    const std::optional<FileIdentity> identity = IdentityOf(file);
    const bool checked = identity && PagesCheckedBefore(*identity);
    const LayoutResult layout = InspectLayout(connection, checked ? Pages::HeaderOnly : Pages::All);
    if (identity && layout.error == 0 && (layout.layout == Layout::Ours || layout.layout == Layout::Empty))
        NotePagesChecked(*identity);
    return layout;
}

LONG CreateLayout(const Connection& connection)
{
    WriteTransaction transaction(connection);
    if (transaction.beginError() != 0)
        return transaction.beginError();
    // Another process may have laid the database out while this one waited for the lock.
    const LayoutResult again = InspectLayoutHeld(connection);
    if (again.error != 0)
        return again.error;
    if (again.layout == Layout::Newer || again.layout == Layout::Damaged)
        return Code(ERROR_BADDB);
    if (again.layout == Layout::Empty) {
        if (const LONG error = connection.exec(kCreateLayout); error != 0)
            return error;
    }
    return transaction.commit();
}

// mkdir -p with the owner-only mode that per-user configuration folders get.
LONG MakeFolders(const std::filesystem::path& folder)
{
    std::filesystem::path partial;
    int failure = 0;
    for (const auto& part : folder) {
        partial /= part;
        if (mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST)
            failure = errno;
    }
    // Whether the folder is there in the end decides; the mkdir that failed tells why it is not.
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0)
        return Win32CodeFromErrno(failure != 0 ? failure : errno, ERROR_PATH_NOT_FOUND);
    if (!S_ISDIR(info.st_mode))
        return Code(ERROR_PATH_NOT_FOUND);
    return 0;
}

} // namespace

LONG Store::open(const std::filesystem::path& file, Store& out)
{
    if (const LONG error = MakeFolders(file.parent_path()); error != 0)
        return error;
    if (const LONG error = CheckDatabaseFileKind(file); error != 0)
        return error;
    Connection connection;
    if (const LONG error = Connection::open(file, connection); error != 0)
        return error;
    LayoutResult layout = InspectOpenedFile(connection, file);
    if (layout.error == 0 && layout.layout == Layout::Damaged) {
        // Nothing can be stored in a damaged file, and the user cannot mend it: it is kept under
        // a name that says what it is, and a new database takes its place.
        connection = Connection();
        if (const LONG error = MoveDamagedDatabaseAside(file,
                                                        [](const std::filesystem::path& candidate) {
                                                            Connection check;
                                                            if (Connection::open(candidate, check) != 0)
                                                                return false;
                                                            const LayoutResult again = InspectLayout(check);
                                                            return again.error == 0 && again.layout == Layout::Damaged;
                                                        });
            error != 0)
            return error;
        if (const LONG error = CheckDatabaseFileKind(file); error != 0)
            return error;
        if (const LONG error = Connection::open(file, connection); error != 0)
            return error;
        layout = InspectOpenedFile(connection, file);
    }
    if (layout.error != 0)
        return layout.error;
    if (layout.layout == Layout::Newer || layout.layout == Layout::Damaged)
        return Code(ERROR_BADDB);
    if (layout.layout == Layout::Empty) {
        if (const LONG error = CreateLayout(connection); error != 0)
            return error;
    }
    out.m_connection = std::move(connection);
    return 0;
}

LONG Store::checkKey(KeyId key) const
{
    if (key == kRootKey)
        return 0;
    Statement statement(m_connection, "SELECT 1 FROM reg_keys WHERE id = ?1");
    statement.bindInt(1, key);
    const int rc = statement.step();
    if (rc == SQLITE_ROW)
        return 0;
    return rc == SQLITE_DONE ? Code(ERROR_KEY_DELETED) : statement.error(rc);
}

KeyLookup Store::childKey(KeyId parent, const std::string& name) const
{
    Statement statement(m_connection, "SELECT id FROM reg_keys WHERE parent = ?1 AND name = ?2");
    statement.bindInt(1, parent);
    statement.bindText(2, name);
    const int rc = statement.step();
    if (rc == SQLITE_ROW)
        return {0, statement.columnInt(0)};
    return {rc == SQLITE_DONE ? Code(ERROR_FILE_NOT_FOUND) : statement.error(rc)};
}

KeyLookup Store::findKey(KeyId parent, const std::vector<std::string>& path) const
{
    if (const LONG error = checkKey(parent); error != 0)
        return {error};
    KeyLookup found{0, parent};
    for (const std::string& name : path) {
        found = childKey(found.key, name);
        if (found.error != 0)
            return found;
    }
    return found;
}

KeyLookup Store::createKey(KeyId parent, const std::vector<std::string>& path) const
{
    // A key that is there already is opened without the write lock, so opening it works where
    // the user may only read the database.
    if (const KeyLookup found = findKey(parent, path); found.error != Code(ERROR_FILE_NOT_FOUND))
        return found;
    WriteTransaction transaction(m_connection);
    if (transaction.beginError() != 0)
        return {transaction.beginError()};
    if (const LONG error = checkKey(parent); error != 0)
        return {error};
    KeyLookup result{0, parent};
    for (const std::string& name : path) {
        const KeyId above = result.key;
        result = childKey(above, name);
        if (result.error == 0)
            continue;
        if (result.error != Code(ERROR_FILE_NOT_FOUND))
            return result;
        Statement insert(m_connection, "INSERT INTO reg_keys (parent, name) VALUES (?1, ?2) RETURNING id");
        insert.bindInt(1, above);
        insert.bindText(2, name);
        const int rc = insert.step();
        if (rc != SQLITE_ROW)
            return {insert.error(rc)};
        result = {0, insert.columnInt(0), true};
    }
    if (const LONG error = transaction.commit(); error != 0)
        return {error};
    return result;
}

ValueLookup Store::readValue(KeyId key, std::string_view name) const
{
    if (const LONG error = checkKey(key); error != 0)
        return {error};
    Statement statement(m_connection, "SELECT type, data FROM reg_values WHERE key = ?1 AND name = ?2");
    statement.bindInt(1, key);
    statement.bindText(2, name);
    const int rc = statement.step();
    if (rc != SQLITE_ROW)
        return {rc == SQLITE_DONE ? Code(ERROR_FILE_NOT_FOUND) : statement.error(rc)};
    const std::int64_t type = statement.columnInt(0);
    if (type < 0 || type > 0xffffffff)
        return {Code(ERROR_REGISTRY_CORRUPT)};
    const auto data = statement.columnBlob(1);
    return {0, static_cast<DWORD>(type), std::vector<unsigned char>(data.begin(), data.end())};
}

LONG Store::writeValue(KeyId key, std::string_view name, DWORD type, std::span<const unsigned char> data) const
{
    // Writing what is stored already changes nothing, so it is no failure where the user may only
    // read the database (a read-only folder): the program stores its setting after every run.
    if (const ValueLookup stored = readValue(key, name);
        stored.error == 0 && stored.type == type && std::ranges::equal(stored.data, data))
        return 0;
    WriteTransaction transaction(m_connection);
    if (transaction.beginError() != 0)
        return transaction.beginError();
    if (const LONG error = checkKey(key); error != 0)
        return error;
    Statement upsert(m_connection, "INSERT INTO reg_values (key, name, type, data) VALUES (?1, ?2, ?3, ?4)"
                                   " ON CONFLICT (key, name) DO UPDATE SET type = excluded.type, data = excluded.data");
    upsert.bindInt(1, key);
    upsert.bindText(2, name);
    upsert.bindInt(3, type);
    upsert.bindBlob(4, data);
    const int rc = upsert.step();
    if (rc != SQLITE_DONE)
        return upsert.error(rc);
    return transaction.commit();
}

} // namespace win32::regdb
