#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace tp::server {

// One prepared statement of either engine. Values are bound by position (1-based); text never becomes SQL.
// Errors never throw: they end the steps and are kept in Failed(), the message in the connection's LastError().
class SqlStatement {
public:
    // What an engine provides; a handle gives its backend back (Release) when it ends.
    class Backend {
    public:
        virtual ~Backend() = default;
        virtual void BindInt(int index, std::int64_t value) = 0;
        virtual void BindText(int index, std::string_view value) = 0;
        virtual void BindNull(int index) = 0;
        virtual bool Step() = 0;
        virtual bool Failed() const = 0;
        virtual void Reset() = 0;
        virtual std::int64_t Int(int column) const = 0;
        virtual std::string Text(int column) const = 0;
        virtual bool IsNull(int column) const = 0;
        // Ends this use: a cached backend is reset and kept for the next, any other one deletes itself.
        virtual void Release() = 0;
    };

    explicit SqlStatement(Backend* backend) : backend_(backend) {}
    ~SqlStatement() {
        if (backend_) backend_->Release();
    }
    SqlStatement(SqlStatement&& other) noexcept : backend_(other.backend_) { other.backend_ = nullptr; }
    SqlStatement& operator=(SqlStatement&&) = delete;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;

    bool Ok() const { return !backend_->Failed(); }
    SqlStatement& Bind(int index, std::int64_t value) {
        backend_->BindInt(index, value);
        return *this;
    }
    SqlStatement& Bind(int index, std::string_view value) {
        backend_->BindText(index, value);
        return *this;
    }
    SqlStatement& BindNull(int index) {
        backend_->BindNull(index);
        return *this;
    }

    // Steps once: true while a row is available.
    bool Step() { return backend_->Step(); }
    // Runs to the end (for statements without rows); false on an error such as a failed CHECK.
    bool Run() {
        while (Step()) {
        }
        return !Failed();
    }
    bool Failed() const { return backend_->Failed(); }
    void Reset() { backend_->Reset(); }

    std::int64_t Int(int column) const { return backend_->Int(column); }
    std::string Text(int column) const { return backend_->Text(column); }
    bool IsNull(int column) const { return backend_->IsNull(column); }

private:
    Backend* backend_;
};

}  // namespace tp::server
