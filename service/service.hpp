#pragma once
// What the service does, independent of HTTP: each operation takes the request's JSON (already read as an
// object) and returns the answer's JSON, or throws ApiError with the status and the `err` sentence.
#include "api_error.hpp"
#include "base/json.hpp"
#include "database.hpp"
#include "id_token.hpp"
#include "mailer.hpp"
#include "request_reader.hpp"
#include "service_log.hpp"

#include <map>
#include <optional>
#include <string>

namespace pf::service {

struct ServiceSettings {
  long long accessTokenSeconds = 900;
  long long refreshTokenSeconds = 30LL * 24 * 3600;
  // Sign-in attempts (all sign-in endpoints together) from one address per minute.
  int attemptsPerAddressPerMinute = 60;
  std::optional<Mailer> mailer; // without one, codes are answered as sandbox codes and written to the log
  std::map<std::string, IdTokenIssuer> issuers; // "google", "apple"
};

// Who made a request: the peer address (or the proxy's forwarded one) and the bearer token, if any.
struct Caller {
  std::string address;
  std::string bearer;
};

class Service {
public:
  Service(ConnectionPool& pool, ServiceLog& log, ServiceSettings settings);

  Json sendCode(const Json& body, const Caller& who);
  Json signInWithCode(const Json& body, const Caller& who);
  Json signInWithPassword(const Json& body, const Caller& who);
  Json registerPassword(const Json& body, const Caller& who);
  Json signInWithProvider(const std::string& provider, const Json& body, const Caller& who);
  Json deviceChallenge(const Json& body, const Caller& who);
  Json deviceSignIn(const Json& body, const Caller& who);
  Json refresh(const Json& body, const Caller& who);
  Json deleteAccount(const Json& body, const Caller& who);

  Json push(const Json& body, const Caller& who);
  // The pull answer as JSON text: the stored payloads are written into it as they are stored.
  std::string pull(const PullQuery& q, const Caller& who);

  Json notices();
  Json readNotices(const Json& body, const Caller& who);
  Json version();
  Json health();

private:
  struct Account {
    std::int64_t id = 0;
    std::string email;
  };

  // Counts one attempt in each bucket and refuses with 429 when a bucket is over its limit.
  void limitAttempts(const Caller& who, const std::string& accountBucket, int perAccount,
                     long long windowSeconds);
  // The account of a valid access token; 401 otherwise.
  Account authenticate(Connection& c, const Caller& who);
  // The query authenticate() runs ($1 the token's hash, $2 now), to be sent in a batch with what needs it,
  // and the account from its rows; both refuse with 401 as authenticate() does. Statements of the batch name
  // the token's account as TOKEN_ACCOUNT with the same two parameters.
  Statement tokenQuery(const Caller& who);
  Account accountOf(const SqlRows& rows);
  Account findOrCreateAccount(Connection& c, const std::string& email);
  // Checks the code and uses it up; 400 when it is wrong or expired (the failed try is counted).
  void consumeCode(const std::string& email, const std::string& code);
  // Registers the device key the body carries, if any, for the account.
  void bindDeviceKey(Connection& c, std::int64_t accountId, const Json& body);
  // Starts a new token family and answers with its first access and refresh token.
  Json openSession(Connection& c, const Account& a, const std::string& deviceId);
  Json issueTokens(Connection& c, std::int64_t accountId, const std::string& familyId, bool withRefresh);
  // Reads the device key from a sign-in body without storing anything; nullopt when it carries none.
  std::optional<std::string> deviceKeyOf(const Json& body);

  ConnectionPool& pool_;
  ServiceLog& log_;
  ServiceSettings settings_;
};

// The account of the access token whose hash is $1, valid at $2 (seconds), as a subquery.
inline constexpr const char* TOKEN_ACCOUNT =
    "(SELECT account_id FROM access_tokens WHERE token_hash = $1 AND expires_at > $2)";

long long nowSeconds();
long long nowMillis();

} // namespace pf::service
