#pragma once

/// @file
/// The shipped connections: a URL opens one.
///
///   sqlite:PATH                      a file; a write-ahead log with full synchronisation
///   sqlite:PATH?synchronous=normal   faster; a power cut may take back the last committed calls, never tear one
///   sqlite::memory:                  a private database in memory, gone when the connection is
///   postgresql://USER:PASSWORD\@HOST:PORT/NAME?OPTIONS
///                                    a server's database, as PostgreSQL's client library reads it; connecting takes at
///                                    most 10 seconds unless the URL says connect_timeout=SECONDS
///   odbc:OPTIONS;dialect=DIALECT     whatever the platform's ODBC driver manager reaches. OPTIONS is its connection
///                                    string, "Driver=MariaDB Unicode;Server=db;Uid=flow;Pwd=..." or "DSN=office";
///                                    DIALECT is what the server speaks: mariadb, postgresql, sqlite, or tsql for
///                                    servers that take the component's texts as they are. login_timeout=SECONDS among
///                                    the options bounds connecting, by default 10
///
/// docs/databases.md tells more of each.
///
/// An adapter takes the component's texts as they are and speaks its engine's dialect below: row limits
/// ("Select Top n"), "@@IDENTITY", key order for unordered and tied rows. Literals travel as parameters and prepared
/// statements are kept by the shape that remains. A text that holds a second statement or a parameter mark is refused.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "talm_flow/adapters/table_description.h"
#include "talm_flow/export.h"
#include "talm_flow/host/connection.h"
#include "talm_flow/host/transaction.h"

namespace talm_flow::adapters {

/// Whether `Open` may create a database that does not exist.
enum class OpenMode {
  kExisting,  ///< it may not
  kCreate,    ///< it may
};

/// A connection that an adapter opened. One thread at a time; connections of different threads are independent.
class TALM_FLOW_API Database : public Connection, public host::Transaction {
 public:
  /// Names of the tables that a complete installation has and this database lacks.
  [[nodiscard]] virtual std::vector<std::string> MissingTables() = 0;

  /// Creates the missing tables and indexes; what exists is left alone.
  virtual void CreateTables() = 0;

  /// Creates the form table "TableData" + `table_id`, registered in `TableName` with its input units, unless it exists.
  /// @param units  code and type of each input unit, in order.
  /// @throws ArgumentError  an input unit's code is no valid column name, or appears twice.
  virtual void CreateFormTable(std::int32_t table_id,
                               const std::vector<std::pair<std::string, std::string>>& units) = 0;

  /// The tables of an installation that the database has: first those of a complete one, in the order of
  /// `CompleteTables`, then those of forms, by number. Names are spelled as in the schema, and a form's columns as its
  /// input units, whatever case the engine keeps. Tables that belong to neither are not told.
  [[nodiscard]] virtual std::vector<TableDescription> DescribeTables() = 0;

  /// Creates a form's table with the columns of `form`, and registers nothing, unless it exists.
  /// @throws ArgumentError  `form` is not the table of a form, or has a column that no input unit has.
  virtual void CreateFormTableLike(const TableDescription& form) = 0;

  /// The highest number that the table's key was given, whether its row is still there or not; 0 for none.
  [[nodiscard]] virtual std::int64_t LastKey(const TableDescription& table) = 0;

  /// Has the table's key continue above `key`, if it does not yet.
  virtual void ContinueKeys(const TableDescription& table, std::int64_t key) = 0;
};

/// Opens the database that the URL names.
/// @throws ArgumentError  the URL is malformed, or names an unknown option or an engine that is unknown or whose adapter
///                        was not built.
/// @throws DatabaseError  the database is missing (`kExisting`), cannot be opened, or is no database.
[[nodiscard]] TALM_FLOW_API std::unique_ptr<Database> Open(std::string_view url, OpenMode mode = OpenMode::kCreate);

/// The URL as it may be shown: without its password.
[[nodiscard]] TALM_FLOW_API std::string WithoutPassword(std::string_view url);

/// The script that creates all tables and indexes in a dialect ("sqlite", "postgresql", "mariadb", "tsql"), idempotent,
/// one statement a line.
/// @throws ArgumentError  unknown dialect.
[[nodiscard]] TALM_FLOW_API std::string SchemaScript(std::string_view dialect);

}  // namespace talm_flow::adapters
