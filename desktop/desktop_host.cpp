/*
 * Serves the program's pages to a WebKit view through a custom URI scheme and answers the page's
 * commands over the same scheme. handle sorts the requests: paths under /ipc/ go to the host table
 * or the engine, other paths to the asset table. Commands run on one of three workers or on the
 * main loop, and a worker's reply returns to the main loop, which finishes the request. Host
 * commands that need the main loop are queued and run one at a time. Replies and queued host
 * commands hold a weak reference to life_ and do nothing once it has expired.
 */
#include "desktop/desktop_host.hpp"

#include "app/app_info.hpp"
#include "desktop/gobject_handles.hpp"
#include "desktop/host_commands.hpp"
#include "host/channel_wait.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace pf::desktop {

namespace {

using RequestRef = std::shared_ptr<WebKitURISchemeRequest>;

// The request must live until it is answered, which may be after the scheme callback has returned;
// copies of this pointer share the one reference taken here.
RequestRef hold(WebKitURISchemeRequest* r) {
  return RequestRef(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(r)),
                    [](WebKitURISchemeRequest* p) { g_object_unref(p); });
}

// Runs `job` on the main loop (from any thread).
void onMainLoop(std::function<void()> job) {
  auto owned = std::make_unique<std::function<void()>>(std::move(job));
  // From the thread that owns the main context the job runs at once, inside this call; from
  // another thread it is queued. Callers must therefore have their state in order before they
  // call. The last function frees the job once GLib is done with it.
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      owned.release(),
      [](gpointer data) {
        std::unique_ptr<std::function<void()>>(static_cast<std::function<void()>*>(data));
      });
}

void finish(WebKitURISchemeRequest* req, int status, const std::string& contentType, const std::string& body,
            const std::string& csp) {
  // g_bytes_new copies the body, so the stream stays valid after the caller's string is gone.
  GBytes* bytes = g_bytes_new(body.data(), body.size());
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> resp(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(body.size())));
  webkit_uri_scheme_response_set_status(resp.get(), static_cast<guint>(status), nullptr);
  // The media type goes both ways: WebKit takes the bare type here, and the header keeps the charset.
  std::string media = contentType.substr(0, contentType.find(';'));
  webkit_uri_scheme_response_set_content_type(resp.get(), media.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", contentType.c_str());
  soup_message_headers_append(headers, "Cache-Control", "no-store");
  soup_message_headers_append(headers, "X-Content-Type-Options", "nosniff");
  if (!csp.empty()) soup_message_headers_append(headers, "Content-Security-Policy", csp.c_str());
  // The response takes ownership of the headers, so they are not freed here.
  webkit_uri_scheme_response_set_http_headers(resp.get(), headers);
  webkit_uri_scheme_request_finish_with_response(req, resp.get());
}

void refuse(WebKitURISchemeRequest* req, int status, const std::string& sentence) {
  finish(req, status, "application/json", Json{{"error", sentence}}.dump(), "");
}

std::string readBody(WebKitURISchemeRequest* req) {
  GObjectPtr<GInputStream> in(webkit_uri_scheme_request_get_http_body(req));
  std::string out;
  if (!in) return out;
  char buf[65536];
  for (;;) {
    GError* error = nullptr;
    gssize n = g_input_stream_read(in.get(), buf, sizeof buf, nullptr, &error);
    ErrorPtr owned(error);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

std::string dataRoot(const HostOptions& o) {
  if (!o.dataDir.empty()) return o.dataDir;
  return (std::filesystem::path(g_get_user_data_dir()) / std::string(app::APP_ID)).string();
}

} // namespace

// lan_ is built from the members because both arguments have been moved from by then; that relies
// on the class declaring assets_ and options_ before lan_. The body prepares the web context and
// the host commands but no window: view_ and window_ are set in openMainWindow.
DesktopHost::DesktopHost(GtkApplication* app, const app::CommandTable& engine, assets::AssetSet assets,
                         HostOptions options)
    : app_(app), engine_(engine), assets_(std::move(assets)), options_(std::move(options)),
      lan_(std::make_unique<LanSwitch>(engine_, assets_, options_.lanAddresses)),
      worker_(std::make_unique<SerialWorker>()), networkWorker_(std::make_unique<SerialWorker>()),
      keyringWorker_(std::make_unique<SerialWorker>()) {
  assets::CspSources sources{{std::string(SCHEME) + ":"}, {ORIGIN}, {ORIGIN}};
  csp_ = assets::contentSecurityPolicy(sources, assets_.scriptHashes);

  std::string root = dataRoot(options_);
  GObjectPtr<WebKitWebsiteDataManager> data(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", (root + "/webview").c_str(),
                   "base-cache-directory", (root + "/webview-cache").c_str(), nullptr)));
  context_ = webkit_web_context_new_with_website_data_manager(data.get());
  webkit_web_context_register_uri_scheme(context_, SCHEME, &DesktopHost::schemeRequest, this, nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context_);
  webkit_security_manager_register_uri_scheme_as_secure(security, SCHEME);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, SCHEME);
  webkit_web_context_set_automation_allowed(context_, options_.automation);
  if (options_.automation) {
    // A WebDriver session drives the main window itself, not a window of its own.
    g_signal_connect(context_, "automation-started",
                     G_CALLBACK(+[](WebKitWebContext*, WebKitAutomationSession* session, gpointer self) {
                       WebKitApplicationInfo* info = webkit_application_info_new();
                       webkit_application_info_set_name(info, "plyforge-desktop");
                       webkit_application_info_set_version(info, 3, 22, 4);
                       webkit_automation_session_set_application_info(session, info);
                       webkit_application_info_unref(info);
                       g_signal_connect(
                           session, "create-web-view",
                           G_CALLBACK(+[](WebKitAutomationSession*, gpointer host) -> WebKitWebView* {
                             auto* h = static_cast<DesktopHost*>(host);
                             // The session may ask before or after the window exists; both cases
                             // end with the one main view, which openMainWindow creates with
                             // is-controlled-by-automation set.
                             if (!h->mainView()) h->openMainWindow();
                             return h->mainView();
                           }),
                           self);
                     }),
                     this);
  }

  HostServices services;
  // The parent window is looked up when the callback is called, not now, since openMainWindow has
  // not run while the constructor does.
  services.saveUi = options_.saveUi ? *options_.saveUi : gtkSaveUi([this]() -> GtkWindow* {
    if (app_)
      if (GtkWindow* active = gtk_application_get_active_window(app_)) return active;
    return window_;
  });
  services.pending = &pending_;
  services.app = app_ ? G_APPLICATION(app_) : nullptr;
  services.lan = lan_.get();
  registerHostCommands(hostTable_, services);

  if (app_) {
    // The string parameter type has to match the "s" target that postAppNotice attaches; the
    // "app." prefix used there refers to the application's action map.
    GSimpleAction* action = g_simple_action_new(NOTICE_ACTION, G_VARIANT_TYPE_STRING);
    g_signal_connect(action, "activate", G_CALLBACK(+[](GSimpleAction*, GVariant* param, gpointer self) {
                       static_cast<DesktopHost*>(self)->noticeActivated(g_variant_get_string(param, nullptr));
                     }),
                     this);
    g_action_map_add_action(G_ACTION_MAP(app_), G_ACTION(action));
    g_object_unref(action);
  }
}

DesktopHost::~DesktopHost() {
  // The tablets' requests run engine commands on the listener's threads; they end before anything else.
  lan_.reset();
  // Jobs on the workers capture this and use the command tables, so the workers go before the
  // window and the context. Replies still waiting on the main loop find life_ expired once the
  // host is gone.
  keyringWorker_.reset();
  networkWorker_.reset();
  worker_.reset();
  // The application can outlive the host, and the action's handler holds a raw pointer to the
  // host.
  if (app_) g_action_map_remove_action(G_ACTION_MAP(app_), NOTICE_ACTION);
  if (window_) gtk_widget_destroy(GTK_WIDGET(window_));
  if (context_) g_object_unref(context_);
}

void DesktopHost::openMainWindow() {
  WebKitUserContentManager* content = webkit_user_content_manager_new();
  // Limits the injected scripts to the program's own pages; together with the top-frame flag, a
  // foreign page or an embedded frame gets none of them.
  const char* allow[] = {"plyforge://plyforge.localhost/*", nullptr};
  for (auto script : assets::builtInInjectedScripts()) {
    std::string text(script);
    WebKitUserScript* s = webkit_user_script_new(text.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                 WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    webkit_user_content_manager_add_script(content, s);
    webkit_user_script_unref(s);
  }
  // The context, the content manager and the automation flag can be set only at construction,
  // hence g_object_new with properties.
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context_, "user-content-manager",
                                       content, "is-controlled-by-automation", options_.automation, nullptr));
  g_object_unref(content);
  if (options_.console)
    g_object_set(webkit_web_view_get_settings(view_), "enable-write-console-messages-to-stdout", TRUE,
                 nullptr);

  GtkWidget* win = app_ ? gtk_application_window_new(app_) : gtk_window_new(GTK_WINDOW_TOPLEVEL);
  window_ = GTK_WINDOW(win);
  gtk_widget_set_name(win, "main");
  gtk_window_set_title(window_, std::string(app::WINDOW_TITLE).c_str());
  gtk_window_set_default_size(window_, 1440, 920);
  GdkGeometry hints{};
  hints.min_width = 1024;
  hints.min_height = 700;
  gtk_window_set_geometry_hints(window_, nullptr, &hints, GDK_HINT_MIN_SIZE);
  gtk_window_set_icon_name(window_, std::string(app::APP_ID).c_str());
  gtk_container_add(GTK_CONTAINER(win), GTK_WIDGET(view_));
  webkit_web_view_load_uri(view_, (std::string(ORIGIN) + "/index.html").c_str());
  gtk_widget_show_all(win);
  gtk_widget_grab_focus(GTK_WIDGET(view_));
}

void DesktopHost::queueHostCommand(std::function<void()> job) {
  hostQueue_.push_back(std::move(job));
  // The job is in the queue before this call, because runHostCommands may run inside it.
  onMainLoop([this, life = std::weak_ptr<int>(life_)] {
    if (!life.expired()) runHostCommands();
  });
}

// The save dialog runs a main loop of its own while its command waits; requests that arrive meanwhile wait
// in the queue instead of running inside the dialog's loop.
void DesktopHost::runHostCommands() {
  // A request that arrives while a job's nested loop runs ends here: with A in its dialog, B is
  // queued and this returns; when A is done, the tail below starts B.
  if (hostBusy_ || hostQueue_.empty()) return;
  hostBusy_ = true;
  auto job = std::move(hostQueue_.front());
  // Taken off the queue before it runs, as requests served by a nested loop may append to the
  // queue meanwhile.
  hostQueue_.pop_front();
  job();
  // Cleared before the next call, which may enter this function directly and would otherwise
  // return as busy.
  hostBusy_ = false;
  if (!hostQueue_.empty())
    onMainLoop([this, life = std::weak_ptr<int>(life_)] {
      if (!life.expired()) runHostCommands();
    });
}

void DesktopHost::schemeRequest(WebKitURISchemeRequest* request, void* self) {
  static_cast<DesktopHost*>(self)->handle(request);
}

void DesktopHost::handle(WebKitURISchemeRequest* req) {
  std::string uri = webkit_uri_scheme_request_get_uri(req);
  // The trailing slash matters: without it, a host whose name merely begins like the one in ORIGIN
  // would match too.
  const std::string prefix = std::string(ORIGIN) + "/";
  if (uri.rfind(prefix, 0) != 0 && uri != ORIGIN) {
    refuse(req, 404, "Only the program's own pages are served.");
    return;
  }
  // Keeps the slash that ends the prefix: ORIGIN + "/index.html" gives "/index.html", and ORIGIN
  // alone gives "/".
  std::string target = uri.size() > prefix.size() - 1 ? uri.substr(prefix.size() - 1) : "/";
  std::string path = assets::requestPath(target);

  if (path.rfind("/ipc/", 0) == 0) {
    // Refused before anything runs: another view (a frame or window the page did not make), another origin.
    if (webkit_uri_scheme_request_get_web_view(req) != view_ || !view_) {
      ++refusals_;
      std::cerr << "warning: refused a command request that did not come from the main window\n";
      refuse(req, 403, "Only the program's main window may send commands.");
      return;
    }
    SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(req);
    const char* origin = headers ? soup_message_headers_get_one(headers, "Origin") : nullptr;
    if (origin && std::string(origin) != ORIGIN) {
      ++refusals_;
      std::cerr << "warning: refused a command request from another origin\n";
      refuse(req, 403, "Requests from another site are refused.");
      return;
    }
    const char* method = webkit_uri_scheme_request_get_http_method(req);
    if (!method || std::string(method) != "POST") {
      refuse(req, 405, "Commands are sent with POST.");
      return;
    }
    // "/ipc/" is five characters, so "/ipc/app.ready" gives "app.ready".
    std::string name = path.substr(5);
    std::string body = readBody(req);
    RequestRef held = hold(req);
    // The reply path shared by the routes below. It must run on the main loop, since it touches
    // the request and the window, so the workers pass it through onMainLoop. pageReady comes after
    // finish, so the answer is handed over before the ready work starts.
    auto answer = [this, life = std::weak_ptr<int>(life_), held, name, body](const app::Reply& reply) {
      if (life.expired()) return; // the window is gone; the request is dropped with it
      finish(held.get(), app::httpStatus(reply.kind), "application/json", reply.json, "");
      if (reply.ok && name == "app.ready") pageReady(body);
      if (onReply) onReply(name, reply.ok);
    };
    // Host commands marked as off-state go to the keyring worker, so they hold up neither the main
    // loop nor the engine's two workers. The host table is asked first and wins over an engine
    // command of the same name.
    if (hostTable_.has(name) && hostTable_.runsOffState(name)) {
      keyringWorker_->post([this, name, body, answer] {
        app::Reply reply = hostTable_.dispatch(name, body);
        onMainLoop([answer, reply] { answer(reply); });
      });
    } else if (hostTable_.has(name)) {
      // Host commands (the save dialog among them) run on the main loop, outside this callback, in turn.
      queueHostCommand([this, name, body, answer] { answer(hostTable_.dispatch(name, body)); });
    } else {
      // Network commands wait on a worker of their own, so the state's commands go on meanwhile.
      SerialWorker& worker = engine_.runsOffState(name) ? *networkWorker_ : *worker_;
      const char* now = headers ? soup_message_headers_get_one(headers, host::NOW_HEADER) : nullptr;
      // The request header decides whether the engine call may wait for the state or is to be
      // refused when the state is taken.
      const auto wait = host::mayWaitForState(now ? now : "") ? app::StateWait::wait : app::StateWait::refuse;
      // A call the page waits for standing still is answered here, saving the two thread wake-ups of the hop
      // to the worker and back. Only when the worker has nothing of the page's that must come first; the
      // state's lock still refuses it while a tablet's command runs.
      if (wait == app::StateWait::refuse && !engine_.runsOffState(name) && worker_->idle()) {
        answer(engine_.dispatch(name, body, wait));
        return;
      }
      worker.post([this, name, body, answer, wait] {
        app::Reply reply = engine_.dispatch(name, body, wait);
        onMainLoop([answer, reply] { answer(reply); });
      });
    }
    return;
  }

  try {
    assets::ServedAsset a = assets::serveAsset(assets_.entries, target, [](const std::string& missing) {
      std::cerr << "warning: " << missing << " is not in the asset table; answered with the start page\n";
    });
    bool html = a.contentType.rfind("text/html", 0) == 0;
    finish(req, 200, a.contentType, a.body, html ? csp_ : "");
  } catch (const std::exception& e) {
    refuse(req, 500, e.what());
  }
}

// Acts on the first app.ready only; a later one, as after a reload, is ignored. If a screenshot is
// asked for, the ready line is written after it, so whoever waits for the file finds the snapshot
// attempt finished.
void DesktopHost::pageReady(const std::string& report) {
  if (readySeen_) return;
  readySeen_ = true;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                  options_.started)
                .count();
  // Parsed without exceptions: an unreadable report becomes {}, as in "ready 850 {}".
  pf::Json seen = pf::Json::parse(report, nullptr, false);
  std::string line = "ready " + std::to_string(ms) + " " + (seen.is_discarded() ? "{}" : seen.dump()) + "\n";
  auto writeReady = [this, line] {
    if (!options_.readyFile.empty()) {
      // Renamed into place, so a program polling for readyFile does not read a partial line; the
      // inner block closes the stream before the rename.
      std::string tmp = options_.readyFile + ".tmp";
      {
        std::ofstream out(tmp);
        out << line;
      }
      std::filesystem::rename(tmp, options_.readyFile);
    }
    if (options_.quitWhenReady && app_) g_application_quit(G_APPLICATION(app_));
  };
  if (options_.screenshot.empty()) {
    writeReady();
    return;
  }
  struct Snap {
    DesktopHost* host;
    std::function<void()> then;
  };
  auto snap = std::make_unique<Snap>(Snap{this, writeReady});
  webkit_web_view_get_snapshot(
      view_, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Snap> s(static_cast<Snap*>(data));
        GError* error = nullptr;
        cairo_surface_t* surface =
            webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), result, &error);
        ErrorPtr owned(error);
        if (surface) {
          cairo_surface_write_to_png(surface, s->host->options_.screenshot.c_str());
          cairo_surface_destroy(surface);
        } else {
          std::cerr << "warning: the screenshot failed: " << (error ? error->message : "unknown") << "\n";
        }
        // Runs after a failed snapshot too, so the ready file and the quit do not depend on the
        // picture.
        s->then();
      },
      snap.release());
}

void DesktopHost::noticeActivated(const std::string& key) {
  if (!window_ || !view_) return;
  // Stored before the event is sent, so a page that reacts by taking the notice finds the key in
  // the slot.
  pending_.put(key);
  gtk_window_deiconify(window_);
  gtk_widget_show(GTK_WIDGET(window_));
  gtk_window_present(window_);
  webkit_web_view_evaluate_javascript(view_, "window.dispatchEvent(new Event('plyforgeos-notice'))", -1,
                                      nullptr, nullptr, nullptr, nullptr, nullptr);
}

} // namespace pf::desktop
