#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

struct sqlite3_stmt;

// A column value as SQLite stores it.
using SqlValue = std::variant<std::monostate, std::int64_t, double, QString, QByteArray>;

// Thrown when a row does not fit its record: a required column is missing or null, or a column
// holds a value of another type.
struct RecordFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// One row of a query result addressed by column name.
class SqlRow {
public:
    virtual ~SqlRow() = default;
    // The value of the named column; none when the result has no such column.
    virtual std::optional<SqlValue> value(const char *column) const = 0;

    // Typed readers with the record rules: required values must be present and of the type;
    // optional values may be null (or the column may be missing) but not of another type.
    std::int64_t requireInt(const char *column) const;
    std::optional<std::int64_t> optionalInt(const char *column) const;
    QString requireText(const char *column) const;
    std::optional<QString> optionalText(const char *column) const;
    // The value as stored, with no check (null and missing both give an invalid variant).
    QVariant raw(const char *column) const;
};

// A row of a prepared SQLite statement that is positioned on a row. Column positions are looked
// up by name once per statement.
class StatementRow final : public SqlRow {
public:
    explicit StatementRow(sqlite3_stmt *statement);
    std::optional<SqlValue> value(const char *column) const override;

private:
    int index(const char *column) const;
    sqlite3_stmt *_statement;
    int _columns;
    std::vector<std::string> _names;
};

// A row held in memory, for tests and tools.
class MapRow final : public SqlRow {
public:
    MapRow() = default;
    MapRow &set(const std::string &column, SqlValue value);
    std::optional<SqlValue> value(const char *column) const override;

private:
    std::vector<std::pair<std::string, SqlValue>> _values;
};
