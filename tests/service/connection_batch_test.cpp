// The storage connection's batches and deferred writes, on the engine of the run (SQLite, or PostgreSQL
// under scripts/with-postgres, where a batch is one pipeline): answers in order, the first failure thrown
// with nothing after it run, deferred writes failing at the commit and undone with their transaction, and
// the connection usable afterwards.
#include "database.hpp"
#include "service_harness.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace pf::service;

namespace {

// Gives each test its own database and one open connection to it, with an empty items table. The
// primary key is what the tests use to make a write fail: inserting an id a second time.
class ConnectionBatch : public ::testing::Test {
protected:
  void SetUp() override {
    c = openConnection(db.url());
    c->execute("CREATE TABLE items (id BIGINT PRIMARY KEY, name TEXT NOT NULL)", {});
  }
  // Reads through a separate connection that column opens, so it sees only what has been
  // committed, whatever c has pending.
  std::vector<std::string> names() { return db.column("SELECT name FROM items ORDER BY id"); }

  // Declared before c and so destroyed after it: the connection is closed before the database is
  // removed.
  pf::test::TestDatabase db;
  std::unique_ptr<Connection> c;
};

// Returns the message of what f throws, or an empty string when it throws nothing. Exceptions not
// derived from std::exception pass through.
std::string thrown(const std::function<void()>& f) {
  try {
    f();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

} // namespace

TEST_F(ConnectionBatch, AnswersEachStatementInOrderAndStopsAtTheFirstFailure) {
  // Answer i belongs to statement i. The UPDATE has no rows to return but still takes its place as
  // an empty answer, and the SELECT reads "b", which shows it ran after the UPDATE.
  const auto read =
      c->batch({{"INSERT INTO items (id, name) VALUES ($1, $2) RETURNING id", {std::int64_t{1}, "a"}},
                {"UPDATE items SET name = $2 WHERE id = $1", {std::int64_t{1}, "b"}},
                {"SELECT name FROM items WHERE id = $1", {std::int64_t{1}}}});
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].at(0).integer(0), 1);
  EXPECT_TRUE(read[1].empty());
  EXPECT_EQ(read[2].at(0).text(0), "b");

  {
    Transaction t(*c, true);
    // Id 2 is free, id 1 is taken, and id 3 would succeed if it were run. The transaction then
    // ends without commit, so the row with id 2 goes as well and only "b" is left.
    const std::string why = thrown([&] {
      c->batch({{"INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{2}, "c"}},
                {"INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{1}, "twice"}},
                {"INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{3}, "after the failure"}}});
    });
    EXPECT_NE(why.find("in: INSERT INTO items"), std::string::npos) << why;
  }
  EXPECT_EQ(names(), std::vector<std::string>{"b"})
      << "the transaction is undone, nothing after the failure ran";
  EXPECT_TRUE(c->healthy());
  // Asked through c itself, so it also shows that the connection takes statements again after the
  // failure.
  EXPECT_EQ(c->query("SELECT COUNT(*) FROM items", {}).at(0).integer(0), 1);
}

TEST_F(ConnectionBatch, DeferredWritesGoWithTheCommitOrAreUndoneWithTheirTransaction) {
  {
    Transaction t(*c, true);
    c->defer("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{1}, "a"});
    c->defer("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{2}, "b"});
    EXPECT_EQ(c->query("SELECT COUNT(*) FROM items", {}).at(0).integer(0), 2)
        << "the transaction's next statement sees its deferred writes";
    // No query follows this write, so the commit has to carry it. The final "c" for id 2 shows
    // that it ran after the insert of that row.
    c->defer("UPDATE items SET name = $2 WHERE id = $1", {std::int64_t{2}, "c"});
    t.commit();
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}));

  {
    Transaction t(*c, true);
    c->defer("UPDATE items SET name = $2 WHERE id = $1", {std::int64_t{1}, "changed"});
    // Id 2 is taken. Both calls are inside the lambda because the failure may come from defer
    // itself or only from the commit. The valid update before it must be undone too.
    EXPECT_NE(thrown([&] {
                c->defer("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{2}, "twice"});
                t.commit();
              }),
              "")
        << "a deferred write fails at the latest at the commit";
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"})) << "nothing of the failed transaction is stored";

  {
    Transaction t(*c, true);
    c->defer("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{3}, "left"});
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c"}))
      << "a transaction left without commit sends nothing";

  c->defer("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{4}, "d"});
  // No commit is called, yet the other connection already sees "d".
  EXPECT_EQ(names(), (std::vector<std::string>{"a", "c", "d"})) << "outside a transaction it runs at once";
  EXPECT_TRUE(c->healthy());
}

TEST_F(ConnectionBatch, AStatementFirstSeenInAFailedBatchRunsLater) {
  // The statement is new to the connection when the batch fails before it: it must not count as prepared.
  const Statement fresh{"SELECT name FROM items WHERE id = $1 AND name <> $2", {std::int64_t{1}, "x"}};
  // The unknown column fails the first statement, so fresh is never reached. The table is still
  // empty here, and the row it is to find is inserted afterwards.
  EXPECT_NE(thrown([&] { c->batch({{"SELECT no_such_column FROM items", {}}, fresh}); }), "");
  c->execute("INSERT INTO items (id, name) VALUES ($1, $2)", {std::int64_t{1}, "a"});
  const auto rows = c->query(fresh.sql, fresh.params);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text(0), "a");
  EXPECT_EQ(c->batch({fresh, fresh}).at(1).at(0).text(0), "a") << "the same statement twice in one batch";
}

TEST_F(ConnectionBatch, ABatchCarriesStatementsAndAnswersOfMegabytes) {
  // A full push is a few megabytes of payloads in one statement, and a page of pulls as much back.
  const std::string payload(40000, 'p');
  // Three statements of 50 rows with 40,000 bytes each: about 2 MB per statement and 6 MB in all,
  // which the last SELECT reads back in one answer.
  std::vector<Statement> inserts;
  for (std::int64_t s = 0; s < 3; ++s) {
    Statement st{"INSERT INTO items (id, name) VALUES ", {}};
    for (std::int64_t i = 0; i < 50; ++i) {
      // Placeholders count from 1 and each row takes two, so the second row starts with two
      // parameters present and becomes ", ($3, $4)". The id must be added before the name to
      // match.
      const auto at = st.params.size();
      st.sql += (i ? ", ($" : "($") + std::to_string(at + 1) + ", $" + std::to_string(at + 2) + ")";
      st.params.emplace_back(s * 50 + i);
      st.params.emplace_back(payload + std::to_string(s * 50 + i));
    }
    inserts.push_back(std::move(st));
  }
  inserts.push_back({"SELECT name FROM items ORDER BY id", {}});
  {
    Transaction t(*c, true);
    const auto read = c->batch(inserts);
    ASSERT_EQ(read.size(), 4u);
    ASSERT_EQ(read[3].size(), 150u);
    // Ids run from 0 to 149 and each name ends in its id, so a row that was lost or out of place
    // shows up here.
    EXPECT_EQ(read[3][149].text(0), payload + "149");
    t.commit();
  }
  EXPECT_EQ(db.column("SELECT COUNT(*) FROM items"), std::vector<std::string>{"150"});
}
