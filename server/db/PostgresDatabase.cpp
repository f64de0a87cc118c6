#include "server/db/PostgresDatabase.h"

#include <libpq-fe.h>
#include <poll.h>

#include <algorithm>
#include <charconv>
#include <optional>
#include <vector>

namespace tp::server {
namespace {

// Serializes migrations of processes starting together; any fixed number of ours.
constexpr std::int64_t SCHEMA_LOCK_KEY = 0x7470736368656d61;  // "tpschema"
// Seconds to wait for a connection unless the URL says otherwise.
constexpr const char* CONNECT_TIMEOUT = "5";

void IgnoreNotice(void*, const char*) {}

std::string Trimmed(const char* message) {
    std::string text = message ? message : "";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return text;
}

// Where the URL holds a password: in its user info (user:password@host) or a password= parameter.
std::vector<std::pair<std::size_t, std::size_t>> PasswordSpans(std::string_view url) {
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t scheme = url.find("://");
    if (scheme != std::string_view::npos) {
        std::size_t start = scheme + 3;
        std::size_t end = std::min(url.find_first_of("/?#", start), url.size());
        std::size_t at = url.rfind('@', end);
        if (at != std::string_view::npos && at >= start) {
            std::size_t colon = url.find(':', start);
            if (colon < at) spans.emplace_back(colon + 1, at - colon - 1);
        }
    }
    for (std::size_t at = url.find("password="); at != std::string_view::npos; at = url.find("password=", at + 1)) {
        if (at == 0 || (url[at - 1] != '?' && url[at - 1] != '&')) continue;
        std::size_t value = at + 9;
        spans.emplace_back(value, std::min(url.find_first_of("&#", value), url.size()) - value);
    }
    return spans;
}

}  // namespace

// One use of a prepared statement: runs at its first step and keeps the whole result.
class PostgresDatabase::Statement : public SqlStatement::Backend {
public:
    Statement(PostgresDatabase& db, Prepared& prepared)
        : db_(db), prepared_(prepared), params_(static_cast<std::size_t>(prepared.parameters)) {}
    ~Statement() override { PQclear(result_); }

    void BindInt(int index, std::int64_t value) override { Set(index, std::to_string(value)); }
    void BindText(int index, std::string_view value) override {
        // Text with a NUL cannot be sent as a parameter, and the engine would refuse it anyway.
        if (value.find('\0') != std::string_view::npos) failed_ = true;
        Set(index, std::string(value));
    }
    void BindNull(int index) override { Set(index, std::nullopt); }

    bool Step() override {
        if (failed_) return false;
        if (!result_ && !Execute()) {
            failed_ = true;
            return false;
        }
        return ++row_ < PQntuples(result_);
    }
    bool Failed() const override { return failed_; }
    void Reset() override {
        PQclear(result_);
        result_ = nullptr;
        row_ = -1;
        failed_ = false;
        std::fill(params_.begin(), params_.end(), std::nullopt);
    }
    std::int64_t Int(int column) const override {
        const char* text = Value(column);
        if (!text) return 0;
        if (*text == 't') return 1;  // a boolean
        std::int64_t value = 0;
        std::from_chars(text, text + std::char_traits<char>::length(text), value);
        return value;
    }
    std::string Text(int column) const override {
        const char* text = Value(column);
        return text ? std::string(text, static_cast<std::size_t>(PQgetlength(result_, row_, column))) : std::string();
    }
    bool IsNull(int column) const override { return !Value(column); }
    void Release() override { delete this; }

private:
    void Set(int index, std::optional<std::string> value) {
        if (index < 1 || static_cast<std::size_t>(index) > params_.size()) {
            failed_ = true;
            return;
        }
        params_[static_cast<std::size_t>(index) - 1] = std::move(value);
    }
    const char* Value(int column) const {
        if (!result_ || row_ < 0 || row_ >= PQntuples(result_) || column >= PQnfields(result_) ||
            PQgetisnull(result_, row_, column))
            return nullptr;
        return PQgetvalue(result_, row_, column);
    }
    bool Execute() {
        if (!db_.EnsureConnected()) return false;
        std::vector<const char*> values;
        values.reserve(params_.size());
        for (const auto& param : params_)
            values.push_back(param ? param->c_str() : nullptr);
        if (db_.RunPrepared(prepared_, values, &result_)) return true;
        PQclear(result_);
        result_ = nullptr;
        return false;
    }

    PostgresDatabase& db_;
    Prepared& prepared_;
    std::vector<std::optional<std::string>> params_;
    pg_result* result_ = nullptr;
    int row_ = -1;
    bool failed_ = false;
};

PostgresDatabase::PostgresDatabase(std::string url) : url_(std::move(url)) {}

PostgresDatabase::~PostgresDatabase() {
    PQfinish(conn_);
}

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& url, std::string* error) {
    std::unique_ptr<PostgresDatabase> db(new PostgresDatabase(url));
    if (!db->Connect()) {
        if (error) *error = db->lastError_;
        return nullptr;
    }
    return db;
}

bool PostgresDatabase::Connect() {
    PQfinish(conn_);
    // Entries before the URL are defaults the URL may override.
    const char* keywords[] = {"connect_timeout", "client_encoding", "dbname", nullptr};
    const char* values[] = {CONNECT_TIMEOUT, "UTF8", url_.c_str(), nullptr};
    conn_ = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn_) != CONNECTION_OK) {
        lastError_ = "cannot connect to " + MaskedUrl(url_) + ": " + Trimmed(PQerrorMessage(conn_));
        for (auto [start, length] : PasswordSpans(url_)) {
            if (length == 0) continue;
            std::string password = url_.substr(start, length);
            for (auto at = lastError_.find(password); at != std::string::npos; at = lastError_.find(password, at))
                lastError_.replace(at, password.size(), "***");
        }
        PQfinish(conn_);
        conn_ = nullptr;
        return false;
    }
    deferred_.clear();
    // Notices ("already exists, skipping") are not errors and go nowhere.
    PQsetNoticeProcessor(conn_, IgnoreNotice, nullptr);
    ++generation_;
    return true;
}

bool PostgresDatabase::EnsureConnected() {
    if (conn_ && PQstatus(conn_) == CONNECTION_OK && depth_ == 0) {
        // An idle connection has nothing to read unless the server closed it (a restart, a terminated session):
        // reading then tells libpq, and the call below connects anew instead of failing once on the dead one.
        // A few reads: the server's farewell message may come apart from the close itself.
        pollfd idle{PQsocket(conn_), POLLIN, 0};
        for (int reads = 0; reads < 4 && PQstatus(conn_) == CONNECTION_OK && poll(&idle, 1, 0) > 0; ++reads)
            if (!PQconsumeInput(conn_)) break;
    }
    if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
    if (depth_ > 0) {
        // The transaction in hand is gone with its connection; its owner must roll back first.
        lastError_ = "the connection to the database was lost";
        return false;
    }
    return Connect();
}

bool PostgresDatabase::Note(pg_result* result) {
    ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        const char* tuples = PQcmdTuples(result);
        changes_ = 0;
        if (tuples && *tuples) std::from_chars(tuples, tuples + std::char_traits<char>::length(tuples), changes_);
        return true;
    }
    changes_ = 0;
    lastError_ = Trimmed(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
    if (lastError_.empty() && conn_) lastError_ = Trimmed(PQerrorMessage(conn_));
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && (std::string_view(state) == "40001" || std::string_view(state) == "40P01")) ++retryableFailures_;
    return false;
}

bool PostgresDatabase::Ready(Prepared& prepared) {
    if (prepared.generation == generation_) return true;
    pg_result* result = PQprepare(conn_, prepared.name.c_str(), prepared.sql.c_str(), 0, nullptr);
    bool ok = Note(result);
    PQclear(result);
    if (ok) prepared.generation = generation_;
    return ok;
}

bool PostgresDatabase::Exec(const char* sql) {
    if (!EnsureConnected()) return false;
    // The deferred savepoint commands go in the same round trip.
    std::string text;
    for (const auto& command : deferred_)
        text += command + "; ";
    deferred_.clear();
    text += sql;
    pg_result* result = PQexec(conn_, text.c_str());
    bool ok = Note(result);
    PQclear(result);
    return ok;
}

bool PostgresDatabase::RunPrepared(Prepared& prepared, const std::vector<const char*>& values, pg_result** out) {
    *out = nullptr;
    const int count = static_cast<int>(values.size());
    if (deferred_.empty()) {
        if (!Ready(prepared)) return false;
        *out = PQexecPrepared(conn_, prepared.name.c_str(), count, values.data(), nullptr, nullptr, 0);
        return Note(*out);
    }
    // The deferred savepoint commands, the statement's preparation if due and the statement go in one round trip
    // (libpq's pipeline mode); a failure aborts what follows it, and the first error is the one kept.
    std::vector<std::string> commands = std::move(deferred_);
    deferred_.clear();
    const bool prepare = prepared.generation != generation_;
    bool ok = PQenterPipelineMode(conn_) == 1;
    for (const auto& command : commands)
        ok = ok && PQsendQueryParams(conn_, command.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    if (prepare) ok = ok && PQsendPrepare(conn_, prepared.name.c_str(), prepared.sql.c_str(), 0, nullptr) == 1;
    ok = ok && PQsendQueryPrepared(conn_, prepared.name.c_str(), count, values.data(), nullptr, nullptr, 0) == 1;
    ok = ok && PQpipelineSync(conn_) == 1;
    if (!ok) lastError_ = Trimmed(PQerrorMessage(conn_));
    const std::size_t queries = commands.size() + (prepare ? 1 : 0) + 1;
    for (std::size_t i = 0; ok && i < queries; ++i) {
        pg_result* result = PQgetResult(conn_);
        if (!result) {
            lastError_ = Trimmed(PQerrorMessage(conn_));
            ok = false;
            break;
        }
        const bool aborted = PQresultStatus(result) == PGRES_PIPELINE_ABORTED;
        if (i + 1 == queries && !aborted) {
            *out = result;
            ok = Note(result);
        } else {
            if (aborted || !Note(result)) ok = false;
            PQclear(result);
        }
        while (pg_result* rest = PQgetResult(conn_))  // the end of this query's results
            PQclear(rest);
        if (!ok) break;
    }
    // Everything up to the sync is read before the connection leaves pipeline mode.
    for (int reads = 0; reads < 64 && PQpipelineStatus(conn_) != PQ_PIPELINE_OFF; ++reads) {
        if (PQexitPipelineMode(conn_) == 1) break;
        pg_result* result = PQgetResult(conn_);
        if (!result && PQstatus(conn_) != CONNECTION_OK) break;
        PQclear(result);
    }
    if (PQpipelineStatus(conn_) != PQ_PIPELINE_OFF) {
        // A connection stuck in the pipeline is of no more use; the next call outside a transaction makes another.
        PQfinish(conn_);
        conn_ = nullptr;
        if (lastError_.empty()) lastError_ = "the connection to the database was lost";
        return false;
    }
    if (ok && prepare) prepared.generation = generation_;
    return ok;
}

std::string PostgresDatabase::SavepointCommand(int depth) {
    return "SAVEPOINT " + Savepoint(depth);
}

bool PostgresDatabase::DropUnsentSavepoint() {
    if (deferred_.empty() || deferred_.back() != SavepointCommand(depth_)) return false;
    deferred_.pop_back();
    return true;
}

bool PostgresDatabase::RunFixed(const std::string& sql) {
    return Exec(sql.c_str());
}

SqlStatement PostgresDatabase::Prepare(std::string_view sql) {
    auto it = cache_.find(std::string(sql));
    if (it == cache_.end()) {
        Prepared prepared;
        prepared.name = "tp" + std::to_string(cache_.size() + 1);
        prepared.sql = TranslatePlaceholders(sql, &prepared.parameters);
        it = cache_.emplace(std::string(sql), std::move(prepared)).first;
    }
    return SqlStatement(new Statement(*this, it->second));
}

std::string PostgresDatabase::Savepoint(int depth) {
    return "level" + std::to_string(depth);
}

bool PostgresDatabase::Begin() {
    if (depth_ > 0 && !InTransaction()) return false;
    if (depth_ == 0) {
        if (!EnsureConnected() || !RunFixed("BEGIN")) return false;
    } else {
        // Sent with the next command: a savepoint costs no round trip of its own.
        deferred_.push_back(SavepointCommand(depth_ + 1));
    }
    ++depth_;
    return true;
}

bool PostgresDatabase::Commit() {
    if (depth_ <= 0 || !InTransaction()) return false;
    // COMMIT of a failed transaction "succeeds" by rolling back; that is no commit.
    if (PQtransactionStatus(conn_) == PQTRANS_INERROR) {
        if (lastError_.empty()) lastError_ = "the transaction failed";
        return false;
    }
    if (depth_ == 1) {
        if (!RunFixed("COMMIT")) return false;
    } else if (!DropUnsentSavepoint()) {
        // Nothing makes the release of a savepoint of a sound transaction fail; it goes with the next command.
        deferred_.push_back("RELEASE SAVEPOINT " + Savepoint(depth_));
    }
    --depth_;
    return true;
}

void PostgresDatabase::Rollback() {
    if (depth_ <= 0) return;
    // The error that led here stays the one reported.
    std::string error = lastError_;
    if (depth_ == 1 || !InTransaction()) {
        deferred_.clear();
        if (conn_ && PQstatus(conn_) == CONNECTION_OK) RunFixed("ROLLBACK");
        depth_ = 0;
    } else if (DropUnsentSavepoint()) {
        --depth_;  // nothing ran inside it
    } else {
        // Also takes an aborted transaction back to the savepoint, so the batch around it goes on.
        std::string name = Savepoint(depth_);
        RunFixed("ROLLBACK TO SAVEPOINT " + name + "; RELEASE SAVEPOINT " + name);
        --depth_;
    }
    lastError_ = error;
}

bool PostgresDatabase::InTransaction() const {
    if (!conn_ || PQstatus(conn_) != CONNECTION_OK) return false;
    PGTransactionStatusType status = PQtransactionStatus(conn_);
    return status == PQTRANS_INTRANS || status == PQTRANS_INERROR || status == PQTRANS_ACTIVE;
}

std::int64_t PostgresDatabase::SchemaVersion() {
    // Read from the catalog with the statement's own snapshot: a name lookup (to_regclass) may use a catalog cache
    // that has not yet seen the table another process just made.
    auto exists = Prepare(
        "SELECT EXISTS (SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
        "tablename = 'schema_version')");
    if (!exists.Step()) return -1;
    if (exists.Int(0) == 0) return 0;
    auto read = Prepare("SELECT version FROM schema_version");
    if (read.Step()) return read.Int(0);
    return read.Failed() ? -1 : 0;
}

bool PostgresDatabase::SetSchemaVersion(std::int64_t version) {
    if (!Exec("CREATE TABLE IF NOT EXISTS schema_version (only_row BOOLEAN PRIMARY KEY DEFAULT TRUE "
              "CHECK (only_row), version BIGINT NOT NULL)"))
        return false;
    auto write = Prepare(
        "INSERT INTO schema_version (version) VALUES (?1) ON CONFLICT (only_row) DO UPDATE SET version = "
        "excluded.version");
    write.Bind(1, version);
    return write.Run();
}

bool PostgresDatabase::LockSchema() {
    auto lock = Prepare("SELECT pg_advisory_xact_lock(?1)");
    lock.Bind(1, SCHEMA_LOCK_KEY);
    return lock.Run();
}

std::string PostgresDatabase::TranslatePlaceholders(std::string_view sql, int* count) {
    std::string out;
    out.reserve(sql.size() + 8);
    int largest = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        char c = sql[i];
        auto copyUntil = [&](std::string_view end) {
            std::size_t stop = sql.find(end, i + 1);
            stop = stop == std::string_view::npos ? sql.size() : stop + end.size();
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        };
        if (c == '\'') {
            copyUntil("'");  // '' inside a literal is two literals back to back: same result
        } else if (c == '"') {
            copyUntil("\"");
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            copyUntil("\n");
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            copyUntil("*/");
        } else if (c == '?') {
            // SQLite's numbering: ?N is N, a bare ? is one more than the largest so far.
            std::size_t digits = i + 1;
            while (digits < sql.size() && sql[digits] >= '0' && sql[digits] <= '9')
                ++digits;
            int number = largest + 1;
            if (digits > i + 1) std::from_chars(sql.data() + i + 1, sql.data() + digits, number);
            largest = std::max(largest, number);
            out += '$';
            out += std::to_string(number);
            i = digits - 1;
        } else {
            out += c;
        }
    }
    if (count) *count = largest;
    return out;
}

std::string PostgresDatabase::MaskedUrl(std::string_view url) {
    std::string out(url);
    auto spans = PasswordSpans(url);
    std::sort(spans.begin(), spans.end());
    for (auto span = spans.rbegin(); span != spans.rend(); ++span)
        out.replace(span->first, span->second, "***");
    return out;
}

}  // namespace tp::server
