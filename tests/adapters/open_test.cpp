#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/rows.h"
#include "support/temporary_folder.h"
#include "talm_flow/adapters/database.h"
#include "talm_flow/error.h"

namespace talm_flow::adapters {
namespace {

using test::RowsOf;
using testing::ElementsAre;
using testing::HasSubstr;

class OpenTest : public testing::Test {
 protected:
  [[nodiscard]] std::string Url(const std::string& file) const { return "sqlite:" + folder_.File(file); }

  template <typename Error>
  [[nodiscard]] static std::string MessageOf(const std::string& url, OpenMode mode = OpenMode::kCreate) {
    try {
      (void)Open(url, mode);
    } catch (const Error& error) {
      return error.what();
    }
    return "no such error was raised";
  }

  test::TemporaryFolder folder_;
};

TEST_F(OpenTest, AFileIsCreatedKeptAndOpenedAgain) {
  {
    const auto database = Open(Url("a.db"));
    (void)database->Execute("create table t (a)");
    (void)database->Execute("insert into t values (1)");
  }
  const auto again = Open(Url("a.db"), OpenMode::kExisting);
  EXPECT_THAT(RowsOf(*again, "select a from t"), ElementsAre("1"));
}

TEST_F(OpenTest, AFileIsAWriteAheadLogWithFullSynchronisation) {
  EXPECT_THAT(RowsOf(*Open(Url("a.db")), "pragma journal_mode"), ElementsAre("wal"));
  EXPECT_THAT(RowsOf(*Open(Url("a.db")), "pragma synchronous"), ElementsAre("2"));
  EXPECT_THAT(RowsOf(*Open(Url("a.db") + "?synchronous=full"), "pragma synchronous"), ElementsAre("2"));
  EXPECT_THAT(RowsOf(*Open(Url("a.db") + "?synchronous=normal"), "pragma synchronous"), ElementsAre("1"));
  EXPECT_THAT(RowsOf(*Open(Url("a.db")), "pragma busy_timeout"), ElementsAre("5000"));
}

TEST_F(OpenTest, DatabasesInMemoryAreApart) {
  const auto one = Open("sqlite::memory:");
  const auto other = Open("sqlite::memory:?synchronous=normal", OpenMode::kExisting);
  (void)one->Execute("create table t (a)");
  EXPECT_THROW((void)RowsOf(*other, "select a from t"), DatabaseError);
}

TEST_F(OpenTest, APathIsTakenAsItIs) {
  const auto old_folder = std::filesystem::current_path();
  std::filesystem::current_path(folder_.File(""));
  for (const char* const name : {"file:a.db", "plain", "-x", "a#b%20.db", "数据.db"}) {
    (void)Open(std::string("sqlite:") + name)->Execute("create table t (a)");
    EXPECT_TRUE(std::filesystem::is_regular_file(folder_.File(name))) << name;
  }
  std::filesystem::current_path(old_folder);
}

TEST_F(OpenTest, AMissingFileIsNotCreatedUnlessAsked) {
  EXPECT_THAT(MessageOf<DatabaseError>(Url("none.db"), OpenMode::kExisting),
              testing::AllOf(HasSubstr("none.db"), HasSubstr("does not exist")));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("none.db")));
  EXPECT_THAT(MessageOf<DatabaseError>(Url("no/folder/a.db")), HasSubstr("unable to open database file"));
}

TEST_F(OpenTest, AFolderIsNoDatabase) {
  EXPECT_THAT(MessageOf<DatabaseError>("sqlite:" + folder_.File("")), HasSubstr("is a directory"));
  EXPECT_THAT(MessageOf<DatabaseError>("sqlite:" + folder_.File(""), OpenMode::kExisting), HasSubstr("is a directory"));
}

TEST_F(OpenTest, AFileOfSomethingElseIsToldAtOnce) {
  std::ofstream(folder_.File("text.db")) << std::string(5000, 'x');
  EXPECT_THAT(MessageOf<DatabaseError>(Url("text.db"), OpenMode::kExisting),
              testing::AllOf(HasSubstr("text.db"), HasSubstr("file is not a database")));
  try {
    (void)Open(Url("text.db"));
    FAIL() << "opened";
  } catch (const DatabaseError& error) {
    EXPECT_EQ(error.State(), "26");
  }
}

TEST_F(OpenTest, UrlsThatNameNothingKnownAreArgumentErrors) {
  EXPECT_THAT(MessageOf<ArgumentError>("nothing"), HasSubstr("\"nothing\""));
  EXPECT_THAT(MessageOf<ArgumentError>(""), HasSubstr("URL"));
  EXPECT_THAT(MessageOf<ArgumentError>("nosql:x"), testing::AllOf(HasSubstr("\"nosql\""), HasSubstr("sqlite")));
  EXPECT_THAT(MessageOf<ArgumentError>("SQLITE:x"), HasSubstr("\"SQLITE\""));
  EXPECT_THAT(MessageOf<ArgumentError>("sqlite:"), HasSubstr("names no file"));
  EXPECT_THAT(MessageOf<ArgumentError>("sqlite:?synchronous=full"), HasSubstr("names no file"));
  EXPECT_THAT(MessageOf<ArgumentError>(Url("a.db") + "?synchronous=off"), HasSubstr("synchronous=off"));
  EXPECT_THAT(MessageOf<ArgumentError>(Url("a.db") + "?cache=1"), HasSubstr("cache=1"));
  EXPECT_THAT(MessageOf<ArgumentError>(Url("a.db") + "?synchronous=full&x"), HasSubstr("\"x\""));
  EXPECT_FALSE(std::filesystem::exists(folder_.File("a.db")));
}

TEST_F(OpenTest, AUrlIsShownWithoutItsPassword) {
  const std::vector<std::pair<std::string, std::string>> urls = {
      {"sqlite:a:b@c.db", "sqlite:a:b@c.db"},
      {"postgresql://kim@host/x", "postgresql://kim@host/x"},
      {"postgresql://kim:se:cret@host:1/x?a=b@c", "postgresql://kim:***@host:1/x?a=b@c"},
      {"postgresql://host:5432/x?user=kim&password=secret&b=c", "postgresql://host:5432/x?user=kim&password=***&b=c"},
      {"odbc:Driver=D;Uid=kim;PWD=secret;dialect=tsql", "odbc:Driver=D;Uid=kim;PWD=***;dialect=tsql"},
      {"odbc:Pwd={a;b}", "odbc:Pwd=***"},
      {"odbc:Pwd={a;b", "odbc:Pwd=***"},
      {"odbc:Uid=kim;Pwd = {a}};b};dialect=tsql", "odbc:Uid=kim;Pwd = ***;dialect=tsql"},
      {"odbc:Password=a&b;Uid=kim", "odbc:Password=***;Uid=kim"},
      {"odbc:Pwd=", "odbc:Pwd=***"}};
  for (const auto& [url, shown] : urls) EXPECT_EQ(WithoutPassword(url), shown);
}

TEST_F(OpenTest, ConnectionsSeeEachOthersCommittedRows) {
  const auto one = Open(Url("a.db"));
  const auto other = Open(Url("a.db"));
  (void)one->Execute("create table t (a)");
  (void)one->Execute("insert into t values (1)");
  EXPECT_THAT(RowsOf(*other, "select a from t"), ElementsAre("1"));
  (void)other->Execute("alter table t add column b default 2");
  const auto rows = one->Open("select * from t");
  EXPECT_EQ(rows->ColumnCount(), 2U);
}

TEST_F(OpenTest, AStatementKeptPreparedFollowsAnotherConnectionsChangeOfTheTable) {
  const auto one = Open(Url("a.db"));
  const auto other = Open(Url("a.db"));
  (void)one->Execute("create table t (a)");
  (void)one->Execute("insert into t values (1)");
  EXPECT_THAT(RowsOf(*one, "select * from t"), ElementsAre("1"));
  (void)other->Execute("alter table t add column b default 2");
  EXPECT_THAT(RowsOf(*one, "select * from t"), ElementsAre("1|2"));
  EXPECT_EQ(one->Open("select * from t")->Field("b"), Value(2));
}

TEST_F(OpenTest, ManyMayOpenAndCreateTheSameDatabaseAtOnce) {
  std::vector<std::string> errors(4);
  std::vector<std::thread> threads;
  for (std::string& error : errors) {
    threads.emplace_back([&error, url = Url("a.db")] {
      try {
        const auto database = Open(url);
        database->CreateTables();
        (void)database->Execute("insert into DataNotice (Sort) values (1)");
      } catch (const std::exception& raised) {
        error = raised.what();
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_THAT(errors, testing::Each(""));
  EXPECT_THAT(RowsOf(*Open(Url("a.db")), "select count(*) from DataNotice"), ElementsAre("4"));
}

TEST_F(OpenTest, AnOpenRowSetDoesNotKeepItsConnectionFromWritingLater) {
  const auto one = Open(Url("a.db"));
  const auto other = Open(Url("a.db"));
  (void)one->Execute("create table t (a)");
  (void)one->Execute("insert into t values (1)");
  const auto rows = one->Open("select a from t");
  (void)other->Execute("insert into t values (2)");
  (void)one->Execute("insert into t values (3)");
  EXPECT_THAT(test::RemainingRows(*rows), ElementsAre("1"));
  EXPECT_THAT(RowsOf(*one, "select a from t"), ElementsAre("1", "2", "3"));
}

}  // namespace
}  // namespace talm_flow::adapters
