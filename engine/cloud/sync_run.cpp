/*
 * Exchanges local changes with the cloud service and returns the state of the device afterwards.
 * syncNow checks that sync is on and a session exists, prepares the sync state, and then drives
 * one Run through push and pull before reading the records back. Both phases send through
 * Run::request, which turns each kind of failure into a SyncError, so a phase goes on only with a
 * successful JSON answer. Progress is stored page by page, and a run that throws midway keeps what
 * earlier pages achieved.
 */
#include "cloud/sync_run.hpp"

#include "store/sync_store.hpp"

#include <algorithm>

namespace pf::cloud {

namespace {

constexpr const char* INCOMPLETE = "Incomplete sync response; will retry automatically shortly";
constexpr const char* NO_ANSWER = "Cloud sync failed. Data on this device is not affected";
constexpr const char* STUCK =
    "The sync service did not move on in its list of changes; will retry automatically shortly";

Json changeOf(const Json& entry) {
  Json base = entry.value("base_rev", Json(0));
  return Json{{"id", entry.value("record_id", std::string())},
              {"kind", entry.value("kind", std::string())},
              {"base_rev", base.is_number() ? base : Json(0)},
              {"payload", entry.value("payload", Json())},
              {"deleted", entry.value("deleted", false) == true}};
}

[[noreturn]] void refused(const ApiReply& r) {
  std::string err = errText(r);
  // The general "Request failed (" text is replaced by one that names the sync service; a specific
  // message from the service is passed on as it is.
  if (err.empty() || err.rfind("Request failed (", 0) == 0)
    err = "Sync service returned " + std::to_string(r.status);
  throw SyncError(err, r.status);
}

class Run {
public:
  Run(Account& account, store::ObjectStorage& objects, std::string deviceId)
      : account_(account), sync_(objects.database()), deviceId_(std::move(deviceId)) {}

  // One request with the session's access token; a 401 gets one refresh in the whole run.
  ApiReply request(const std::string& method, const std::string& path, const std::optional<Json>& body) {
    // Read afresh for each request, so the pages after a refresh use the new token.
    std::string token = account_.session().at;
    if (token.empty()) throw SyncError("Session expired. Please sign in again");
    auto reply = api(account_.baseUrl(), method, path, body, token);
    if (reply && reply->status == 401 && !refreshed_) {
      refreshed_ = true;
      // If the refresh fails, reply is still the 401 and is reported as a refusal below; so is a
      // 401 on the second try.
      if (account_.refreshSession() && !account_.session().at.empty())
        reply = api(account_.baseUrl(), method, path, body, account_.session().at);
    }
    if (!reply) throw SyncError(NO_ANSWER);
    if (!reply->ok) refused(*reply);
    if (!reply->jsonBody) throw SyncError(INCOMPLETE, reply->status);
    return *reply;
  }

  void push(SyncResult& result) {
    for (;;) {
      // Each round asks for the first page again, without an offset, so the loop depends on
      // applyPushResults taking answered entries out of the outbox.
      std::vector<Json> page = sync_.outboxPage(PUSH_PAGE);
      if (page.empty()) return;
      Json changes = Json::array();
      for (const auto& e : page)
        changes.push_back(changeOf(e));
      ApiReply r = request("POST", "/api/v2/sync", Json{{"device_id", deviceId_}, {"changes", changes}});
      const Json results = r.j.value("results", Json::array());
      // Applied and counted before the answer is judged, so results that came with a short answer
      // reach the store before the run fails.
      store::PushApplied applied = sync_.applyPushResults(page, results);
      result.pushed += applied.results;
      result.conflicts += applied.conflicts;
      if (applied.malformed || !results.is_array() || results.size() != page.size())
        throw SyncError(INCOMPLETE);
    }
  }

  void pull(SyncResult& result, const std::string& accountId) {
    // Two positions are kept: cursor moves through the service's list during this run, while the
    // stored one may stay behind so that skipped changes are asked for again.
    std::int64_t cursor = sync_.cursor().cursor;
    std::int64_t lowestSkipped = store::NOTHING_SKIPPED;
    for (;;) {
      ApiReply r = request(
          "GET", "/api/v2/sync?cursor=" + std::to_string(cursor) + "&limit=" + std::to_string(PULL_PAGE),
          std::nullopt);
      auto changes = r.j.find("changes");
      if (changes == r.j.end() || !changes->is_array()) throw SyncError(INCOMPLETE);
      store::PullApplied applied = sync_.applyPulled(*changes);
      lowestSkipped = std::min(lowestSkipped, applied.lowestSkipped);
      result.removed.insert(result.removed.end(), applied.removed.begin(), applied.removed.end());
      // A cursor that is missing, 0 or not an integer leaves the position where it was.
      std::int64_t next = cursor;
      if (auto c = r.j.find("cursor");
          c != r.j.end() && c->is_number_integer() && c->get<std::int64_t>() != 0)
        next = c->get<std::int64_t>();
      bool more = r.j.value("has_more", Json(false)) == Json(true);
      std::int64_t stored = next;
      // Holds the stored cursor just before the lowest change skipped on any page so far. With
      // next at 500 and 321 skipped, 320 is stored; this run goes on from 500, and the next one
      // starts at 320.
      if (lowestSkipped != store::NOTHING_SKIPPED) stored = std::min(next, lowestSkipped - 1);
      // Stored only after the page is applied: if applying throws, the same changes are pulled
      // again.
      sync_.setCursor(std::max<std::int64_t>(stored, 0), accountId);
      result.cursor = next;
      if (!more) return;
      // A page that says more follows but does not move the cursor would be asked for again for ever.
      if (next <= cursor) throw SyncError(STUCK);
      cursor = next;
    }
  }

private:
  Account& account_;
  store::SyncStore sync_;
  std::string deviceId_;
  bool refreshed_ = false;
};

} // namespace

Json toJson(const SyncResult& r) {
  if (r.disabled) return Json{{"disabled", true}};
  Json records = Json::array(), templates = Json::array();
  for (const auto& x : r.records)
    records.push_back(x);
  for (const auto& x : r.templates)
    templates.push_back(x);
  return Json{{"disabled", false},
              {"pushed", r.pushed},
              {"conflicts", r.conflicts},
              {"cursor", r.cursor},
              {"records", records},
              {"templates", templates},
              {"accountChanged", r.accountChanged}};
}

SyncResult syncNow(Account& account, store::ObjectStorage& objects) {
  SyncResult result;
  if (!objects.syncEnabled()) {
    result.disabled = true;
    return result;
  }
  Session s = account.session();
  if (s.rt.empty() && s.at.empty()) throw SyncError("Sign in to sync");
  // With only a refresh token left, an access token must be obtained before the run can start.
  if (s.at.empty() && (!account.refreshSession() || account.session().at.empty()))
    throw SyncError("Session expired. Please sign in again");
  std::string deviceId = account.deviceId();
  if (deviceId.empty()) throw SyncError("Sign in to sync");
  const std::string accountId = account.session().phone;

  store::SyncStore sync(objects.database());
  // Must come before anything is queued or pulled, since the stored cursor belongs to the account
  // it was made with.
  result.accountChanged = sync.bindAccount(accountId);
  // Queued before the push, so these changes go out in this same run.
  sync.queueUnsynced();
  Run run(account, objects, deviceId);
  run.push(result);
  run.pull(result, accountId);
  // Read after the pull, so the lists include what it changed.
  result.records = objects.getRecords();
  result.templates = objects.getTemplates();
  return result;
}

} // namespace pf::cloud
