#include "app/app_instance.hpp"

#include <memory>

namespace pf::app {

namespace {

struct Instance {
  App::Options options;
  std::unique_ptr<App> app;
};

Instance& instance() {
  static Instance i;
  return i;
}

} // namespace

void configureApp(App::Options options) {
  auto& i = instance();
  i.app.reset(); // the old connection closes before the new one opens
  i.options = std::move(options);
}

App& theApp() {
  auto& i = instance();
  if (!i.app) i.app = std::make_unique<App>(i.options);
  return *i.app;
}

} // namespace pf::app
