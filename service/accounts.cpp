// Sign-in: e-mail codes, passwords, provider ID tokens and device keys, all ending in a new session.
#include "crypto.hpp"
#include "service.hpp"

#include <algorithm>
#include <chrono>

namespace pf::service {
namespace {

constexpr long long CODE_SECONDS = 300;
constexpr long long CHALLENGE_SECONDS = 120;
// The fifth wrong guess deletes the code, so a sixth attempt finds no row.
constexpr int CODE_TRIES = 5;
constexpr std::size_t MAX_PASSWORD = 1024;
const char* const DEVICE_MESSAGE_PREFIX = "qkrtz-device-login-v2|";
const char* const CODE_REFUSED =
    "The verification code is incorrect or has expired; please request a new one.";
const char* const PASSWORD_REFUSED = "Incorrect email or password";

// The address is part of the hash, so the same digits for another address give another value. It
// must have the same form when a code is stored and when it is checked; both sides take it from
// readAccountEmail.
std::string codeHash(const std::string& email, const std::string& code) {
  return sha256Hex(email + "|" + code);
}

bool isSixDigits(const std::string& s) {
  return s.size() == 6 && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c); });
}

std::string providerName(const std::string& provider) {
  return provider == "apple" ? "Apple" : "Google";
}

// Every sign-in body may carry these; their types are checked even where the value is not used.
void readCommonSignInFields(const Json& body) {
  optionalText(body, "device_id", 200);
  optionalText(body, "model", 64);
  optionalText(body, "hw_id", 200);
  optionalText(body, "ref", 64);
}

} // namespace

// Expiry times and rate-limit slots are kept in seconds, created_at and read_at in milliseconds; a
// value of one kind must not be compared with the other.
long long nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}
long long nowMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Service::Service(ConnectionPool& pool, ServiceLog& log, ServiceSettings settings)
    : pool_(pool), log_(log), settings_(std::move(settings)) {}

// Counts this attempt and throws 429 when the address or the account bucket is over its limit. It
// leases a connection of its own, so callers run it before taking theirs and do not hold two at
// once. With an empty accountBucket the address alone counts: callers pass perAccount 0, and 0 > 0
// refuses nobody.
void Service::limitAttempts(const Caller& who, const std::string& accountBucket, int perAccount,
                            long long windowSeconds) {
  auto c = pool_.lease();
  const long long now = nowSeconds();
  // Counts run in fixed slots, and a limit applies to this slot and the one before together, so that
  // the turn of a slot never wipes the count.
  auto hit = [&](const std::string& bucket, long long window) {
    // With a window of 600 and now at 1300 the slot is 2, and the sum covers slots 1 and 2, the
    // seconds from 600 on. An attempt therefore counts for between one and two windows.
    const std::int64_t slot = now / window;
    auto rows =
        c->query("INSERT INTO rate_limits (bucket, slot, hits) VALUES ($1, $2, 1) ON CONFLICT (bucket, slot) "
                 "DO UPDATE SET hits = rate_limits.hits + 1 RETURNING hits",
                 {bucket, slot});
    // The first hit of a slot clears the bucket's older slots; slot - 1 has to stay, since the sum
    // below still reads it.
    if (rows.at(0).integer(0) == 1)
      c->execute("DELETE FROM rate_limits WHERE bucket = $1 AND slot < $2", {bucket, std::int64_t{slot - 1}});
    return c
        ->query("SELECT SUM(hits) FROM rate_limits WHERE bucket = $1 AND slot >= $2",
                {bucket, std::int64_t{slot - 1}})
        .at(0)
        .integer(0);
  };
  Transaction t(*c, true);
  auto byAddress = hit("addr:" + who.address, 60);
  auto byAccount = accountBucket.empty() ? 0 : hit(accountBucket, windowSeconds);
  // Committed before the check, so that refused attempts are counted too.
  t.commit();
  if (byAddress > settings_.attemptsPerAddressPerMinute || byAccount > perAccount)
    throw ApiError(429, "Too many attempts; please wait a few minutes and try again.");
}

// Builds the lookup without running it; accountOf relies on id and email coming in this order. The
// bearer is looked up by its hash, the form issueTokens stores. A token whose expires_at equals
// the current second no longer matches.
Statement Service::tokenQuery(const Caller& who) {
  if (who.bearer.empty()) throw ApiError(401, SESSION_EXPIRED);
  return {"SELECT a.id, a.email FROM access_tokens t JOIN accounts a ON a.id = t.account_id "
          "WHERE t.token_hash = $1 AND t.expires_at > $2",
          {sha256Hex(who.bearer), std::int64_t{nowSeconds()}}};
}

Service::Account Service::accountOf(const SqlRows& rows) {
  if (rows.empty()) throw ApiError(401, SESSION_EXPIRED);
  return {rows[0].integer(0), rows[0].text(1)};
}

Service::Account Service::authenticate(Connection& c, const Caller& who) {
  const Statement q = tokenQuery(who);
  return accountOf(c.query(q.sql, q.params));
}

// The insert does nothing when the address already has an account, so the id is read back by a
// query that fits both cases. Callers run it in the transaction that opens the session, so a new
// account is kept only together with its first session.
Service::Account Service::findOrCreateAccount(Connection& c, const std::string& email) {
  c.execute("INSERT INTO accounts (email, seq, created_at) VALUES ($1, 0, $2) ON CONFLICT (email) DO NOTHING",
            {email, std::int64_t{nowMillis()}});
  auto rows = c.query("SELECT id FROM accounts WHERE email = $1", {email});
  return {rows.at(0).integer(0), email};
}

// Checks the code and deletes it in a transaction of its own, which ends before the caller's
// begins: the code stays spent even if opening the session then fails. It returns only when the
// code was right and throws 400 otherwise.
void Service::consumeCode(const std::string& email, const std::string& code) {
  if (!isSixDigits(code)) throw ApiError(400, "Please enter the 6-digit verification code");
  auto c = pool_.lease();
  Transaction t(*c, true);
  auto rows = c->query("SELECT code_hash, expires_at, attempts FROM login_codes WHERE email = $1", {email});
  if (rows.empty()) throw ApiError(400, CODE_REFUSED);
  if (rows[0].integer(1) <= nowSeconds()) {
    c->execute("DELETE FROM login_codes WHERE email = $1", {email});
    t.commit();
    throw ApiError(400, CODE_REFUSED);
  }
  if (!equalInConstantTime(rows[0].text(0), codeHash(email, code))) {
    // A code may be guessed at only a few times before it is thrown away.
    if (rows[0].integer(2) + 1 >= CODE_TRIES)
      c->execute("DELETE FROM login_codes WHERE email = $1", {email});
    else
      c->execute("UPDATE login_codes SET attempts = attempts + 1 WHERE email = $1", {email});
    // Committed before the throw; otherwise the wrong guess would not be counted and the limit on
    // tries would have no effect.
    t.commit();
    throw ApiError(400, CODE_REFUSED);
  }
  c->execute("DELETE FROM login_codes WHERE email = $1", {email});
  t.commit();
}

// Returns the key's DER bytes, or nothing when the body has no key, and throws 400 for a key that
// does not fit. The sign-in methods call it early for these checks alone, so that a bad key is
// refused before a code is spent; bindDeviceKey calls it again to store the key.
std::optional<std::string> Service::deviceKeyOf(const Json& body) {
  const std::string key = optionalText(body, "public_key", 200);
  if (key.empty()) return std::nullopt;
  const std::string alg = optionalText(body, "key_alg", 20);
  if (alg != "P-256") throw ApiError(400, "The device key must be a P-256 key (key_alg \"P-256\").");
  auto der = readDevicePublicKey(key);
  if (!der) throw ApiError(400, "The device key is not a P-256 public key in SubjectPublicKeyInfo form.");
  // The id follows from the key bytes, so a sent id is merely compared; bindDeviceKey stores the
  // derived one.
  const std::string deviceId = optionalText(body, "device_id", 200);
  if (!deviceId.empty() && deviceId != deviceIdOf(*der))
    throw ApiError(400, "The device id does not belong to the device key.");
  return der;
}

// Does nothing without a key. As the id comes from the key, signing in again with the same key
// updates its row instead of adding one. The key is stored as the Base64 text received, which
// deviceSignIn decodes again.
void Service::bindDeviceKey(Connection& c, std::int64_t accountId, const Json& body) {
  auto der = deviceKeyOf(body);
  if (!der) return;
  c.execute("INSERT INTO devices (account_id, device_id, public_key, model, created_at) VALUES ($1, $2, $3, "
            "$4, $5) "
            "ON CONFLICT (account_id, device_id) DO UPDATE SET public_key = excluded.public_key, model = "
            "excluded.model",
            {accountId, deviceIdOf(*der), optionalText(body, "public_key", 200),
             optionalText(body, "model", 64), std::int64_t{nowMillis()}});
}

// The tables get SHA-256 hashes; the plain tokens are in the returned object alone and cannot be
// read back later. Both rows carry familyId, by which refresh can end the session. The caller must
// hold the transaction, so that both rows are written or neither.
Json Service::issueTokens(Connection& c, std::int64_t accountId, const std::string& familyId,
                          bool withRefresh) {
  const long long now = nowSeconds();
  Json out = Json::object();
  const std::string access = "pfa_" + randomToken(32);
  c.execute(
      "INSERT INTO access_tokens (token_hash, family_id, account_id, expires_at) VALUES ($1, $2, $3, $4)",
      {sha256Hex(access), familyId, accountId, std::int64_t{now + settings_.accessTokenSeconds}});
  out["access_token"] = access;
  if (withRefresh) {
    const std::string refresh = "pfr_" + randomToken(32);
    c.execute("INSERT INTO refresh_tokens (token_hash, family_id, expires_at, used) VALUES ($1, $2, $3, 0)",
              {sha256Hex(refresh), familyId, std::int64_t{now + settings_.refreshTokenSeconds}});
    out["refresh_token"] = refresh;
  }
  out["token_type"] = "Bearer";
  out["expires_in"] = settings_.accessTokenSeconds;
  return out;
}

Json Service::openSession(Connection& c, const Account& a, const std::string& deviceId) {
  // Each sign-in clears what the account's earlier sessions left: expired access tokens and families that
  // were revoked or hold no usable refresh token any more.
  const std::int64_t now = nowSeconds();
  c.execute("DELETE FROM access_tokens WHERE account_id = $1 AND expires_at <= $2", {a.id, now});
  // This has to run before the new family is inserted: until issueTokens adds a refresh token,
  // that family has none and would match NOT EXISTS.
  c.execute("DELETE FROM token_families WHERE account_id = $1 AND (revoked = 1 OR NOT EXISTS (SELECT 1 FROM "
            "refresh_tokens r WHERE r.family_id = token_families.id AND r.used = 0 AND r.expires_at > $2))",
            {a.id, now});
  const std::string family = randomToken(18);
  c.execute("INSERT INTO token_families (id, account_id, device_id, revoked, created_at) VALUES ($1, $2, $3, "
            "0, $4)",
            {family, a.id, deviceId, std::int64_t{nowMillis()}});
  Json out = issueTokens(c, a.id, family, true);
  // The value under "phone" is the account's e-mail address.
  out["phone"] = a.email;
  return out;
}

// Mails the code first and stores it afterwards, so when the mailer throws, login_codes is
// unchanged and an earlier code still works. The connection is leased after sending, so a slow
// mail server does not tie one up.
Json Service::sendCode(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  optionalText(body, "purpose", 32);
  limitAttempts(who, "code:" + email, 5, 600);
  const std::string code = randomDigits(6);
  Json out = {{"ok", true}};
  if (settings_.mailer) {
    try {
      settings_.mailer->send(email, "Your Plyforge OS sign-in code",
                             "Your Plyforge OS sign-in code is " + code + ". It is valid for 5 minutes.");
    } catch (const std::exception& e) {
      log_.write("mail to " + email + " failed: " + e.what());
      throw ApiError(502, "The verification code could not be sent; please try again later.");
    }
    log_.write("sign-in code sent to " + email);
  } else {
    log_.write("sandbox sign-in code for " + email + ": " + code);
    out["dev"] = true;
  }
  auto c = pool_.lease();
  c->execute("DELETE FROM login_codes WHERE expires_at < $1", {std::int64_t{nowSeconds() - 3600}});
  // There is one row per address: a new code replaces the old one and starts with attempts at 0.
  // Stored at second 1000, it expires at 1300 and consumeCode refuses it from 1300 on.
  c->execute(
      "INSERT INTO login_codes (email, code_hash, expires_at, attempts) VALUES ($1, $2, $3, 0) ON CONFLICT "
      "(email) DO UPDATE SET code_hash = excluded.code_hash, expires_at = excluded.expires_at, attempts = 0",
      {email, codeHash(email, code), std::int64_t{nowSeconds() + CODE_SECONDS}});
  return out;
}

// The body is checked first, then the attempt is counted, then the code is spent, so a malformed
// body costs neither. Account, device key and session are written in one transaction, so a failure
// leaves none of them.
Json Service::signInWithCode(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  const std::string code = requireText(body, "code", 16);
  optionalText(body, "password", MAX_PASSWORD);
  readCommonSignInFields(body);
  deviceKeyOf(body);
  limitAttempts(who, "signin:" + email, 10, 600);
  consumeCode(email, code);
  auto c = pool_.lease();
  Transaction t(*c, true);
  Account a = findOrCreateAccount(*c, email);
  bindDeviceKey(*c, a.id, body);
  Json out = openSession(*c, a, optionalText(body, "device_id", 200));
  t.commit();
  log_.write("signed in with a code: account " + std::to_string(a.id));
  return out;
}

Json Service::signInWithPassword(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  const std::string password = requireText(body, "password", MAX_PASSWORD);
  optionalText(body, "code", 16);
  readCommonSignInFields(body);
  deviceKeyOf(body);
  if (password.size() < 6) throw ApiError(400, "Please enter your password (at least 6 characters)");
  limitAttempts(who, "signin:" + email, 10, 600);
  std::optional<std::string> stored;
  {
    // The inner scope gives the connection back before verifyPassword, whose hashing is slow by
    // design.
    auto c = pool_.lease();
    auto rows = c->query("SELECT password_hash FROM accounts WHERE email = $1", {email});
    // The column can be null, as findOrCreateAccount sets no password; such an account then ends
    // like an unknown address, with stored empty.
    if (!rows.empty() && !rows[0].isNull(0)) stored = rows[0].text(0);
  }
  if (!stored || !verifyPassword(*stored, password)) throw ApiError(401, PASSWORD_REFUSED);
  auto c = pool_.lease();
  Transaction t(*c, true);
  Account a = findOrCreateAccount(*c, email);
  bindDeviceKey(*c, a.id, body);
  Json out = openSession(*c, a, optionalText(body, "device_id", 200));
  t.commit();
  log_.write("signed in with a password: account " + std::to_string(a.id));
  return out;
}

// Sets a first password or replaces an existing one; the mailed code is the proof, and the old
// password is not asked for.
Json Service::registerPassword(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  const std::string code = requireText(body, "code", 16);
  const std::string password = requireText(body, "password", MAX_PASSWORD);
  readCommonSignInFields(body);
  deviceKeyOf(body);
  if (!isSixDigits(code)) throw ApiError(400, "Please enter the 6-digit email verification code");
  if (password.size() < 6) throw ApiError(400, "Please set a password of at least 6 characters");
  limitAttempts(who, "signin:" + email, 10, 600);
  consumeCode(email, code);
  // Hashed before the lease, because it takes noticeable time and would keep a connection idle.
  const std::string hash = hashPassword(password);
  auto c = pool_.lease();
  Transaction t(*c, true);
  Account a = findOrCreateAccount(*c, email);
  c->execute("UPDATE accounts SET password_hash = $2 WHERE id = $1", {a.id, hash});
  bindDeviceKey(*c, a.id, body);
  Json out = openSession(*c, a, optionalText(body, "device_id", 200));
  t.commit();
  log_.write("password set: account " + std::to_string(a.id));
  return out;
}

// The account is chosen by the address inside the verified ID token; the body's provider and email
// fields are read but have no say in it. No account is known when the attempt is counted, so the
// limit goes by network address alone.
Json Service::signInWithProvider(const std::string& provider, const Json& body, const Caller& who) {
  optionalText(body, "provider", 20);
  const std::string idToken = optionalText(body, "id_token", 16384);
  optionalText(body, "access_token", 16384);
  optionalText(body, "email", 320);
  readCommonSignInFields(body);
  deviceKeyOf(body);
  limitAttempts(who, "", 0, 60);
  auto issuer = settings_.issuers.find(provider);
  if (issuer == settings_.issuers.end())
    throw ApiError(400, "Sign-in with " + providerName(provider) +
                            " is not set up on this service; please sign in with an e-mail code.");
  // An e-mail address alone proves nothing: without the provider's signed token nobody is signed in.
  if (idToken.empty())
    throw ApiError(400,
                   "Sign-in with " + providerName(provider) +
                       " needs the provider's confirmation, which this device cannot give; please sign in "
                       "with an e-mail code.");
  std::string why;
  auto email = issuer->second.verify(idToken, nowSeconds(), why);
  if (!email) throw ApiError(401, why);
  if (!isEmailAddress(*email))
    throw ApiError(401, "The provider's e-mail address is not one this service accepts.");
  auto c = pool_.lease();
  Transaction t(*c, true);
  Account a = findOrCreateAccount(*c, *email);
  bindDeviceKey(*c, a.id, body);
  Json out = openSession(*c, a, optionalText(body, "device_id", 200));
  t.commit();
  log_.write("signed in with " + provider + ": account " + std::to_string(a.id));
  return out;
}

// First half of the device sign-in: hands out a random challenge for a device already registered
// to the account, as bindDeviceKey does. deviceSignIn is the second half.
Json Service::deviceChallenge(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  const std::string deviceId = requireText(body, "device_id", 200);
  limitAttempts(who, "device:" + email, 20, 600);
  auto c = pool_.lease();
  Transaction t(*c, true);
  auto rows =
      c->query("SELECT a.id FROM accounts a JOIN devices d ON d.account_id = a.id WHERE a.email = $1 AND "
               "d.device_id = $2",
               {email, deviceId});
  if (rows.empty())
    throw ApiError(
        404, "This device key is not registered for this account; please sign in with Email or Password.");
  const std::string challenge = randomToken(32);
  // The client sends this id back and signs it along with the challenge. Issued at second 1000,
  // the challenge is refused from 1120 on.
  auto id = c->query(
      "INSERT INTO challenges (account_id, device_id, challenge, expires_at, used) VALUES ($1, $2, $3, "
      "$4, 0) RETURNING id",
      {rows[0].integer(0), deviceId, challenge, std::int64_t{nowSeconds() + CHALLENGE_SECONDS}});
  c->execute("DELETE FROM challenges WHERE expires_at < $1", {std::int64_t{nowSeconds() - 3600}});
  t.commit();
  return {{"challenge_id", id.at(0).integer(0)}, {"challenge", challenge}, {"expires_in", CHALLENGE_SECONDS}};
}

// Spends the challenge, loads the key of the account it was issued for, then checks the signature
// over the rebuilt message. The session is opened in a second transaction, because the first must
// be committed even when the signature turns out wrong.
Json Service::deviceSignIn(const Json& body, const Caller& who) {
  const std::string email = readAccountEmail(body);
  const std::string deviceId = requireText(body, "device_id", 200);
  const std::string signature = requireText(body, "signature", 200);
  optionalText(body, "model", 64);
  std::int64_t challengeId = 0;
  if (auto it = body.find("challenge_id"); it != body.end() && it->is_string()) {
    const std::string& s = it->get_ref<const std::string&>();
    // With at most 15 digits stoll cannot overflow: 999999999999999 is far below the 64-bit limit.
    if (s.empty() || s.size() > 15 ||
        !std::all_of(s.begin(), s.end(), [](unsigned char ch) { return std::isdigit(ch); }))
      throw ApiError(400, "The field challenge_id must be a whole number of 0 or more.");
    challengeId = std::stoll(s);
  } else {
    auto v = optionalWhole(body, "challenge_id");
    if (!v) throw ApiError(400, "The request is missing the field challenge_id.");
    challengeId = *v;
  }
  limitAttempts(who, "device:" + email, 20, 600);
  const char* const refused = "The device challenge is unknown, expired or already used; please try again.";
  auto c = pool_.lease();
  SqlRows rows;
  {
    // The challenge is used up by the first attempt, whatever its outcome.
    Transaction t(*c, true);
    // Test and mark are one statement: of two requests with the same id, one gets the row and the
    // other gets none.
    rows =
        c->query("UPDATE challenges SET used = 1 WHERE id = $1 AND used = 0 RETURNING account_id, device_id, "
                 "challenge, expires_at",
                 {challengeId});
    t.commit();
  }
  if (rows.empty() || rows[0].text(1) != deviceId || rows[0].integer(3) <= nowSeconds())
    throw ApiError(401, refused);
  const std::int64_t accountId = rows[0].integer(0);
  const std::string challenge = rows[0].text(2);
  // Looked up by the account stored with the challenge, not by the address in the body; the
  // address is compared afterwards, so a challenge for one account cannot open another. The query
  // also comes back empty if the device was removed in the meantime.
  auto key = c->query(
      "SELECT a.email, d.public_key FROM accounts a JOIN devices d ON d.account_id = a.id WHERE a.id "
      "= $1 AND d.device_id = $2",
      {accountId, deviceId});
  if (key.empty() || key[0].text(0) != email) throw ApiError(401, refused);
  auto der = readDevicePublicKey(key[0].text(1));
  // Must match byte for byte what the device signed: for id 42 the prefix, then "42|", then the
  // challenge.
  const std::string message = DEVICE_MESSAGE_PREFIX + std::to_string(challengeId) + "|" + challenge;
  if (!der || !verifyDeviceSignature(*der, message, signature))
    throw ApiError(401, "The device key signature is not valid; please sign in with Email or Password.");
  Transaction t(*c, true);
  Json out = openSession(*c, {accountId, email}, deviceId);
  t.commit();
  log_.write("signed in with a device key: account " + std::to_string(accountId));
  return out;
}

// Swaps a refresh token for a new pair in the same family. Reuse is checked before expiry, so a
// used token that comes back ends its family even after it has expired.
Json Service::refresh(const Json& body, const Caller& who) {
  const std::string token = requireText(body, "refresh_token", 200);
  optionalText(body, "device_id", 200);
  limitAttempts(who, "", 0, 60);
  const char* const ended = "Your session has ended; please sign in again.";
  auto c = pool_.lease();
  Transaction t(*c, true);
  const std::string hash = sha256Hex(token);
  auto rows =
      c->query("SELECT r.family_id, r.expires_at, r.used, f.revoked, f.account_id FROM refresh_tokens r JOIN "
               "token_families f ON f.id = r.family_id WHERE r.token_hash = $1",
               {hash});
  if (rows.empty() || rows[0].integer(3) != 0) throw ApiError(401, ended);
  const std::string family = rows[0].text(0);
  const std::int64_t accountId = rows[0].integer(4);
  // A refresh token works once. Seeing it again means two holders: the whole family is ended.
  if (rows[0].integer(2) != 0 ||
      c->execute("UPDATE refresh_tokens SET used = 1 WHERE token_hash = $1 AND used = 0", {hash}) != 1) {
    // Two ways lead here: the row was already used, or a parallel request marked it after the read
    // above, so that the UPDATE changed 0 rows instead of 1.
    c->execute("UPDATE token_families SET revoked = 1 WHERE id = $1", {family});
    c->execute("DELETE FROM access_tokens WHERE family_id = $1", {family});
    // Committed before the throw, so that the revocation is kept.
    t.commit();
    log_.write("a used refresh token came back; the session family of account " + std::to_string(accountId) +
               " is revoked");
    throw ApiError(401,
                   "This sign-in was ended because its refresh token was used twice; please sign in again.");
  }
  if (rows[0].integer(1) <= nowSeconds()) throw ApiError(401, ended);
  Json out = issueTokens(*c, accountId, family, true);
  c->execute("DELETE FROM access_tokens WHERE family_id = $1 AND expires_at <= $2",
             {family, std::int64_t{nowSeconds()}});
  t.commit();
  return out;
}

// The token is checked before the confirmation, so a caller without a valid session gets the 401
// whatever was typed. The confirmation must match exactly, case included.
Json Service::deleteAccount(const Json& body, const Caller& who) {
  const std::string confirm = optionalText(body, "confirm", 64);
  auto c = pool_.lease();
  Account a = authenticate(*c, who);
  if (confirm != "DELETE" && confirm != "I confirm account deletion")
    throw ApiError(400, "Type \"DELETE\" to confirm account deletion");
  Transaction t(*c, true);
  c->execute("DELETE FROM access_tokens WHERE account_id = $1", {a.id});
  // login_codes is keyed by address, not by account id, so it needs its own delete; a pending code
  // could otherwise still open a new account for the address.
  c->execute("DELETE FROM login_codes WHERE email = $1", {a.email});
  c->execute("DELETE FROM accounts WHERE id = $1", {a.id});
  t.commit();
  log_.write("account " + std::to_string(a.id) + " deleted");
  return {{"ok", true}};
}

} // namespace pf::service
