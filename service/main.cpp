// `plyforge-service`: the sync and sign-in service, and the operator's commands for notices and versions.
#include "base/error.hpp"
#include "crypto.hpp"
#include "database.hpp"
#include "http_api.hpp"
#include "notice_store.hpp"
#include "schema.hpp"
#include "service.hpp"

#include <CLI/CLI.hpp>
#include <curl/curl.h>

#include <csignal>
#include <iostream>
#include <pthread.h>
#include <thread>

using namespace pf::service;

namespace {

constexpr unsigned DEFAULT_REQUEST_THREADS = 256;

struct RunOptions {
  std::string db;
  std::string listen;
  std::string tlsCert, tlsKey;
  std::string smtp, mailFrom;
  bool behindProxy = false;
  std::vector<std::string> issuers;
  std::size_t maxBody = 4 * 1024 * 1024;
  long long accessTokenSeconds = 900;
  int attemptsPerAddress = 60;
  int threads = 0;
};

void splitListen(const std::string& text, ListenOptions& out) {
  auto colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    throw pf::UserError("--listen takes ADDRESS:PORT, for example 127.0.0.1:8080.");
  out.host = text.substr(0, colon);
  if (out.host.size() > 2 && out.host.front() == '[' && out.host.back() == ']')
    out.host = out.host.substr(1, out.host.size() - 2);
  const std::string port = text.substr(colon + 1);
  if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos || std::stoi(port) > 65535)
    throw pf::UserError("--listen takes ADDRESS:PORT with a port from 0 to 65535.");
  out.port = std::stoi(port);
}

int serve(const RunOptions& o) {
  ServiceLog log;
  ListenOptions listen;
  splitListen(o.listen, listen);
  listen.tlsCert = o.tlsCert;
  listen.tlsKey = o.tlsKey;
  listen.behindProxy = o.behindProxy;
  listen.maxBodyBytes = o.maxBody;

  ServiceSettings settings;
  settings.accessTokenSeconds = o.accessTokenSeconds;
  settings.attemptsPerAddressPerMinute = o.attemptsPerAddress;
  if (!o.smtp.empty()) {
    if (o.mailFrom.empty())
      throw pf::UserError("--smtp needs --mail-from, the sender address of the code mails.");
    settings.mailer.emplace(o.smtp, o.mailFrom);
  }
  for (const std::string& spec : o.issuers) {
    auto eq = spec.find('=');
    const std::string name = spec.substr(0, eq);
    if (eq == std::string::npos || (name != "google" && name != "apple"))
      throw pf::UserError("--oidc takes google=FILE or apple=FILE.");
    settings.issuers.emplace(name, IdTokenIssuer::fromFile(spec.substr(eq + 1)));
  }

  // The library keeps a request thread for each connection until its answer is sent, and a push on SQLite
  // holds its thread until the group commit that stores it: with threads only for the processors, the
  // clients beyond them queued for a thread while the writer had room in its batch. The threads mostly
  // wait, so there are enough for the clients a service expects at once; the database connections stay
  // bounded by the processors (each is a server process on PostgreSQL), and a request waits for one only
  // while it reads or writes.
  const unsigned threads = o.threads > 0 ? static_cast<unsigned>(o.threads) : DEFAULT_REQUEST_THREADS;
  const unsigned connections = std::min(threads, 2 * std::max(8u, std::thread::hardware_concurrency())) + 2;
  listen.threads = threads;
  ConnectionPool pool(o.db, connections);
  migrate(*pool.lease());
  Service service(pool, log, std::move(settings));
  HttpApi api(service, log, listen);
  const int port = api.bind();

  // SIGINT and SIGTERM end the service cleanly: the waiting thread stops the server, which lets
  // requests in progress finish.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  std::thread waiter([&] {
    int sig = 0;
    sigwait(&stopSignals, &sig);
    if (sig != 0) log.write("stopping on signal " + std::to_string(sig));
    api.stop();
  });
  const bool tls = !o.tlsCert.empty();
  log.write("plyforge-service listening on " + std::string(tls ? "https" : "http") + "://" + listen.host +
            ":" + std::to_string(port) + " (" +
            (pool.dialect() == Dialect::sqlite ? "sqlite" : "postgresql") +
            (o.smtp.empty() ? ", sandbox codes" : ", codes by mail") + ")");
  api.serve();
  // Ending the waiter when the server stopped on its own.
  pthread_kill(waiter.native_handle(), SIGTERM);
  waiter.join();
  log.write("stopped");
  return 0;
}

std::unique_ptr<Connection> operatorConnection(const std::string& db) {
  if (db.empty()) throw pf::UserError("--db is needed: sqlite:PATH or a postgresql:// address.");
  auto c = openConnection(db);
  migrate(*c);
  return c;
}

} // namespace

int main(int argc, char** argv) {
  // Every thread started from here on inherits the blocked stop signals; only the waiter takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  CLI::App app{"plyforge-service: sign-in, sync, notices and versions for Plyforge OS"};
  app.require_subcommand(0, 1);
  RunOptions o;
  app.add_option("--db", o.db, "sqlite:PATH or postgresql://USER@HOST:PORT/DB");
  app.add_option("--listen", o.listen, "ADDRESS:PORT to serve on (port 0: any free port)");
  app.add_option("--tls-cert", o.tlsCert, "PEM certificate chain for https");
  app.add_option("--tls-key", o.tlsKey, "PEM private key for https");
  app.add_option("--smtp", o.smtp, "smtps://USER:PASSWORD@HOST[:PORT] or smtp://… to mail sign-in codes");
  app.add_option("--mail-from", o.mailFrom, "sender address of the code mails");
  app.add_flag("--behind-proxy", o.behindProxy, "a proxy in front speaks https and adds X-Forwarded-For");
  app.add_option("--oidc", o.issuers,
                 "google=FILE or apple=FILE: the issuer, audience and keys of a provider");
  app.add_option("--max-body", o.maxBody, "largest request body in bytes (default 4194304)");
  app.add_option("--access-token-seconds", o.accessTokenSeconds, "lifetime of an access token (default 900)")
      ->check(CLI::Range(1LL, 86400LL));
  app.add_option("--attempts-per-address", o.attemptsPerAddress,
                 "sign-in attempts allowed from one address per minute (default 60)")
      ->check(CLI::Range(1, 1000000));
  app.add_option("--threads", o.threads, "requests served at once (default 256)");

  auto* notice = app.add_subcommand("notice", "manage the notices the app shows");
  notice->require_subcommand(1);
  NoticeInput ni;
  auto* add = notice->add_subcommand("add", "publish a notice and print its id");
  add->add_option("--title", ni.title, "1 to 48 characters")->required();
  add->add_option("--body", ni.body, "1 to 240 characters")->required();
  add->add_option("--audience", ni.audience, "all, trial, member or free (default all)");
  add->add_option("--level", ni.level, "important or normal (default normal)");
  add->add_flag("--pinned", ni.pinned, "keep it in the banner until it is retired");
  auto* list = notice->add_subcommand("list", "print every notice as JSON");
  std::int64_t retireId = 0;
  auto* retire = notice->add_subcommand("retire", "withdraw a notice");
  retire->add_option("id", retireId, "the notice's id")->required();

  auto* version = app.add_subcommand("version", "publish the current application version");
  version->require_subcommand(1);
  std::string ver, minVer, url;
  auto* set = version->add_subcommand("set", "set the version the update check offers");
  set->add_option("version", ver, "the newest version, such as 3.23.0")->required();
  set->add_option("--min", minVer, "the oldest version still supported");
  set->add_option("--url", url, "the download address");

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    return app.exit(e);
  }

  try {
    pf::service::initCrypto();
    if (add->parsed()) {
      auto c = operatorConnection(o.db);
      std::cout << addNotice(*c, ni) << "\n";
    } else if (list->parsed()) {
      auto c = operatorConnection(o.db);
      for (const auto& n : listAllNotices(*c))
        std::cout << n.dump() << "\n";
    } else if (retire->parsed()) {
      auto c = operatorConnection(o.db);
      if (!retireNotice(*c, retireId))
        throw pf::UserError("There is no notice " + std::to_string(retireId) + ".");
    } else if (set->parsed()) {
      auto c = operatorConnection(o.db);
      setVersion(*c, ver, minVer, url);
    } else {
      if (o.db.empty()) throw pf::UserError("--db is needed: sqlite:PATH or a postgresql:// address.");
      if (o.listen.empty())
        throw pf::UserError("--listen is needed: ADDRESS:PORT, for example 127.0.0.1:8080.");
      curl_global_init(CURL_GLOBAL_DEFAULT);
      int rc = serve(o);
      curl_global_cleanup();
      return rc;
    }
    return 0;
  } catch (const pf::UserError& e) {
    std::cerr << "plyforge-service: " << e.what() << "\n";
    return 2;
  } catch (const std::exception& e) {
    std::cerr << "plyforge-service: " << e.what() << "\n";
    return 1;
  }
}
