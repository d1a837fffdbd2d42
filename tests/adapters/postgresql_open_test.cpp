/// URLs and servers that cannot be used.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "support/databases.h"
#include "support/places.h"
#include "support/run_program.h"
#include "support/server_place.h"
#include "support/silent_server.h"
#include "talm_flow/error.h"
#include "talm_flow/text.h"

namespace talm_flow::adapters {
namespace {

using testing::HasSubstr;

template <typename Error>
Error ErrorOf(const std::string& url) {
  try {
    (void)Open(url);
  } catch (const Error& error) {
    return error;
  }
  ADD_FAILURE() << "opened: " << url;
  return Error("");
}

TEST(PostgresqlOpenTest, MalformedUrlsAreArgumentErrors) {
  for (const char* const url : {"postgresql:x", "postgresql:", "postgresql://%zz/x", "postgresql://[::1/x",
                                "postgresql://localhost/x?no_such_option=1"}) {
    EXPECT_STRNE(ErrorOf<ArgumentError>(url).what(), "") << url;
  }
}

TEST(PostgresqlOpenTest, ARefusedConnectionIsToldWithItsReason) {
  const auto error = ErrorOf<DatabaseError>("postgresql://nobody@127.0.0.1:1/x");
  EXPECT_THAT(error.what(), testing::AllOf(HasSubstr("cannot open the database"), HasSubstr("Connection refused")));
  EXPECT_EQ(error.State(), "08001");
}

TEST(PostgresqlOpenTest, WrongPasswordsAndMissingDatabasesAreToldInTheServersWords) {
  const std::string url = test::ServerUrl("postgresql_tcp");
  EXPECT_NO_THROW((void)Open(url));
  EXPECT_THAT(ErrorOf<DatabaseError>(ReplaceAll(url, ":talm_flow@", ":wrong@")).what(),
              HasSubstr("password authentication failed"));
  EXPECT_THAT(ErrorOf<DatabaseError>(test::WithDatabase(url, "no_such_database")).what(),
              HasSubstr("database \"no_such_database\" does not exist"));
}

TEST(PostgresqlOpenTest, AServerThatDoesNotAnswerIsGivenUp) {
  const test::SilentServer server;
  EXPECT_THAT(ErrorOf<DatabaseError>("postgresql://a@127.0.0.1:" + server.Port() + "/x?connect_timeout=2").what(),
              HasSubstr("timeout expired"));
}

TEST(PostgresqlOpenTest, TheProgramTellsThemWithStatusOneAndWithoutThePassword) {
  const test::TemporaryFolder folder;
  const auto run = [&folder](const std::string& url) {
    return test::RunProgram(test::ProgramPath(), {"--db", url, "flows"}, folder);
  };
  const auto refused = run("postgresql://nobody:secret@127.0.0.1:1/x");
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.err, HasSubstr("Connection refused"));
  EXPECT_THAT(refused.err, testing::Not(HasSubstr("secret")));
  const auto malformed = run("postgresql:nothing");
  EXPECT_EQ(malformed.status, 1);
  EXPECT_THAT(malformed.err, HasSubstr("--db: "));
}

}  // namespace
}  // namespace talm_flow::adapters
