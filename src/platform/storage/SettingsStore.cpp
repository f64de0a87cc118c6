#include "platform/storage/SettingsStore.h"

#include <sqlite3.h>

#include <map>
#include <optional>

namespace tp {

namespace {

enum class ValueType : int { INT = 1, FLOAT = 2, STRING = 3 };

struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

struct DatabaseDeleter {
    void operator()(sqlite3* database) const { sqlite3_close_v2(database); }
};

// Resets a cached statement when the call that used it ends, however it ends.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
    ~StatementUse() {
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    sqlite3_stmt* operator*() const { return statement_; }

private:
    sqlite3_stmt* statement_;
};

// An empty view may carry a null pointer, which SQLite would bind as NULL instead of the empty key.
void BindKey(sqlite3_stmt* statement, std::string_view key) {
    sqlite3_bind_text(statement, 1, key.empty() ? "" : key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
}

}  // namespace

struct SettingsStore::Impl {
    // A key's row as the file holds it.
    struct Row {
        bool present = false;
        int type = 0;
        std::int32_t integer = 0;
        double real = 0;
        std::string text;
    };

    std::unique_ptr<sqlite3, DatabaseDeleter> database;
    Statement select;
    Statement upsert;
    Statement remove;
    Statement removeAll;
    // Rows read so far: the settings are read on every table message, and only this store writes them, so every
    // write through it drops what it changed.
    mutable std::map<std::string, Row, std::less<>> rows;
    // What a failed read gives; not kept, so the next read asks the file again.
    mutable Row unread;

    bool Prepare(const char* sql, Statement& out) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(database.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
            return false;
        }
        out.reset(statement);
        return true;
    }

    // The key's row, read from the file the first time.
    const Row& Lookup(std::string_view key) const {
        auto cached = rows.find(key);
        if (cached != rows.end()) return cached->second;
        Row row;
        {
            StatementUse use(select.get());
            BindKey(*use, key);
            const int step = sqlite3_step(*use);
            if (step != SQLITE_ROW && step != SQLITE_DONE) {
                unread = Row{};
                return unread;
            }
            if (step == SQLITE_ROW) {
                row.present = true;
                row.type = sqlite3_column_int(*use, 0);
                if (row.type == static_cast<int>(ValueType::INT)) {
                    row.integer = static_cast<std::int32_t>(sqlite3_column_int(*use, 1));
                } else if (row.type == static_cast<int>(ValueType::FLOAT)) {
                    row.real = sqlite3_column_double(*use, 1);
                } else if (row.type == static_cast<int>(ValueType::STRING)) {
                    const auto* text = static_cast<const char*>(sqlite3_column_blob(*use, 1));
                    if (text) row.text.assign(text, static_cast<std::size_t>(sqlite3_column_bytes(*use, 1)));
                }
            }
        }
        return rows.emplace(std::string(key), std::move(row)).first->second;
    }

    // The row when the key holds a value of the wanted type.
    const Row* Find(std::string_view key, ValueType wanted) const {
        const Row& row = Lookup(key);
        return row.present && row.type == static_cast<int>(wanted) ? &row : nullptr;
    }

    void Forget(std::string_view key) {
        auto cached = rows.find(key);
        if (cached != rows.end()) rows.erase(cached);
    }

    template <typename Bind>
    bool Store(std::string_view key, ValueType type, Bind bind) {
        Forget(key);
        StatementUse use(upsert.get());
        BindKey(*use, key);
        sqlite3_bind_int(*use, 2, static_cast<int>(type));
        bind(*use, 3);
        return sqlite3_step(*use) == SQLITE_DONE;
    }
};

SettingsStore::SettingsStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SettingsStore::~SettingsStore() = default;

std::unique_ptr<SettingsStore> SettingsStore::Open(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) -> std::unique_ptr<SettingsStore> {
        if (error) *error = why;
        return nullptr;
    };
    auto impl = std::make_unique<Impl>();
    sqlite3* raw = nullptr;
    const int openResult = sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    impl->database.reset(raw);
    if (openResult != SQLITE_OK) {
        return fail("cannot open settings store " + path + ": " + (raw ? sqlite3_errmsg(raw) : "out of memory"));
    }
    sqlite3_busy_timeout(raw, 2000);
    // WAL with full sync: each commit is on disk before Set returns, and a crash mid-write cannot tear the file.
    const char* setup =
        "PRAGMA journal_mode=WAL;"
        "PRAGMA synchronous=FULL;"
        "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
        "WITHOUT ROWID;";
    char* message = nullptr;
    if (sqlite3_exec(raw, setup, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string why = message ? message : "unknown error";
        sqlite3_free(message);
        return fail("cannot prepare settings store " + path + ": " + why);
    }
    if (!impl->Prepare("SELECT type, value FROM settings WHERE key = ?1", impl->select) ||
        !impl->Prepare("INSERT INTO settings (key, type, value) VALUES (?1, ?2, ?3) "
                       "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value",
                       impl->upsert) ||
        !impl->Prepare("DELETE FROM settings WHERE key = ?1", impl->remove) ||
        !impl->Prepare("DELETE FROM settings", impl->removeAll)) {
        return fail(std::string("cannot prepare settings statements: ") + sqlite3_errmsg(raw));
    }
    return std::unique_ptr<SettingsStore>(new SettingsStore(std::move(impl)));
}

std::int32_t SettingsStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    const Impl::Row* row = impl_->Find(key, ValueType::INT);
    return row ? row->integer : defaultValue;
}

float SettingsStore::GetFloat(std::string_view key, float defaultValue) const {
    const Impl::Row* row = impl_->Find(key, ValueType::FLOAT);
    return row ? static_cast<float>(row->real) : defaultValue;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view defaultValue) const {
    const Impl::Row* row = impl_->Find(key, ValueType::STRING);
    return row ? row->text : std::string(defaultValue);
}

bool SettingsStore::HasKey(std::string_view key) const {
    return impl_->Lookup(key).present;
}

bool SettingsStore::SetInt(std::string_view key, std::int32_t value) {
    return impl_->Store(key, ValueType::INT, [value](sqlite3_stmt* s, int index) { sqlite3_bind_int(s, index, value); });
}

bool SettingsStore::SetFloat(std::string_view key, float value) {
    return impl_->Store(key, ValueType::FLOAT, [value](sqlite3_stmt* s, int index) {
        sqlite3_bind_double(s, index, static_cast<double>(value));
    });
}

bool SettingsStore::SetString(std::string_view key, std::string_view value) {
    // Stored as a blob so that every byte (the legacy 8-bit Hindi texts, embedded zeros) comes back unchanged.
    return impl_->Store(key, ValueType::STRING, [value](sqlite3_stmt* s, int index) {
        sqlite3_bind_blob(s, index, value.empty() ? "" : value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    });
}

bool SettingsStore::DeleteKey(std::string_view key) {
    impl_->Forget(key);
    StatementUse use(impl_->remove.get());
    BindKey(*use, key);
    return sqlite3_step(*use) == SQLITE_DONE;
}

bool SettingsStore::DeleteAll() {
    impl_->rows.clear();
    StatementUse use(impl_->removeAll.get());
    return sqlite3_step(*use) == SQLITE_DONE;
}

}  // namespace tp
