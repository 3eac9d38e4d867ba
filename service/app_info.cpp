// The public, sign-in-free endpoints (notices, version, health) and the read report.
#include "notice_store.hpp"
#include "schema.hpp"
#include "service.hpp"

namespace pf::service {

Json Service::notices() {
  auto c = pool_.lease();
  return {{"items", activeNotices(*c)}};
}

// All ids are written in one transaction, so a failure part way records none.
Json Service::readNotices(const Json& body, const Caller& who) {
  const auto ids = readNoticeIds(body);
  auto c = pool_.lease();
  const Account a = authenticate(*c, who);
  Transaction t(*c, true);
  // Selecting from notices turns an unknown id into no row instead of a failure, and a notice
  // already read keeps its first read_at.
  for (std::int64_t id : ids)
    c->execute(
        "INSERT INTO notice_reads (account_id, notice_id, read_at) SELECT CAST($1 AS BIGINT), id, CAST($3 AS "
        "BIGINT) FROM notices WHERE id = $2 ON CONFLICT (account_id, notice_id) DO NOTHING",
        {a.id, id, std::int64_t{nowMillis()}});
  t.commit();
  return {{"ok", true}};
}

Json Service::version() {
  auto c = pool_.lease();
  auto v = publishedVersion(*c);
  if (!v) throw ApiError(404, "No application version has been published yet.");
  return *v;
}

Json Service::health() {
  auto c = pool_.lease();
  // MAX over an empty table still gives one row, holding null; COALESCE makes that 0, so the read
  // below gets a number.
  auto rows = c->query("SELECT COALESCE(MAX(version), 0) FROM schema_version");
  return {{"ok", true},
          {"storage", c->dialect() == Dialect::sqlite ? "sqlite" : "postgresql"},
          {"schema", rows.at(0).integer(0)}};
}

} // namespace pf::service
