#include "adapters/postgresql_connection.h"

#include <array>
#include <cstdint>

namespace talm_flow::adapters {
namespace {

constexpr char kLost[] = "08006";

/// What every connection is set to, so that texts mean the same on every server.
constexpr char kSettings[] =
    "set standard_conforming_strings=on; set bytea_output=hex; set extra_float_digits=1; "
    "set client_min_messages=warning";

std::string WithoutLineEnd(const char* message) {
  std::string text = message == nullptr ? "" : message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text;
}

void IgnoreNotice(void*, const PGresult*) {}

/// @throws ArgumentError  libpq cannot read the URL.
void CheckUrl(const std::string& url) {
  char* message = nullptr;
  PQconninfoOption* const options = PQconninfoParse(url.c_str(), &message);
  const std::string reason = WithoutLineEnd(message);
  PQfreemem(message);
  if (options == nullptr) throw ArgumentError("the URL of the database cannot be read: " + reason);
  PQconninfoFree(options);
}

DatabaseError ErrorOf(const PGconn* connection, const PGresult* result, std::string_view shown) {
  const char* const state = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  const char* const primary = PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY);
  const bool lost = PQstatus(connection) == CONNECTION_BAD;
  std::string message = primary != nullptr ? primary : WithoutLineEnd(PQerrorMessage(connection));
  if (message.empty()) message = "the connection to the database is lost";
  if (const char* const detail = PQresultErrorField(result, PG_DIAG_MESSAGE_DETAIL)) {
    message.append("\nDETAIL:  ").append(detail);
  }
  return DatabaseError(message, std::string(shown), state != nullptr ? state : lost ? kLost : "");
}

}  // namespace

// ---- Parameters -----------------------------------------------------------------------------------------------------

void PostgresqlParameters::Clear() {
  places_.clear();
  lengths_.clear();
  formats_.clear();
  buffer_.clear();
}

void PostgresqlParameters::Add(const char* address, std::size_t offset, std::size_t length, bool binary) {
  places_.push_back({address, offset});
  lengths_.push_back(static_cast<int>(length));
  formats_.push_back(binary ? 1 : 0);
}

void PostgresqlParameters::AddNull() { Add(nullptr, std::string::npos, 0, false); }

void PostgresqlParameters::AddWhole(std::int64_t number) {
  auto bits = static_cast<std::uint64_t>(number);
  std::array<char, sizeof bits> bytes{};
  for (auto byte = bytes.rbegin(); byte != bytes.rend(); ++byte, bits >>= 8) *byte = static_cast<char>(bits & 0xFF);
  AddCopy({bytes.data(), bytes.size()});
}

void PostgresqlParameters::AddWritten(std::string_view written) {
  Add(nullptr, buffer_.size(), written.size(), false);
  buffer_.append(written).push_back('\0');
}

void PostgresqlParameters::AddBytes(std::string_view bytes) {
  // A null pointer would be Null.
  Add(bytes.empty() ? "" : bytes.data(), 0, bytes.size(), true);
}

void PostgresqlParameters::AddCopy(std::string_view bytes) {
  Add(nullptr, buffer_.size(), bytes.size(), true);
  buffer_.append(bytes).push_back('\0');
}

const char* const* PostgresqlParameters::values() {
  values_.clear();
  for (const Place& place : places_) {
    const bool is_null = place.address == nullptr && place.offset == std::string::npos;
    values_.push_back(is_null ? nullptr : place.address != nullptr ? place.address : buffer_.data() + place.offset);
  }
  return values_.data();
}

// ---- Connection -----------------------------------------------------------------------------------------------------

PostgresqlConnection::PostgresqlConnection(const std::string& url) {
  if (!url.starts_with("postgresql://")) {
    throw ArgumentError("a PostgreSQL URL begins with postgresql://, as in postgresql://user:password@host:port/name");
  }
  CheckUrl(url);
  // What comes later counts: the URL may set its own limits, but not another encoding. A server that has vanished without
  // a word is noticed within a minute.
  constexpr std::array kKeywords = {"connect_timeout",  "keepalives_idle",  "keepalives_interval",
                                    "keepalives_count", "tcp_user_timeout", "fallback_application_name",
                                    "dbname",           "client_encoding",  static_cast<const char*>(nullptr)};
  const std::array values = {
      "10", "30", "10", "3", "60000", "talm_flow", url.c_str(), "UTF8", static_cast<const char*>(nullptr)};
  constexpr int kExpandUrl = 1;
  connection_.reset(PQconnectdbParams(kKeywords.data(), values.data(), kExpandUrl));
  if (PQstatus(connection_.get()) != CONNECTION_OK) {
    throw DatabaseError("cannot open the database: " + WithoutLineEnd(PQerrorMessage(connection_.get())), {}, "08001");
  }
  PQsetNoticeReceiver(connection_.get(), IgnoreNotice, nullptr);
  Run(kSettings, "");
}

bool PostgresqlConnection::InTransaction() const {
  const PGTransactionStatusType status = Status();
  return status == PQTRANS_INTRANS || status == PQTRANS_INERROR;
}

PostgresqlResult PostgresqlConnection::Run(const std::string& text, std::string_view shown) {
  RequireConnection(shown);
  return Checked(PQexec(connection_.get(), text.c_str()), shown);
}

PostgresqlResult PostgresqlConnection::RunOnce(const std::string& text, PostgresqlParameters& parameters,
                                               std::string_view shown) {
  RequireConnection(shown);
  return Checked(PQexecParams(connection_.get(), text.c_str(), parameters.count(), nullptr, parameters.values(),
                              parameters.lengths(), parameters.formats(), 0),
                 shown);
}

void PostgresqlConnection::Prepare(const std::string& name, const std::string& text, const std::vector<Oid>& types,
                                   std::string_view shown) {
  RequireConnection(shown);
  (void)Checked(PQprepare(connection_.get(), name.c_str(), text.c_str(), static_cast<int>(types.size()), types.data()),
                shown);
}

PostgresqlResult PostgresqlConnection::Describe(const std::string& name, std::string_view shown) {
  RequireConnection(shown);
  return Checked(PQdescribePrepared(connection_.get(), name.c_str()), shown);
}

PostgresqlResult PostgresqlConnection::RunPrepared(const std::string& name, PostgresqlParameters& parameters,
                                                   std::string_view shown) {
  RequireConnection(shown);
  return Checked(PQexecPrepared(connection_.get(), name.c_str(), parameters.count(), parameters.values(),
                                parameters.lengths(), parameters.formats(), 0),
                 shown);
}

void PostgresqlConnection::RequireConnection(std::string_view shown) const {
  if (PQstatus(connection_.get()) == CONNECTION_OK) return;
  throw DatabaseError("the connection to the database is lost", std::string(shown), kLost);
}

PostgresqlResult PostgresqlConnection::Checked(PGresult* result, std::string_view shown) {
  PostgresqlResult owned(result);
  switch (const ExecStatusType status = PQresultStatus(result)) {
    case PGRES_COMMAND_OK:
    case PGRES_TUPLES_OK:
      return owned;
    case PGRES_EMPTY_QUERY:
      throw DatabaseError("the text holds no statement", std::string(shown));
    case PGRES_COPY_IN:
    case PGRES_COPY_OUT:
    case PGRES_COPY_BOTH:
      RefuseCopy(status, shown);
      [[fallthrough]];
    default:
      throw ErrorOf(connection_.get(), result, shown);
  }
}

/// Leads the connection out of the state in which it speaks of nothing but the copied rows.
void PostgresqlConnection::RefuseCopy(ExecStatusType status, std::string_view shown) {
  PGconn* const connection = connection_.get();
  if (status != PGRES_COPY_OUT)
    (void)PQputCopyEnd(connection, "a copy to the server has nowhere to take its rows from");
  if (status != PGRES_COPY_IN) {
    char* row = nullptr;
    while (PQgetCopyData(connection, &row, 0) > 0) PQfreemem(row);
  }
  while (const PostgresqlResult rest{PQgetResult(connection)}) {
  }
  throw DatabaseError("a copy cannot be run as a statement", std::string(shown));
}

}  // namespace talm_flow::adapters
