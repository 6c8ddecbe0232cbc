/*
 * Reads typed column values from a row, be it a live SQLite statement or a list in memory. The
 * typed readers all go through the virtual value(), which tells a missing column (an empty
 * optional) from a stored null (monostate), and each reader decides whether those are errors.
 * Types must match exactly: a real 1.0 is refused where an integer is expected.
 */
#include "data/models/sql_row.h"

#include <sqlite3.h>

namespace {
const char *typeName(const std::optional<SqlValue> &value) {
    if (!value)
        return "missing";
    // The cases follow the order of the alternatives in SqlValue, so reordering that variant means
    // changing them too.
    switch (value->index()) {
    case 0:
        return "null";
    case 1:
        return "integer";
    case 2:
        return "real";
    case 3:
        return "text";
    default:
        return "blob";
    }
}

// Never returns, so the readers reach their std::get only with the matching type held. A null id
// gives "column id: expected integer, found null".
[[noreturn]] void fail(const char *column, const char *expected, const std::optional<SqlValue> &v) {
    throw RecordFormatError(std::string("column ") + column + ": expected " + expected +
                            ", found " + typeName(v));
}
} // namespace

std::int64_t SqlRow::requireInt(const char *column) const {
    const auto v = value(column);
    if (!v || !std::holds_alternative<std::int64_t>(*v))
        fail(column, "integer", v);
    return std::get<std::int64_t>(*v);
}

std::optional<std::int64_t> SqlRow::optionalInt(const char *column) const {
    const auto v = value(column);
    if (!v || std::holds_alternative<std::monostate>(*v))
        return std::nullopt;
    if (!std::holds_alternative<std::int64_t>(*v))
        fail(column, "integer or null", v);
    return std::get<std::int64_t>(*v);
}

QString SqlRow::requireText(const char *column) const {
    const auto v = value(column);
    if (!v || !std::holds_alternative<QString>(*v))
        fail(column, "text", v);
    return std::get<QString>(*v);
}

std::optional<QString> SqlRow::optionalText(const char *column) const {
    const auto v = value(column);
    if (!v || std::holds_alternative<std::monostate>(*v))
        return std::nullopt;
    if (!std::holds_alternative<QString>(*v))
        fail(column, "text or null", v);
    return std::get<QString>(*v);
}

QVariant SqlRow::raw(const char *column) const {
    const auto v = value(column);
    if (!v)
        return {};
    return std::visit(
        [](const auto &x) -> QVariant {
            using T = std::decay_t<decltype(x)>;
            // std::int64_t may be long, a type distinct from qint64, so it is converted to give
            // the variant the same integer type on every platform.
            if constexpr (std::is_same_v<T, std::monostate>)
                return QVariant();
            else if constexpr (std::is_same_v<T, std::int64_t>)
                return QVariant::fromValue<qint64>(x);
            else
                return QVariant::fromValue(x);
        },
        *v);
}

// Borrows the statement, which must outlive the row. Values are read at each call, so one object
// serves every step, as in selectAll.
StatementRow::StatementRow(sqlite3_stmt *statement)
    : _statement(statement), _columns(sqlite3_column_count(statement)) {
    // Asking SQLite for a column's name takes the connection's lock; ask once per statement.
    _names.reserve(std::size_t(_columns));
    for (int i = 0; i < _columns; ++i)
        _names.emplace_back(sqlite3_column_name(statement, i));
}

// The match is case-sensitive, and the first of several columns with the same name wins.
int StatementRow::index(const char *column) const {
    for (int i = 0; i < _columns; ++i)
        if (_names[std::size_t(i)] == column)
            return i;
    return -1;
}

std::optional<SqlValue> StatementRow::value(const char *column) const {
    const int i = index(column);
    if (i < 0)
        return std::nullopt;
    // The type is asked before any value is read, because SQLite leaves it undefined after a
    // conversion.
    switch (sqlite3_column_type(_statement, i)) {
    case SQLITE_INTEGER:
        return SqlValue(static_cast<std::int64_t>(sqlite3_column_int64(_statement, i)));
    case SQLITE_FLOAT:
        return SqlValue(sqlite3_column_double(_statement, i));
    case SQLITE_TEXT: {
        // Text before byte count: fetching the text may convert it to UTF-8, and the count must be
        // that of the converted form.
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(_statement, i));
        return SqlValue(QString::fromUtf8(text, sqlite3_column_bytes(_statement, i)));
    }
    case SQLITE_BLOB: {
        const auto *blob = static_cast<const char *>(sqlite3_column_blob(_statement, i));
        return SqlValue(QByteArray(blob, sqlite3_column_bytes(_statement, i)));
    }
    default:
        return SqlValue(std::monostate{});
    }
}

MapRow &MapRow::set(const std::string &column, SqlValue value) {
    for (auto &entry : _values) {
        if (entry.first == column) {
            entry.second = std::move(value);
            return *this;
        }
    }
    _values.emplace_back(column, std::move(value));
    return *this;
}

std::optional<SqlValue> MapRow::value(const char *column) const {
    for (const auto &entry : _values)
        if (entry.first == column)
            return entry.second;
    return std::nullopt;
}
